// The shared JSON coder: any bytes decode to a value or an error, never a crash; a decoded
// value encodes, and its text decodes to a value that encodes to the same bytes. The
// piecewise reader accepts exactly what decode() accepts.
#include "Platform/Foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads one value of any kind through the piecewise reader.
bool readAny(tev::Json::Reader& reader, int depth)
{
    using Kind = tev::Json::Reader::Kind;
    if (depth > 600)
        return false;
    switch (reader.peek()) {
    case Kind::object: {
        if (!reader.beginObject())
            return false;
        QByteArrayView key;
        bool escaped = false;
        while (reader.nextMember(key, escaped))
            if (!readAny(reader, depth + 1))
                return false;
        return reader.ok();
    }
    case Kind::array:
        if (!reader.beginArray())
            return false;
        while (reader.nextElement())
            if (!readAny(reader, depth + 1))
                return false;
        return reader.ok();
    case Kind::string: {
        QString text;
        return reader.readString(text);
    }
    case Kind::boolean: {
        bool value = false;
        return reader.readBool(value);
    }
    case Kind::null: return reader.readNull();
    case Kind::number: {
        QJsonValue value;
        return reader.readValue(value);
    }
    case Kind::invalid: break;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = tev::Json::decode(bytes);
    tev::Json::Reader reader(bytes);
    const bool readerAccepts = readAny(reader, 0) && reader.atEnd();
    if (readerAccepts != bool(value))
        std::abort();
    if (!value)
        return 0;
    const auto encoded = tev::Json::encode(*value, {.sortedKeys = true});
    if (!encoded)
        std::abort(); // nothing decode() gives is unencodable
    const auto again = tev::Json::decode(*encoded);
    if (!again || tev::Json::encode(*again, {.sortedKeys = true}) != encoded)
        std::abort();
    return 0;
}
