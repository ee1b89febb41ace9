#include "Platform/Foundation/TextCase.h"

#include <unicode/ustring.h>
#include <vector>

namespace tev {

QString titleCased(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return text;
    const QByteArray name = locale.name().toLatin1();
    std::vector<UChar> out(size_t(text.size()) * 2 + 16);
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    int32_t length = u_strToTitle(out.data(), int32_t(out.size()), source, int32_t(text.size()), nullptr, name.constData(), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(size_t(length) + 1);
        status = U_ZERO_ERROR;
        length = u_strToTitle(out.data(), int32_t(out.size()), source, int32_t(text.size()), nullptr, name.constData(), &status);
    }
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar*>(out.data()), length);
}

} // namespace tev
