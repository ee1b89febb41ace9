#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Journal/MacJournalRewindRule.h"
#include "TevMac/Kit/MacRewindPanel.h"
#include "TevMac/Kit/MacSearchResultRow.h"

#include <QColor>
#include <map>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace tev {

class MacEmptyLine;
class MacLazyRows;
struct ThemeEnvironmentValues;

// One background format per match of `query` in `text` (none for a blank query).
inline QList<QTextLayout::FormatRange> macJournalMatchFormats(const QString& text, const QString& query, const QColor& tint)
{
    return macMatchFormats(text, query, tint);
}

// One past answer in the Rewind's results: its day's heading above it when it opens the day,
// its words (a snippet from near the first match) in serif 13.5, at most three lines, with
// every match marked, on the kit's row surface. A single click shows it, a double click goes
// to it. Assistive technology reads it as one button named by its day, valued by its words.
// A row is bound again to other answers as the list scrolls.
class MacJournalRewindResultRow final : public MacSearchResultRow, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    static constexpr int maxLines = 3;

    explicit MacJournalRewindResultRow(QWidget* parent = nullptr);

    void bind(const MacJournalRewindRule::ResultItem& item, const QString& dayText, const QString& query);
    const MacJournalRewindRule::ResultItem& item() const { return m_item; }
    QString dayText() const { return m_day; }
    const QString& shownText() const { return m_snippet; }
    // The snippet's marked ranges, as drawn.
    QList<QTextLayout::FormatRange> titleFormats() const;
    // Where the words are drawn, in this row's coordinates.
    QRect wordsRect() const;

    // The height a row takes at `width` for an item showing `snippet`.
    static int heightFor(const MacJournalRewindRule::ResultItem& item, const QString& snippet, int width);

    QString planAccessibleValue() const override { return m_item.entry.plainText; }
    bool planAccessibleSelected() const override { return isChosen(); }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks count on the surface only (not on the day's heading above it).
    QRect clickArea() const override;

private:
    class Face;
    static int topPadding(const MacJournalRewindRule::ResultItem& item);

    MacJournalRewindRule::ResultItem m_item;
    QString m_day;
    QString m_query;
    QString m_snippet;
    Face* m_face = nullptr;
};

// The Rewind's results: the rows of the results in view only (results are unbounded), or
// "No results". It is one focus stop; its keys go to `onKey` (true: handled).
class MacJournalRewindResults final : public MacRewindResultsScroll {
    Q_OBJECT
public:
    explicit MacJournalRewindResults(QWidget* parent = nullptr);

    // The results in list order; `dayText` names an item's day.
    void setResults(const std::vector<MacJournalRewindRule::ResultItem>& items, const QString& query,
                    const std::function<QString(Date)>& dayText);
    void setChosenEntry(const std::optional<Uuid>& id);
    const std::vector<MacJournalRewindRule::ResultItem>& items() const { return m_items; }
    // The rows made now (bound to results in view).
    QList<MacJournalRewindResultRow*> rows() const;
    MacJournalRewindResultRow* rowFor(const Uuid& id) const;
    bool showsNoResults() const;
    MacLazyRows* lazyRows() const { return m_rows; }

    std::function<bool(QKeyEvent*)> onKey;
    std::function<void(const JournalEntryListItem&)> onShow;
    std::function<void(const JournalEntryListItem&)> onGo;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refreshRowStates();
    void keepChosenInView();

    std::vector<MacJournalRewindRule::ResultItem> m_items;
    std::vector<QString> m_snippets;
    // Day texts are made for the rows bound only (a long list spans years of days).
    QString dayTextAt(int index);
    std::function<QString(Date)> m_dayText;
    std::map<Date, QString> m_days;
    QString m_query;
    std::optional<Uuid> m_chosen;
    MacLazyRows* m_rows = nullptr;
    MacEmptyLine* m_none = nullptr;
};

} // namespace tev
