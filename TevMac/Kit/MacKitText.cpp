#include "TevMac/Kit/MacKitText.h"

#include "Platform/Foundation/DateFormatting.h"
#include "Platform/Foundation/TimeZone.h"

#include <QHash>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <QVector>

namespace tev {

namespace {

// Grapheme clusters of a text, in order.
QVector<QStringView> kitTextCharacters(const QString& text)
{
    QVector<QStringView> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return out;
}

bool kitIsLetterOrNumber(QStringView character)
{
    if (character.isEmpty())
        return false;
    const char32_t c = character.toUcs4().value(0);
    return QChar::isLetter(c) || QChar::isNumber(c);
}

bool kitIsWhiteSpace(QStringView character)
{
    for (char32_t c : character.toUcs4())
        if (!QChar::isSpace(c))
            return false;
    return !character.isEmpty();
}

} // namespace

QString keepingHyphenatedWordsTogether(const QString& text)
{
    const QVector<QStringView> chars = kitTextCharacters(text);
    QString result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        result += chars[i];
        const bool hyphen = chars[i] == u"-" || chars[i] == u"\u2010";
        if (hyphen && i > 0 && i + 1 < chars.size() && kitIsLetterOrNumber(chars[i - 1])
            && kitIsLetterOrNumber(chars[i + 1]))
            result += QChar(0x2060);
    }
    return result;
}

QString keepingLastWordsTogether(const QString& text)
{
    const QVector<QStringView> chars = kitTextCharacters(text);
    qsizetype bodyCount = chars.size();
    while (bodyCount > 0 && kitIsWhiteSpace(chars[bodyCount - 1]))
        --bodyCount;
    QString body;
    for (qsizetype i = 0; i < bodyCount; ++i)
        body += chars[i];
    if (body.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 3)
        return text;
    body[body.lastIndexOf(QLatin1Char(' '))] = QChar(0x00A0);
    QString tail;
    for (qsizetype i = bodyCount; i < chars.size(); ++i)
        tail += chars[i];
    return body + tail;
}

QString macFormattedDate(Date date, const QString& formatTemplate, const Locale& locale)
{
    static QMutex lock;
    static QHash<QString, DateFormatter> cache;
    const TimeZone zone = TimeZone::current();
    const QString key = formatTemplate + QLatin1Char('|') + locale.identifier() + QLatin1Char('|') + zone.identifier();
    {
        QMutexLocker guard(&lock);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            const DateFormatter hit = it.value();
            guard.unlock();
            return hit.string(date);
        }
    }
    DateFormatter formatter = DateFormatter::withTemplate(formatTemplate, locale, zone);
    formatter.setFormattingContext(DateFormatter::Context::beginningOfSentence);
    {
        QMutexLocker guard(&lock);
        cache.insert(key, formatter);
    }
    return formatter.string(date);
}

} // namespace tev
