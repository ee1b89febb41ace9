#include "TevMac/Kit/MacListKeyTable.h"

#include <QCoreApplication>

namespace tev::MacListKeys {

namespace {

MacListKey listKey(const char* id, std::initializer_list<QKeyCombination> keys)
{
    MacListKey key;
    key.id = QString::fromLatin1(id);
    for (QKeyCombination combination : keys)
        key.keys.append(QKeySequence(combination));
    return key;
}

QList<MacListKey> buildListKeys()
{
    QList<MacListKey> list {
        listKey("walk", {Qt::Key_Up, Qt::Key_Down}),
        listKey("ends", {Qt::CTRL | Qt::Key_Up, Qt::CTRL | Qt::Key_Down}),
        listKey("open", {QKeyCombination(Qt::Key_Return)}),
        listKey("more", {Qt::CTRL | Qt::Key_Return}),
        listKey("complete", {QKeyCombination(Qt::Key_Space)}),
        listKey("extend", {Qt::SHIFT | Qt::Key_Up, Qt::SHIFT | Qt::Key_Down}),
        listKey("selectAll", {Qt::CTRL | Qt::Key_A}),
        listKey("typeToSelect", {}),
        listKey("back", {QKeyCombination(Qt::Key_Escape)}),
        listKey("wheelDay", {Qt::Key_Up, Qt::Key_Down}),
        listKey("wheelMonth", {Qt::ALT | Qt::Key_Up, Qt::ALT | Qt::Key_Down}),
        listKey("wheelEnds", {Qt::CTRL | Qt::Key_Up, Qt::CTRL | Qt::Key_Down}),
        listKey("wheelPlanned", {Qt::SHIFT | Qt::Key_Up, Qt::SHIFT | Qt::Key_Down}),
        listKey("wheelToday", {QKeyCombination(Qt::Key_Escape)}),
    };
    for (MacListKey& key : list)
        if (key.id == QLatin1String("typeToSelect"))
            key.text = QStringLiteral("A–Z");
    return list;
}

} // namespace

const QList<MacListKey>& all()
{
    static const QList<MacListKey> keys = buildListKeys();
    return keys;
}

const MacListKey* find(const QString& id)
{
    for (const MacListKey& key : all())
        if (key.id == id)
            return &key;
    return nullptr;
}

QString text(const MacListKey& key)
{
    if (!key.text.isEmpty())
        return key.text;
    QStringList texts;
    for (const QKeySequence& sequence : key.keys)
        texts.append(sequence.toString(QKeySequence::NativeText));
    return texts.join(QChar(0x2002));
}

} // namespace tev::MacListKeys
