#include "Platform/Spelling/SpellChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <hunspell.h>

namespace tev {

SpellChecker::~SpellChecker() = default;

QList<MisspeltWord> SpellChecker::misspeltWords(QStringView text) const
{
    QList<MisspeltWord> out;
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text.data(), int(text.size()));
    qsizetype start = -1;
    for (qsizetype p = 0; p >= 0; p = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            const QStringView word = text.sliced(start, p - start);
            const bool hasDigit = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
            const bool hasLetter = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
            if (word.size() > 1 && hasLetter && !hasDigit && !isCorrect(word))
                out.append({int(start), int(word.size())});
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = p;
    }
    return out;
}

struct HunspellSpellChecker::Handle {
    Hunhandle* hunspell = nullptr;
    bool utf8 = true;
    mutable QMutex mutex;
    ~Handle()
    {
        if (hunspell)
            Hunspell_destroy(hunspell);
    }
};

HunspellSpellChecker::HunspellSpellChecker(QString name, std::unique_ptr<Handle> handle)
    : m_name(std::move(name)), m_handle(std::move(handle))
{
}

HunspellSpellChecker::~HunspellSpellChecker() = default;

std::unique_ptr<HunspellSpellChecker> HunspellSpellChecker::open(const QString& dictionaryName)
{
    if (dictionaryName.isEmpty() || dictionaryName.contains(QLatin1Char('/')))
        return nullptr;
    const QStringList folders{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
                              QStringLiteral("/usr/share/myspell")};
    for (const QString& folder : folders) {
        const QString aff = folder + QLatin1Char('/') + dictionaryName + QStringLiteral(".aff");
        const QString dic = folder + QLatin1Char('/') + dictionaryName + QStringLiteral(".dic");
        if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
            continue;
        auto handle = std::make_unique<Handle>();
        handle->hunspell = Hunspell_create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        if (!handle->hunspell)
            continue;
        const QByteArray encoding = QByteArray(Hunspell_get_dic_encoding(handle->hunspell)).toUpper();
        handle->utf8 = encoding == "UTF-8" || encoding == "UTF8";
        return std::unique_ptr<HunspellSpellChecker>(new HunspellSpellChecker(dictionaryName, std::move(handle)));
    }
    return nullptr;
}

std::unique_ptr<HunspellSpellChecker> HunspellSpellChecker::forInterfaceLanguage()
{
    for (const QString& tag : QLocale().uiLanguages()) {
        QString name = tag;
        name.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (auto checker = open(name))
            return checker;
        if (auto checker = open(name.section(QLatin1Char('_'), 0, 0)))
            return checker;
    }
    return open(QStringLiteral("en_US"));
}

bool HunspellSpellChecker::isCorrect(QStringView word) const
{
    QString normalised = word.toString();
    normalised.replace(QChar(0x2019), QLatin1Char('\''));
    QByteArray bytes;
    if (m_handle->utf8) {
        bytes = normalised.toUtf8();
    } else {
        for (QChar c : normalised) {
            if (c.unicode() > 0xFF)
                return true; // not writable in the dictionary's encoding: not judged
        }
        bytes = normalised.toLatin1();
    }
    QMutexLocker lock(&m_handle->mutex);
    return Hunspell_spell(m_handle->hunspell, bytes.constData()) != 0;
}

bool FakeSpellChecker::isCorrect(QStringView word) const
{
    ++m_wordsChecked;
    return !m_misspelt.contains(word.toString());
}

namespace {
struct SharedChecker {
    QMutex mutex;
    bool loaded = false;
    std::shared_ptr<SpellChecker> checker;
};
SharedChecker& sharedSlot()
{
    static SharedChecker slot;
    return slot;
}
} // namespace

SpellChecker* sharedSpellChecker()
{
    SharedChecker& slot = sharedSlot();
    QMutexLocker lock(&slot.mutex);
    if (!slot.loaded) {
        slot.loaded = true;
        slot.checker = HunspellSpellChecker::forInterfaceLanguage();
    }
    return slot.checker.get();
}

void setSharedSpellChecker(std::shared_ptr<SpellChecker> checker)
{
    SharedChecker& slot = sharedSlot();
    QMutexLocker lock(&slot.mutex);
    slot.loaded = true;
    slot.checker = std::move(checker);
}

} // namespace tev
