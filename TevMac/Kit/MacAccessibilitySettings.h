#pragma once

#include <QObject>
#include <memory>

class QWidget;

namespace tev {

// The system's accessibility choices the kit follows.
struct MacAccessibilityValues {
    bool reduceMotion = false;
    bool increasedContrast = false;
    // Linux desktops have no setting for drawn button shapes.
    bool showsButtonShapes = false;

    bool operator==(const MacAccessibilityValues&) const = default;
};

// Where the values come from: GNOME's interface settings in the app, a fixed source in tests.
class MacAccessibilitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual MacAccessibilityValues values() const = 0;
signals:
    void changed();
};

// Reads "enable-animations" and "high-contrast" of org.gnome.desktop.interface (and
// org.gnome.desktop.a11y.interface where present) and follows their changes. Without the
// schemas every value is off.
std::unique_ptr<MacAccessibilitySource> makeGnomeAccessibilitySource();

// A source whose values the owner sets.
class MacFixedAccessibilitySource : public MacAccessibilitySource {
    Q_OBJECT
public:
    explicit MacFixedAccessibilitySource(MacAccessibilityValues values = {}, QObject* parent = nullptr)
        : MacAccessibilitySource(parent), m_values(values) {}
    MacAccessibilityValues values() const override { return m_values; }
    void setValues(MacAccessibilityValues values)
    {
        if (values == m_values)
            return;
        m_values = values;
        emit changed();
    }

private:
    MacAccessibilityValues m_values;
};

// The process's accessibility values. The composition root installs the system source once at
// start-up (a test installs its own); until then every value is off. Installing also feeds the
// theme environment's increased-contrast flag.
class MacAccessibilitySettings : public QObject {
    Q_OBJECT
public:
    static MacAccessibilitySettings& shared();

    void install(MacAccessibilitySource* source);
    MacAccessibilityValues values() const;

signals:
    void changed();

private:
    void relay();
    MacAccessibilitySource* m_source = nullptr;
};

// Reduce motion as `widget` sees it: a subtree's own MacEnv::ReduceMotion, else the system's.
bool macReduceMotion(const QWidget* widget);
// The system's show-button-shapes choice (always false on Linux).
bool macShowsButtonShapes(const QWidget* widget);

} // namespace tev
