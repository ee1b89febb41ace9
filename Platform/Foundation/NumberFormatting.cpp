#include "Platform/Foundation/NumberFormatting.h"

#include "Platform/Foundation/IcuSupport.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <memory>

namespace tev {

std::optional<double> parseNumber(const QString& text, const Locale& locale)
{
    if (text.isEmpty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale(locale.icuName().c_str()), status));
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    format->setGroupingUsed(false);
    format->setLenient(false);
    icu::Formattable value;
    icu::ParsePosition position(0);
    const icu::UnicodeString unicode = icusupport::toUnicode(text);
    format->parse(unicode, value, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length())
        return std::nullopt;
    const double number = value.getDouble(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return number;
}

QString formatInteger(long long value, const Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale(locale.icuName().c_str()), status));
    if (U_FAILURE(status) || !format)
        return QString::number(value);
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    return icusupport::fromUnicode(text);
}

} // namespace tev
