// HTML importer: any bytes give a document or nothing; links keep only allowed schemes.
#include "TevMac/RichText/HTMLPasteImporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto document = tev::HTMLPasteImporter::blocks(bytes);
    if (!document)
        return 0;
    for (const tev::Block& block : document->blocks) {
        for (const tev::InlineSpan& span : block.spans) {
            if (span.linkURL && !tev::RichTextDocument::isAllowedLink(*span.linkURL))
                std::abort();
        }
    }
    return 0;
}
