#include "TevMac/Editor/MacNotesChordAlias.h"

namespace tev {

std::optional<MacNotesChordAlias> macNotesChordAlias(const QString& characters, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::ShiftModifier) || characters.isEmpty())
        return std::nullopt;
    const QString key = characters.toLower();
    if (key == QLatin1String("."))
        return MacNotesChordAlias::zoomIn;
    if (key == QLatin1String(","))
        return MacNotesChordAlias::zoomOut;
    if (key == QLatin1String("0"))
        return MacNotesChordAlias::zoomReset;
    if (key == QLatin1String("j"))
        return MacNotesChordAlias::heading;
    return std::nullopt;
}

} // namespace tev
