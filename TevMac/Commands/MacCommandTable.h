#pragma once

#include "TevMac/Kit/MacChord.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

namespace tev {

// The menus of the menu bar, in bar order.
enum class MacMenu { file, edit, view, format, go, item, window, help };

// One entry of the menu bar: an item, a divider or a submenu. Every entry has an id; items
// inside a submenu name it as their parent.
struct MacCommandEntry {
    enum class Kind { item, divider, submenu };

    QString id;
    Kind kind = Kind::item;
    MacMenu menu = MacMenu::file;
    QString parent;                 // the submenu holding it; empty: the menu itself
    QString title;                  // the title while no rule gives another
    std::optional<MacKeyEquivalent> key; // the fixed key (or the usual one of a key that moves)
    // The focused widget answers the key: the menu shows it and binds nothing.
    bool keyShownOnly = false;
    bool checkable = false;
};

// The one table the menu bar, the shortcuts window and the command state read.
namespace MacCommandTable {

const QList<MacCommandEntry>& entries();
const MacCommandEntry* entry(const QString& id);
QList<MacMenu> menus();
// "&File" … "&Help": Alt opens a menu.
QString menuTitle(MacMenu menu);
// The key a command binds or shows, as Linux text ("Ctrl+T"); empty without one.
QString keyText(const MacKeyEquivalent& key);
QKeySequence keySequence(const std::optional<MacKeyEquivalent>& key);

// The positions of the page's tabs (or Settings sections) in the Go menu.
inline constexpr int tabSlots = 5;
QString tabId(int position); // "go.tab1" …
QString railId(int position); // "go.rail1" …

} // namespace MacCommandTable

} // namespace tev
