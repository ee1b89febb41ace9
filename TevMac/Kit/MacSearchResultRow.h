#pragma once

#include "TevMac/Kit/MacRowSurface.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

// One background format per match of `query` in `text` (none for a blank query).
QList<QTextLayout::FormatRange> macMatchFormats(const QString& text, const QString& query, const QColor& tint);

// Marked text laid out in `width`: at most `maxLines` lines, the last cut with an ellipsis when
// the words run on; the marks kept on what stays (the ellipsis is not a match).
struct MacMarkedTextLayout {
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    bool cut = false;
    double height = 0;
    double firstAscent = 0;
};
MacMarkedTextLayout macMarkedTextLayout(const QString& text, const QList<QTextLayout::FormatRange>& formats,
                                        const QFont& font, double width, int maxLines);

// A search hit in a results list, standing on the kit's row surface (hover, choice, keyboard
// focus). A single click in its click area runs `onShow` on the release, the second click of a
// double click `onGo`; Meta-clicks nothing. Where the row ignores the third click, a press soon
// after a double click does nothing either. Choosing it tells assistive technology.
class MacSearchResultRow : public QWidget {
    Q_OBJECT
public:
    std::function<void()> onShow;
    std::function<void()> onGo;

    void setChosen(bool chosen);
    bool isChosen() const { return m_state.isSelected; }
    void setListHasKeyboard(bool hasKeyboard);
    MacRowSurface* surface() const { return m_surface; }

protected:
    enum class ThirdClick { ignored, counts };
    MacSearchResultRow(ThirdClick thirdClick, QWidget* parent);

    // The surface the row stands on, made by the row around its face.
    void setSurface(MacRowSurface* surface) { m_surface = surface; }
    // Where presses and releases count, in this row's coordinates.
    virtual QRect clickArea() const { return rect(); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshState();

    ThirdClick m_thirdClick;
    MacRowState m_state;
    MacRowSurface* m_surface = nullptr;
    // A release that ends a press begun as the third click (or later) of a run does nothing.
    bool m_pressCounts = false;
    std::optional<qulonglong> m_doubleClickAt;
};

} // namespace tev
