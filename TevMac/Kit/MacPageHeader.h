#pragma once

#include "MacMotion.h"
#include "MacPageDateLine.h"
#include "MacPageHeadButtons.h"
#include "MacPageTabs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The head at the top of every page: the serif title with its line (plain words or a date
// line), an optional quiet note, and the controls (search, tabs, paging, actions). Narrow
// windows get the first of a fixed list of arrangements whose width fits; exactly one
// arrangement shows (and reaches assistive technology) at any time. A page builds its head
// once and calls `reconfigure` when its title, line or note change (another day shown).
class MacPageHeader : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString title;
        std::optional<QString> line;
        std::optional<QString> lineNote;
        std::optional<MacPageDateLine> dateLine;
        MacDatePopoverFactory datePopover;
        std::optional<MacTabSection> tabs;
        MacPageTabsNav tabsNav = macPageTabsNav();
        std::optional<MacPageTabDrop> tabDrop;
        std::optional<double> horizontalPadding;
        bool reservesActions = false;
        bool reservesLine = false;
        bool tabsShareLineRow = false;
        QList<QString> reservesTitles;
        bool showsSearch = false;
        MacPageHeadHooks hooks;
        // Called for each arrangement that holds them; each widget is one control.
        std::function<QList<QWidget*>()> paging;
        std::function<QList<QWidget*>()> actions;
    };

    explicit MacPageHeader(Config config, QWidget* parent = nullptr);

    // Takes new words in place: the title, line, note and date line change on the pieces
    // already built, and the paging and actions built first stay (they read the page when
    // pressed). Only a change of what the head holds (a line or note appearing or going,
    // tabs, search, paddings, reserves) builds the arrangements again.
    // `wordsChange`, when given, cross-fades the old words into the new ones (and, asked to,
    // has them rise as a number counting up does).
    void reconfigure(Config config, const std::optional<MacWordsChange>& wordsChange = std::nullopt);

    // The title fading out while the shown arrangement cross-fades its words.
    std::optional<QString> leavingTitle() const;
    // The title's words in the shown arrangement (none while none shows).
    const MacWordsCrossFade* titleWords() const;

    // Which arrangement shows (1-based, as offered; see the list in the source).
    int arrangement() const { return m_shown < 0 ? 0 : m_offered[size_t(m_shown)].number; }
    std::vector<int> offered() const;
    QWidget* shownArrangement() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Candidate {
        int number;
        QWidget* widget;
    };
    // What decides which arrangements exist and what they hold, apart from their words.
    struct Shape {
        bool hasLine, hasLineNote, hasDateLine, hasTabs, reservesActions, reservesLine, tabsShareLineRow, showsSearch;
        std::optional<double> horizontalPadding;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void build();
    // Gives the title and line pieces of every arrangement these words.
    void setWords(const QString& title, const QString& line, const std::optional<MacWordsChange>& change);
    bool hasTabs() const { return m_config.tabs.has_value(); }
    bool hasLineNote() const { return m_config.lineNote && !m_config.lineNote->isEmpty(); }
    bool hasLine() const { return m_config.line && !m_config.line->isEmpty(); }
    bool keepsLineRow() const { return hasLine() || m_config.reservesLine; }

    QWidget* titleStack();
    QWidget* titleBlock(bool showsNote, bool keepsLineForTabs);
    QWidget* lineRow(bool showsNote, bool tabsOnLine, bool keepsLineForTabs);
    QWidget* controls(bool search, bool tabs, bool pagingAndActions, int topPadding);
    QWidget* titleRow(QWidget* leading, bool tabsAllowed);
    QWidget* searchRow();
    QWidget* tabsRow();
    void pick();
    double padding() const;

    Config m_config;
    std::vector<Candidate> m_offered;
    // The pieces that carry words, in every arrangement.
    QList<QPointer<QWidget>> m_titles;
    QList<QPointer<QWidget>> m_lines;
    QList<QPointer<QWidget>> m_notes;
    int m_shown = -1;
};

} // namespace tev
