#include "TevMac/Kit/MacSymbols.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace tev {

namespace {

QByteArray kitSymbolSource(const QString& name)
{
    static QHash<QString, QByteArray> sources;
    const auto it = sources.constFind(name);
    if (it != sources.constEnd())
        return it.value();
    QFile file(QStringLiteral(":/tev/kit/Symbols/%1.svg").arg(name));
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    sources.insert(name, data);
    return data;
}

} // namespace

bool macHasSymbol(const QString& name)
{
    return !kitSymbolSource(name).isEmpty();
}

void macPaintSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    QByteArray svg = kitSymbolSource(name);
    if (svg.isEmpty())
        return;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
}

double macSymbolSide(double pointSize)
{
    return std::round(pointSize * 1.1);
}

MacSymbolView::MacSymbolView(QString name, double pointSize, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_pointSize(pointSize)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MacSymbolView::setInkOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

QSize MacSymbolView::sizeHint() const
{
    const int side = int(macSymbolSide(m_pointSize));
    return QSize(side, side);
}

void MacSymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = macSymbolSide(m_pointSize);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    macPaintSymbol(p, m_name, square, macColor(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this)).withOpacity(m_opacity)));
}

} // namespace tev
