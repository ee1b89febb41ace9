#include "TevMac/Kit/MacRewindRuler.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacRewindWheelRules.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {

constexpr double rulerPitch = MacRewindWheelRules::rowPitch;

double rowY(int k, double position, double y0)
{
    return y0 + (k - position) * rulerPitch;
}

} // namespace

QString MacRewindRuler::dayLabel(Date day, Date openDay, const Calendar& calendar)
{
    if (calendar.isDate(day, openDay, CalendarComponent::day))
        return ModelText::localized(QStringLiteral("Today"));
    if (calendar.isDate(day, openDay, CalendarComponent::year))
        return localizedDateString(day, QStringLiteral("MMMd"));
    return localizedDateString(day, QStringLiteral("MMMdy"));
}

std::vector<int> MacRewindRuler::monthStarts(int first, int last, const MacRewindDays& days, const Calendar& calendar)
{
    std::vector<int> starts;
    const int n = static_cast<int>(days.dates.size());
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (last < first)
        return starts;
    const auto monthLength = [&calendar](Date date) {
        const std::optional<CalendarRange> range = calendar.range(CalendarComponent::day, CalendarComponent::month, date);
        return range ? range->count() : 31;
    };
    const Date firstDay = days.dates[static_cast<size_t>(first)];
    int dayOfMonth = calendar.component(CalendarComponent::day, firstDay);
    int length = monthLength(firstDay);
    for (int k = first; k <= last; ++k) {
        if (k > first) {
            ++dayOfMonth;
            if (dayOfMonth > length) {
                dayOfMonth = 1;
                length = monthLength(days.dates[static_cast<size_t>(k)]);
            }
        }
        if (dayOfMonth == 1)
            starts.push_back(k);
    }
    return starts;
}

MacRewindRuler::Picture MacRewindRuler::picture(const Calendar& calendar) const
{
    Picture out;
    const int n = static_cast<int>(days.dates.size());
    if (n == 0)
        return out;
    const double H = height;
    const double p = std::isfinite(position) ? position : 0;
    const double y0 = H * needleFraction;
    const int first = std::max(static_cast<int>(std::floor(p - y0 / rulerPitch)) - 1, 0);
    const int last = std::min(static_cast<int>(std::ceil(p + (H - y0) / rulerPitch)) + 1, n - 1);
    const int N = MacRewindWheelRules::nearestIndex(p, n);
    const auto day = [this](int k) { return days.dates[static_cast<size_t>(k)]; };
    out.haloText = dayLabel(day(N), openDay, calendar);
    if (last < first)
        return out;

    std::optional<int> hover;
    bool hoverShown = false;
    if (hoverY) {
        const int v = MacRewindWheelRules::nearestIndex(p + (*hoverY - y0) / rulerPitch, n);
        if (v != N && std::fabs(rowY(v, p, y0) - y0) >= 20) {
            hover = v;
            const double yv = rowY(v, p, y0);
            hoverShown = yv - 7.5 >= 0 && yv + 7.5 <= H;
        }
    }
    const std::vector<int> months = monthStarts(first, last, days, calendar);
    std::optional<int> highlight;
    bool highlightShown = false;
    if (highlightIndex && *highlightIndex >= first && *highlightIndex <= last) {
        highlight = *highlightIndex;
        const double yh = rowY(*highlight, p, y0);
        highlightShown = *highlight != N && std::fabs(yh - y0) >= 20 && yh - 6.6 >= 0 && yh + 6.6 <= H
            && (!hoverShown || std::fabs(yh - rowY(*hover, p, y0)) >= 20);
    }

    size_t nextMonth = 0;
    for (int k = first; k <= last; ++k) {
        while (nextMonth < months.size() && months[nextMonth] < k)
            ++nextMonth;
        const bool monthStart = nextMonth < months.size() && months[nextMonth] == k;
        const bool marked = markedDays.count(day(k)) > 0;
        double length = 10;
        if (monthStart) {
            length = 30;
        } else if (highlight && k == *highlight) {
            length = 18;
        } else if (marked) {
            if (!dayWeights) {
                length = 18;
            } else {
                const auto found = dayWeights->find(day(k));
                const int w = found == dayWeights->end() ? 0 : found->second;
                length = found == dayWeights->end() || w <= 1 ? 10 : (w <= 3 ? 18 : 22);
            }
        }
        Ink ink = Ink::faint;
        if (highlight && k == *highlight)
            ink = Ink::brand;
        else if (marked)
            ink = Ink::ink;
        else if (hover && k == *hover)
            ink = Ink::meta;
        out.ticks.push_back({k, QRectF(6, rowY(k, p, y0) - 1, length, 2), ink});
    }
    if (highlight && std::fabs(rowY(*highlight, p, y0) - y0) >= 3.5)
        out.dot = QRectF(1, rowY(*highlight, p, y0) - 2, 4, 4);

    for (int m : months) {
        const double ym = rowY(m, p, y0);
        if (highlightShown && m == *highlight)
            continue;
        if (ym - 6.6 < 0 || ym + 6.6 > H || std::fabs(ym - y0) < 20)
            continue;
        if (hoverShown && std::fabs(ym - rowY(*hover, p, y0)) < 20)
            continue;
        if (highlightShown && std::fabs(ym - rowY(*highlight, p, y0)) < 20)
            continue;
        const bool newYear = calendar.component(CalendarComponent::month, day(m)) == 1;
        out.labels.push_back({localizedDateString(day(m), newYear ? QStringLiteral("y") : QStringLiteral("MMM")), ym,
                              Label::Kind::month});
    }
    if (highlightShown)
        out.labels.push_back({dayLabel(day(*highlight), openDay, calendar), rowY(*highlight, p, y0), Label::Kind::highlight});
    if (hoverShown)
        out.labels.push_back({dayLabel(day(*hover), openDay, calendar), rowY(*hover, p, y0), Label::Kind::hover});
    out.needle = QRectF(0, y0 - 1.5, needleWidth, 3);
    out.labels.push_back({dayLabel(day(N), openDay, calendar), y0, Label::Kind::needle});
    return out;
}

