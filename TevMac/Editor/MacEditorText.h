#pragma once

#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <optional>

class QTextDocument;

namespace tev {

// The note text as the key router reads it: a plain string, or the live QTextDocument
// whose block boundaries read as "\n" (one UTF-16 unit, so offsets are the same as in the
// plain string the renderer's text would give). Reading never copies the whole text: lines
// come from `findBlock()`, block numbers from `blockNumber()`.
//
// Only the document form has stored characters: its line-start formats tell a real quote
// or code marker from a U+200B or U+200C that was merely typed.
class MacEditorText {
public:
    MacEditorText(QStringView text) : m_text(text) {}
    MacEditorText(const QString& text) : m_text(text) {}
    MacEditorText(const QTextDocument& document) : m_document(&document) {}

    // The line span at a position: from one past the last "\n" before it to one past the
    // first "\n" at or after it (the text's end when none), its "\n" included.
    struct Span {
        int start = 0;
        int end = 0;
    };

    int length() const;
    QChar at(int i) const;
    bool hasStorage() const { return m_document != nullptr; }
    bool endsWithNewline() const;

    // `p` is clamped into [0, length].
    Span lineSpan(int p) const;
    int lineStart(int p) const { return lineSpan(p).start; }
    // The text of [from, to), boundaries as "\n".
    QString slice(int from, int to) const;
    // The span's text without its "\n" (and a "\r" standing before it).
    QString lineText(Span span) const;
    // The 0-based line number of the line starting at `lineStart`.
    int blockIndex(int lineStart) const;
    // The stored format of the character at `position`; nothing for a plain string or a
    // position holding a line break.
    std::optional<QTextCharFormat> storedFormat(int position) const;

private:
    QStringView m_text;
    const QTextDocument* m_document = nullptr;
};

} // namespace tev
