#include "TevMac/App/MacAcknowledgements.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tev {

namespace {

QString acknowledgementsTrimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> readAcknowledgementsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QHash<QString, QString> parseAcknowledgements(const QString& text)
{
    QHash<QString, QString> sections;
    std::optional<QString> key;
    QStringList lines;
    const auto close = [&] {
        if (key)
            sections.insert(*key, acknowledgementsTrimmed(lines.join(QLatin1Char('\n'))));
        lines.clear();
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("# "))) {
            close();
            QString name = line.mid(2);
            while (!name.isEmpty() && (name.front() == QLatin1Char(' ') || name.front() == QLatin1Char('\t')))
                name.remove(0, 1);
            while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QLatin1Char('\t')))
                name.chop(1);
            key = name;
            continue;
        }
        if (key)
            lines << line;
    }
    close();
    return sections;
}

std::vector<MacAcknowledgedLibrary> parseAcknowledgedLibraries(const QString& text)
{
    std::vector<MacAcknowledgedLibrary> libraries;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3 && !fields[0].isEmpty())
            libraries.push_back({fields[0], fields[1], fields[2]});
    }
    return libraries;
}

const std::vector<MacAcknowledgedLibrary>& acknowledgedLibraries()
{
    static const std::vector<MacAcknowledgedLibrary> libraries =
        parseAcknowledgedLibraries(readAcknowledgementsFile(QStringLiteral(":/tev/app/AcknowledgedLibraries.tsv")).value_or(QString()));
    return libraries;
}

const QHash<QString, QString>& acknowledgementTexts()
{
    static const QHash<QString, QString> texts =
        parseAcknowledgements(readAcknowledgementsFile(QStringLiteral(":/tev/app/Acknowledgements.md")).value_or(QString()));
    return texts;
}

std::vector<MacTextLink> textLinks(const QString& text)
{
    // An address runs to white space or a bracket or quote; closing punctuation is not part of it.
    static const QRegularExpression address(QStringLiteral(R"((?<![\w/.])https?://[^\s<>"'()\[\]{}]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    std::vector<MacTextLink> links;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString candidate = match.captured();
        while (!candidate.isEmpty() && QStringLiteral(".,;:!?").contains(candidate.back()))
            candidate.chop(1);
        if (!candidate.startsWith(QStringLiteral("http")))
            continue; // written in capitals: left as text, as the scheme must be exactly http(s)
        const QUrl url(candidate, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")))
            continue;
        links.push_back({match.capturedStart(), candidate.size(), url});
    }
    return links;
}

QString linkedText(const QString& text)
{
    QString html;
    qsizetype at = 0;
    for (const MacTextLink& link : textLinks(text)) {
        html += text.mid(at, link.start - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\" style=\"text-decoration: underline\">%2</a>")
                    .arg(QString::fromUtf8(link.url.toEncoded()).toHtmlEscaped(), text.mid(link.start, link.length).toHtmlEscaped());
        at = link.start + link.length;
    }
    html += text.mid(at).toHtmlEscaped();
    return html;
}

} // namespace tev
