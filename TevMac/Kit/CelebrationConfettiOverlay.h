#pragma once

#include "TevMac/Models/Confetti.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace tev {

// Laid over an area, rains one shower of confetti each time it is shown, then empties
// itself. Takes no mouse input and stays out of accessibility.
class CelebrationConfettiOverlay : public QWidget {
    Q_OBJECT
public:
    struct Falling {
        ConfettiShower shower;
        QElapsedTimer began; // monotonic
    };

    CelebrationConfettiOverlay(std::vector<ConfettiColor> colors, double durationMultiplier, double density,
                               QWidget* parent = nullptr);

    // Reduce Motion: when on, a showing draws nothing at all.
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setColorScheme(ColorScheme scheme) { m_scheme = scheme; }
    // A test's random source; the system's by default.
    void setRandom(ConfettiRandom random) { m_random = std::move(random); }

    const std::optional<Falling>& falling() const { return m_falling; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stop();

    std::vector<ConfettiColor> m_colors;
    double m_durationMultiplier;
    double m_density;
    bool m_reduceMotion = false;
    ColorScheme m_scheme = ColorScheme::light;
    ConfettiRandom m_random = systemConfettiRandom();
    std::optional<Falling> m_falling;
    QTimer m_frames;
    QTimer m_end;
};

} // namespace tev
