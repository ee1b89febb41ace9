#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <memory>

namespace tev {

// Where a checked text has a misspelt word (UTF-16 units).
struct MisspeltWord {
    int location = 0;
    int length = 0;
    bool operator==(const MisspeltWord&) const = default;
};

// Tells misspelt words from correct ones. Main thread only.
class SpellChecker {
public:
    virtual ~SpellChecker();
    // Whether one word (letters, inner apostrophes or hyphens) is spelt right.
    virtual bool isCorrect(QStringView word) const = 0;
    // The misspelt words of a text: its words by the Unicode word rules; words holding a
    // digit and single letters are never marked.
    QList<MisspeltWord> misspeltWords(QStringView text) const;
};

// Hunspell over a system dictionary ("<dir>/<name>.aff" and ".dic").
class HunspellSpellChecker final : public SpellChecker {
public:
    ~HunspellSpellChecker() override;
    // The dictionary named like "en_US" in the system's dictionary folders; null when none.
    static std::unique_ptr<HunspellSpellChecker> open(const QString& dictionaryName);
    // The dictionary of the user interface's language, else en_US; null when neither exists.
    static std::unique_ptr<HunspellSpellChecker> forInterfaceLanguage();
    bool isCorrect(QStringView word) const override;
    QString dictionaryName() const { return m_name; }

private:
    struct Handle;
    HunspellSpellChecker(QString name, std::unique_ptr<Handle> handle);
    QString m_name;
    std::unique_ptr<Handle> m_handle;
};

// A checker that knows only the words it is told are wrong (tests, tools).
class FakeSpellChecker final : public SpellChecker {
public:
    explicit FakeSpellChecker(QSet<QString> misspelt = {}) : m_misspelt(std::move(misspelt)) {}
    bool isCorrect(QStringView word) const override;
    // How many words were asked about.
    int wordsChecked() const { return m_wordsChecked; }

private:
    QSet<QString> m_misspelt;
    mutable int m_wordsChecked = 0;
};

// The checker editors mark words with: the interface language's dictionary, loaded once on
// first use; null when the system has no dictionary (then nothing is marked). A test or the
// application may put another in its place.
SpellChecker* sharedSpellChecker();
void setSharedSpellChecker(std::shared_ptr<SpellChecker> checker);

} // namespace tev
