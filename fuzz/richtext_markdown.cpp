// Markdown parser: any text gives at least one block.
#include "TevMac/RichText/MarkdownParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool literal : {false, true}) {
        const auto blocks = tev::MarkdownParser::parse(text, literal);
        if (blocks.isEmpty())
            std::abort();
        (void)tev::MarkdownParser::looksLikeMarkdown(text, literal);
        (void)tev::MarkdownParser::hasStructure(blocks);
    }
    return 0;
}
