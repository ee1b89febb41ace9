#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tev::StrictBase64 {

// Standard base64 (RFC 4648) with padding; any other character, white space included, a
// length that is not a multiple of four or misplaced padding gives none.
std::optional<QByteArray> decode(QByteArrayView text);

// base64url without padding, and its reading (padding restored before a strict decode).
QString urlEncode(QByteArrayView bytes);
std::optional<QByteArray> urlDecode(const QString& text);

} // namespace tev::StrictBase64
