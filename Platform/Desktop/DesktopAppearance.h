#pragma once

#include <QObject>
#include <optional>

class QDBusVariant;

namespace tev {

// Whether the desktop prefers dark windows. A source says so when it knows; callers fall back
// to the platform palette otherwise.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True: dark; false: light; none: the desktop states no preference.
    virtual std::optional<bool> prefersDark() const = 0;

signals:
    void changed();
};

// The XDG desktop portal's "color-scheme" of "org.freedesktop.appearance" (1 dark, 2 light,
// 0 no preference), read at start and followed through the portal's SettingChanged signal.
// A portal that comes up later (or again) is read when it takes its name on the bus. Without a
// session bus or portal it states no preference.
class PortalAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject* parent = nullptr);
    std::optional<bool> prefersDark() const override { return m_prefersDark; }

    // The preference of a portal value (0, 1, 2; anything else: none).
    static std::optional<bool> preferenceOf(int value);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(std::optional<bool> next);
    void listen();
    void readAsync();
    std::optional<bool> m_prefersDark;
};

} // namespace tev
