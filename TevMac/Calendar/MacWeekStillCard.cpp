#include "TevMac/Calendar/MacWeekStillCard.h"

#include "TevMac/Calendar/MacWeekCard.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacPlanRow.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tev {

namespace {

// The live row's measures (a still line must sit where the live row will).
constexpr double stillTileSide = 18;
constexpr double stillFaceSpacing = 5;
constexpr double stillPadding = 3;
constexpr double stillLineRadius = 8;
constexpr double stillTileAboveBaseline = 4.68;

QFont stillTitleFont() { return TevFontMemo::serif(14, TevFontMemo::Weight::regular); }
QFont stillTimeFont() { return TevFontMemo::system(11.5, TevFontMemo::Weight::regular); }

// The all-day pills of a still card: the live strip's measures and colours, titles only.
class WeekStillChips final : public QWidget {
public:
    WeekStillChips(std::vector<QString> titles, QWidget* parent) : QWidget(parent), m_titles(std::move(titles))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(place(width, nullptr))); }
    QSize sizeHint() const override { return {std::max(width(), 120), heightForWidth(std::max(width(), 120))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        place(width(), &painter);
    }

private:
    double place(int width, QPainter* painter) const
    {
        const MacAllDayChips::Metrics m = MacAllDayChips::Metrics::week();
        const QFont font = TevFontMemo::serif(m.fontSize, TevFontMemo::Weight::regular);
        const QFontMetricsF metrics(font);
        const double height = std::ceil(metrics.height() + 2 * m.verticalInset);
        const auto env = ThemeEnvironmentValues::of(this);
        double x = 0;
        double y = 0;
        for (const QString& title : m_titles) {
            const double chipWidth = std::min(double(width), std::ceil(metrics.horizontalAdvance(title)) + 2 * m.horizontalInset);
            if (x > 0 && x + chipWidth > width) {
                x = 0;
                y += height + m.spacing;
            }
            if (painter) {
                const QRectF chip(x, y, chipWidth, height);
                QPainterPath shape;
                shape.addRoundedRect(chip, m.radius, m.radius);
                painter->fillPath(shape, ThemeTileStyle{0, false}.resolve(env).toQColor());
                painter->setFont(font);
                painter->setPen(ThemeOnTileStyle{}.resolve(env).toQColor());
                const QRectF text = chip.adjusted(m.horizontalInset, 0, -m.horizontalInset, 0);
                painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                                  metrics.elidedText(title, Qt::ElideRight, text.width()));
            }
            x += chipWidth + m.spacing;
        }
        return m_titles.empty() ? 0 : y + height;
    }

    std::vector<QString> m_titles;
};

// A still line: the row's tile, its title in the done look when done and an event's time under
// it, an event on the ink surface; no wash, no selection.
class WeekStillLine final : public QWidget {
public:
    WeekStillLine(const MacTimelinePreviewRow& row, bool pinned, QWidget* parent) : QWidget(parent), m_event(row.isEvent())
    {
        TevOnInkKey::set(this, m_event);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_tile = new MacNumberTile(this);
        m_tile->setMetrics(MacNumberTile::Metrics::week());
        m_tile->setNumber(row.number);
        m_tile->setIcon(pinned ? std::optional<QString>(QStringLiteral("clock")) : std::nullopt);
        m_tile->setCompleted(row.isCompleted);
        m_tile->setFocusPolicy(Qt::NoFocus);
        m_title = new MacDoneSweep(row.title, row.isCompleted, this);
        m_title->setFont(stillTitleFont());
        m_title->setWraps(true);
        m_title->setMaxLines(3);
        if (row.timeLabel && !row.timeLabel->isEmpty())
            m_time = *row.timeLabel;
        m_struck = row.isCompleted;
        setAccessibleName(row.title);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {std::max(width(), 120), heightForWidth(std::max(width(), 120))}; }
    QSize minimumSizeHint() const override { return {int(stillPadding * 2 + stillTileSide + stillFaceSpacing + 20), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto env = ThemeEnvironmentValues::of(this);
        if (m_event) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), stillLineRadius, stillLineRadius);
            painter.fillPath(shape, macColor(ThemeInkSurfaceStyle{}.resolve(env)));
        }
        if (!m_time.isEmpty()) {
            painter.setFont(stillTimeFont());
            painter.setPen(m_struck ? MacStruckInkStyle{}.resolve(env).toQColor() : ThemeInkMetaStyle{}.resolve(env).toQColor());
            painter.drawText(m_timeFrame, Qt::AlignLeading | Qt::AlignTop | Qt::TextSingleLine,
                             QFontMetricsF(stillTimeFont()).elidedText(m_time, Qt::ElideRight, m_timeFrame.width()));
        }
    }

