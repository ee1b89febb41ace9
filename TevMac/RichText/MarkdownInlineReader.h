#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tev {

// A small reader of inline Markdown (one line, white space preserved): emphasis, strong
// emphasis, strikethrough, code spans, links, autolinks, inline HTML and backslash
// escapes, following the CommonMark delimiter rules. Never fails; what it does not
// recognise stays text.
class MarkdownInlineReader {
public:
    struct Run {
        QString text;
        bool strong = false;
        bool emphasized = false;
        bool strikethrough = false;
        bool code = false;
        bool inlineHTML = false;
        std::optional<QString> link; // destination as written
    };

    static QList<Run> read(const QString& text);
};

} // namespace tev
