#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

class QKeyEvent;
class QKeySequence;

namespace tev {

// Modifier bits of a stored chord (shift, control, option, command), as chords keep them.
namespace MacModifierBits {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t mask = 0x1E0000;
} // namespace MacModifierBits

// Virtual key codes of the named keys.
namespace MacKeyCode {
inline constexpr std::uint32_t returnKey = 36, tab = 48, space = 49, deleteKey = 51, escape = 53, home = 115,
                               pageUp = 116, forwardDelete = 117, end = 119, pageDown = 121, leftArrow = 123,
                               rightArrow = 124, downArrow = 125, upArrow = 126;
} // namespace MacKeyCode

// The F-number of a function key's code (F1 ... F20); none for other codes.
std::optional<int> macFunctionKeyNumber(std::uint32_t keyCode);
// True when any scalar of the text is a control or private-use character.
bool containsControlOrPrivateUse(const QString& text);

// A shortcut as menus print it: a key plus modifiers.
struct MacKeyEquivalent {
    enum class Named { none, space, returnKey, tab, deleteKey, forwardDelete, escape, home, end, pageUp, pageDown,
                       leftArrow, rightArrow, upArrow, downArrow };
    Named named = Named::none;
    QString character;          // when not named and not a function key
    int functionKey = 0;        // 1...20, 0 when not a function key
    std::uint64_t modifiers = 0; // MacModifierBits

    // The key equivalent of a recorded chord; none when the key cannot be shown.
    static std::optional<MacKeyEquivalent> fromChord(std::uint32_t keyCode, std::uint64_t modifierBits,
                                                     const QString& characters);
    QString keyText() const;
    QString displayText() const;
    bool operator==(const MacKeyEquivalent&) const = default;
};

// The modifier glyphs of bits, in the order ⌃ ⌥ ⇧ ⌘.
QString macModifierGlyphs(std::uint64_t modifierBits);

// A shortcut as it was pressed: key code, modifier bits, characters (lower-cased).
struct MacChord {
    std::uint32_t keyCode = 0;
    std::uint64_t modifierBits = 0;
    QString characters;

    // Menu-style text ("⌃⌥Space"); empty when the chord cannot be shown.
    QString displayText() const;
    bool operator==(const MacChord&) const = default;
};

// The rule that judges a key press while a chord recorder records.
namespace MacChordRecorderRule {

struct MenuChord {
    QString key;
    std::uint64_t modifiers = 0;
    bool operator==(const MenuChord&) const = default;
};

enum class Verdict { cancel, clear, leave, take, refuse };

Verdict verdict(std::uint32_t keyCode, std::uint64_t modifiers, const QString& characters);
bool isAcceptable(std::uint32_t keyCode, std::uint64_t modifiers);
bool clashesWithMenu(const QList<QString>& candidates, std::uint64_t modifiers, const QList<MenuChord>& menuChords);

} // namespace MacChordRecorderRule

// A key press of this platform as a chord's parts: Ctrl is command, Meta (Super) control,
// Alt option; letters, digits, punctuation, named and function keys map to the virtual key
// codes chords keep. `characters` are the key's characters ignoring modifiers.
struct MacPressedKey {
    std::uint32_t keyCode = 0xFFFF; // no virtual key code known
    std::uint64_t modifiers = 0;
    QString characters;

    static MacPressedKey from(const QKeyEvent& event);
    static MacPressedKey from(int qtKey, Qt::KeyboardModifiers modifiers);
};

// The chords of a key sequence's first key, as a menu item would report its key equivalent.
std::optional<MacChordRecorderRule::MenuChord> macMenuChord(const QKeySequence& sequence);

} // namespace tev

