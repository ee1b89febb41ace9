#include "TevMac/Kit/MacFootNoticeBand.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

constexpr const char* bandUnderListProperty = "macFootNoticeUnderList";
constexpr int bandPadTop = 12;
constexpr int bandPadBottom = 20;

const MacAnimation& bandSpring()
{
    static const MacAnimation spring = MacAnimation::spring(0.35, 0.9);
    return spring;
}

} // namespace

MacFootFadeMask::MacFootFadeMask(QWidget* masked) : QObject(masked), m_masked(masked)
{
    masked->installEventFilter(this);
}

void MacFootFadeMask::setFades(bool fades)
{
    if (fades == m_fades)
        return;
    m_fades = fades;
    refresh();
}

double MacFootFadeMask::opacityAt(double y, double height, bool fades)
{
    if (!fades)
        return 1;
    const double start = height - fadeHeight;
    if (y <= start)
        return 1;
    return std::clamp((height - y) / fadeHeight, 0.0, 1.0);
}

void MacFootFadeMask::refresh()
{
    if (!m_fades) {
        // Removing the effect keeps the unfaded page as cheap to draw as a bare one.
        if (m_effect) {
            m_masked->setGraphicsEffect(nullptr);
            m_effect = nullptr;
        }
        return;
    }
    if (!m_effect) {
        m_effect = new QGraphicsOpacityEffect;
        m_effect->setOpacity(1.0); // only the mask fades; the effect's own default is 0.7
        m_masked->setGraphicsEffect(m_effect);
    }
    const double h = m_masked->height();
    QLinearGradient mask(0, std::max(0.0, h - fadeHeight), 0, h);
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    m_effect->setOpacityMask(QBrush(mask));
}

bool MacFootFadeMask::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_fades)
        refresh();
    return false;
}

namespace MacFootNoticeUnderList {

void publish(QWidget* widget, bool underList)
{
    if (widget->property(bandUnderListProperty).toBool() == underList)
        return;
    widget->setProperty(bandUnderListProperty, underList);
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* band = qobject_cast<MacFootNoticeBand*>(w))
            band->refreshUnderList();
}

bool gather(const QWidget* page)
{
    if (page->property(bandUnderListProperty).toBool())
        return true;
    for (const QWidget* w : page->findChildren<QWidget*>())
        if (w->property(bandUnderListProperty).toBool())
            return true;
    return false;
}

} // namespace MacFootNoticeUnderList

MacFootNoticeBandLayout::MacFootNoticeBandLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

MacFootNoticeBandLayout::~MacFootNoticeBandLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MacFootNoticeBandLayout::setPageTakesRoom(bool takes)
{
    if (takes == m_pageTakesRoom)
        return;
    m_pageTakesRoom = takes;
    invalidate();
}

void MacFootNoticeBandLayout::setPresence(double presence, bool slides)
{
    m_presence = presence;
    m_slides = slides;
    if (QWidget* w = parentWidget())
        setGeometry(w->rect());
}

void MacFootNoticeBandLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* MacFootNoticeBandLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* MacFootNoticeBandLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

double MacFootNoticeBandLayout::bandHeight(int width) const
{
    if (m_items.size() != 2 || m_items[1]->isEmpty())
        return 0;
    QLayoutItem* band = m_items[1];
    return band->hasHeightForWidth() ? band->heightForWidth(width) : band->sizeHint().height();
}

double MacFootNoticeBandLayout::room(int width) const
{
    return m_pageTakesRoom ? bandHeight(width) * m_presence : 0;
}

QSize MacFootNoticeBandLayout::sizeHint() const
{
    if (m_items.size() != 2)
        return QSize(0, 0);
    const QSize page = m_items[0]->sizeHint();
    return QSize(page.width(), page.height() + int(std::ceil(room(page.width()))));
}

QSize MacFootNoticeBandLayout::minimumSize() const
{
    if (m_items.size() != 2)
        return QSize(0, 0);
    return QSize(m_items[0]->minimumSize().width(), 0);
}

void MacFootNoticeBandLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_items.size() != 2)
        return;
    const int w = rect.width();
    const double r = room(w);
    m_items[0]->setGeometry(QRect(rect.x(), rect.y(), w, std::max(0, int(std::lround(rect.height() - r)))));
    const double t = bandHeight(w);
    const double drop = m_slides ? (1 - m_presence) * t : 0;
    m_items[1]->setGeometry(QRect(rect.x(), int(std::lround(rect.bottom() + 1 - t + drop)), w, int(std::ceil(t))));
}

MacFootNoticeBand::MacFootNoticeBand(QWidget* page, QWidget* notice, QWidget* parent)
    : QWidget(parent), m_page(page), m_notice(notice), m_box(new QWidget(this)), m_presence(this, 0)
{
    m_layout = new MacFootNoticeBandLayout(this);
    m_layout->addWidget(page);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, bandPadTop, 0, bandPadBottom);
    boxLayout->addWidget(notice);
    m_layout->addWidget(m_box);
    // Above the page, which came later and may run on under the card: the card's buttons
    // take the clicks, not the list beneath them.
    m_box->raise();
    m_box->hide();
    m_boxFade = new QGraphicsOpacityEffect(m_box);
    m_box->setGraphicsEffect(m_boxFade);
    m_mask = new MacFootFadeMask(page);
    notice->installEventFilter(this);
    m_presence.onChange = [this](double v) {
        m_boxFade->setOpacity(std::clamp(v, 0.0, 1.0));
        m_boxFade->setEnabled(v < 1);
        m_layout->setPresence(std::max(0.0, v), slides());
        if (v <= 0 && !m_presented)
            m_box->hide();
    };
    refreshUnderList();
    refresh();
}

bool MacFootNoticeBand::slides() const
{
    return !macReduceMotion(this);
}

void MacFootNoticeBand::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented)
        m_box->show();
    m_presence.animateTo(presented ? 1 : 0, slides() ? bandSpring() : MacMotion::reduced());
    refresh();
}

void MacFootNoticeBand::refreshUnderList()
{
    const bool under = MacFootNoticeUnderList::gather(m_page);
    if (under == m_underList && m_layout->pageTakesRoom() == !under)
        return;
    m_underList = under;
    m_layout->setPageTakesRoom(!under);
    refresh();
}

void MacFootNoticeBand::measure()
{
    const double h = m_notice->height() + bandPadTop + bandPadBottom;
    if (!m_notice->isVisible() || h == m_bandHeight)
        return;
    m_bandHeight = h;
    refresh();
}

void MacFootNoticeBand::refresh()
{
    // What the enclosing bands keep is read above this band, never from what it wrote below.
    const QWidget* above = parentWidget();
    const double outer = above ? MacEnvironment::read<MacEnv::FootNoticeReserve>(above) : 0.0;
    const bool outerShows = above ? MacEnvironment::read<MacEnv::FootNoticeBandShows>(above) : false;
    const double reserve = m_presented && m_bandHeight >= 0 ? m_bandHeight : 0;
    MacEnvironment::set<MacEnv::FootNoticeReserve>(m_page, m_underList ? outer + reserve : outer);
    MacEnvironment::set<MacEnv::FootNoticeBandShows>(m_page, outerShows || m_presented);
    m_mask->setFades(m_presented && !m_underList);
    auto* boxLayout = static_cast<QVBoxLayout*>(m_box->layout());
    const int outerPad = int(std::lround(outer));
    if (boxLayout->contentsMargins().bottom() != bandPadBottom + outerPad)
        boxLayout->setContentsMargins(0, bandPadTop, 0, bandPadBottom + outerPad);
    m_layout->setPresence(std::max(0.0, m_presence.value()), slides());
}

bool MacFootNoticeBand::event(QEvent* event)
{
    if (event->type() == MacEnvironmentChangeEvent::eventType()) {
        const std::string_view key = static_cast<MacEnvironmentChangeEvent*>(event)->key();
        if (key == MacEnv::FootNoticeReserve::name || key == MacEnv::FootNoticeBandShows::name)
            refresh();
    }
    return QWidget::event(event);
}

bool MacFootNoticeBand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_notice && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        measure();
    return false;
}

} // namespace tev
