#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tev {

// The key table of the desktop: the virtual key codes and modifier bits that chords keep,
// mapped to X keysyms and modifier masks. Command is Ctrl, Control is Super, Option is Alt.
namespace DesktopKeys {

// X modifier masks.
inline constexpr std::uint16_t xShift = 0x0001, xLock = 0x0002, xControl = 0x0004, xAlt = 0x0008,
                               xNumLockDefault = 0x0010, xSuper = 0x0040;

// The X modifier mask of a chord's bits (shift 0x20000, control 0x40000, option 0x80000,
// command 0x100000); other bits are dropped.
std::uint16_t xModifiers(std::uint64_t chordBits);
// The chord bits of an X modifier state (Lock, NumLock and mouse buttons ignored).
std::uint64_t chordBits(std::uint16_t xModifiers);

// The keysym of a virtual key code (a US layout's letters, digits and punctuation, the named
// keys and F1...F20); none for codes the table does not hold.
std::optional<std::uint32_t> keysymOf(std::uint32_t keyCode);
// The inverse; lower-case letters and unshifted punctuation only.
std::optional<std::uint32_t> keyCodeOf(std::uint32_t keysym);

// A desktop accelerator ("<Super>space", "<Primary><Shift>n", "<Alt>F5") as a virtual key
// code and chord bits. <Primary>/<Control>/<Ctrl> are command, <Super>/<Meta> control,
// <Alt> option. None when the text names no key of the table.
struct Accelerator {
    std::uint32_t keyCode = 0;
    std::uint64_t modifierBits = 0;
    bool operator==(const Accelerator&) const = default;
};
std::optional<Accelerator> parseAccelerator(const QString& text);

} // namespace DesktopKeys

} // namespace tev
