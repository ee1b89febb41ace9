#pragma once

#include "TevMac/Kit/MacTextView.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace tev {

class MacActionButton;
class MacAnimatedValue;

// A gate's serif title, a level-2 heading that speaks itself when it comes on screen and again
// whenever its text changes.
class MacGateTitle : public MacTextView {
    Q_OBJECT
public:
    explicit MacGateTitle(const QString& text, QWidget* parent = nullptr);
    void setTitle(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
};

// What a page or window shows in place of content that may not be shown yet: a centred
// title, an optional line and a row of acts, in the middle of all the room it is given.
class MacGate : public QWidget {
    Q_OBJECT
public:
    MacGate(const QString& title, const std::optional<QString>& line, QWidget* acts, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setLine(const std::optional<QString>& line);
    // Replaces the acts (the old ones are deleted).
    void setActs(QWidget* acts);
    // Detaches the acts without deleting them.
    QWidget* takeActs();

    MacGateTitle* titleView() const { return m_title; }
    MacTextView* lineView() const { return m_line; }
    QWidget* acts() const { return m_acts; }
    // The room above the acts: 6 points while a line shows.
    int actsGap() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshGap();
    MacGateTitle* m_title;
    MacTextView* m_line;
    QPointer<QWidget> m_acts;
    QVBoxLayout* m_stack;
    QGraphicsOpacityEffect* m_fade;
    MacAnimatedValue* m_fadeIn;
};

// The three titles of an unlock button.
namespace MacUnlockTitleRule {
enum class Surface { app, section };
enum class Case { touchID, app, section };
// "Touch ID" only when biometry can be used and is called exactly that.
Case caseFor(bool biometryUsable, const QString& biometryName, Surface surface);
QString buttonTitle(Case which);
} // namespace MacUnlockTitleRule

// What the lock gate needs to know of the app lock.
struct MacLockGateFacts {
    enum class OwnerAuth { available, passcodeNotSet, unavailable };
    OwnerAuth ownerAuthStatus = OwnerAuth::available;
    bool biometryUsable = false;
    QString biometryName;
    bool operator==(const MacLockGateFacts&) const = default;
};

// The gate of the app lock: what is locked, "Only you can open it." and one unlock button
// (Return presses it) whose action the host supplies. A Mac without a login password cannot
// unlock that way: the gate then shows the password-needed acts in their place.
class MacLockGateBody : public QWidget {
    Q_OBJECT
public:
    MacLockGateBody(const QString& title, MacUnlockTitleRule::Surface surface, std::function<void()> action,
                    MacLockGateFacts facts, QWidget* parent = nullptr);

    void setFacts(const MacLockGateFacts& facts);
    // The acts offered when no login password is set (filled by the lock area).
    void setPasswordNeededActs(QWidget* acts);

    MacGate* gate() const { return m_gate; }
    MacActionButton* unlockButton() const { return m_unlock; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    MacUnlockTitleRule::Surface m_surface;
    std::function<void()> m_action;
    MacLockGateFacts m_facts;
    MacGate* m_gate;
    QPointer<MacActionButton> m_unlock;
    QPointer<QWidget> m_passwordNeeded;
};

} // namespace tev
