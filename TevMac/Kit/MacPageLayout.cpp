#include "TevMac/Kit/MacPageLayout.h"

#include "TevMac/Kit/MacFootNoticeBand.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <cmath>

namespace tev {

MacPageSlotLayout::MacPageSlotLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

MacPageSlotLayout::~MacPageSlotLayout()
{
    delete m_item;
}

void MacPageSlotLayout::setMaxWidth(double width)
{
    m_maxWidth = width;
    invalidate();
}

void MacPageSlotLayout::setPlaced(bool placed)
{
    m_placed = placed;
    invalidate();
}

void MacPageSlotLayout::addItem(QLayoutItem* item)
{
    if (m_item) {
        // Only the first item counts; later ones are neither measured nor placed.
        delete item;
        return;
    }
    m_item = item;
}

QLayoutItem* MacPageSlotLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem* MacPageSlotLayout::takeAt(int index)
{
    return index == 0 ? std::exchange(m_item, nullptr) : nullptr;
}

int MacPageSlotLayout::count() const
{
    return m_item ? 1 : 0;
}

QSize MacPageSlotLayout::sizeHint() const
{
    return m_item ? m_item->sizeHint().boundedTo(QSize(int(m_maxWidth), QWIDGETSIZE_MAX)) : QSize();
}

QSize MacPageSlotLayout::minimumSize() const
{
    return m_item ? m_item->minimumSize() : QSize();
}

bool MacPageSlotLayout::hasHeightForWidth() const
{
    return m_item && m_item->hasHeightForWidth();
}

int MacPageSlotLayout::heightForWidth(int width) const
{
    if (!m_item)
        return 0;
    return m_item->heightForWidth(int(itemRect(QRectF(0, 0, width, 0)).width()));
}

QRectF MacPageSlotLayout::itemRect(const QRectF& bounds) const
{
    const QRectF slot = m_placed ? bounds : MacPageSlotPlacement::place(bounds);
    return QRectF(slot.left(), slot.top(), std::min(slot.width(), m_maxWidth), slot.height());
}

void MacPageSlotLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_item)
        m_item->setGeometry(itemRect(QRectF(rect)).toAlignedRect().intersected(rect));
}

MacPageSlotColumn::MacPageSlotColumn(QWidget* content, Measure measure, QWidget* parent)
    : QWidget(parent), m_content(content), m_measure(measure), m_layout(new MacPageSlotLayout(this))
{
    m_layout->addWidget(content);
    MacEnvironment::set<MacEnv::PageSlotPlaced>(this, true);
    readEnvironment();
}

void MacPageSlotColumn::readEnvironment()
{
    const QWidget* above = parentWidget();
    m_layout->setPlaced(above && MacEnvironment::read<MacEnv::PageSlotPlaced>(above));
    m_layout->setMaxWidth(m_measure == Measure::head
            ? MacPageLayoutRule::maxRowWidth
            : (above ? MacEnvironment::read<MacEnv::PageListMaxWidth>(above) : MacEnv::PageListMaxWidth::defaultValue()));
}

bool MacPageSlotColumn::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange || e->type() == MacEnvironmentChangeEvent::eventType())
        readEnvironment();
    return QWidget::event(e);
}

void macNameRegion(QWidget* widget, const std::optional<QString>& name)
{
    if (!name)
        return;
    widget->setAccessibleName(*name);
    macSetAccessible(widget, MacAccessibleDescription::of(QAccessible::Grouping));
}

namespace {

class MacPageLayoutListSource final : public MacPageListSource {
public:
    explicit MacPageLayoutListSource(MacPageLayout* page) : MacPageListSource(page), m_page(page)
    {
        connect(page, &MacPageLayout::listMeasureChanged, this, &MacPageListSource::listChanged);
    }
    std::optional<double> listMeasure() const override { return m_page->listMeasure(); }
    std::optional<QRectF> listFrame(const QWidget* space) const override
    {
        return m_page->narrowedListFrame(macPageListFrame(m_page->listColumn(), space, listMeasure().has_value()));
    }
    QWidget* listWidget() const override { return m_page->listColumn(); }

private:
    MacPageLayout* m_page;
};

} // namespace

