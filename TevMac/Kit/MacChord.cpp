#include "TevMac/Kit/MacChord.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSet>

namespace tev {

namespace {

const QHash<std::uint32_t, int>& chordFunctionKeyCodes()
{
    static const QHash<std::uint32_t, int> table {
        { 122, 1 }, { 120, 2 }, { 99, 3 }, { 118, 4 }, { 96, 5 }, { 97, 6 }, { 98, 7 }, { 100, 8 }, { 101, 9 },
        { 109, 10 }, { 103, 11 }, { 111, 12 }, { 105, 13 }, { 107, 14 }, { 113, 15 }, { 106, 16 }, { 64, 17 },
        { 79, 18 }, { 80, 19 }, { 90, 20 },
    };
    return table;
}

int chordModifierCount(std::uint64_t m)
{
    using namespace MacModifierBits;
    return int((m & control) != 0) + int((m & option) != 0) + int((m & command) != 0);
}

QString chordNormalised(const QString& s)
{
    if (s == QString(QChar(0x0008)))
        return QString(QChar(0x007F));
    return s.toLower();
}

} // namespace

std::optional<int> macFunctionKeyNumber(std::uint32_t keyCode)
{
    const auto it = chordFunctionKeyCodes().constFind(keyCode);
    return it == chordFunctionKeyCodes().constEnd() ? std::nullopt : std::optional(it.value());
}

bool containsControlOrPrivateUse(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_PrivateUse)
            return true;
    }
    return false;
}

std::optional<MacKeyEquivalent> MacKeyEquivalent::fromChord(std::uint32_t keyCode, std::uint64_t bits,
                                                            const QString& characters)
{
    using N = Named;
    MacKeyEquivalent k;
    k.modifiers = bits & MacModifierBits::mask;
    switch (keyCode) {
    case MacKeyCode::returnKey: k.named = N::returnKey; break;
    case MacKeyCode::tab: k.named = N::tab; break;
    case MacKeyCode::space: k.named = N::space; break;
    case MacKeyCode::deleteKey: k.named = N::deleteKey; break;
    case MacKeyCode::escape: k.named = N::escape; break;
    case MacKeyCode::home: k.named = N::home; break;
    case MacKeyCode::pageUp: k.named = N::pageUp; break;
    case MacKeyCode::forwardDelete: k.named = N::forwardDelete; break;
    case MacKeyCode::end: k.named = N::end; break;
    case MacKeyCode::pageDown: k.named = N::pageDown; break;
    case MacKeyCode::leftArrow: k.named = N::leftArrow; break;
    case MacKeyCode::rightArrow: k.named = N::rightArrow; break;
    case MacKeyCode::downArrow: k.named = N::downArrow; break;
    case MacKeyCode::upArrow: k.named = N::upArrow; break;
    default:
        if (const std::optional<int> f = macFunctionKeyNumber(keyCode)) {
            k.functionKey = *f;
        } else {
            const QList<uint> scalars = characters.toUcs4();
            if (scalars.size() != 1 || QChar::isSpace(scalars[0]) || containsControlOrPrivateUse(characters))
                return std::nullopt;
            k.character = characters;
        }
    }
    return k;
}

QString macModifierGlyphs(std::uint64_t m)
{
    QString out;
    if (m & MacModifierBits::control)
        out += QChar(0x2303);
    if (m & MacModifierBits::option)
        out += QChar(0x2325);
    if (m & MacModifierBits::shift)
        out += QChar(0x21E7);
    if (m & MacModifierBits::command)
        out += QChar(0x2318);
    return out;
}

QString MacKeyEquivalent::keyText() const
{
    using N = Named;
    switch (named) {
    case N::space: return QCoreApplication::translate("MacKeyEquivalent", "Space", "the space bar in a keyboard chord");
    case N::leftArrow: return QStringLiteral("\u2190");
    case N::rightArrow: return QStringLiteral("\u2192");
    case N::upArrow: return QStringLiteral("\u2191");
    case N::downArrow: return QStringLiteral("\u2193");
    case N::returnKey: return QStringLiteral("\u21A9");
    case N::deleteKey: return QStringLiteral("\u232B");
    case N::forwardDelete: return QStringLiteral("\u2326");
    case N::tab: return QStringLiteral("\u21E5");
    case N::escape: return QStringLiteral("\u238B");
    case N::home: return QStringLiteral("\u2196");
    case N::end: return QStringLiteral("\u2198");
    case N::pageUp: return QStringLiteral("\u21DE");
    case N::pageDown: return QStringLiteral("\u21DF");
    case N::none: break;
    }
    if (functionKey > 0)
        return QStringLiteral("F%1").arg(functionKey);
    return character.toUpper();
}

QString MacKeyEquivalent::displayText() const
{
    return macModifierGlyphs(modifiers) + keyText();
}

QString MacChord::displayText() const
{
    if (const std::optional<int> f = macFunctionKeyNumber(keyCode))
        return macModifierGlyphs(modifierBits & MacModifierBits::mask) + QStringLiteral("F%1").arg(*f);
    const std::optional<MacKeyEquivalent> k = MacKeyEquivalent::fromChord(keyCode, modifierBits, characters);
    return k ? k->displayText() : QString();
}

