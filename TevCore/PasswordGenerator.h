#pragma once

#include <QString>

namespace tev::PasswordGenerator {

inline const QString alphabet = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
// 18 random alphabet symbols as three groups of six joined by "-" (20 characters).
QString generate();

} // namespace tev::PasswordGenerator