private:
    int place(int width, bool apply) const
    {
        const double outer = m_event ? 1 : 0;
        const double inner = m_event ? 3 : 5;
        const double top = outer + inner;
        const double textLeft = stillPadding + stillTileSide + stillFaceSpacing;
        const double available = std::max(1.0, width - stillPadding - textLeft);
        const QFontMetricsF titleMetrics(stillTitleFont());
        const double titleTop = top + std::max(0.0, stillTileSide / 2 + stillTileAboveBaseline - titleMetrics.ascent());
        const double tileTop = titleTop + titleMetrics.ascent() - stillTileAboveBaseline - stillTileSide / 2;
        const double titleHeight = m_title->heightForWidth(int(available));
        double bottom = std::max(tileTop + stillTileSide, titleTop + titleHeight);
        QRectF timeFrame;
        if (!m_time.isEmpty()) {
            const QFontMetricsF timeMetrics(stillTimeFont());
            timeFrame = QRectF(textLeft, titleTop + titleHeight + 1, available, std::ceil(timeMetrics.height()));
            bottom = std::max(bottom, timeFrame.bottom());
        }
        if (apply) {
            m_tile->setGeometry(QRectF(stillPadding, tileTop, stillTileSide, stillTileSide).toAlignedRect());
            m_title->setGeometry(QRectF(textLeft, titleTop, available, titleHeight).toRect());
            m_timeFrame = timeFrame;
        }
        return int(std::ceil(bottom + inner + outer));
    }

    bool m_event;
    bool m_struck = false;
    QString m_time;
    mutable QRectF m_timeFrame;
    MacNumberTile* m_tile = nullptr;
    MacDoneSweep* m_title = nullptr;
};

} // namespace

MacWeekStillCard::MacWeekStillCard(const MacTimelineDayPreview& preview, bool isToday, int minHeight,
                                   const Calendar& calendar, QWidget* parent)
    : QWidget(parent), m_preview(preview)
{
    setObjectName(QStringLiteral("weekStillCard"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(std::max(0, minHeight));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    m_head = new MacWeekCardHead(preview.day, isToday, calendar, this);
    column->addWidget(m_head); // its height holds the 9 points under it
    if (!preview.allDay.empty()) {
        std::vector<QString> titles;
        for (const MacTimelinePreviewChip& chip : preview.allDay)
            titles.push_back(chip.title);
        m_chips = new WeekStillChips(std::move(titles), this);
        column->addWidget(m_chips);
        column->addSpacing(10);
    }
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto add = [&](const std::vector<MacTimelinePreviewRow>& list, bool pinned) {
        for (const MacTimelinePreviewRow& row : list) {
            auto* line = new WeekStillLine(row, pinned, this);
            rows->addWidget(line);
            m_lines.push_back(line);
        }
    };
    add(preview.pinned, true);
    add(preview.plan, false);
    add(preview.record, false);
    column->addLayout(rows);
    column->addStretch(1);
    // Nothing under a still card answers the pointer, and assistive technology skips it.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setFocusPolicy(Qt::NoFocus);
    }
    macSetAccessible(this, MacAccessibleDescription::hidden());
}

} // namespace tev
