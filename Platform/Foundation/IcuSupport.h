#pragma once

// Conversions between this layer's values and ICU's, shared by the ICU-backed files of
// Platform/Foundation. Not for callers outside this layer.

#include "Platform/Foundation/Date.h"

#include <QString>
#include <unicode/unistr.h>

namespace tev::icusupport {

inline QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

inline double toUDate(Date date)
{
    return date.secondsSince1970() * 1000.0;
}

inline Date fromUDate(double milliseconds)
{
    return Date::fromSecondsSince1970(milliseconds / 1000.0);
}

} // namespace tev::icusupport
