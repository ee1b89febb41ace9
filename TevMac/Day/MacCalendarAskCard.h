#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tev {

class EventKitManager;
class MacInkDismissButton;
class UserDefaults;

// The connect-your-calendar card: an ink card that asks for calendar access when clicked and a
// small × that puts it away for good. It takes room only while access was never answered and
// the person has not put it away; it hides itself as soon as either changes, on every page at
// once (it follows the access and the dismissal in the defaults). Put away, it fades out first
// (0.22 s, 0.15 s with reduce motion). Assistive technology reads it as one button.
class MacCalendarAskCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* dismissedKey = "MacCalendarAskDismissed";

    // `onAccessChange` runs once an access request started here has been answered. No
    // calendar: the card never shows. No defaults: the standard ones.
    MacCalendarAskCard(EventKitManager* eventKit, UserDefaults* defaults, std::function<void()> onAccessChange,
                       QWidget* parent = nullptr);

    // Whether the card is drawn: access undetermined and not put away.
    bool shows() const;
    static bool shows(const EventKitManager* eventKit, UserDefaults& defaults);
    bool isAsking() const { return m_asking; }
    QAbstractButton* dismissButton() const;
    // The card's opacity while it fades out after being put away; 1 otherwise.
    double fadeOpacity() const;
    static constexpr double putAwaySeconds = 0.22;
    static constexpr double putAwayReducedSeconds = 0.15;

    // The click on the card: one request at a time.
    void connectCalendar();
    // The ×: remembered in the defaults, then the card fades out.
    void putAway();

    // Asks for access, then runs the follow-up; default: the planner's access request.
    std::function<void(EventKitManager&, std::function<void()>)> requestAccess;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void fadeOut();
    void stopFade();
    UserDefaults& defaults() const;

    QPointer<EventKitManager> m_eventKit;
    UserDefaults* m_defaults;
    std::function<void()> m_onAccessChange;
    MacInkDismissButton* m_dismiss = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_fading = nullptr;
    bool m_asking = false;
    bool m_hovering = false;
    bool m_keyboardFocus = false;
};

} // namespace tev
