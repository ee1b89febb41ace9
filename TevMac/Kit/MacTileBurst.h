#pragma once

#include <QDate>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace tev {

class SleepClock;

// Names the tile of a completed thing: a day item's key with the day it shows on, or
// "goal-…", "grocery-…", "tour-…" without a day.
struct MacTileBurstKey {
    QString id;
    std::optional<QDate> day;
    bool operator==(const MacTileBurstKey&) const = default;
};

// One paper chip of a burst; every value is drawn once and turned into motion by its pose.
struct MacTileBurstChip {
    QUuid id;
    double angle = 0; // radians; negative points up the screen
    double distance = 0;
    double gravity = 0;
    double width = 0;
    double aspect = 1;
    bool isDot = false;
    double spin = 0;
    double flips = 0;
    double flipAxisTilt = 0;
    double swayAmplitude = 0;
    double swayCycles = 0;
    int toneIndex = 0;
    double duration = 0;
    double delay = 0;
    bool operator==(const MacTileBurstChip&) const = default;

    static MacTileBurstChip random();

    struct Pose {
        double x = 0;
        double y = 0;
        double scale = 1;
        double flip = 0;
        double spinAngle = 0;
        double opacity = 1;
    };
    Pose pose(double progress) const;
    // The flight's progress `seconds` after launch: 0 while waiting, 1 once landed.
    double progressAt(double seconds) const;
    static double toneOpacity(int toneIndex);
};

struct MacTileBurstBatch {
    QUuid id;
    QPointF origin;
    std::vector<MacTileBurstChip> chips; // always 26
    bool fromInk = false;
};

struct MacTileBurstDeck {
    std::vector<MacTileBurstBatch> batches; // in launch order
    void remove(const QUuid& batch);
};

// A window's bursts: the registered tiles (by their source's token) and the batches in flight,
// each cleared 1.3 s after its launch.
class MacTileBurstCenter : public QObject {
    Q_OBJECT
public:
    struct Tile {
        MacTileBurstKey key;
        QPointF centre; // in the layer's coordinates
        bool onInk = false;
    };
    static constexpr int chipsPerBatch = 26;
    static constexpr int maxBatches = 6;

    explicit MacTileBurstCenter(SleepClock& clock, QObject* parent = nullptr);

    const MacTileBurstDeck& deck() const { return m_deck; }
    bool reduceMotion = false;
    std::map<QUuid, Tile> tiles;

    void burst(const MacTileBurstKey& key, bool becameDone = true, bool applied = true);
    void launch(bool onInk, QPointF at);

signals:
    void deckChanged();

private:
    SleepClock& m_clock;
    MacTileBurstDeck m_deck;
};

// Keeps a tile widget's centre registered in the burst layer that encloses it while the tile
// is on screen and its centre lies inside the visible part of its scroll area.
class MacTileBurstSource : public QObject {
    Q_OBJECT
public:
    MacTileBurstSource(QWidget* tile, MacTileBurstKey key);
    ~MacTileBurstSource() override;

    void setKey(MacTileBurstKey key);
    const QUuid& token() const { return m_token; }
    std::optional<QPointF> centre() const { return m_centre; }
    // Re-measures now (also done on every move, resize, show and hide of the tile).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write();
    MacTileBurstCenter* center() const;

    QPointer<QWidget> m_tile;
    MacTileBurstKey m_key;
    QUuid m_token;
    std::optional<QPointF> m_centre;
    QPointer<MacTileBurstCenter> m_written;
    std::vector<QPointer<QWidget>> m_watched;
};

// The transparent canvas over a window's content that paints the chips in flight; it owns the
// window's centre. Tiles find it up their parent chain.
class MacTileBurstLayer : public QWidget {
    Q_OBJECT
public:
    MacTileBurstLayer(QWidget* content, SleepClock& clock, QWidget* parent = nullptr);

    MacTileBurstCenter& center() { return m_center; }
    // The layer enclosing `widget`, or none.
    static MacTileBurstLayer* enclosing(const QWidget* widget);
    static void paintChip(QPainter& painter, const MacTileBurstChip& chip, double progress, const QColor& ink);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Canvas;
    QWidget* m_content;
    Canvas* m_canvas;
    MacTileBurstCenter m_center;
};

} // namespace tev
