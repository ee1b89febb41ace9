#pragma once

#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;
class QVariantAnimation;

namespace tev {

class MacActionButton;
class MacGate;

// In place of the page while the first pull after sign-in runs: a spinner and a line that turns
// into a patience line after 8 seconds; on failure, try again (Return) or sign out, which asks
// first when changes have not synced yet.
class MacPostAuthGate : public QWidget {
    Q_OBJECT
public:
    MacPostAuthGate(bool failed, std::function<void()> onRetry, std::function<void()> onCancel, QWidget* parent = nullptr);

    // What the gate reads and asks outside itself; tests replace them.
    std::function<qint64()> unsyncedChangeCount = [] { return qint64(0); };
    // The "Unsynced changes" ask; true for "Sign Out Anyway".
    std::function<bool(qint64 count)> confirmSignOut;

    void setFailed(bool failed);
    bool failed() const { return m_failed; }
    bool showsPatienceLine() const { return m_showsPatience; }
    QString openingLine() const;
    // The 8-second wait for the patience line; tests fire it instead of waiting.
    QTimer& patienceTimer() { return m_patience; }

    void retry();
    void signOut();
    static QString unsyncedMessage(qint64 count);
    // The wait ended: the patience line shows (not while failed).
    void patienceElapsed();
    // While the opening line changes: the fading-in line's animation and the leaving line (a
    // copy of the old text fading out over it); none once settled.
    QVariantAnimation* lineFade() const;
    QLabel* leavingLine() const;
    QLabel* line() const { return m_line; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void crossFadeLine();

    bool m_failed = false;
    bool m_showsPatience = false;
    std::function<void()> m_onRetry;
    std::function<void()> m_onCancel;
    QTimer m_patience;
    QStackedLayout* m_stack;
    QWidget* m_opening;
    QLabel* m_line;
    QPointer<QLabel> m_leaving;
    QPointer<QVariantAnimation> m_lineFade;
    MacGate* m_failure;
};

} // namespace tev
