#include "TevMac/Models/ModelText.h"

#include <QHash>

namespace tev::ModelText {

QString localized(const QString& key)
{
    return key;
}

QString format(const QString& key, const QStringList& values)
{
    const QString pattern = localized(key);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) == u'%' && next < values.size()) {
            if (pattern.mid(i, 2) == u"%@") {
                out += values.at(next++);
                i += 2;
                continue;
            }
            if (pattern.mid(i, 4) == u"%lld") {
                out += values.at(next++);
                i += 4;
                continue;
            }
        }
        out += pattern.at(i++);
    }
    return out;
}

QString plural(const QString& key, std::int64_t count)
{
    // English singular forms of the plural keys; the other counts take the key itself.
    static const QHash<QString, QString> singular = {
        {QStringLiteral("%lld days ago"), QStringLiteral("%lld day ago")},
        {QStringLiteral("%lld days"), QStringLiteral("%lld day")},
        {QStringLiteral("%lld goals ahead"), QStringLiteral("%lld goal ahead")},
        {QStringLiteral("%lld countdowns ahead"), QStringLiteral("%lld countdown ahead")},
        {QStringLiteral("You completed %lld goals!"), QStringLiteral("You completed %lld goal!")},
        {QStringLiteral("%lld days left"), QStringLiteral("%lld day left")},
        {QStringLiteral("%lld goals selected"), QStringLiteral("%lld goal selected")},
        {QStringLiteral("%lld countdowns selected"), QStringLiteral("%lld countdown selected")},
        {QStringLiteral("%lld to-dos"), QStringLiteral("%lld to-do")},
        {QStringLiteral("%lld repeating to-dos"), QStringLiteral("%lld repeating to-do")},
    };
    const QString text = QString::number(count);
    if (count == 1 && singular.contains(key))
        return format(singular.value(key), {text});
    return format(key, {text});
}

int compareScalars(const QString& a, const QString& b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

} // namespace tev::ModelText
