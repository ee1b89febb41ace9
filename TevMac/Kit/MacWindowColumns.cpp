#include "TevMac/Kit/MacWindowColumns.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Models/ModelText.h"

namespace tev {

namespace MacSidebarStyles {

QString rawValue(MacSidebarStyle style)
{
    switch (style) {
    case MacSidebarStyle::full: return QStringLiteral("full");
    case MacSidebarStyle::icons: return QStringLiteral("icons");
    case MacSidebarStyle::hidden: return QStringLiteral("hidden");
    }
    return {};
}

std::optional<MacSidebarStyle> fromRawValue(const QString& raw)
{
    for (MacSidebarStyle style : { MacSidebarStyle::full, MacSidebarStyle::icons, MacSidebarStyle::hidden })
        if (raw == rawValue(style))
            return style;
    return std::nullopt;
}

QString title(MacSidebarStyle style)
{
    switch (style) {
    case MacSidebarStyle::full: return ModelText::localized(QStringLiteral("Full"));
    case MacSidebarStyle::icons: return ModelText::localized(QStringLiteral("Icons only"));
    case MacSidebarStyle::hidden: return ModelText::localized(QStringLiteral("Hidden"));
    }
    return {};
}

} // namespace MacSidebarStyles

MacWindowColumns::MacWindowColumns(QString window, UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_window(std::move(window)), m_defaults(defaults)
{
    for (Column column : { Column::sidebar, Column::noteList })
        if (m_defaults.boolValue(hiddenKey(column)))
            m_hidden.insert(column);
    m_sidebarIsIconsOnly = m_defaults.boolValue(iconsOnlyKey());
}

QString MacWindowColumns::hiddenKey(Column column) const
{
    return QStringLiteral("MacWindowColumns.") + m_window + u'.'
        + (column == Column::sidebar ? QStringLiteral("sidebar") : QStringLiteral("noteList")) + QStringLiteral("Hidden");
}

QString MacWindowColumns::iconsOnlyKey() const
{
    return QStringLiteral("MacWindowColumns.") + m_window + QStringLiteral(".sidebarIconsOnly");
}

void MacWindowColumns::store(const QString& key, bool on)
{
    if (on)
        m_defaults.set(key, true);
    else
        m_defaults.removeObject(key);
}

void MacWindowColumns::setPeekingSidebar(bool peeking)
{
    if (m_isPeekingSidebar == peeking)
        return;
    m_isPeekingSidebar = peeking;
    emit isPeekingSidebarChanged();
}

void MacWindowColumns::setLandingSidebarPeek(bool landing)
{
    if (m_isLandingSidebarPeek == landing)
        return;
    m_isLandingSidebarPeek = landing;
    emit isLandingSidebarPeekChanged();
}

void MacWindowColumns::setHidden(Column column, bool hidden)
{
    if (m_hidden.contains(column) == hidden)
        return;
    if (hidden)
        m_hidden.insert(column);
    else
        m_hidden.remove(column);
    emit hiddenChanged();
    store(hiddenKey(column), hidden);
}

void MacWindowColumns::setSidebarIconsOnly(bool iconsOnly)
{
    if (m_sidebarIsIconsOnly == iconsOnly)
        return;
    m_sidebarIsIconsOnly = iconsOnly;
    emit sidebarIsIconsOnlyChanged();
    store(iconsOnlyKey(), iconsOnly);
}

void MacWindowColumns::toggleSidebar(bool peeking)
{
    if (peeking) {
        setPeekingSidebar(!m_isPeekingSidebar);
        return;
    }
    const bool sidebarHidden = isHidden(Column::sidebar);
    setLandingSidebarPeek(m_isPeekingSidebar && sidebarHidden && !m_sidebarIsIconsOnly);
    setPeekingSidebar(false);
    setHidden(Column::sidebar, !sidebarHidden);
}

MacSidebarStyle MacWindowColumns::sidebarStyle() const
{
    if (isHidden(Column::sidebar))
        return MacSidebarStyle::hidden;
    return m_sidebarIsIconsOnly ? MacSidebarStyle::icons : MacSidebarStyle::full;
}

void MacWindowColumns::setSidebarStyle(MacSidebarStyle style)
{
    if (style == sidebarStyle())
        return;
    const bool iconsOnly = style == MacSidebarStyle::hidden ? m_sidebarIsIconsOnly : style == MacSidebarStyle::icons;
    setLandingSidebarPeek(false);
    setSidebarIconsOnly(iconsOnly);
    setHidden(Column::sidebar, style == MacSidebarStyle::hidden);
}

} // namespace tev
