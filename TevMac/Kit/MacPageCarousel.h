#pragma once

#include "MacPageCarouselTravel.h"
#include "MacPageStrip.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QGraphicsOpacityEffect;

namespace tev {

enum class MacPageCarouselAxis { horizontal, vertical };

// How far the page slot reaches beyond the carousel's leading and trailing edges.
struct MacPageSlotInsets {
    double leading = 0;
    double trailing = 0;
    bool operator==(const MacPageSlotInsets&) const = default;
};

// The carousel's clip: its rectangle grown by `leading`/`trailing` along the axis and by
// `across` on both sides across it.
QRectF macPageCarouselClip(MacPageCarouselAxis axis, QRectF rect, double leading, double trailing, double across);

// What a scroll-paging filter calls on a carousel (the Day area installs the filter).
struct MacPageCarouselScrollHooks {
    bool tracks = true;
    std::function<bool(int)> canTurn;
    std::function<void(int)> onTurn;
    std::function<void(double)> onDrag;
    std::function<void(int)> onRelease;
};

// The strip of adjacent pages through which the calendar's pages turn: one live page, cheap
// stills of the pages it slides past, and a cover that hides the swap after a landing until the
// live page has drawn. The widget is `overhang` larger than its page area on every side so the
// live page's decorations may overhang at rest; a mask clips it.
class MacPageCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr double overhang = 56;

    struct Config {
        MacPageCarouselAxis axis = MacPageCarouselAxis::horizontal;
        double gap = 0;
        double bleed = 0;
        bool reachesPageEdges = false;
        bool fillsPlace = true;
        std::function<bool(int)> canTurn = [](int) { return true; };
        MacPageCarouselHands* hands = nullptr;
        std::function<std::optional<QDate>(QDate, int)> neighbour;
        std::function<void(int)> onTurn = [](int) {};
        std::function<bool(QDate)> hasDrawn = [](QDate) { return true; };
        std::function<bool(QDate)> isOneDrawing = [](QDate) { return false; };
        // Builds the still of a page for a side (-1 before the live page, +1 after it).
        std::function<QWidget*(QDate, int)> still;
        // Installs trackpad/wheel paging on the carousel when it has no hands.
        std::function<void(QWidget*, MacPageCarouselScrollHooks)> installScrollPaging;
        // Makes the stills of the pages beside the shown one while the strip rests (one per
        // event-loop turn, hidden until a turn wants them), so a turn starts without making
        // its still. Off: stills are made when a turn needs them.
        bool preparesNeighbourStills = false;
    };

    MacPageCarousel(Config config, QWidget* live, QDate shown, QWidget* parent = nullptr);
    ~MacPageCarousel() override;

    // The host's page; a change turns the strip to it.
    void setPage(QDate page);
    QDate page() const { return m_page; }
    // The page the live view draws; a host write of another page resets the strip at once.
    QDate shown() const { return m_shown; }
    void setShown(QDate page);

    void handDrag(double offset);
    void handRelease(int step);

    // Room the shell leaves at the page's leading side, and the page slot's rectangle in this
    // widget's coordinates (none when the carousel is not hosted in a slot).
    void setLeadingGutter(double gutter);
    void setSlotRect(std::optional<QRectF> slot);

    const MacPageStrip& strip() const { return m_strip; }
    MacPageCarouselTravel& travel() { return m_travel; }
    double liveOpacity() const { return m_liveOpacity; }
    double coverOpacity() const { return m_coverOpacity; }
    int rests() const { return m_rests; }
    double length() const { return m_length; }
    double pitch() const { return m_length + m_config.gap; }
    QRectF pageArea() const;
    QRectF clipRect() const;
    MacPageSlotInsets slotInsets() const { return m_slotInsets; }
    QWidget* stillWidget(QDate page) const;
    // Forgets the stills made ahead of a turn (what they draw changed); they are made again
    // while the strip rests.
    void dropPreparedStills();
    // The stills made ahead of a turn, by page (for tests).
    std::vector<QDate> preparedStillPages() const;

signals:
    void shownChanged(QDate page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Spring;

    std::pair<int, double> takeHold();
    std::optional<int> stepTo(QDate page) const;
    std::optional<QDate> neighbourOf(QDate page, int step) const;
    void follow(double x);
    void turnTo(QDate page);
    void adoptShown();
    void travelToTarget();
    void settle(bool rest, double value, bool useResidual);
    double residual() const;
    void reveal(QDate page, int attempt);
    void jump(QDate page);
    void fadeIn(QDate page, int attempt);
    void writeShown(QDate page);
    bool reduceMotion() const;

    // Springs the travel to `goal` from where it is, at its current speed unless `velocity`
    // gives one; `done` runs once the spring is logically complete.
    void animateTravel(double goal, std::function<void()> done, std::optional<double> velocity = std::nullopt);
    void stopTravelAnimation();
    void animateOpacities(double live, double cover, std::function<void()> done);
    void setLiveOpacity(double v);
    void setCoverOpacity(double v);
    void layoutPages();
    void syncStills();
    // A still for `page` drawn for `side`, made or taken from the prepared ones.
    QWidget* takeStill(QDate page, int side);
    // Keeps a still no longer on the strip among the prepared ones when it is beside the shown
    // page; deletes it otherwise.
    void putAwayStill(QDate page, QWidget* still);
    void scheduleNeighbourStills();
    void prepareNeighbourStill();
    void updateMask();

    Config m_config;
    QPointer<QWidget> m_live;
    QGraphicsOpacityEffect* m_liveEffect = nullptr;
    std::map<QDate, QPointer<QWidget>> m_stills; // by page; a still keeps its widget until dropped
    // Stills made ahead of a turn, hidden, by page, with the side they were drawn for.
    std::map<QDate, std::pair<int, QPointer<QWidget>>> m_prepared;
    std::map<QDate, int> m_stillSides; // the side each still on the strip was drawn for
    bool m_preparing = false;
    QDate m_page;
    QDate m_shown;
    MacPageStrip m_strip;
    MacPageCarouselTravel m_travel;
    double m_length = 0;
    double m_liveOpacity = 1;
    double m_coverOpacity = 1;
    int m_flight = 0;
    int m_rests = 0;
    bool m_inHand = false;
    double m_handBase = 0;
    int m_handShift = 0;
    double m_leadingGutter = 0;
    std::optional<QRectF> m_slotRect;
    MacPageSlotInsets m_slotInsets;
    Spring* m_spring = nullptr;
    QVariantAnimation m_fade;
};

} // namespace tev
