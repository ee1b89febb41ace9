#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace tev {

// The user-facing words of the value models. Texts are looked up by their English text
// (the catalogue key); this build ships the English catalogue, so a lookup returns the key
// with its placeholders filled in ("%@" for a text, "%lld" for an integer, in order).
namespace ModelText {

QString localized(const QString& key);
// Fills the placeholders of the localized key, left to right.
QString format(const QString& key, const QStringList& values);
// A plural key ("%lld days ago") for a count: the English singular form when the count is 1.
QString plural(const QString& key, std::int64_t count);
// Compares two texts by their Unicode scalar values after canonical composition (NFC):
// the order merges and id lists rely on. -1, 0 or 1.
int compareScalars(const QString& a, const QString& b);

} // namespace ModelText
} // namespace tev
