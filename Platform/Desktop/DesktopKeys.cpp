#include "Platform/Desktop/DesktopKeys.h"

#include <QHash>

namespace tev::DesktopKeys {

namespace {

inline constexpr std::uint64_t keysShift = 0x20000, keysControl = 0x40000, keysOption = 0x80000,
                               keysCommand = 0x100000;

// Virtual key code to keysym. Printable ASCII keysyms equal their character.
const QHash<std::uint32_t, std::uint32_t>& keysKeysymTable()
{
    static const QHash<std::uint32_t, std::uint32_t> table = [] {
        QHash<std::uint32_t, std::uint32_t> t;
        const char layout[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
        for (std::uint32_t code = 0; code < sizeof(layout) - 1; ++code)
            if (layout[code] != '\0')
                t.insert(code, std::uint32_t(static_cast<unsigned char>(layout[code])));
        t.insert(50, '`');
        t.insert(36, 0xff0d); // Return
        t.insert(48, 0xff09); // Tab
        t.insert(49, 0x0020); // space
        t.insert(51, 0xff08); // BackSpace
        t.insert(53, 0xff1b); // Escape
        t.insert(115, 0xff50); // Home
        t.insert(116, 0xff55); // Prior
        t.insert(117, 0xffff); // Delete
        t.insert(119, 0xff57); // End
        t.insert(121, 0xff56); // Next
        t.insert(123, 0xff51); // Left
        t.insert(124, 0xff53); // Right
        t.insert(125, 0xff54); // Down
        t.insert(126, 0xff52); // Up
        const std::uint32_t functionCodes[20] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                                  103, 111, 105, 107, 113, 106, 64, 79, 80, 90 };
        for (std::uint32_t n = 0; n < 20; ++n)
            t.insert(functionCodes[n], 0xffbe + n); // F1 ...
        return t;
    }();
    return table;
}

const QHash<std::uint32_t, std::uint32_t>& keysCodeTable()
{
    static const QHash<std::uint32_t, std::uint32_t> table = [] {
        QHash<std::uint32_t, std::uint32_t> t;
        const auto& forward = keysKeysymTable();
        for (auto it = forward.cbegin(); it != forward.cend(); ++it)
            t.insert(it.value(), it.key());
        return t;
    }();
    return table;
}

// Keysym names an accelerator may use beside single characters.
std::optional<std::uint32_t> keysNamedKeysym(const QString& name)
{
    static const QHash<QString, std::uint32_t> names = {
        { QStringLiteral("space"), 0x20 },       { QStringLiteral("return"), 0xff0d },
        { QStringLiteral("tab"), 0xff09 },       { QStringLiteral("backspace"), 0xff08 },
        { QStringLiteral("escape"), 0xff1b },    { QStringLiteral("home"), 0xff50 },
        { QStringLiteral("page_up"), 0xff55 },   { QStringLiteral("prior"), 0xff55 },
        { QStringLiteral("delete"), 0xffff },    { QStringLiteral("end"), 0xff57 },
        { QStringLiteral("page_down"), 0xff56 }, { QStringLiteral("next"), 0xff56 },
        { QStringLiteral("left"), 0xff51 },      { QStringLiteral("right"), 0xff53 },
        { QStringLiteral("down"), 0xff54 },      { QStringLiteral("up"), 0xff52 },
        { QStringLiteral("comma"), ',' },        { QStringLiteral("period"), '.' },
        { QStringLiteral("slash"), '/' },        { QStringLiteral("semicolon"), ';' },
        { QStringLiteral("minus"), '-' },        { QStringLiteral("equal"), '=' },
        { QStringLiteral("grave"), '`' },        { QStringLiteral("apostrophe"), '\'' },
        { QStringLiteral("backslash"), '\\' },   { QStringLiteral("bracketleft"), '[' },
        { QStringLiteral("bracketright"), ']' },
    };
    const QString lower = name.toLower();
    if (auto it = names.constFind(lower); it != names.cend())
        return it.value();
    if (lower.size() == 1 && lower[0].unicode() >= 0x20 && lower[0].unicode() < 0x7f)
        return lower[0].unicode();
    if (lower.size() >= 2 && lower[0] == u'f') {
        bool ok = false;
        const int n = lower.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 20)
            return 0xffbe + std::uint32_t(n - 1);
    }
    return std::nullopt;
}

} // namespace

std::uint16_t xModifiers(std::uint64_t bits)
{
    std::uint16_t m = 0;
    if (bits & keysShift)
        m |= xShift;
    if (bits & keysControl)
        m |= xSuper;
    if (bits & keysOption)
        m |= xAlt;
    if (bits & keysCommand)
        m |= xControl;
    return m;
}

std::uint64_t chordBits(std::uint16_t x)
{
    std::uint64_t bits = 0;
    if (x & xShift)
        bits |= keysShift;
    if (x & xSuper)
        bits |= keysControl;
    if (x & xAlt)
        bits |= keysOption;
    if (x & xControl)
        bits |= keysCommand;
    return bits;
}

std::optional<std::uint32_t> keysymOf(std::uint32_t keyCode)
{
    const auto& t = keysKeysymTable();
    if (auto it = t.constFind(keyCode); it != t.cend())
        return it.value();
    return std::nullopt;
}

std::optional<std::uint32_t> keyCodeOf(std::uint32_t keysym)
{
    const auto& t = keysCodeTable();
    if (auto it = t.constFind(keysym); it != t.cend())
        return it.value();
    return std::nullopt;
}

std::optional<Accelerator> parseAccelerator(const QString& text)
{
    Accelerator a;
    QString rest = text.trimmed();
    while (rest.startsWith(u'<')) {
        const qsizetype close = rest.indexOf(u'>');
        if (close < 0)
            return std::nullopt;
        const QString mod = rest.mid(1, close - 1).toLower();
        if (mod == u"primary" || mod == u"control" || mod == u"ctrl")
            a.modifierBits |= keysCommand;
        else if (mod == u"super" || mod == u"meta")
            a.modifierBits |= keysControl;
        else if (mod == u"alt" || mod == u"mod1")
            a.modifierBits |= keysOption;
        else if (mod == u"shift")
            a.modifierBits |= keysShift;
        else
            return std::nullopt;
        rest = rest.mid(close + 1);
    }
    const auto keysym = keysNamedKeysym(rest);
    if (!keysym)
        return std::nullopt;
    const auto code = keyCodeOf(*keysym);
    if (!code)
        return std::nullopt;
    a.keyCode = *code;
    return a;
}

} // namespace tev::DesktopKeys