MacPageLayout::MacPageLayout(Options options, QWidget* list, std::function<QWidget*()> companion, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_listColumn(list), m_makeCompanion(std::move(companion))
{
    list->setParent(this);
    m_listSource = new MacPageLayoutListSource(this);
    macNameRegion(list, m_options.listName);
    MacEnvironment::set<MacEnv::PageSlotPlaced>(this, true);
    relayout();
}

void MacPageLayout::setShowsCompanion(bool shows)
{
    if (shows == m_options.showsCompanion)
        return;
    m_options.showsCompanion = shows;
    relayout();
}

std::optional<double> MacPageLayout::listMeasure() const
{
    return m_frames.columns ? std::optional(m_frames.columns->list) : std::nullopt;
}

void MacPageLayout::setListFrameNarrowing(std::function<std::optional<QRectF>(const std::optional<QRectF>&)> narrowing)
{
    m_narrowing = std::move(narrowing);
    emit listMeasureChanged(listMeasure());
}

std::optional<QRectF> MacPageLayout::narrowedListFrame(const std::optional<QRectF>& frame) const
{
    return m_narrowing ? m_narrowing(frame) : frame;
}

void MacPageLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

bool MacPageLayout::event(QEvent* e)
{
    if (e->type() == MacEnvironmentChangeEvent::eventType()
        && static_cast<MacEnvironmentChangeEvent*>(e)->key() == std::string_view(MacEnv::FootNoticeReserve::name))
        relayout();
    return QWidget::event(e);
}

void MacPageLayout::relayout()
{
    const bool wasShowing = m_laidOut && m_frames.columns.has_value();
    const bool fitted = m_laidOut && m_frames.companionFits;
    const std::optional<double> measureBefore = m_laidOut ? listMeasure() : std::optional<double>();

    if (!m_options.hasCompanion) {
        m_frames = {};
        m_frames.list = QRectF(rect());
        m_listColumn->setGeometry(rect());
        m_laidOut = true;
        return;
    }
    m_frames = MacPageLayoutRule::frames(m_options.showsCompanion, m_options.proportion, QRectF(rect()));
    const bool showing = m_frames.columns.has_value();
    const double reserve = MacEnvironment::read<MacEnv::FootNoticeReserve>(this);

    MacEnvironment::set<MacEnv::PageCompanionShowing>(m_listColumn, showing);
    MacEnvironment::set<MacEnv::PageCompanionFits>(m_listColumn, m_frames.companionFits);
    MacEnvironment::set<MacEnv::PageListMaxWidth>(m_listColumn, showing ? m_frames.columns->list : 760.0);
    QRectF listRect = m_frames.list;
    listRect.setBottom(listRect.bottom() - reserve);
    m_listColumn->setGeometry(listRect.toAlignedRect());
    if (!m_listFade)
        m_listFade = new MacFootFadeMask(m_listColumn);
    m_listFade->setFades(reserve > 0);
    MacFootNoticeUnderList::publish(this, showing);

    if (showing) {
        if (!m_companion && m_makeCompanion) {
            m_companion = m_makeCompanion();
            if (m_companion) {
                m_companion->setParent(this);
                macNameRegion(m_companion, m_options.companionName.value_or(tr("Details")));
                m_companion->show();
            }
        }
        if (m_companion)
            m_companion->setGeometry(m_frames.companion.toAlignedRect());
    } else if (m_companion) {
        m_companion->deleteLater();
        m_companion = nullptr;
    }

    m_laidOut = true;
    if (showing != wasShowing)
        emit companionShowingChanged(showing);
    if (m_frames.companionFits != fitted)
        emit companionFitsChanged(m_frames.companionFits);
    if (listMeasure() != measureBefore)
        emit listMeasureChanged(listMeasure());
}

namespace {

// Reports an environment flag to an action on first show and on change.
class KitEnvironmentObserver : public QObject {
public:
    KitEnvironmentObserver(QWidget* widget, bool (*read)(const QWidget*), std::function<void(bool)> action)
        : QObject(widget), m_widget(widget), m_read(read), m_action(std::move(action))
    {
        widget->installEventFilter(this);
        if (widget->isVisible())
            report();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Show && !m_reported) || (m_reported && e->type() == MacEnvironmentChangeEvent::eventType()))
            report();
        return false;
    }

private:
    void report()
    {
        const bool value = m_read(m_widget);
        if (m_reported && value == m_last)
            return;
        m_reported = true;
        m_last = value;
        m_action(value);
    }

    QWidget* m_widget;
    bool (*m_read)(const QWidget*);
    std::function<void(bool)> m_action;
    bool m_reported = false;
    bool m_last = false;
};

} // namespace

void macObserveCompanionShowing(QWidget* widget, std::function<void(bool)> action)
{
    new KitEnvironmentObserver(widget, [](const QWidget* w) { return MacEnvironment::read<MacEnv::PageCompanionShowing>(w); },
        std::move(action));
}

void macObserveCompanionFits(QWidget* widget, std::function<void(bool)> action)
{
    new KitEnvironmentObserver(widget, [](const QWidget* w) { return MacEnvironment::read<MacEnv::PageCompanionFits>(w); },
        std::move(action));
}

} // namespace tev
