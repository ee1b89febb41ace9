#pragma once

#include "Platform/Spelling/SpellChecker.h"
#include "TevMac/Kit/MacEditorTextChecking.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <functional>

class QPainter;
class QTextEdit;
class QWidget;

namespace tev {

// A text view's text-checking settings and the wavy underlines under its misspelt words.
// Only the blocks the viewport paints are checked, each once per revision of its text; the
// underlines are painted over the text by a layer of the viewport, and nothing is written
// into the document. Main thread only.
class MacSpellingMarks : public QObject {
    Q_OBJECT
public:
    // Block-relative ranges a block's owner keeps unmarked (code).
    using UnmarkedRanges = std::function<QList<MisspeltWord>(const QTextBlock&)>;

    // Null `checker`: the shared one (none when the system has no dictionary).
    explicit MacSpellingMarks(QTextEdit* view, SpellChecker* checker = nullptr);
    ~MacSpellingMarks() override;

    QTextEdit* view() const { return m_view; }
    const MacEditorTextChecking& checking() const { return m_checking; }
    void setSpellingEnabled(bool on);
    void setGrammarEnabled(bool on);
    void setSpellingCorrectionEnabled(bool on);
    void setQuoteSubstitutionEnabled(bool on);
    void setTextReplacementEnabled(bool on);
    // How many settings have changed (a setting set to its own value is not counted).
    int settingChanges() const { return m_settingChanges; }

    void setUnmarkedRanges(UnmarkedRanges ranges);
    void setChecker(SpellChecker* checker);
    // The checker in use; the shared one is opened on this first call.
    SpellChecker* checker();

    // The marked words of a block, from the cache while the block's text and revision hold.
    QList<MisspeltWord> marksFor(const QTextBlock& block);
    // How many times a block was checked (cache misses).
    int blocksChecked() const { return m_blocksChecked; }

    // Paints the underlines of the blocks within `area` (viewport coordinates).
    void paint(QPainter& painter, const QRect& area);

signals:
    void checkingChanged();

private:
    struct Cached {
        int revision = -1;
        QString text;
        QList<MisspeltWord> marks;
    };
    bool setSetting(bool& field, bool on);
    void checkingTouched();

    QPointer<QTextEdit> m_view;
    SpellChecker* m_checker = nullptr;
    bool m_usesSharedChecker = false;
    MacEditorTextChecking m_checking;
    int m_settingChanges = 0;
    UnmarkedRanges m_unmarked;
    QHash<int, Cached> m_cache; // by block number
    int m_blocksChecked = 0;
    QWidget* m_layer = nullptr;
};

} // namespace tev
