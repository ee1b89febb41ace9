#pragma once

#include "TevMac/App/MacPaperWindow.h"

#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;

namespace tev {

class MacActionButton;

// CFBundleDisplayName, else CFBundleName, else "Tev" (texts only).
QString appDisplayName(const QVariantMap& info);
// NSHumanReadableCopyright when a non-empty text, else none.
std::optional<QString> appCopyright(const QVariantMap& info);
// "Version <short version> (<build>)", with "0.0.0" and "0" for missing values.
QString appVersionLine(const QVariantMap& info);

// The About window: the icon, the name, a two-line tagline, the version with its build, a
// quiet "Acknowledgements…" button and the copyright when the build has one. This build has
// no software updater, so the update section is absent.
class MacAboutWindow : public MacPaperWindow {
    Q_OBJECT
public:
    explicit MacAboutWindow(const QVariantMap& info, QWidget* parent = nullptr);

    static constexpr int columnWidth = 340;
    static constexpr int inset = 32;

    QLabel* versionLabel() const { return m_version; }
    MacActionButton* acknowledgementsButton() const { return m_acknowledgements; }

signals:
    void acknowledgementsRequested();

private:
    QLabel* m_version = nullptr;
    MacActionButton* m_acknowledgements = nullptr;
};

} // namespace tev
