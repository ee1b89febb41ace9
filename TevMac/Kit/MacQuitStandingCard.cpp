#include "TevMac/Kit/MacQuitStandingCard.h"

#include "TevMac/Kit/MacInkCard.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacQuitDayRing.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {
QFont standingDigitFont() { return TevFontMemo::serif(64, TevFontMemo::Weight::bold); }
QFont standingUnitFont() { return TevFontMemo::system(16, TevFontMemo::Weight::semibold); }
QFont standingLineFont() { return TevFontMemo::system(15, TevFontMemo::Weight::medium); }
constexpr int ringSide = 196;
} // namespace

// The count and its unit centred in the ring's square, the digits shrinking to half size when
// they do not fit between 34-point margins.
class MacQuitStandingCard::Figure : public QWidget {
public:
    explicit Figure(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(ringSide, ringSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int days = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QString digits = QLocale().toString(days);
        const QString unit = Goal::dayCountUnit(days);
        QFont digitFont = standingDigitFont();
        const double room = ringSide - 2 * 34;
        const double full = QFontMetricsF(digitFont).horizontalAdvance(digits);
        if (full > room && full > 0)
            digitFont.setPointSizeF(digitFont.pointSizeF() * std::max(0.5, room / full));
        const QFontMetricsF dm(digitFont);
        const QFontMetricsF um(standingUnitFont());
        const double total = dm.height() + um.height();
        const double top = (ringSide - total) / 2;
        p.setFont(digitFont);
        p.setPen(macResolve(this, ThemeInkStyle {}));
        p.drawText(QPointF((ringSide - dm.horizontalAdvance(digits)) / 2, top + dm.ascent()), digits);
        p.setFont(standingUnitFont());
        p.setPen(macResolve(this, ThemeInkMetaStyle {}));
        p.drawText(QPointF((ringSide - um.horizontalAdvance(unit)) / 2, top + dm.height() + um.ascent()), unit);
    }
};

// The line under the ring, centred on every line and wrapped.
class MacQuitStandingCard::Line : public QWidget {
public:
    explicit Line(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString text;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRectF r = QFontMetricsF(standingLineFont())
                             .boundingRect(QRectF(0, 0, std::max(1, width), 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
        return 16 + int(std::ceil(r.height()));
    }
    QSize sizeHint() const override { return QSize(ringSide, heightForWidth(ringSide)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(standingLineFont());
        p.setPen(macResolve(this, ThemeInkReadStyle {}));
        p.drawText(QRectF(0, 16, width(), height() - 16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }
};

MacQuitStandingCard::MacQuitStandingCard(QWidget* parent) : QWidget(parent)
{
    auto* inner = new QWidget;
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_figure = new Figure(inner);
    m_ring = new MacQuitDayRing(m_figure);
    m_ring->setGeometry(0, 0, ringSide, ringSide);
    m_ring->lower();
    stack->addWidget(m_figure, 0, Qt::AlignHCenter);
    m_lineView = new Line(inner);
    stack->addWidget(m_lineView);
    m_plate = macInkCard(inner, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(-macInkCardBleed, 0, -macInkCardBleed, 0);
    outer->addWidget(m_plate);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setValues(0, std::nullopt, QString());
}

void MacQuitStandingCard::setValues(int days, std::optional<double> progress, const QString& line)
{
    m_days = days;
    m_line = line;
    m_figure->days = days;
    m_ring->setProgress(progress);
    m_lineView->text = line;
    m_lineView->updateGeometry();
    m_figure->update();
    m_lineView->update();
    setAccessibleName(spokenText());
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::StaticText));
}

QString MacQuitStandingCard::spokenText() const
{
    return QLocale().toString(m_days) + QLatin1Char(' ') + Goal::dayCountUnit(m_days) + QLatin1String(", ") + m_line;
}

} // namespace tev
