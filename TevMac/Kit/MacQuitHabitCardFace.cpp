#include "TevMac/Kit/MacQuitHabitCardFace.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacQuitDayBar.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace tev {

namespace {
QFont faceTitleFont() { return TevFontMemo::serif(15, TevFontMemo::Weight::regular); }
QFont faceDigitFont() { return TevFontMemo::serif(46, TevFontMemo::Weight::bold); }
QFont faceUnitFont() { return TevFontMemo::system(15, TevFontMemo::Weight::semibold); }
QFont faceNoticeFont() { return TevFontMemo::system(13, TevFontMemo::Weight::medium); }
constexpr double faceTitleSpacing = 3;

// Title lines in `width`, at most two, the second elided.
QStringList faceTitleLines(const QString& text, double width)
{
    QStringList out;
    QTextLayout layout(text, faceTitleFont());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        if (out.size() == 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetricsF(faceTitleFont()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty())
        out << QString();
    return out;
}

// The digits' font, shrunk (down to 0.6 of its size) until `text` fits `width`.
QFont fittedDigits(const QString& text, double width)
{
    QFont font = faceDigitFont();
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    if (full > width && full > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(0.6, width / full));
    return font;
}
} // namespace

MacQuitHabitCardFace::MacQuitHabitCardFace(QWidget* parent) : QWidget(parent), m_bar(new MacQuitDayBar(0, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->hide();
}

void MacQuitHabitCardFace::setValues(const QString& title, std::optional<MacQuitCount> count)
{
    const bool reshaped = title != m_title || count.has_value() != m_count.has_value();
    m_title = title;
    m_count = count;
    m_bar->setVisible(m_count.has_value());
    if (m_count)
        m_bar->setProgress(m_count->progress);
    if (reshaped)
        updateGeometry();
    placeBar();
    update();
}

QString MacQuitHabitCardFace::countText() const
{
    return m_count ? QLocale().toString(m_count->days) : QString();
}

QString MacQuitHabitCardFace::unitText() const
{
    return m_count ? Goal::dayCountUnit(m_count->days) : QString();
}

QString MacQuitHabitCardFace::spokenText() const
{
    if (!m_count)
        return m_title + QLatin1String(", ") + QuitHabitText::newerVersion();
    return m_title + QLatin1String(", ") + countText() + QLatin1Char(' ') + unitText();
}

double MacQuitHabitCardFace::titleHeight(double width) const
{
    const int lines = int(faceTitleLines(m_title, width).size());
    return lines * TevFontMemo::lineHeight(faceTitleFont()) + (lines - 1) * faceTitleSpacing;
}

double MacQuitHabitCardFace::countTop(double width) const
{
    return titleHeight(width) + 2;
}

QRectF MacQuitHabitCardFace::noticeRect(double width) const
{
    const QRectF bounds = QFontMetricsF(faceNoticeFont())
                              .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, QuitHabitText::newerVersion());
    return QRectF(0, titleHeight(width) + 8, width, std::ceil(bounds.height()));
}

int MacQuitHabitCardFace::heightForWidth(int width) const
{
    if (!m_count)
        return int(std::ceil(noticeRect(width).bottom()));
    return int(std::ceil(countTop(width) + QFontMetricsF(faceDigitFont()).height() + 10 + 6));
}

QSize MacQuitHabitCardFace::sizeHint() const
{
    return QSize(240, heightForWidth(240));
}

void MacQuitHabitCardFace::resizeEvent(QResizeEvent*)
{
    placeBar();
}

void MacQuitHabitCardFace::placeBar()
{
    const double top = countTop(width()) + QFontMetricsF(faceDigitFont()).height() + 10;
    m_bar->setGeometry(0, int(std::round(top)), width(), 6);
}

void MacQuitHabitCardFace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = width();
    p.setFont(faceTitleFont());
    p.setPen(macResolve(this, ThemeInkStyle {}));
    const QFontMetricsF titleMetrics(faceTitleFont());
    double y = 0;
    for (const QString& line : faceTitleLines(m_title, w)) {
        p.drawText(QPointF(0, y + titleMetrics.ascent()), line);
        y += TevFontMemo::lineHeight(faceTitleFont()) + faceTitleSpacing;
    }
    if (!m_count) {
        p.setFont(faceNoticeFont());
        p.setPen(macResolve(this, ThemeInkReadStyle {}));
        p.drawText(noticeRect(w), Qt::TextWordWrap, QuitHabitText::newerVersion());
        return;
    }
    const QString digits = countText();
    const QFont digitFont = fittedDigits(digits, w / 2);
    const double baseline = countTop(w) + QFontMetricsF(faceDigitFont()).ascent();
    p.setFont(digitFont);
    p.drawText(QPointF(0, baseline), digits);
    p.setFont(faceUnitFont());
    p.setPen(macResolve(this, ThemeInkMetaStyle {}));
    p.drawText(QPointF(QFontMetricsF(digitFont).horizontalAdvance(digits) + 6, baseline), unitText());
}

} // namespace tev
