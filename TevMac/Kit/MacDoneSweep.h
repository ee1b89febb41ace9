#pragma once

#include "TevMac/Kit/MacTextView.h"

#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace tev {

// The opacity of a done item's text: 0.6, or 0.8 with increased contrast; 1 when not struck.
double macStruckDimOpacity(bool isStruck, bool increasedContrast);

// An item title whose dim sweeps across it from the leading edge when it is marked done
// (and back when marked not done). A title first shown done is dimmed at once.
class MacDoneSweep : public MacTextView {
    Q_OBJECT
public:
    MacDoneSweep(const QString& text, bool isDone, QWidget* parent = nullptr);

    void setDone(bool done);
    // Shows the state at once, a sweep under way stopped (a row bound to another item).
    void setDoneAtOnce(bool done);
    bool isDone() const { return m_done; }
    double progress() const { return m_progress; }
    bool inFlight() const { return m_inFlight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_done;
    double m_progress;
    bool m_inFlight = false;
    int m_generation = 0;
    QSequentialAnimationGroup* m_sweep = nullptr;
};

} // namespace tev
