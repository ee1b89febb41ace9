// The shared JSON coder: any bytes decode to a value or an error, never a crash; a decoded
// value encodes, and its text decodes to a value that encodes to the same bytes. The
// piecewise reader accepts exactly what decode() accepts.
#include "Platform/Foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = tev::Json::decode(bytes);
    tev::Json::Reader reader(bytes);
    const bool readerAccepts = reader.skipValue() && reader.atEnd();
    if (readerAccepts != bool(value))
        std::abort();
    if (!value)
        return 0;
    const auto encoded = tev::Json::encode(*value, {.sortedKeys = true});
    if (!encoded)
        std::abort(); // nothing decode() gives is unencodable
    const auto again = tev::Json::decode(*encoded);
    if (!again || tev::Json::encode(*again, {.sortedKeys = true}).valueOr({}) != *encoded)
        std::abort();
    return 0;
}
