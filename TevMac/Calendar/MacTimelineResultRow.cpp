#include "TevMac/Calendar/MacTimelineResultRow.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

namespace tev {

namespace {

constexpr double resultRowSpacing = 8;

QFont resultTitleFont() { return TevFontMemo::serif(13.5, TevFontMemo::Weight::regular); }
QFont resultTimeFont() { return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 12, TevFontMemo::Weight::regular); }

// The title laid out in `width`: at most three lines, the third cut with an ellipsis when the
// words run on; the marks kept on what stays.
MacMarkedTextLayout resultTitleLayout(const QString& title, const QList<QTextLayout::FormatRange>& formats, double width)
{
    return macMarkedTextLayout(title, formats, resultTitleFont(), width, MacTimelineResultRow::maxTitleLines);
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
    MacMarkedTextLayout title(int width) const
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
        const MacMarkedTextLayout laid = title(width());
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
    : MacSearchResultRow(ThirdClick::ignored, parent), m_result(std::move(result)), m_day(std::move(day)), m_query(std::move(query))
{
    // Installed before the name is set: setting it may make the row's interface already.
    macInstallPlanAccessibility();
    setObjectName(QStringLiteral("mac.timeline.result"));
    m_face = new Face(this);
    auto* surface = new MacRowSurface(m_face, 7);
    setSurface(surface);
    macSetAccessible(surface, MacAccessibleDescription::hidden());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addWidget(surface);
    setAccessibleName(m_result.title);
}

QColor MacTimelineResultRow::tint() const { return macSearchMatchTint(ThemeEnvironmentValues::of(this)); }

QList<QTextLayout::FormatRange> MacTimelineResultRow::titleFormats() const
{
    return macMatchFormats(m_result.title, m_query, tint());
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

} // namespace tev
