#pragma once

#include <QLocale>
#include <QString>

namespace tev {

// Each word's first letter upper-cased and the rest lower-cased, by the locale's rules (ICU's
// title casing); the text unchanged when ICU refuses it.
QString titleCased(const QString& text, const QLocale& locale = QLocale());

} // namespace tev