namespace MacChordRecorderRule {

Verdict verdict(std::uint32_t keyCode, std::uint64_t modifiers, const QString& characters)
{
    using namespace MacModifierBits;
    const std::uint64_t m = modifiers & mask;
    if (m == 0) {
        if (keyCode == MacKeyCode::deleteKey || keyCode == MacKeyCode::forwardDelete)
            return Verdict::clear;
        if (keyCode == MacKeyCode::escape)
            return Verdict::cancel;
    }
    if ((m & (control | option | command)) == 0 && keyCode == MacKeyCode::tab)
        return Verdict::leave;
    if (!isAcceptable(keyCode, m))
        return Verdict::refuse;
    const MacChord chord { keyCode, m, characters.toLower() };
    return chord.displayText().isEmpty() ? Verdict::refuse : Verdict::take;
}

bool isAcceptable(std::uint32_t keyCode, std::uint64_t modifiers)
{
    using namespace MacModifierBits;
    const int count = chordModifierCount(modifiers);
    if (count >= 2)
        return true;
    if (count == 0 || (modifiers & command))
        return false;
    return keyCode == MacKeyCode::space || macFunctionKeyNumber(keyCode).has_value();
}

bool clashesWithMenu(const QList<QString>& candidates, std::uint64_t modifiers, const QList<MenuChord>& menuChords)
{
    QSet<QString> pressed;
    for (const QString& c : candidates) {
        const QString n = chordNormalised(c);
        if (!n.isEmpty())
            pressed.insert(n);
    }
    const std::uint64_t m = modifiers & MacModifierBits::mask;
    for (const MenuChord& item : menuChords) {
        std::uint64_t itemModifiers = item.modifiers & MacModifierBits::mask;
        if (item.key != item.key.toLower())
            itemModifiers |= MacModifierBits::shift;
        if (itemModifiers == m && pressed.contains(chordNormalised(item.key)))
            return true;
    }
    return false;
}

} // namespace MacChordRecorderRule

namespace {

// Letters, digits and punctuation of a US layout by their virtual key codes.
const QHash<QChar, std::uint32_t>& chordCharacterCodes()
{
    static const QHash<QChar, std::uint32_t> table = [] {
        QHash<QChar, std::uint32_t> t;
        const char* keys = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
        for (std::uint32_t code = 0; code < 48; ++code)
            if (keys[code] != '\0' && keys[code] != 0)
                t.insert(QChar(keys[code]), code);
        t.insert(QChar('`'), 50);
        return t;
    }();
    return table;
}

std::uint64_t chordModifierBitsOf(Qt::KeyboardModifiers m)
{
    std::uint64_t bits = 0;
    if (m & Qt::ShiftModifier)
        bits |= MacModifierBits::shift;
    if (m & Qt::MetaModifier)
        bits |= MacModifierBits::control;
    if (m & Qt::AltModifier)
        bits |= MacModifierBits::option;
    if (m & Qt::ControlModifier)
        bits |= MacModifierBits::command;
    return bits;
}

// Shifted punctuation back to the key that carries it on a US layout.
QChar chordUnshifted(QChar c)
{
    static const QString shifted = QStringLiteral("!@#$%^&*()_+{}|:\"<>?~");
    static const QString plain = QStringLiteral("1234567890-=[]\\;',./`");
    const qsizetype i = shifted.indexOf(c);
    return i >= 0 ? plain[i] : c;
}

} // namespace

MacPressedKey MacPressedKey::from(int key, Qt::KeyboardModifiers modifiers)
{
    MacPressedKey p;
    p.modifiers = chordModifierBitsOf(modifiers);
    auto named = [&](std::uint32_t code, char16_t character) {
        p.keyCode = code;
        p.characters = QString(QChar(character));
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: named(MacKeyCode::returnKey, u'\r'); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: named(MacKeyCode::tab, u'\t'); break;
    case Qt::Key_Space: named(MacKeyCode::space, u' '); break;
    case Qt::Key_Backspace: named(MacKeyCode::deleteKey, 0x7F); break;
    case Qt::Key_Escape: named(MacKeyCode::escape, 0x1B); break;
    case Qt::Key_Home: named(MacKeyCode::home, 0xF729); break;
    case Qt::Key_PageUp: named(MacKeyCode::pageUp, 0xF72C); break;
    case Qt::Key_Delete: named(MacKeyCode::forwardDelete, 0xF728); break;
    case Qt::Key_End: named(MacKeyCode::end, 0xF72B); break;
    case Qt::Key_PageDown: named(MacKeyCode::pageDown, 0xF72D); break;
    case Qt::Key_Left: named(MacKeyCode::leftArrow, 0xF702); break;
    case Qt::Key_Right: named(MacKeyCode::rightArrow, 0xF703); break;
    case Qt::Key_Down: named(MacKeyCode::downArrow, 0xF701); break;
    case Qt::Key_Up: named(MacKeyCode::upArrow, 0xF700); break;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F20) {
            const int n = key - Qt::Key_F1 + 1;
            for (auto it = chordFunctionKeyCodes().cbegin(); it != chordFunctionKeyCodes().cend(); ++it)
                if (it.value() == n)
                    p.keyCode = it.key();
            p.characters = QString(QChar(char16_t(0xF704 + n - 1)));
        } else if (key >= 0x20 && key < 0x7F) {
            const QChar c = chordUnshifted(QChar(key).toLower());
            p.characters = QString(c);
            p.keyCode = chordCharacterCodes().value(c, 0xFFFF);
        }
        break;
    }
    if (p.keyCode == MacKeyCode::tab && key == Qt::Key_Backtab)
        p.modifiers |= MacModifierBits::shift;
    return p;
}

MacPressedKey MacPressedKey::from(const QKeyEvent& event)
{
    return from(event.key(), event.modifiers());
}

std::optional<MacChordRecorderRule::MenuChord> macMenuChord(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const MacPressedKey key = MacPressedKey::from(combination.key(), combination.keyboardModifiers());
    if (key.characters.isEmpty())
        return std::nullopt;
    return MacChordRecorderRule::MenuChord { key.characters, key.modifiers };
}

} // namespace tev
