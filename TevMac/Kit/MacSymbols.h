#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace tev {

// The kit's own symbols (SVGs named after the glyphs the views ask for), tinted with a colour.
bool macHasSymbol(const QString& name);
void macPaintSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);
// The square a symbol takes beside text of `pointSize`.
double macSymbolSide(double pointSize);

// A symbol on its own, painted in the ink styles of its environment; hidden from assistive
// technology (it stands beside words that say the same).
class MacSymbolView : public QWidget {
    Q_OBJECT
public:
    MacSymbolView(QString name, double pointSize, QWidget* parent = nullptr);

    void setInkOpacity(double opacity);
    double inkOpacity() const { return m_opacity; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_pointSize;
    double m_opacity = 1;
};

// The small arrow on controls that open something outside the app.
class MacLeavesAppMark : public MacSymbolView {
    Q_OBJECT
public:
    explicit MacLeavesAppMark(QWidget* parent = nullptr) : MacSymbolView(QStringLiteral("arrow.up.right"), 13, parent) {}
};

} // namespace tev
