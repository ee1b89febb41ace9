#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace tev {

// The small clear button of a search field: a 20-point circle that takes 11 points of its row.
class MacSearchClearButton : public MacPlainButton {
    Q_OBJECT
public:
    explicit MacSearchClearButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(20, 20); }
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override { update(); }
};

// The kit's one-line search field: a washed capsule holding a magnifier, the text and, while
// there is text, a clear button. It edits its text and reports three moments: it gained focus,
// the person wants to move down into the results (Down or Return), and Escape (after emptying).
class MacSearchField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString prompt;
        std::function<void()> onFocus;
        std::function<void()> onMoveDown;
        std::function<void()> onEscape;
        std::optional<double> height;
        double restOpacity = 0.28;
        double focusedOpacity = 0.42;
    };

    explicit MacSearchField(Options options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The caller's focus: true puts the caret in the field.
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }

    QLineEdit* lineEdit() const { return m_edit; }
    MacSearchClearButton* clearButton() const { return m_clear; }
    double washOpacity() const { return m_wash.value(); }
    // The capsule's height: its tallest item plus 12, raised to `height` when that is larger.
    double capsuleHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString& text);
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layOut();
    void applyInk();
    void focusChanged(bool focused);

    Options m_options;
    QLineEdit* m_edit;
    MacSearchClearButton* m_clear;
    MacAnimatedValue m_wash;
    bool m_focused = false;
    bool m_shown = false;
};

// The circular magnifier that stands in for a search field where a page has no room: a
// 32-point disc that deepens under the pointer and runs the page's action.
class MacSearchButton : public MacPlainButton {
    Q_OBJECT
public:
    MacSearchButton(const QString& label, const QString& help, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(32, 32); }
    QPainterPath hitShape() const override;
    double hoverWash() const { return m_hover.value(); }

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    MacAnimatedValue m_hover;
};

} // namespace tev
