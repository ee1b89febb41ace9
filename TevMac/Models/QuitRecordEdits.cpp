#include "TevMac/Models/QuitLogic.h"
#include "TevMac/Models/QuitRecord.h"

#include <algorithm>

namespace tev {

namespace {

Date whole(Date date)
{
    return date.roundedDownToSecond();
}

// Set times of one value strictly increase, even when the clock is behind.
Date stamp(Date now, std::optional<Date> previous)
{
    const Date t = whole(now);
    if (!previous)
        return t;
    return std::max(t, previous->addingSeconds(1));
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

QuitRecord QuitRecord::settingWhy(const std::optional<QString>& words, Date now) const
{
    std::optional<QString> next;
    if (words) {
        const QString t = trimmed(*words);
        if (!t.isEmpty())
            next = t;
    }
    const std::optional<QString> current = whyWords && whyWords->asText() ? std::optional<QString>(*whyWords->asText())
                                                                           : std::nullopt;
    if (!next && !current)
        return *this;
    if (next && current && *next == *current)
        return *this;
    QuitRecord record = *this;
    record.whyWords = next ? std::optional<QuitWords>(QuitWords::text(*next)) : std::nullopt;
    record.whySet = stamp(now, whySet);
    record.extras.erase(QStringLiteral("whySet"));
    return record.tidied();
}

QuitRecord QuitRecord::deletingSlip(const Uuid& slipId) const
{
    for (size_t i = 0; i < slips.size(); ++i) {
        const QuitSlip* slip = slips[i].slip();
        if (!slip || slip->id != slipId)
            continue;
        if (slip->deleted)
            return *this;
        QuitRecord record = *this;
        QuitSlip changed = *slip;
        changed.deleted = true;
        record.slips[i] = {changed.tidied()};
        return record;
    }
    return *this;
}

QuitRecord QuitRecord::moving(const QuitLogic::BoundaryMove& move, Date floor, Date now) const
{
    const std::vector<QuitSlip> live = liveSlips();
    if (move.boundary.isSince()) {
        Date upper = now;
        if (!live.empty())
            upper = std::min(upper, live.front().at);
        const Date start = whole(move.to > upper ? upper : move.to);
        if (since && since->at == start)
            return *this;
        QuitRecord record = *this;
        if (!since) {
            record.since = QuitSince{start, whole(now), {}};
        } else {
            record.since->at = start;
            record.since->set = stamp(now, since->set);
            record.since->extras.erase(QStringLiteral("set"));
        }
        return record.tidied();
    }

    const Uuid id = *move.boundary.slip;
    auto liveAt = std::find_if(live.begin(), live.end(), [&](const QuitSlip& s) { return s.id == id; });
    if (liveAt == live.end())
        return *this;
    auto entryAt = std::find_if(slips.begin(), slips.end(), [&](const QuitSlipEntry& e) { return e.slip() && e.slip()->id == id; });
    if (entryAt == slips.end())
        return *this;
    const size_t index = size_t(liveAt - live.begin());
    const Date lower = since ? since->at : floor;
    Date earliest = lower;
    if (index > 0)
        earliest = std::max(earliest, live[index - 1].at);
    Date latest = now;
    if (index + 1 < live.size())
        latest = std::max(live[index + 1].at, lower).addingSeconds(-1);
    Date target = std::min(move.to, latest);
    target = std::min(target, now);
    target = std::max(target, earliest);
    target = whole(target);
    if (std::max(lower, target) == std::max(lower, liveAt->at))
        return *this;
    Date latestSet = live.front().atSet;
    for (const QuitSlip& slip : live)
        latestSet = std::max(latestSet, slip.atSet);
    QuitRecord record = *this;
    QuitSlip changed = *entryAt->slip();
    changed.at = target;
    changed.atSet = std::max(whole(now), latestSet.addingSeconds(1));
    changed.extras.erase(QStringLiteral("atSet"));
    record.slips[size_t(entryAt - slips.begin())] = {changed};
    return record.tidied();
}

} // namespace tev
