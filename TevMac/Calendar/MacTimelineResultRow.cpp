#include "TevMac/Calendar/MacTimelineResultRow.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/QueryMatchRanges.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace tev {

namespace {

constexpr double resultRowSpacing = 8;

QFont resultTitleFont() { return TevFontMemo::serif(13.5, TevFontMemo::Weight::regular); }
QFont resultTimeFont() { return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12, TevFontMemo::Weight::regular); }

// The title laid out in `width`: at most three lines, the third cut with an ellipsis when the
// words run on; the marks kept on what stays.
struct ResultTitleLayout {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    bool cut = false;
    double height = 0;
    double firstAscent = 0;
};

int resultLayOut(QTextLayout& layout, double width, int maxLines, double& height)
{
    layout.beginLayout();
    int count = 0;
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
        if (count >= maxLines)
            break;
    }
    layout.endLayout();
    height = y;
    return count;
}

ResultTitleLayout resultTitleLayout(const QString& title, const QList<QTextLayout::FormatRange>& formats, double width)
{
    ResultTitleLayout out;
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout = std::make_unique<QTextLayout>(title, resultTitleFont());
    out.layout->setTextOption(option);
    out.layout->setFormats(formats);
    double height = 0;
    out.lines = resultLayOut(*out.layout, width, MacTimelineResultRow::maxTitleLines + 1, height);
    if (out.lines > MacTimelineResultRow::maxTitleLines) {
        // The third line takes the rest of the words, cut to fit with an ellipsis.
        const int start = out.layout->lineAt(MacTimelineResultRow::maxTitleLines - 1).textStart();
        const QFontMetricsF metrics(resultTitleFont());
        const QString tail = metrics.elidedText(title.mid(start), Qt::ElideRight, width);
        const QString shown = title.left(start) + tail;
        // Marks stop where the shown words stop (the ellipsis is not a match).
        const qsizetype kept = start + std::max<qsizetype>(0, tail.size() - 1);
        QList<QTextLayout::FormatRange> cutFormats;
        for (QTextLayout::FormatRange range : formats) {
            if (range.start >= kept)
                continue;
            range.length = int(std::min<qsizetype>(range.start + range.length, kept) - range.start);
            cutFormats.append(range);
        }
        out.layout = std::make_unique<QTextLayout>(shown, resultTitleFont());
        out.layout->setTextOption(option);
        out.layout->setFormats(cutFormats);
        out.lines = resultLayOut(*out.layout, width, MacTimelineResultRow::maxTitleLines, height);
        out.cut = true;
    }
    out.height = height;
    out.firstAscent = out.lines > 0 ? out.layout->lineAt(0).ascent() : QFontMetricsF(resultTitleFont()).ascent();
    return out;
}

} // namespace

// The title and the time, side by side on the first baseline, painted.
class MacTimelineResultRow::Face final : public QWidget {
public:
    explicit Face(MacTimelineResultRow* row) : QWidget(nullptr), m_row(row)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        macSetAccessible(this, MacAccessibleDescription::hidden());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    double timeWidth() const
    {
        if (!m_row->m_result.time)
            return 0;
        return std::ceil(QFontMetricsF(resultTimeFont()).horizontalAdvance(*m_row->m_result.time));
    }
    double titleWidth(int width) const
    {
        const double time = timeWidth();
        return std::max(1.0, width - time - (time > 0 ? resultRowSpacing : 0));
    }
    ResultTitleLayout title(int width) const
    {
        return resultTitleLayout(m_row->m_result.title, m_row->titleFormats(), titleWidth(width));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const double time = m_row->m_result.time ? QFontMetricsF(resultTimeFont()).height() : 0;
        return int(std::ceil(std::max(title(width).height, time)));
    }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ResultTitleLayout laid = title(width());
        painter.setPen(ThemeInkStyle{}.resolve(env).toQColor());
        laid.layout->draw(&painter, QPointF(0, 0));
        if (const auto& time = m_row->m_result.time) {
            // The time shares the title's first baseline and keeps its whole width.
            const QFontMetricsF metrics(resultTimeFont());
            painter.setFont(resultTimeFont());
            painter.setPen(ThemeInkMetaStyle{}.resolve(env).toQColor());
            painter.drawText(QPointF(width() - timeWidth(), laid.firstAscent), *time);
        }
    }

private:
    MacTimelineResultRow* m_row;
};

MacTimelineResultRow::MacTimelineResultRow(MacTimelineSearchResult result, QString day, QString query, QWidget* parent)
    : QWidget(parent), m_result(std::move(result)), m_day(std::move(day)), m_query(std::move(query))
{
    // Installed before the name is set: setting it may make the row's interface already.
    macInstallPlanAccessibility();
    setObjectName(QStringLiteral("mac.timeline.result"));
    m_face = new Face(this);
    m_surface = new MacRowSurface(m_face, 7);
    macSetAccessible(m_surface, MacAccessibleDescription::hidden());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addWidget(m_surface);
    setAccessibleName(m_result.title);
}

void MacTimelineResultRow::setChosen(bool chosen)
{
    if (m_state.isSelected == chosen)
        return;
    m_state.isSelected = chosen;
    refreshState();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void MacTimelineResultRow::setListHasKeyboard(bool hasKeyboard)
{
    m_state.isKeyFocused = hasKeyboard;
    refreshState();
}

void MacTimelineResultRow::refreshState() { m_surface->setState(m_state); }

QColor MacTimelineResultRow::tint() const { return macSearchMatchTint(ThemeEnvironmentValues::of(this)); }

QList<QTextLayout::FormatRange> MacTimelineResultRow::titleFormats() const
{
    QList<QTextLayout::FormatRange> formats;
    const QColor mark = tint();
    for (const TextRange& range : queryMatchRanges(m_query, m_result.title)) {
        QTextLayout::FormatRange format;
        format.start = int(range.location);
        format.length = int(range.length);
        format.format.setBackground(mark);
        formats.append(format);
    }
    return formats;
}

int MacTimelineResultRow::titleLineCount() const { return m_face->title(m_face->width()).lines; }

bool MacTimelineResultRow::titleIsCut() const { return m_face->title(m_face->width()).cut; }

QString MacTimelineResultRow::planAccessibleValue() const
{
    return m_result.time ? m_day + QStringLiteral(", ") + *m_result.time : m_day;
}

QStringList MacTimelineResultRow::planActionNames() const { return {QAccessibleActionInterface::pressAction()}; }

void MacTimelineResultRow::planDoAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction() && onGo)
        onGo();
}

void MacTimelineResultRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press soon after a double click is the third click of the run: it does nothing.
    const bool third = m_doubleClickAt && event->timestamp() - *m_doubleClickAt <= qulonglong(QApplication::doubleClickInterval());
    m_doubleClickAt.reset();
    m_pressCounts = !third;
    event->accept();
}

void MacTimelineResultRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool counts = std::exchange(m_pressCounts, false);
    if (!counts || !rect().contains(event->position().toPoint()))
        return;
    macRouteRowClick(
        macClassifyRowClick(event),
        [this](MacRowClick) {
            if (onShow)
                onShow();
        },
        [] {});
}

void MacTimelineResultRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_pressCounts = false;
    m_doubleClickAt = event->timestamp();
    macRouteRowClick(
        macClassifyRowClick(event), [](MacRowClick) {},
        [this] {
            if (onGo)
                onGo();
        });
}

void MacTimelineResultRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_state.hovering = true;
    refreshState();
}

void MacTimelineResultRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_state.hovering = false;
    refreshState();
}

} // namespace tev
