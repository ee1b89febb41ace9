#include "TevMac/Models/MacLastHighlight.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"

namespace tev {

namespace {
const QString lastHighlightKey = QStringLiteral("macLastHighlightColor");
}

MacLastHighlight::MacLastHighlight(UserDefaults& store, QObject* parent) : QObject(parent), m_store(store)
{
    m_color = highlightColorFromRawValue(store.string(lastHighlightKey).value_or(QString())).value_or(HighlightColor::yellow);
}

MacLastHighlight& MacLastHighlight::shared()
{
    static MacLastHighlight* instance = new MacLastHighlight(appDefaults());
    return *instance;
}

void MacLastHighlight::setColor(HighlightColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_store.set(lastHighlightKey, rawValue(color));
    emit colorChanged(color);
}

} // namespace tev
