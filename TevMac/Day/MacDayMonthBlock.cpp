#include "TevMac/Day/MacDayMonthBlock.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QLabel>
#include <QPainter>

namespace tev {

namespace {
constexpr int blockInset = 16;
constexpr int blockTitleHeight = 32;
constexpr int blockTitleGap = 6;
} // namespace

QString monthHeading(Date month)
{
    return macFormattedDate(month, QStringLiteral("MMMMyyyy"), Locale::current());
}

MacDayMonthBlock::MacDayMonthBlock(std::shared_ptr<MacDayMonthDoors> doors, QWidget* parent)
    : QWidget(parent), m_doors(std::move(doors)), m_title(new QLabel(this)), m_pill(new MacGoToTodayPill(this)),
      m_grid(new MacMonthGrid(this))
{
    m_title->setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    m_pill->hide();
    connect(m_pill, &QAbstractButton::clicked, this, [this] { m_doors->goToToday(); });
    m_grid->setOnSelect([this](Date day) { m_doors->pick(day); });
    m_grid->setDropHandlers([this](const QString& payload, Date day) { return m_doors->dropRow(payload, day); },
                            [this](Date day) { return m_doors->dropLights(day); });
}

void MacDayMonthBlock::setValues(const Values& values)
{
    if (m_hasValues && values == m_values)
        return;
    m_hasValues = true;
    m_values = values;
    ++m_redraws;
    m_title->setText(monthHeading(values.month));
    m_title->setAccessibleName(m_title->text());
    m_pill->setVisible(values.wearsPill);
    MacMonthGrid::Config config;
    config.visibleMonth = values.month;
    config.selectedDay = values.chosen.value_or(Date::distantPast());
    config.dottedDays = values.dots;
    config.today = values.openDay;
    config.cellHeight = 34;
    config.showsWeekdays = false;
    config.haloDay = values.halo;
    config.holdsSixWeeks = false;
    config.isLive = values.isLive;
    m_grid->setConfig(config);
    layoutParts();
}

void MacDayMonthBlock::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

void MacDayMonthBlock::layoutParts()
{
    const int inner = width() - 2 * blockInset;
    const QSize pill = m_pill->sizeHint();
    m_title->setGeometry(blockInset, 0, inner - (m_pill->isVisible() ? pill.width() + 8 : 0), blockTitleHeight);
    m_pill->setGeometry(blockInset + inner - pill.width(), (blockTitleHeight - pill.height()) / 2, pill.width(),
                        pill.height());
    m_grid->setGeometry(blockInset, blockTitleHeight + blockTitleGap, inner, m_grid->heightForWidth(inner));
}

MacDayMonthLetters::MacDayMonthLetters(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(13);
    setAccessibleName(QString());
}

QStringList MacDayMonthLetters::letters() const
{
    return weekdaysStartingAt(Calendar::current().veryShortStandaloneWeekdaySymbols(),
                              WeekStarts::firstWeekday(WeekStarts::current()));
}

void MacDayMonthLetters::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(TevFontMemo::system(10.5, TevFontMemo::Weight::medium));
    painter.setPen(macColor(ThemeInkMetaStyle{}.resolve(ThemeEnvironmentValues::of(this))));
    const QStringList all = letters();
    const double cell = (width() - 6.0 * 6) / 7;
    for (int i = 0; i < all.size(); ++i)
        painter.drawText(QRectF(i * (cell + 6), 0, cell, height()), Qt::AlignCenter, all[i]);
}

} // namespace tev
