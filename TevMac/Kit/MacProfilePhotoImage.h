#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <optional>

namespace tev {

// The decoded profile photos a view may draw: the app's photo store (which decodes off the main
// thread and keeps one photo's sizes) behind the small face the kit needs.
class MacProfilePhotoImages : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The photo of `data` decoded at most `maxPixelSize` on its longest side, when the store has it.
    virtual std::optional<QImage> image(const QByteArray& data, int maxPixelSize) const = 0;
    // Asks for that image; bytes that do not decode never arrive.
    virtual void load(const QByteArray& data, int maxPixelSize) = 0;
signals:
    void imagesChanged();
};

// The profile photo decoded at exactly the pixels it needs, filling its bounds (the caller
// frames it; `setClipsToCircle` clips it round). Until the image is there it draws nothing.
class MacProfilePhotoImage : public QWidget {
    Q_OBJECT
public:
    MacProfilePhotoImage(QByteArray data, double pointSize, MacProfilePhotoImages* images, QWidget* parent = nullptr);

    // The pixels asked for: ceil(pointSize × scale) with the scale at least 1, and at least 1;
    // none for a size that is not finite, negative or too large to count in pixels.
    static std::optional<int> pixelSize(double pointSize, double displayScale);
    std::optional<int> requestedPixelSize() const { return m_requested; }

    void setClipsToCircle(bool clips);
    bool hasImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void request();

    QByteArray m_data;
    double m_pointSize;
    MacProfilePhotoImages* m_images;
    std::optional<int> m_requested;
    bool m_circle = false;
};

// The ellipsis glyph pages use as the label of their "more" control; it has no action of its
// own, so clicks reach the control around it.
class MacMoreDisc : public QWidget {
    Q_OBJECT
public:
    explicit MacMoreDisc(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(26, 26); }
    bool hovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_hovering = false;
};

// A placeholder tile: a rounded rectangle of faint ink wash where a tile could be.
class MacGhostTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool emphasized = false;
        double size = 40;
        std::optional<double> height; // none: square
        double cornerRadius = 10;
        double ground = 0; // the wash the tile sits on, 0 on bare paper
    };

    explicit MacGhostTile(Options options, QWidget* parent = nullptr);

    // The wash: 0.14 (0.28 emphasized) divided by 1 − min(g, 0.9), g the ground (× 0.45 on ink).
    static double washOpacity(bool emphasized, double ground, bool onInk);
    double washOpacity() const;

    void setGround(double ground);
    void setEmphasized(bool emphasized);
    const Options& options() const { return m_options; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    double m_drawnGround;
    class MacAnimatedValue* m_groundMotion;
};

// A ghost tile with a plus sign: a place where something can be added. Hidden from assistive
// technology; the host names the action.
class MacGhostAddTile : public MacGhostTile {
    Q_OBJECT
public:
    MacGhostAddTile(Options options, double plusSize, QWidget* parent = nullptr);
    void setEmphasized(bool emphasized);
    double plusOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_plusSize;
    class MacAnimatedValue* m_plus;
};

} // namespace tev
