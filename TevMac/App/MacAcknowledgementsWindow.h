#pragma once

#include "TevMac/App/MacPaperWindow.h"

class QTextBrowser;

namespace tev {

struct MacAcknowledgedLibrary;

// The window that lists the open-source libraries the program links, each with its name,
// what it is used for and its licence text, addresses as links. The last lines fade out over
// the bottom 24 points until scrolled up.
class MacAcknowledgementsWindow : public MacPaperWindow {
    Q_OBJECT
public:
    explicit MacAcknowledgementsWindow(QWidget* parent = nullptr);

    static constexpr int fadeHeight = 24;
    static constexpr QSize minimumContentSize {404, 360};
    static constexpr QSize defaultContentSize {560, 660};

    QTextBrowser* browser() const { return m_browser; }
    // The document's HTML for the given libraries and licence texts.
    static QString documentHtml(const std::vector<MacAcknowledgedLibrary>& libraries,
                                const QHash<QString, QString>& texts, const QWidget* themed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFade();

    QTextBrowser* m_browser = nullptr;
    QWidget* m_fade = nullptr;
};

} // namespace tev
