#include "TevMac/Day/MacEventDraft.h"

#include <QRegularExpression>
#include <QStringList>

namespace tev {

QString normalizingLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out.append(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085)) {
            out.append(u'\n');
        } else {
            out.append(c);
        }
    }
    return out;
}

namespace {

// RRULE parts by name ("FREQ" -> "WEEKLY").
QHash<QString, QString> draftRuleParts(const QString& rule)
{
    QHash<QString, QString> parts;
    QString text = rule.trimmed();
    if (text.startsWith(QLatin1String("RRULE:"), Qt::CaseInsensitive))
        text = text.mid(6);
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0)
            parts.insert(part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed().toUpper());
    }
    return parts;
}

int draftWeekdayOfCode(const QString& code)
{
    static const QStringList codes { QStringLiteral("SU"), QStringLiteral("MO"), QStringLiteral("TU"),
                                     QStringLiteral("WE"), QStringLiteral("TH"), QStringLiteral("FR"),
                                     QStringLiteral("SA") };
    return int(codes.indexOf(code)) + 1; // 0 when unknown
}

bool draftPlainRule(const QHash<QString, QString>& parts, const QString& frequency, Date start,
                    const Calendar& calendar)
{
    if (parts.contains(QStringLiteral("UNTIL")) || parts.contains(QStringLiteral("COUNT")))
        return false;
    for (const char* listed : { "BYWEEKNO", "BYYEARDAY", "BYSETPOS", "BYHOUR", "BYMINUTE", "BYSECOND" })
        if (parts.contains(QString::fromLatin1(listed)))
            return false;
    if (const auto days = parts.find(QStringLiteral("BYDAY")); days != parts.end()) {
        const QStringList list = days->split(u',', Qt::SkipEmptyParts);
        // A day with a week number ("1MO", "-1FR") is not plain.
        if (frequency != u"WEEKLY" || list.size() != 1 || list[0].size() != 2)
            return false;
        if (draftWeekdayOfCode(list[0]) != calendar.component(CalendarComponent::weekday, start))
            return false;
    }
    if (const auto days = parts.find(QStringLiteral("BYMONTHDAY")); days != parts.end()) {
        const QStringList list = days->split(u',', Qt::SkipEmptyParts);
        if (frequency != u"MONTHLY" || list.size() != 1
            || list[0].toInt() != calendar.component(CalendarComponent::day, start))
            return false;
    }
    if (const auto months = parts.find(QStringLiteral("BYMONTH")); months != parts.end()) {
        const QStringList list = months->split(u',', Qt::SkipEmptyParts);
        if (frequency != u"YEARLY" || list.size() != 1
            || list[0].toInt() != calendar.component(CalendarComponent::month, start))
            return false;
    }
    return true;
}

QString draftTrimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

MacEventRepeat MacEventDraft::repeatOf(const std::optional<QString>& rule, Date start, const Calendar& calendar)
{
    if (!rule || rule->trimmed().isEmpty())
        return MacEventRepeat::never;
    // Several rules in one text (joined by line breaks) are a custom set.
    if (rule->trimmed().contains(u'\n'))
        return MacEventRepeat::custom;
    const QHash<QString, QString> parts = draftRuleParts(*rule);
    const QString frequency = parts.value(QStringLiteral("FREQ"));
    bool ok = true;
    const int interval = parts.contains(QStringLiteral("INTERVAL")) ? parts.value(QStringLiteral("INTERVAL")).toInt(&ok) : 1;
    if (!ok || !draftPlainRule(parts, frequency, start, calendar))
        return MacEventRepeat::custom;
    if (frequency == u"DAILY" && interval == 1)
        return MacEventRepeat::daily;
    if (frequency == u"WEEKLY" && interval == 1)
        return MacEventRepeat::weekly;
    if (frequency == u"WEEKLY" && interval == 2)
        return MacEventRepeat::biweekly;
    if (frequency == u"MONTHLY" && interval == 1)
        return MacEventRepeat::monthly;
    if (frequency == u"YEARLY" && interval == 1)
        return MacEventRepeat::yearly;
    return MacEventRepeat::custom;
}

std::optional<QString> MacEventDraft::ruleText(MacEventRepeat repeat)
{
    switch (repeat) {
    case MacEventRepeat::daily: return QStringLiteral("FREQ=DAILY;INTERVAL=1");
    case MacEventRepeat::weekly: return QStringLiteral("FREQ=WEEKLY;INTERVAL=1");
    case MacEventRepeat::biweekly: return QStringLiteral("FREQ=WEEKLY;INTERVAL=2");
    case MacEventRepeat::monthly: return QStringLiteral("FREQ=MONTHLY;INTERVAL=1");
    case MacEventRepeat::yearly: return QStringLiteral("FREQ=YEARLY;INTERVAL=1");
    case MacEventRepeat::never:
    case MacEventRepeat::custom: break;
    }
    return std::nullopt;
}

MacEventDraft MacEventDraft::of(const CalendarStoreEvent& event, const Calendar& calendar)
{
    MacEventDraft draft;
    draft.title = event.hasTitle ? event.title : QString();
    draft.isAllDay = event.isAllDay;
    draft.start = event.start;
    draft.end = event.end;
    if (!event.calendarId.isEmpty())
        draft.calendarId = event.calendarId;
    draft.repeats = repeatOf(event.recurrenceRule, event.start, calendar);
    const size_t alarms = event.alarmOffsets.size() + size_t(event.otherAlarmCount);
    if (alarms == 0)
        draft.alert = MacEventAlert::none();
    else if (alarms > 1 || event.otherAlarmCount > 0)
        draft.alert = MacEventAlert::custom();
    else if (MacEventAlert::isChoice(event.alarmOffsets.front(), event.isAllDay))
        draft.alert = MacEventAlert::at(event.alarmOffsets.front());
    else
        draft.alert = MacEventAlert::custom();
    draft.location = event.location.value_or(QString());
    draft.link = event.url.value_or(QString());
    draft.notes = event.notes.value_or(QString());
    return draft;
}

