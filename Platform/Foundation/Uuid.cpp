#include "Platform/Foundation/Uuid.h"

#include <QRandomGenerator>

#include <cstring>

namespace tev {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isHyphenPosition(qsizetype i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

QString format(const Uuid::Bytes& bytes, const char* digits)
{
    // Written in place: day lists format thousands of keys.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = QLatin1Char('-');
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0x0f]);
    }
    return text;
}

} // namespace

Uuid Uuid::create()
{
    Bytes bytes;
    quint32 words[4];
    // The system source: ids must not be predictable from one another.
    QRandomGenerator::system()->fillRange(words);
    std::memcpy(bytes.data(), words, sizeof words);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    int nibble = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != QLatin1Char('-'))
                return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return std::nullopt;
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromBytes(const QByteArray& data)
{
    if (data.size() != 16)
        return std::nullopt;
    Bytes bytes;
    std::memcpy(bytes.data(), data.constData(), 16);
    return Uuid(bytes);
}

Uuid Uuid::fromQUuid(const QUuid& uuid)
{
    return *fromBytes(uuid.toRfc4122());
}

QString Uuid::uuidString() const
{
    return format(m_bytes, "0123456789ABCDEF");
}

QString Uuid::lowercaseString() const
{
    return format(m_bytes, "0123456789abcdef");
}

QByteArray Uuid::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), 16);
}

QUuid Uuid::toQUuid() const
{
    return QUuid::fromRfc4122(QByteArrayView(m_bytes.data(), 16));
}

std::size_t Uuid::hash() const
{
    return qHash(*this);
}

} // namespace tev
