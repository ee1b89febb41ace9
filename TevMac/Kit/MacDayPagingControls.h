#pragma once

#include "MacPlainButton.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tev {

enum class MacPagingUnit { day, week, month };

// A page's paging, as its head's controls call it (a dated pane hands its own paging over).
struct MacPagingActions {
    std::function<void()> previousDay = [] {};
    std::function<void()> nextDay = [] {};
    std::function<void()> goToToday = [] {};
    bool canGoForward = true;
    bool isOnToday = false;
    MacPagingUnit unit = MacPagingUnit::day;

    // Paging by `unit` through `target`: a step back and on with `step(-1)` and `step(1)`, home
    // with `home()`; each does nothing once `target` is gone. Forward paging is allowed and the
    // page is not on today until the caller says otherwise.
    template <class T>
    static MacPagingActions through(T* target, MacPagingUnit unit, void (T::*step)(int), void (T::*home)())
    {
        QPointer<T> guard(target);
        MacPagingActions actions;
        actions.unit = unit;
        actions.previousDay = [guard, step] {
            if (guard)
                (guard.data()->*step)(-1);
        };
        actions.nextDay = [guard, step] {
            if (guard)
                (guard.data()->*step)(1);
        };
        actions.goToToday = [guard, home] {
            if (guard)
                (guard.data()->*home)();
        };
        return actions;
    }

    static QString previousHeaderLabel(MacPagingUnit unit);
    static QString nextHeaderLabel(MacPagingUnit unit);
    static QString previousHeaderTooltip(MacPagingUnit unit);
    static QString nextHeaderTooltip(MacPagingUnit unit);
};

// A button of the paging capsule: a capsule wash at 0.2 under the pointer, the capsule its hit
// area; a click runs the action.
class MacPagingButton : public MacPlainButton {
    Q_OBJECT
public:
    MacPagingButton(std::function<void()> action, QWidget* parent);
    QPainterPath hitShape() const override;
    double washOpacity() const { return m_wash.value(); }

protected:
    void stateChanged() override;
    void paintWash(QPainter& painter);
    std::function<void()> m_action;

private:
    MacAnimatedValue m_wash;
};

// One chevron of the paging capsule; spring-loaded, a plan-row drag resting on it turns the page.
class MacChevronButton : public MacPagingButton {
    Q_OBJECT
public:
    MacChevronButton(const QString& mark, const QString& label, const QString& help, bool enabled, bool springLoads,
        std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 26}; }
    static constexpr int springMs = 700;

protected:
    void paintFace(QPainter& painter) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_mark;
    QTimer m_spring;
};

// The "Today" word between the chevrons.
class MacPagingWord : public MacPagingButton {
    Q_OBJECT
public:
    MacPagingWord(const QString& title, const QString& help, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;

private:
    QString m_title;
};

// The capsule of paging controls in a dated page's head: ‹ [Today] ›.
class MacDayPagingControls : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showsTodayWord = true;
        std::optional<QString> todayHelp;
        bool advertisesShortcuts = true;
        bool springLoads = false;
    };
    MacDayPagingControls(MacPagingActions actions, Options options, QWidget* parent = nullptr);

    MacChevronButton* back() const { return m_back; }
    MacChevronButton* forward() const { return m_forward; }
    MacPagingWord* word() const { return m_word; }
    // A page whose last day moves (a reach that widens, a needle on the last day) keeps its
    // controls and tells them whether they may go forward.
    void setCanGoForward(bool can);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacChevronButton* m_back;
    MacPagingWord* m_word = nullptr;
    MacChevronButton* m_forward;
};

} // namespace tev
