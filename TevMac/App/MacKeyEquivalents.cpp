#include "TevMac/App/MacKeyEquivalents.h"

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