void MacRewindRuler::paint(QPainter& painter, const QWidget* widget, const Calendar& calendar) const
{
    const Picture pic = picture(calendar);
    if (!pic.haloText)
        return;
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(widget);
    const auto colour = [&env](Ink ink) {
        switch (ink) {
        case Ink::brand: return macColor(ThemeBrandStyle {}.resolve(env));
        case Ink::ink: return macColor(ThemeInkStyle {}.resolve(env));
        case Ink::meta: return macColor(ThemeInkMetaStyle {}.resolve(env));
        case Ink::read: return macColor(ThemeInkReadStyle {}.resolve(env));
        case Ink::faint: return macColor(ThemeInkStyle {}.resolve(env).withOpacity(0.22));
        }
        return QColor();
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont needleFont = TevFontMemo::system(12.5, TevFontMemo::Weight::semibold);

    // The halo below everything, around the needle's label.
    if (hasKeyboard || haloOpacity > 0) {
        painter.setOpacity(std::clamp(haloOpacity, 0.0, 1.0));
        const QFontMetricsF metrics(needleFont);
        const double width = metrics.horizontalAdvance(*pic.haloText) + 6;
        const double lineHeight = metrics.height();
        const QRectF content(labelX - 3, height * needleFraction - lineHeight / 2, width, lineHeight);
        macPaintKeyboardHalo(painter, widget, content, 13);
        painter.setOpacity(1);
    }
    for (const Tick& tick : pic.ticks) {
        QPainterPath path;
        path.addRoundedRect(tick.rect, 1, 1);
        painter.fillPath(path, colour(tick.ink));
    }
    if (pic.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(Ink::brand));
        painter.drawEllipse(*pic.dot);
    }
    for (const Label& label : pic.labels) {
        if (label.kind == Label::Kind::needle && pic.needle) {
            QPainterPath needle;
            needle.addRoundedRect(*pic.needle, 1.5, 1.5);
            painter.fillPath(needle, colour(Ink::brand));
        }
        QFont font;
        Ink ink = Ink::read;
        switch (label.kind) {
        case Label::Kind::month:
            font = TevFontMemo::system(11, TevFontMemo::Weight::semibold);
            ink = Ink::meta;
            break;
        case Label::Kind::highlight: font = TevFontMemo::system(11, TevFontMemo::Weight::semibold); break;
        case Label::Kind::hover: font = TevFontMemo::system(12.5, TevFontMemo::Weight::medium); break;
        case Label::Kind::needle:
            font = needleFont;
            ink = Ink::ink;
            break;
        }
        painter.setFont(font);
        painter.setPen(colour(ink));
        const QFontMetricsF metrics(font);
        const double baseline = label.y + (metrics.ascent() - metrics.descent()) / 2;
        painter.drawText(QPointF(labelX, baseline), label.text);
    }
    painter.restore();
}

} // namespace tev
