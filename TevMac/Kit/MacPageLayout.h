#pragma once

#include "TevMac/Kit/MacPageLayoutRule.h"
#include "TevMac/Kit/MacPageListSource.h"

#include <QLayout>
#include <QRectF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacFootFadeMask;

// Lays its one item out in the page slot (MacPageSlotPlacement), capped at `maxWidth` and
// kept to the leading edge. When `placed`, an enclosing slot already placed the page: the
// item is only capped.
class MacPageSlotLayout : public QLayout {
    Q_OBJECT
public:
    explicit MacPageSlotLayout(QWidget* parent = nullptr);
    ~MacPageSlotLayout() override;

    void setMaxWidth(double width);
    void setPlaced(bool placed);
    bool placed() const { return m_placed; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // Where the item goes in `bounds`.
    QRectF itemRect(const QRectF& bounds) const;

private:
    QLayoutItem* m_item = nullptr;
    double m_maxWidth = 760;
    bool m_placed = false;
};

// A page column: its content is at most the list width (MacEnv::PageListMaxWidth) or 1400
// (a head) wide, and placed in the page slot unless an enclosing column already placed it.
class MacPageSlotColumn : public QWidget {
    Q_OBJECT
public:
    enum class Measure { list, head };

    MacPageSlotColumn(QWidget* content, Measure measure, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    MacPageSlotLayout* slotLayout() const { return m_layout; }

protected:
    bool event(QEvent* event) override;

private:
    void readEnvironment();

    QWidget* m_content;
    Measure m_measure;
    MacPageSlotLayout* m_layout;
};

// Names a column for assistive technology (a group holding its children); without a name the
// widget is left as it is.
void macNameRegion(QWidget* widget, const std::optional<QString>& name);

// A page's list column and, when the window is wide enough, a companion column beside it
// that shows the selected row.
class MacPageLayout : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool hasCompanion = true;
        bool showsCompanion = false;
        MacPageLayoutRule::Proportion proportion = MacPageLayoutRule::Proportion::inspector;
        std::optional<QString> listName;
        std::optional<QString> companionName;
    };

    MacPageLayout(Options options, QWidget* list, std::function<QWidget*()> companion, QWidget* parent = nullptr);

    void setShowsCompanion(bool shows);
    const MacPageLayoutRule::Frames& frames() const { return m_frames; }
    QWidget* listColumn() const { return m_listColumn; }
    QWidget* companionView() const { return m_companion; }
    // The list column's width while the companion shows, none while collapsed.
    std::optional<double> listMeasure() const;
    // How the page narrows the list frame it reports to the notices at its foot (unset: as
    // measured).
    void setListFrameNarrowing(std::function<std::optional<QRectF>(const std::optional<QRectF>&)> narrowing);
    std::optional<QRectF> narrowedListFrame(const std::optional<QRectF>& frame) const;
    // What the page tells the notices at its foot: the list's measure and, while the companion
    // shows, the list column's frame (narrowed as set).
    MacPageListSource* listSource() const { return m_listSource; }

signals:
    void companionShowingChanged(bool showing);
    void companionFitsChanged(bool fits);
    void listMeasureChanged(std::optional<double> measure);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();

    Options m_options;
    QWidget* m_listColumn;
    std::function<QWidget*()> m_makeCompanion;
    QPointer<QWidget> m_companion;
    MacPageLayoutRule::Frames m_frames;
    MacFootFadeMask* m_listFade = nullptr;
    bool m_laidOut = false;
    std::function<std::optional<QRectF>(const std::optional<QRectF>&)> m_narrowing;
    MacPageListSource* m_listSource = nullptr;
};

// Calls `action` with the value of MacEnv::PageCompanionShowing (or ...Fits) that `widget`
// sees when it is first shown and again at every change.
void macObserveCompanionShowing(QWidget* widget, std::function<void(bool)> action);
void macObserveCompanionFits(QWidget* widget, std::function<void(bool)> action);

} // namespace tev
