#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tev {

// A pasted list as entries, one per line: list markers and check boxes removed, lines that
// are only rules (dashes, bullets, ...) and blank lines dropped.
QStringList splitEntryLines(const QString& text);

// What an entry field does when its text changes: text with a line break that makes two or
// more entries goes to `onLines` (the field's text is left to the owner); otherwise the field
// keeps one line, each line break made one space, through `setText`.
void entryLineChange(const QString& text, const std::function<void(const QString&)>& setText,
                     const std::function<void(const QStringList&)>& onLines);

bool holdsLineBreak(const QString& text);

} // namespace tev