QString MacEventDraft::normalisedTitle() const
{
    return normalizingLineBreaks(title.trimmed()).replace(u'\n', u' ');
}

bool MacEventDraft::isSavable(const std::optional<MacEventDraft>& original) const
{
    if (normalisedTitle().isEmpty() && (!original || !original->normalisedTitle().isEmpty()))
        return false;
    return !(end < start);
}

std::optional<QUrl> MacEventDraft::linkURL() const
{
    const QString t = link.trimmed();
    if (t.isEmpty() || t.contains(u' '))
        return std::nullopt;
    // A scheme counts only at the front: "example.com/?u=https://a.b" still needs one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString lower = t.toLower();
    QUrl url;
    if (scheme.match(t).hasMatch() || lower.startsWith(QLatin1String("mailto:")) || lower.startsWith(QLatin1String("tel:")))
        url = QUrl(t, QUrl::StrictMode);
    else if (t.contains(u'.'))
        url = QUrl(QStringLiteral("https://") + t, QUrl::StrictMode);
    else
        return std::nullopt;
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool MacEventDraft::hasUnusableLink(const std::optional<MacEventDraft>& original) const
{
    return !link.trimmed().isEmpty() && !linkURL()
           && changedFields(original, CalendarSpan::thisEvent).contains(MacEventDraftRule::Field::link);
}

MacEventDraftRule::Fields MacEventDraft::changedFields(const std::optional<MacEventDraft>& original, CalendarSpan span,
                                                       const Calendar& calendar) const
{
    using F = MacEventDraftRule::Field;
    MacEventDraftRule::Fields changed;
    if (!original || normalisedTitle() != original->normalisedTitle())
        changed.insert(F::title);
    if (!original || isAllDay != original->isAllDay || start != original->start || end != original->end)
        changed.insert(F::hours);
    if (calendarId && (!original || !original->calendarId || *original->calendarId != *calendarId))
        changed.insert(F::calendar);
    if (!original || draftTrimmed(location) != draftTrimmed(original->location))
        changed.insert(F::location);
    if (!original || draftTrimmed(link) != draftTrimmed(original->link))
        changed.insert(F::link);
    if (!original || draftTrimmed(notes) != draftTrimmed(original->notes))
        changed.insert(F::notes);
    if (repeats != MacEventRepeat::custom && (!original || repeats != original->repeats))
        changed.insert(F::repeats);
    if (span == CalendarSpan::futureEvents && original && repeats == original->repeats) {
        const auto differs = [&](CalendarComponent component) {
            return calendar.component(component, start) != calendar.component(component, original->start);
        };
        bool moved = false;
        switch (repeats) {
        case MacEventRepeat::weekly:
        case MacEventRepeat::biweekly: moved = differs(CalendarComponent::weekday); break;
        case MacEventRepeat::monthly: moved = differs(CalendarComponent::day); break;
        case MacEventRepeat::yearly: moved = differs(CalendarComponent::month) || differs(CalendarComponent::day); break;
        default: break;
        }
        if (moved)
            changed.insert(F::repeats);
    }
    switch (alert.kind()) {
    case MacEventAlert::Kind::custom: break;
    case MacEventAlert::Kind::none:
    case MacEventAlert::Kind::offset:
        if (!original || !(original->alert == alert))
            changed.insert(F::alert);
        break;
    }
    return changed;
}

void MacEventDraft::apply(CalendarEventFields& fields, const std::optional<MacEventDraft>& original, CalendarSpan span,
                          const std::vector<CalendarInfo>& calendars, bool writesRepeat, const Calendar& calendar) const
{
    using F = MacEventDraftRule::Field;
    MacEventDraftRule::Fields changed = changedFields(original, span, calendar);
    if (!writesRepeat)
        changed.remove(F::repeats);
    if (changed.contains(F::title))
        fields.title = normalisedTitle();
    if (changed.contains(F::hours)) {
        fields.isAllDay = isAllDay;
        fields.start = start;
        fields.end = end;
    }
    if (calendarId && (changed.contains(F::calendar) || fields.calendarId.isEmpty())) {
        for (const CalendarInfo& info : calendars) {
            if (info.id == *calendarId) {
                fields.calendarId = info.id;
                break;
            }
        }
    }
    const auto trimmedOrNone = [](const QString& text) -> std::optional<QString> {
        const QString t = text.trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    };
    if (changed.contains(F::location))
        fields.location = trimmedOrNone(location);
    if (changed.contains(F::link)) {
        const std::optional<QUrl> url = linkURL();
        fields.url = url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt;
    }
    if (changed.contains(F::notes))
        fields.notes = trimmedOrNone(notes);
    if (changed.contains(F::repeats))
        fields.recurrenceRule = ruleText(repeats);
    if (changed.contains(F::alert)) {
        fields.replacesAlarms = true;
        fields.alarmOffsets.clear();
        if (alert.isOffset())
            fields.alarmOffsets.push_back(int(alert.seconds()));
    }
}

} // namespace tev
