#pragma once

#include <QByteArray>
#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tev {

// A 128-bit identifier. The text form is the canonical 8-4-4-4-12 hexadecimal one:
// written upper-case without braces, read in either case; nothing else is accepted, so
// that an id read from a document or the wire always writes back the same way.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The null id (all zero bits).
    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : m_bytes(bytes) {}

    // A new random (version 4, RFC 4122 variant) id from the system's random source.
    static Uuid create();
    // Reads exactly 36 characters: 8-4-4-4-12 hex digits (either case) with hyphens.
    // Braces, missing hyphens, surrounding spaces or any other form give none.
    static std::optional<Uuid> fromString(QStringView text);
    // Exactly 16 bytes, or none.
    static std::optional<Uuid> fromBytes(const QByteArray& bytes);
    static Uuid fromQUuid(const QUuid& uuid);

    // Upper-case canonical text, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    QString uuidString() const;
    // Lower-case canonical text, as some wire records send ids.
    QString lowercaseString() const;
    QByteArray toByteArray() const; // the 16 bytes
    constexpr const Bytes& bytes() const { return m_bytes; }
    QUuid toQUuid() const;

    constexpr bool isNull() const
    {
        for (auto b : m_bytes)
            if (b != 0)
                return false;
        return true;
    }

    // Byte order, which is also the order of the upper-case (and lower-case) text.
    constexpr auto operator<=>(const Uuid&) const = default;

    std::size_t hash() const;

private:
    Bytes m_bytes{};
};

inline QDebug operator<<(QDebug debug, const Uuid& uuid)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << uuid.uuidString();
    return debug;
}

inline size_t qHash(const Uuid& uuid, size_t seed = 0) noexcept
{
    return qHashBits(uuid.bytes().data(), uuid.bytes().size(), seed);
}

} // namespace tev

template <>
struct std::hash<tev::Uuid> {
    std::size_t operator()(const tev::Uuid& uuid) const noexcept { return uuid.hash(); }
};

Q_DECLARE_METATYPE(tev::Uuid)
