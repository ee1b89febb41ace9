#include "TevCore/StrictBase64.h"

namespace tev::StrictBase64 {

namespace {
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::optional<QByteArray> decode(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return std::nullopt;
    const qsizetype dataChars = text.size() - padding;
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    quint32 accumulator = 0;
    int bits = 0;
    for (qsizetype i = 0; i < dataChars; ++i) {
        const int v = valueOf(text[i]);
        if (v < 0)
            return std::nullopt;
        accumulator = (accumulator << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

QString urlEncode(QByteArrayView bytes)
{
    return QString::fromLatin1(
        bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> urlDecode(const QString& text)
{
    QString standard = text;
    standard.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (standard.size() % 4 != 0)
        standard.append(QLatin1Char('='));
    // Characters outside Latin-1 cannot be base64; refuse before narrowing them.
    for (QChar c : standard)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    return decode(standard.toLatin1());
}

} // namespace tev::StrictBase64
