#include "TevCore/PasswordStrength.h"

#include "TevCore/CommonPasswordLists.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <cmath>
#include <set>

namespace tev::PasswordStrength {

namespace {

bool isTrimmable(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

void insertLines(QSet<QString>& set, const char* list)
{
    const QString text = QString::fromUtf8(list);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        qsizetype start = 0, end = line.size();
        while (start < end && isTrimmable(line[start]))
            ++start;
        while (end > start && isTrimmable(line[end - 1]))
            --end;
        if (end > start)
            set.insert(line.sliced(start, end - start).toString());
    }
}

// Built once, thread-safely, on first use.
const QSet<QString>& commonPasswords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        insertLines(s, CommonPasswordLists::shortList());
        insertLines(s, CommonPasswordLists::longList());
        return s;
    }();
    return set;
}

int graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QString text(Bucket bucket)
{
    switch (bucket) {
    case Bucket::weak:
        return QStringLiteral("weak");
    case Bucket::fair:
        return QStringLiteral("fair");
    case Bucket::good:
        return QStringLiteral("good");
    case Bucket::strong:
        return QStringLiteral("strong");
    }
    return {};
}

bool isCommonPassword(const QString& text)
{
    return commonPasswords().contains(text);
}

qsizetype commonPasswordCount()
{
    return commonPasswords().size();
}

Assessment assess(const QString& password)
{
    Assessment result;
    result.length = graphemeCount(password);
    result.isBlocklisted = isCommonPassword(password.toLower());

    bool lower = false, upper = false, digit = false, other = false;
    std::set<char32_t> distinct;
    for (char32_t c : password.toUcs4()) {
        distinct.insert(c);
        if (c >= U'a' && c <= U'z')
            lower = true;
        else if (c >= U'A' && c <= U'Z')
            upper = true;
        else if (c >= U'0' && c <= U'9')
            digit = true;
        else
            other = true;
    }
    const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 33 : 0);
    result.estimatedBits = pool > 0 ? int(std::log2(double(pool)) * double(result.length)) : 0;

    if (result.estimatedBits < 40)
        result.bucket = Bucket::weak;
    else if (result.estimatedBits < 60)
        result.bucket = Bucket::fair;
    else if (result.estimatedBits < 80)
        result.bucket = Bucket::good;
    else
        result.bucket = Bucket::strong;

    if (result.length < recommendedLength || result.isBlocklisted || (result.length > 7 && distinct.size() < 5))
        result.bucket = Bucket::weak;
    return result;
}

bool looksSystemGenerated(const QString& password)
{
    const QStringList parts = password.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    for (const QString& part : parts)
        if (graphemeCount(part) != 6)
            return false;
    bool lower = false, upper = false, number = false;
    for (char32_t c : parts.join(QString()).toUcs4()) {
        if (!QChar::isLetterOrNumber(c))
            return false;
        lower = lower || QChar::isLower(c);
        upper = upper || QChar::isUpper(c);
        number = number || QChar::isNumber(c);
    }
    return int(lower) + int(upper) + int(number) >= 2;
}

} // namespace tev::PasswordStrength
