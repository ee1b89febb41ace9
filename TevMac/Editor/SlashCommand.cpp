#include "TevMac/Editor/SlashCommand.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tev {

namespace slashCommands {

struct Row {
    const char* title;
    const char* titleComment;
    const char* subtitle;
    const char* subtitleComment;
    const char* searchKey;
    const char* searchWords;
    const char* searchComment;
};

constexpr char context[] = "SlashCommand";

const Row& row(SlashCommand command)
{
    static const Row rows[] = {
        {"Title", "Slash-command menu row name: the title text style", "Large section header",
         "Slash-command menu row subtitle for Title", "slash.search.title", "title header",
         "Search words for the slash menu's Title command, separated by spaces. Translate each word; add common "
         "synonyms people would type. Never shown"},
        {"Heading", "Slash-command menu row name: the heading text style", "Medium section header",
         "Slash-command menu row subtitle for Heading", "slash.search.heading", "heading header subheading",
         "Search words for the slash menu's Heading command, separated by spaces. Translate each word; add common "
         "synonyms people would type. Never shown"},
        {"Body", nullptr, "Plain text", "Slash-command menu row tooltip for Body: the line goes back to ordinary text",
         "slash.search.body", "body text paragraph plain normal",
         "Search words for the slash menu's Body command (plain text), separated by spaces. Translate each word; add "
         "common synonyms people would type. Never shown"},
        {"Bulleted list", "Slash-command menu row name", "Unordered list with bullets",
         "Slash-command menu row subtitle for Bulleted list", "slash.search.bullet", "bullet bulleted list",
         "Search words for the slash menu's Bulleted list command, separated by spaces. Translate each word; add "
         "common synonyms people would type. Never shown"},
        {"Numbered list", "Slash-command menu row name", "Ordered list with numbers",
         "Slash-command menu row subtitle for Numbered list", "slash.search.numbered", "numbered ordered list number",
         "Search words for the slash menu's Numbered list command, separated by spaces. Translate each word; add "
         "common synonyms people would type. Never shown"},
        {"Checklist", "Slash-command menu row name", "Items you can check off", "Slash-command menu row tooltip for Checklist",
         "slash.search.checklist", "checklist task todo checkbox",
         "Search words for the slash menu's Checklist command, separated by spaces. Translate each word; add common "
         "synonyms people would type. Never shown"},
        {"Quote", "Slash-command menu row name: a block quote", "Set apart with an accent bar",
         "Slash-command menu row subtitle for Quote", "slash.search.quote", "quote quotation",
         "Search words for the slash menu's Quote command, separated by spaces. Translate each word; add common "
         "synonyms people would type. Never shown"},
        {"Code block", "Slash-command menu row name", "Monospaced block for snippets",
         "Slash-command menu row subtitle for Code block", "slash.search.code", "code snippet monospace",
         "Search words for the slash menu's Code block command, separated by spaces. Translate each word; add common "
         "synonyms people would type. Never shown"},
        {"Divider", "Slash-command menu row name: a horizontal rule", "Horizontal rule between sections",
         "Slash-command menu row subtitle for Divider", "slash.search.divider", "divider line separator rule",
         "Search words for the slash menu's Divider command (a horizontal rule), separated by spaces. Translate each "
         "word; add common synonyms people would type. Never shown"},
    };
    return rows[int(command)];
}

} // namespace slashCommands

const QList<SlashCommand>& allSlashCommands()
{
    static const QList<SlashCommand> all = {SlashCommand::title,        SlashCommand::heading,   SlashCommand::body,
                                            SlashCommand::bulletList,   SlashCommand::numberedList,
                                            SlashCommand::checklist,    SlashCommand::quote,     SlashCommand::code,
                                            SlashCommand::divider};
    return all;
}

QString slashCommandTitle(SlashCommand command)
{
    const auto& r = slashCommands::row(command);
    return QCoreApplication::translate(slashCommands::context, r.title, r.titleComment);
}

QString slashCommandSubtitle(SlashCommand command)
{
    const auto& r = slashCommands::row(command);
    return QCoreApplication::translate(slashCommands::context, r.subtitle, r.subtitleComment);
}

QString slashCommandSearchWords(SlashCommand command)
{
    const auto& r = slashCommands::row(command);
    const QString translated = QCoreApplication::translate(slashCommands::context, r.searchKey, r.searchComment);
    // Without a catalogue entry the key comes back unchanged: use the English words.
    return translated == QLatin1String(r.searchKey) ? QString::fromLatin1(r.searchWords) : translated;
}

QStringList slashSearchTokens(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whiteSpace, Qt::SkipEmptyParts);
}

} // namespace tev
