#include "TevMac/App/MacAcknowledgementsWindow.h"

#include "TevMac/App/MacAcknowledgements.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tev {

namespace {

// The paper drawn again over the lowest points of the list, transparent at its top.
class AcknowledgementsFade final : public QWidget {
public:
    explicit AcknowledgementsFade(QWidget* window, QWidget* parent) : QWidget(parent), m_window(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatioF());
        image.fill(Qt::transparent);
        {
            QPainter paper(&image);
            const QPoint origin = mapTo(m_window, QPoint(0, 0));
            paper.translate(-origin);
            const ThemeEnvironment& environment = ThemeEnvironment::shared();
            ThemeBackgroundView {environment.currentTheme(), environment.effectiveScheme()}.paint(
                paper, QRectF(m_window->rect()), layoutDirection());
            paper.resetTransform();
            paper.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient ramp(0, 0, 0, height());
            ramp.setColorAt(0, QColor(0, 0, 0, 0));
            ramp.setColorAt(1, QColor(0, 0, 0, 255));
            paper.fillRect(QRectF(0, 0, width(), height()), ramp);
        }
        QPainter(this).drawImage(QPointF(0, 0), image);
    }

private:
    QWidget* m_window;
};

} // namespace

MacAcknowledgementsWindow::MacAcknowledgementsWindow(QWidget* parent) : MacPaperWindow(parent)
{
    setWindowTitle(tr("Acknowledgements"));
    setObjectName(QStringLiteral("acknowledgements"));
    setMinimumSize(minimumContentSize);
    resize(defaultContentSize);
    setClosesOnEscape(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setOpenExternalLinks(true);
    m_browser->viewport()->setAutoFillBackground(false);
    m_browser->setAutoFillBackground(false);
    const QColor ink = macResolve(this, ThemeInkStyle {});
    const QColor thumb = macResolve(this, ThemeInkMetaStyle {});
    // Links take the ink, and the scroll bar is a quiet thumb on the paper.
    m_browser->setStyleSheet(
        QStringLiteral("QTextBrowser { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(%1, %2, %3, 90); border-radius: 4px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(thumb.red())
            .arg(thumb.green())
            .arg(thumb.blue()));
    QPalette palette = m_browser->palette();
    palette.setColor(QPalette::Link, ink);
    palette.setColor(QPalette::LinkVisited, ink);
    m_browser->setPalette(palette);
    m_browser->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; text-decoration: underline; }").arg(ink.name(QColor::HexRgb)));
    m_browser->document()->setDocumentMargin(0);
    m_browser->setHtml(documentHtml(acknowledgedLibraries(), acknowledgementTexts(), this));
    layout->addWidget(m_browser);

    m_fade = new AcknowledgementsFade(this, this);
    placeFade();
}

QString MacAcknowledgementsWindow::documentHtml(const std::vector<MacAcknowledgedLibrary>& libraries,
                                                const QHash<QString, QString>& texts, const QWidget* themed)
{
    const QString ink = macResolve(themed, ThemeInkStyle {}).name(QColor::HexArgb);
    const QString meta = macResolve(themed, ThemeInkMetaStyle {}).name(QColor::HexArgb);
    const QString read = macResolve(themed, ThemeInkReadStyle {}).name(QColor::HexArgb);
    QString html = QStringLiteral("<html><body style=\"color:%1\">").arg(read);
    html += QStringLiteral("<p style=\"margin:0; font-size:20px; font-weight:600; color:%1\">%2</p>")
                .arg(ink, tr("Acknowledgements").toHtmlEscaped());
    html += QStringLiteral("<p style=\"margin-top:6px; margin-bottom:0; font-size:13px; color:%1\">%2</p>")
                .arg(meta, tr("Tev is made with these open-source libraries. Thank you to the people who wrote them.").toHtmlEscaped());
    for (const MacAcknowledgedLibrary& library : libraries) {
        html += QStringLiteral("<h3 style=\"margin-top:28px; margin-bottom:0; font-size:14px; font-weight:600; color:%1\">%2</h3>")
                    .arg(ink, library.displayName.toHtmlEscaped());
        html += QStringLiteral("<p style=\"margin-top:4px; margin-bottom:0; font-size:13px; color:%1\">%2</p>")
                    .arg(meta, library.usage.toHtmlEscaped());
        html += QStringLiteral("<p style=\"margin-top:12px; margin-bottom:0; font-size:13px; line-height:130%; white-space:pre-wrap\">%1</p>")
                    .arg(linkedText(texts.value(library.key)));
    }
    // Room below the last row so it can scroll up past the fade.
    html += QStringLiteral("<p style=\"margin-top:46px\">&nbsp;</p></body></html>");
    return html;
}

void MacAcknowledgementsWindow::resizeEvent(QResizeEvent* event)
{
    MacPaperWindow::resizeEvent(event);
    placeFade();
}

void MacAcknowledgementsWindow::placeFade()
{
    if (!m_fade || !m_browser)
        return;
    const QRect area = m_browser->geometry();
    m_fade->setGeometry(area.left(), area.bottom() + 1 - fadeHeight, area.width(), fadeHeight);
    m_fade->raise();
}

} // namespace tev
