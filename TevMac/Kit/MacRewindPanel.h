#pragma once

#include "TevMac/Kit/MacScrollEdgeFade.h"
#include "TevMac/Kit/MacRewindFindActions.h"
#include "TevMac/Kit/MacSurfaces.h"

#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace tev {

class MacSearchField;

// The two-column split of a rewind page: the main column, the gap and the side panel.
struct MacRewindColumnWidths {
    double main = 0;
    double gap = 0;
    double side = 0;
    bool operator==(const MacRewindColumnWidths&) const = default;

    static MacRewindColumnWidths of(double width);
};

// Places a page's main column and its rewind panel side by side by the split above; nothing
// unless it holds exactly two items.
class MacRewindColumnsLayout : public QLayout {
public:
    explicit MacRewindColumnsLayout(QWidget* parent = nullptr);
    ~MacRewindColumnsLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QLayoutItem*> m_items;
};

// A grid of running counts: a number and the words after it, only counts above zero.
class MacRewindFigures : public QWidget {
    Q_OBJECT
public:
    struct Figure {
        QString id;
        int value = 0;
        QString caption;
        bool operator==(const Figure&) const = default;
    };

    explicit MacRewindFigures(QWidget* parent = nullptr);
    void setFigures(std::vector<Figure> figures);
    const std::vector<Figure>& figures() const { return m_figures; }
    // The figures drawn (value above zero).
    int shownCount() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QGridLayout* m_grid;
    std::vector<Figure> m_figures;
};

// The scrolling column of a results list: soft edges where more lies beyond, the chosen row kept
// in view, and an anchor row brought to the top while nothing is chosen.
class MacRewindResultsScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit MacRewindResultsScroll(QWidget* parent = nullptr);

    // The content's child widget for a row, found by the row's object name.
    void setChosen(std::optional<QString> id);
    void setAnchor(std::optional<QString> id);
    MacScrollEdgeFade fade() const { return m_fade; }
    void refreshFade();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QWidget* rowFor(const QString& id) const;
    void showAnchor();

    std::optional<QString> m_chosen;
    std::optional<QString> m_anchor;
    MacScrollEdgeFade m_fade;
};

// The card beside a rewind page's main column: a search field on top and, below it, the figures
// and the wheel while nothing is typed, the results while something is.
class MacRewindPanel : public MacCardBackground {
    Q_OBJECT
public:
    struct Options {
        QString prompt;
        std::function<void()> onMoveDown;
        std::function<void()> onEscape;
    };

    MacRewindPanel(Options options, QWidget* figures, QWidget* results, QWidget* wheel, QWidget* parent = nullptr);

    MacSearchField& searchField() const { return *m_search; }
    QString query() const;
    void setQuery(const QString& query);
    // Whether the results stand in place of the figures and the wheel.
    bool showsResults() const { return m_showsResults; }
    // The picture of what the last switch took away, fading out over what came in; none once
    // it has gone (or when the switch was not animated).
    QWidget* switchCover() const { return m_cover && !m_cover->isHidden() ? m_cover.data() : nullptr; }

signals:
    void queryChanged(const QString& query);
    void searchFocusChanged(bool focused);

private:
    void follow(const QString& query);
    void coverLeaving(QWidget* leaving);

    MacSearchField* m_search;
    QWidget* m_rest;
    QWidget* m_results;
    bool m_showsResults = false;
    QPointer<QWidget> m_cover;
};

} // namespace tev
