#include "MacRowSelection.h"

#include <QMouseEvent>

#include <array>

namespace tev {

MacRowClickKind macClassifyRowClick(const QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton
        || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
            && event->type() != QEvent::MouseButtonDblClick))
        return {1, MacRowClick::plain};
    // Qt reports the second press of a double click as its own event type.
    const int count = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // As in the chord table: Meta is the context-click Control, Control is Command.
    if (mods & Qt::MetaModifier)
        return {count, std::nullopt};
    if (mods & Qt::ControlModifier)
        return {count, MacRowClick::toggle};
    if (mods & Qt::ShiftModifier)
        return {count, MacRowClick::extend};
    return {count, MacRowClick::plain};
}

namespace {
constexpr std::array<const char*, 5> macSectionRaws{"today", "habits", "goals", "notes", "journal"};
}

QString macSectionRaw(MacSection section)
{
    return QString::fromLatin1(macSectionRaws[size_t(section)]);
}

std::optional<MacSection> macSectionFromRaw(const QString& raw)
{
    for (size_t i = 0; i < macSectionRaws.size(); ++i)
        if (raw == QLatin1String(macSectionRaws[i]))
            return MacSection(i);
    return std::nullopt;
}

} // namespace tev
