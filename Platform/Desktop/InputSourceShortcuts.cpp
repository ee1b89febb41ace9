#include "Platform/Desktop/InputSourceShortcuts.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace tev {

namespace {

QStringList inputSourceStrings(GSettings* settings, const char* key)
{
    QStringList out;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** v = values; v && *v; ++v)
        out.append(QString::fromUtf8(*v));
    g_strfreev(values);
    return out;
}

} // namespace

InputSourceShortcuts InputSourceShortcuts::read()
{
    InputSourceShortcuts shortcuts;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return shortcuts;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.wm.keybindings", TRUE);
    if (!schema)
        return shortcuts;
    const bool hasKeys = g_settings_schema_has_key(schema, "switch-input-source")
        && g_settings_schema_has_key(schema, "switch-input-source-backward");
    g_settings_schema_unref(schema);
    if (!hasKeys)
        return shortcuts;
    GSettings* settings = g_settings_new("org.gnome.desktop.wm.keybindings");
    shortcuts.forward = inputSourceStrings(settings, "switch-input-source");
    shortcuts.backward = inputSourceStrings(settings, "switch-input-source-backward");
    g_object_unref(settings);
    return shortcuts;
}

} // namespace tev
