// Document JSON reader: any bytes give a document or an error, never a crash; accepted
// documents re-encode and decode to the same document.
#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto document = tev::RichTextDocumentSerializer::decode(bytes);
    if (!document)
        return 0;
    const auto encoded = tev::RichTextDocumentSerializer::encode(document.value());
    if (!encoded)
        std::abort();
    auto again = tev::RichTextDocumentSerializer::decode(*encoded);
    if (!again || tev::RichTextDocumentSerializer::encode(again.value()) != encoded)
        std::abort();
    return 0;
}
