#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tev {

// The commands of the note editor's slash menu, in menu order.
enum class SlashCommand { title, heading, body, bulletList, numberedList, checklist, quote, code, divider };

const QList<SlashCommand>& allSlashCommands();

// The row name and subtitle, localised.
QString slashCommandTitle(SlashCommand command);
QString slashCommandSubtitle(SlashCommand command);
// Hidden words by which a typed query finds the command, space-separated and localised;
// the English words when the catalogue has none.
QString slashCommandSearchWords(SlashCommand command);

// The words of a string: split at every white-space character, empty pieces dropped.
QStringList slashSearchTokens(const QString& text);

} // namespace tev
