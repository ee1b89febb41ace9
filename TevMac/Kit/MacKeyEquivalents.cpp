#include "TevMac/Kit/MacKeyEquivalents.h"

namespace tev::MacKeyEquivalents {

namespace {

MacKeyEquivalent keysCharacter(char c, std::uint64_t modifiers)
{
    MacKeyEquivalent e;
    e.character = QString(QChar(c));
    e.modifiers = modifiers;
    return e;
}

constexpr std::uint64_t keysCmd = MacModifierBits::command;
constexpr std::uint64_t keysShiftCmd = MacModifierBits::shift | MacModifierBits::command;
constexpr std::uint64_t keysOptCmd = MacModifierBits::option | MacModifierBits::command;
constexpr std::uint64_t keysCtrlCmd = MacModifierBits::control | MacModifierBits::command;

MacKeyEquivalent keysNamed(MacKeyEquivalent::Named named, std::uint64_t modifiers)
{
    MacKeyEquivalent e;
    e.named = named;
    e.modifiers = modifiers;
    return e;
}

int keysQtKey(const MacKeyEquivalent& e)
{
    using Named = MacKeyEquivalent::Named;
    switch (e.named) {
    case Named::space: return Qt::Key_Space;
    case Named::returnKey: return Qt::Key_Return;
    case Named::tab: return Qt::Key_Tab;
    case Named::deleteKey: return Qt::Key_Backspace;
    case Named::forwardDelete: return Qt::Key_Delete;
    case Named::escape: return Qt::Key_Escape;
    case Named::home: return Qt::Key_Home;
    case Named::end: return Qt::Key_End;
    case Named::pageUp: return Qt::Key_PageUp;
    case Named::pageDown: return Qt::Key_PageDown;
    case Named::leftArrow: return Qt::Key_Left;
    case Named::rightArrow: return Qt::Key_Right;
    case Named::upArrow: return Qt::Key_Up;
    case Named::downArrow: return Qt::Key_Down;
    case Named::none: break;
    }
    if (e.functionKey >= 1 && e.functionKey <= 20)
        return Qt::Key_F1 + e.functionKey - 1;
    if (e.character.size() == 1)
        return e.character[0].toUpper().unicode();
    return 0;
}

} // namespace

const MacKeyEquivalent& settings() { static const auto e = keysCharacter(',', keysCmd); return e; }
const MacKeyEquivalent& newItem() { static const auto e = keysCharacter('n', keysCmd); return e; }
const MacKeyEquivalent& newFolder() { static const auto e = keysCharacter('n', keysShiftCmd); return e; }
const MacKeyEquivalent& quit() { static const auto e = keysCharacter('q', keysCmd); return e; }
const MacKeyEquivalent& lock() { static const auto e = keysCharacter('l', keysCmd); return e; }
const MacKeyEquivalent& search() { static const auto e = keysCharacter('k', keysCmd); return e; }
const MacKeyEquivalent& palette() { static const auto e = keysCharacter('o', keysShiftCmd); return e; }
const MacKeyEquivalent& complete() { static const auto e = keysCharacter('c', keysShiftCmd); return e; }
const MacKeyEquivalent& highlight() { static const auto e = keysCharacter('e', keysShiftCmd); return e; }

#define TEV_FIXED_KEY(name, make) \
    const MacKeyEquivalent& name() { static const auto e = make; return e; }
using KeyNamed = MacKeyEquivalent::Named;
TEV_FIXED_KEY(previous, keysNamed(KeyNamed::leftArrow, keysCmd))
TEV_FIXED_KEY(next, keysNamed(KeyNamed::rightArrow, keysCmd))
TEV_FIXED_KEY(today, keysCharacter('t', keysCmd))
TEV_FIXED_KEY(moveUp, keysNamed(KeyNamed::upArrow, keysOptCmd))
TEV_FIXED_KEY(moveDown, keysNamed(KeyNamed::downArrow, keysOptCmd))
TEV_FIXED_KEY(duplicate, keysCharacter('d', keysCmd))
TEV_FIXED_KEY(deleteItem, keysNamed(KeyNamed::deleteKey, keysCmd))
TEV_FIXED_KEY(noteDetails, keysCharacter('i', keysOptCmd))
TEV_FIXED_KEY(print, keysCharacter('p', keysCmd))
TEV_FIXED_KEY(zoomIn, keysCharacter('=', keysCmd))
TEV_FIXED_KEY(zoomOut, keysCharacter('-', keysCmd))
TEV_FIXED_KEY(actualSize, keysCharacter('0', keysCmd))
TEV_FIXED_KEY(sidebar, keysCharacter('s', keysCtrlCmd))
TEV_FIXED_KEY(noteList, keysCharacter('l', keysCtrlCmd))
TEV_FIXED_KEY(find, keysCharacter('f', keysCmd))
TEV_FIXED_KEY(findAndReplace, keysCharacter('f', keysOptCmd))
TEV_FIXED_KEY(findNext, keysCharacter('g', keysCmd))
TEV_FIXED_KEY(findPrevious, keysCharacter('g', keysShiftCmd))
TEV_FIXED_KEY(useSelection, keysCharacter('e', keysCmd))
TEV_FIXED_KEY(searchNotes, keysCharacter('f', keysShiftCmd))
TEV_FIXED_KEY(undo, keysCharacter('z', keysCmd))
TEV_FIXED_KEY(redo, keysCharacter('z', keysShiftCmd))
TEV_FIXED_KEY(help, keysCharacter('?', keysCmd))
TEV_FIXED_KEY(shortcuts, keysCharacter('/', keysCmd))
TEV_FIXED_KEY(checkDocument, keysCharacter(';', keysCmd))
TEV_FIXED_KEY(styleTitle, keysCharacter('t', keysShiftCmd))
TEV_FIXED_KEY(styleHeading, keysCharacter('h', keysShiftCmd))
TEV_FIXED_KEY(styleBody, keysCharacter('b', keysShiftCmd))
TEV_FIXED_KEY(bold, keysCharacter('b', keysCmd))
TEV_FIXED_KEY(italic, keysCharacter('i', keysCmd))
TEV_FIXED_KEY(underline, keysCharacter('u', keysCmd))
TEV_FIXED_KEY(strikethrough, keysCharacter('x', keysShiftCmd))
TEV_FIXED_KEY(bulletedList, keysCharacter('7', keysShiftCmd))
TEV_FIXED_KEY(numberedList, keysCharacter('9', keysShiftCmd))
TEV_FIXED_KEY(blockQuote, keysCharacter('\'', keysCmd))
TEV_FIXED_KEY(checklist, keysCharacter('l', keysShiftCmd))
TEV_FIXED_KEY(markChecked, keysCharacter('u', keysShiftCmd))
TEV_FIXED_KEY(codeBlock, keysCharacter('m', keysShiftCmd))
TEV_FIXED_KEY(link, keysCharacter('k', keysCmd))
TEV_FIXED_KEY(increaseIndent, keysCharacter(']', keysCmd))
TEV_FIXED_KEY(decreaseIndent, keysCharacter('[', keysCmd))
TEV_FIXED_KEY(moveBlockUp, keysNamed(KeyNamed::upArrow, keysCtrlCmd))
TEV_FIXED_KEY(moveBlockDown, keysNamed(KeyNamed::downArrow, keysCtrlCmd))
TEV_FIXED_KEY(cut, keysCharacter('x', keysCmd))
TEV_FIXED_KEY(copy, keysCharacter('c', keysCmd))
TEV_FIXED_KEY(paste, keysCharacter('v', keysCmd))
TEV_FIXED_KEY(pasteAndMatchStyle, keysCharacter('v', keysShiftCmd))
TEV_FIXED_KEY(selectAll, keysCharacter('a', keysCmd))
#undef TEV_FIXED_KEY

MacKeyEquivalent tab(int position) { return keysCharacter(char('0' + position), keysOptCmd); }

MacKeyEquivalent railItem(MacRailItem item) { return keysCharacter(char('1' + MacRailItems::index(item)), keysCmd); }

std::optional<QChar> functionKeyCharacter(int number)
{
    if (number < 1 || number > 20)
        return std::nullopt;
    return QChar(char16_t(0xF704 + number - 1));
}

std::optional<int> functionKeyNumber(const QString& key)
{
    if (key.size() != 1 || key[0].unicode() < 0xF704 || key[0].unicode() > 0xF717)
        return std::nullopt;
    return key[0].unicode() - 0xF704 + 1;
}

QKeySequence keySequence(const MacKeyEquivalent& e)
{
    const int key = keysQtKey(e);
    if (!key)
        return {};
    Qt::KeyboardModifiers m;
    if (e.modifiers & MacModifierBits::command)
        m |= Qt::ControlModifier;
    if (e.modifiers & MacModifierBits::control)
        m |= Qt::MetaModifier;
    if (e.modifiers & MacModifierBits::option)
        m |= Qt::AltModifier;
    if (e.modifiers & MacModifierBits::shift)
        m |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(m, Qt::Key(key)));
}

QString shortcutText(const MacKeyEquivalent& e) { return keySequence(e).toString(QKeySequence::NativeText); }

} // namespace tev::MacKeyEquivalents
