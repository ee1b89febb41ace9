#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace tev {

// The strip's offset along its axis (0 at rest, negative toward later pages) and the last two
// offsets actually drawn, so a drag that catches a moving strip takes it where the eye sees it.
class MacPageCarouselTravel : public QObject {
    Q_OBJECT
public:
    struct Sample {
        double points = 0;
        double at = 0; // media time, seconds
    };

    explicit MacPageCarouselTravel(QObject* parent = nullptr);

    double points() const { return m_points; }
    void setPoints(double points);

    std::optional<Sample> drawn;
    std::optional<Sample> drawnBefore;

    // The media clock (seconds); tests step it with the animation clock.
    std::function<double()> clock;
    double now() const;

    // Records a drawn frame; the samples change every frame and notify nobody.
    void noteDrawn(double points);
    void noteDrawn() { noteDrawn(m_points); }
    // Where the strip is drawn at `now`, or none when the last drawn frame is too old.
    std::optional<double> estimate(double now) const;

signals:
    void pointsChanged(double points);

private:
    double m_points = 0;
};

// An outside driver of a carousel: its owner calls carry with its gesture's offset and release
// with the step at the gesture's end; a carousel given it installs its own handlers.
struct MacPageCarouselHands {
    std::function<void(double)> carry = [](double) {};
    std::function<void(int)> release = [](int) {};
};

} // namespace tev
