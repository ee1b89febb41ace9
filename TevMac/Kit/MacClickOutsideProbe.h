#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QWidget;

namespace tev {

// While it watches, every mouse press anywhere in the application that does not land inside
// `control` calls the action; the press still goes on to whatever it hit. A press in another
// window counts as outside, also where that window lies over the control.
class MacClickOutsideProbe : public QObject {
    Q_OBJECT
public:
    MacClickOutsideProbe(QWidget* control, std::function<void()> onClickOutside);
    ~MacClickOutsideProbe() override;

    void setOnClickOutside(std::function<void()> action) { m_action = std::move(action); }
    // Installs the application-wide watch once; turning it off removes it once.
    void setWatching(bool watching);
    bool isWatching() const { return m_watching; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_control;
    std::function<void()> m_action;
    bool m_watching = false;
    // The press judged last (time, place, button): a press travelling to parents is judged once.
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
    int m_lastButton = 0;
};

} // namespace tev
