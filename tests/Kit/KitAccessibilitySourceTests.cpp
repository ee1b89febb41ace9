#include "TevMac/Kit/MacAccessibilitySettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#define signals Q_SIGNALS

namespace tev {
namespace {

// The desktop's settings in this process's memory, when that is where GSettings keeps them.
bool settingsInMemory()
{
    qputenv("GSETTINGS_BACKEND", "memory");
    GSettingsBackend* backend = g_settings_backend_get_default();
    const bool memory = backend && QByteArray(G_OBJECT_TYPE_NAME(backend)) == "GMemorySettingsBackend";
    if (backend)
        g_object_unref(backend);
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema)
        g_settings_schema_unref(schema);
    return memory && schema;
}

TEST(GnomeAccessibilitySource, KeepsItsAnswerUntilTheDesktopChangesAKey)
{
    if (!settingsInMemory())
        GTEST_SKIP() << "no in-memory GSettings with the desktop's interface schema";
    GSettings* desktop = g_settings_new("org.gnome.desktop.interface");
    g_settings_reset(desktop, "enable-animations");
    const std::unique_ptr<MacAccessibilitySource> source = makeGnomeAccessibilitySource();
    QSignalSpy changed(source.get(), &MacAccessibilitySource::changed);
    EXPECT_FALSE(source->values().reduceMotion);

    g_settings_set_boolean(desktop, "enable-animations", FALSE);
    const QDeadlineTimer deadline(5000);
    while (changed.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(source->values().reduceMotion) << "the kept answer follows the change";

    g_settings_reset(desktop, "enable-animations");
    g_object_unref(desktop);
}

} // namespace
} // namespace tev
