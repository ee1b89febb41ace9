#include "TevMac/Kit/MacAccessibilitySettings.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QPointer>

#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace tev {

namespace {

// One GSettings object when its schema is installed; never aborts on a missing schema.
GSettings* gnomeSettingsOrNull(const char* schemaId)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return nullptr;
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    return settings;
}

bool gnomeBool(GSettings* settings, const char* key, bool fallback)
{
    if (!settings)
        return fallback;
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g_settings_schema_has_key(schema, key);
    if (schema)
        g_settings_schema_unref(schema);
    return has ? g_settings_get_boolean(settings, key) : fallback;
}

class GnomeAccessibilitySource : public MacAccessibilitySource {
public:
    GnomeAccessibilitySource()
    {
        m_interface = gnomeSettingsOrNull("org.gnome.desktop.interface");
        m_a11y = gnomeSettingsOrNull("org.gnome.desktop.a11y.interface");
        for (GSettings* s : { m_interface, m_a11y })
            if (s)
                g_signal_connect(s, "changed", G_CALLBACK(&GnomeAccessibilitySource::onChanged), this);
        // Read once the handlers are in place (a key is reported changed only once it has been
        // read); every widget asks, so the answer is kept until a key changes.
        m_values = read();
    }
    ~GnomeAccessibilitySource() override
    {
        for (GSettings* s : { m_interface, m_a11y })
            if (s) {
                g_signal_handlers_disconnect_by_data(s, this);
                g_object_unref(s);
            }
    }

    MacAccessibilityValues values() const override { return m_values; }

private:
    MacAccessibilityValues read() const
    {
        MacAccessibilityValues v;
        v.reduceMotion = !gnomeBool(m_interface, "enable-animations", true);
        v.increasedContrast = gnomeBool(m_a11y, "high-contrast", gnomeBool(m_interface, "high-contrast", false));
        return v;
    }

    static void onChanged(GSettings*, gchar*, gpointer self)
    {
        auto* source = static_cast<GnomeAccessibilitySource*>(self);
        source->m_values = source->read();
        emit source->changed();
    }

    GSettings* m_interface = nullptr;
    GSettings* m_a11y = nullptr;
    MacAccessibilityValues m_values;
};

} // namespace

std::unique_ptr<MacAccessibilitySource> makeGnomeAccessibilitySource()
{
    return std::make_unique<GnomeAccessibilitySource>();
}

MacAccessibilitySettings& MacAccessibilitySettings::shared()
{
    static MacAccessibilitySettings* instance = new MacAccessibilitySettings;
    return *instance;
}

void MacAccessibilitySettings::install(MacAccessibilitySource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &MacAccessibilitySource::changed, this, &MacAccessibilitySettings::relay);
        connect(m_source, &QObject::destroyed, this, [this] { m_source = nullptr; relay(); });
    }
    relay();
}

MacAccessibilityValues MacAccessibilitySettings::values() const
{
    return m_source ? m_source->values() : MacAccessibilityValues {};
}

void MacAccessibilitySettings::relay()
{
    ThemeEnvironment::shared().setIncreasedContrast(values().increasedContrast);
    emit changed();
}

bool macReduceMotion(const QWidget* widget)
{
    if (const std::optional<bool> own = MacEnvironment::read<MacEnv::ReduceMotion>(widget))
        return *own;
    return MacAccessibilitySettings::shared().values().reduceMotion;
}

bool macShowsButtonShapes(const QWidget*)
{
    return MacAccessibilitySettings::shared().values().showsButtonShapes;
}

} // namespace tev
