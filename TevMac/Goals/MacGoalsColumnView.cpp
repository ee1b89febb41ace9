#include "TevMac/Goals/MacGoalsColumnView.h"

#include "TevMac/Goals/MacGoalCelebrationNotice.h"
#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacPageLayout.h"
#include "TevMac/Kit/MacPageListColumn.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTexts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tev {

namespace {

constexpr const char* rowIdKey = "macGoalRowId";
constexpr double sideInset = 36;

QString rowKey(const Uuid& id)
{
    return id.uuidString();
}

} // namespace

MacGoalsColumnView::MacGoalsColumnView(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_cb(std::move(callbacks))
{
    setObjectName(QStringLiteral("mac.goals.column"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    showMenu = [](QMenu* menu, QPoint at) { menu->exec(at); };

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The road stands over the list and does not scroll with it.
    m_roadHolder = new QWidget;
    auto* roadLayout = new QVBoxLayout(m_roadHolder);
    roadLayout->setContentsMargins(int(sideInset), 16, int(sideInset), 8);
    roadLayout->setSpacing(0);
    m_road = new MacGoalsRoadNavigator({}, {});
    roadLayout->addWidget(m_road);
    m_roadHolder->hide();
    m_layout->addWidget(m_roadHolder);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("mac.goals.list"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(m_scroll, 1);

    // The list's body at the page's reading measure: tip card, empty state, rows, a foot.
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(int(sideInset), 16, int(sideInset), 36);
    m_bodyLayout->setSpacing(0);
    m_listColumn = new MacPageListColumn(m_body, false);
    // The notice follows the cards' column as it moves and resizes.
    m_body->installEventFilter(this);
    m_scroll->setWidget(m_listColumn);
    // setWidget turns the background fill on; the paper must show through.
    m_listColumn->setAutoFillBackground(false);
    makeRows();

    m_rowFrames.onHit = [this](const QVariant& key) {
        if (const std::optional<Uuid> id = Uuid::fromString(key.toString()); id && m_cb.onRightClick)
            m_cb.onRightClick(*id);
    };
    m_rowFrames.onSetClick = [this](const QVariant& key, MacRowClick click) {
        if (const std::optional<Uuid> id = Uuid::fromString(key.toString()); id && m_cb.onSelect)
            m_cb.onSelect(*id, click);
    };
    m_rightClicks = std::make_unique<MacRightClickSelector>();
    m_rightClicks->registerStore(&m_rowFrames);
}

MacGoalsColumnView::~MacGoalsColumnView()
{
    m_rightClicks->unregisterStore(&m_rowFrames);
}

void MacGoalsColumnView::makeRows()
{
    const QList<QWidget*> stale = m_rows ? QList<QWidget*> {m_rows} : QList<QWidget*> {};
    m_rowsAreHistory = m_in.inHistory;
    MacLazyRows::Source source;
    source.make = [this](QWidget* parent, int) { return makeRow(parent); };
    source.bind = [this](QWidget* row, int index) { bindRow(row, index); };
    source.release = [this](QWidget* row) {
        if (const std::optional<Uuid> id = rowId(row))
            m_rowFrames.removeRow(rowKey(*id));
        row->setProperty(rowIdKey, QVariant());
    };
    source.measureKey = [this](int index) {
        const Goal& goal = m_in.rows[size_t(index)];
        return QString::number(int(goal.kind)) + QChar(0x1f) + goal.displayTitle();
    };
    source.measure = [this](int index, int width) { return measureRow(index, width); };
    auto* rows = new MacLazyRows(std::move(source), m_scroll);
    rows->setObjectName(QStringLiteral("mac.goals.rows"));
    if (m_rows) {
        m_bodyLayout->replaceWidget(m_rows, rows);
        // The old list reads the new content through its source: it must not lay out again.
        for (QWidget* w : stale) {
            w->hide();
            w->deleteLater();
        }
    } else {
        m_bodyLayout->addWidget(rows);
        m_bodyLayout->addSpacing(24);
        m_bodyLayout->addStretch(1);
    }
    m_rows = rows;
    m_measureCard.reset();
    m_measureRow.reset();
}

QWidget* MacGoalsColumnView::makeRow(QWidget* parent)
{
    QPointer<MacGoalsColumnView> self(this);
    // A row's callbacks read the goal it shows when they run (it is bound again as it scrolls).
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto shown = [holder]() -> std::optional<Uuid> {
        if (!*holder)
            return std::nullopt;
        const QVariant id = (*holder)->property(rowIdKey);
        if (!id.isValid())
            return std::nullopt;
        return Uuid::fromString(id.toString());
    };
    auto act = [self, shown](auto member) {
        return [self, shown, member] {
            if (const std::optional<Uuid> id = shown(); self && id && (self->m_cb.*member))
                (self->m_cb.*member)(*id);
        };
    };
    auto onSelect = [self, shown](MacRowClick click) {
        if (const std::optional<Uuid> id = shown(); self && id && self->m_cb.onSelect)
            self->m_cb.onSelect(*id, click);
    };
    auto withDay = [self, shown](auto member) {
        return [self, shown, member](Date day) {
            if (const std::optional<Uuid> id = shown(); self && id && (self->m_cb.*member))
                (self->m_cb.*member)(*id, day);
        };
    };
    QWidget* row = nullptr;
    if (m_rowsAreHistory) {
        MacGoalRow::Callbacks cb;
        cb.onSelect = onSelect;
        cb.onOpen = act(&Callbacks::onOpen);
        cb.onOpenEditor = act(&Callbacks::onOpenEditor);
        cb.onToggle = act(&Callbacks::onToggle);
        cb.onRedate = withDay(&Callbacks::onRedate);
        cb.onCompleteOn = withDay(&Callbacks::onCompleteOn);
        row = new MacGoalRow({}, std::move(cb), parent);
    } else {
        MacGoalListCard::Callbacks cb;
        cb.onSelect = onSelect;
        cb.onOpen = act(&Callbacks::onOpen);
        cb.onOpenEditor = act(&Callbacks::onOpenEditor);
        cb.onRedate = withDay(&Callbacks::onRedate);
        cb.onCompleteOn = withDay(&Callbacks::onCompleteOn);
        row = new MacGoalListCard({}, std::move(cb), parent);
    }
    *holder = row;
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [self, row](QPoint at) {
        if (self)
            self->showRowMenu(row, at);
    });
    macSetAccessibleMenuActions(row, [self, shown](QMenu* menu) {
        if (const std::optional<Uuid> id = shown(); self && id && self->m_cb.fillMenu)
            self->m_cb.fillMenu(*id, menu);
    });
    return row;
}

std::optional<Uuid> MacGoalsColumnView::rowId(const QWidget* row) const
{
    const QVariant id = row->property(rowIdKey);
    if (!id.isValid())
        return std::nullopt;
    return Uuid::fromString(id.toString());
}

void MacGoalsColumnView::bindRow(QWidget* row, int index)
{
    const Goal& goal = m_in.rows[size_t(index)];
    if (const std::optional<Uuid> before = rowId(row); before && *before != goal.id)
        m_rowFrames.removeRow(rowKey(*before));
    row->setProperty(rowIdKey, rowKey(goal.id));
    m_rowFrames.setRow(rowKey(goal.id), row);
    const int pops = m_in.pops.value(goal.id, 0);
    if (auto* card = qobject_cast<MacGoalListCard*>(row)) {
        MacGoalListCard::Inputs in;
        in.item = goal;
        in.isSelected = m_in.selection.contains(goal.id);
        in.isKeyFocused = m_in.keyFocused;
        in.isLifted = m_in.lifted && *m_in.lifted == goal.id;
        in.today = m_in.today;
        in.celebrations = pops;
        card->setInputs(in);
        // Drawn above its neighbours while the road's finger lifts it.
        if (in.isLifted)
            card->raise();
    } else if (auto* line = qobject_cast<MacGoalRow*>(row)) {
        MacGoalRow::Inputs in;
        in.item = goal;
        in.isSelected = m_in.selection.contains(goal.id);
        in.isKeyFocused = m_in.keyFocused;
        in.today = m_in.today;
        in.celebrations = pops;
        in.completeTitle = m_in.completeTitle ? m_in.completeTitle(goal) : QString();
        line->setInputs(in);
    }
}

int MacGoalsColumnView::measureRow(int index, int width)
{
    const Goal& goal = m_in.rows[size_t(index)];
    if (m_rowsAreHistory) {
        if (!m_measureRow)
            m_measureRow = std::make_unique<MacGoalRow>(MacGoalRow::Inputs {}, MacGoalRow::Callbacks {});
        auto* row = static_cast<MacGoalRow*>(m_measureRow.get());
        MacGoalRow::Inputs in;
        in.item = goal;
        in.today = m_in.today;
        row->setInputs(in);
        return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    }
    if (!m_measureCard)
        m_measureCard = std::make_unique<MacGoalListCard>(MacGoalListCard::Inputs {}, MacGoalListCard::Callbacks {});
    auto* card = static_cast<MacGoalListCard*>(m_measureCard.get());
    MacGoalListCard::Inputs in;
    in.item = goal;
    in.today = m_in.today;
    card->setInputs(in);
    // The card keeps room for its shadow at its foot, which spaces it from the next.
    return card->heightForWidth(width);
}

void MacGoalsColumnView::setContent(Content content)
{
    const bool roadWas = m_in.road.has_value();
    m_in = std::move(content);
    if (m_in.inHistory != m_rowsAreHistory)
        makeRows();

    // Road
    if (m_in.road) {
        MacGoalsRoadNavigator::Callbacks cb;
        QPointer<MacGoalsColumnView> self(this);
        if (!roadWas || m_road->inputs().kind != m_in.road->kind) {
            cb.setLifted = [self](std::optional<Uuid> id) {
                if (!self)
                    return;
                self->m_in.lifted = id;
                for (int i = 0; i < self->m_rows->count(); ++i)
                    if (QWidget* row = self->m_rows->rowAt(i))
                        self->bindRow(row, i);
                if (self->m_cb.onLifted)
                    self->m_cb.onLifted(id);
            };
            cb.onReach = [self](const Uuid& id) {
                if (self)
                    self->centreRow(id);
            };
            cb.onChoose = [self](const Uuid& id) {
                if (self && self->m_cb.onChoose)
                    self->m_cb.onChoose(id);
            };
            cb.onScrubbed = [self](int moved, const QString& page) {
                if (self && self->m_cb.onScrubbed)
                    self->m_cb.onScrubbed(moved, page);
            };
            auto* road = new MacGoalsRoadNavigator(*m_in.road, std::move(cb));
            m_roadHolder->layout()->replaceWidget(m_road, road);
            m_road->deleteLater();
            m_road = road;
        } else {
            m_road->setInputs(*m_in.road);
        }
    }
    m_roadHolder->setVisible(m_in.road.has_value());

    // Tip card
    if (m_in.tipLine != std::optional<QString>(m_tip ? std::optional<QString>(m_tipText) : std::nullopt)) {
        delete m_tipHolder;
        m_tipHolder = nullptr;
        m_tip = nullptr;
        if (m_in.tipLine) {
            QPointer<MacGoalsColumnView> self(this);
            m_tip = new MacTipCard(*m_in.tipLine, 0, 20, 20, [self] {
                if (self && self->m_cb.onDismissTip)
                    self->m_cb.onDismissTip();
            });
            m_tip->setObjectName(QStringLiteral("mac.goals.tip"));
            m_tipText = *m_in.tipLine;
            m_tipHolder = new QWidget;
            auto* holderLayout = new QVBoxLayout(m_tipHolder);
            holderLayout->setContentsMargins(0, 0, 0, 12);
            holderLayout->addWidget(m_tip);
            m_bodyLayout->insertWidget(0, m_tipHolder);
        }
    }

    // Empty state
    const std::optional<MacGoalsEmptyLook> empty = m_in.rows.empty() ? m_in.empty : std::nullopt;
    if (empty != m_emptyLook) {
        delete m_empty;
        m_empty = nullptr;
        m_emptyLook = empty;
        if (empty) {
            m_empty = new MacEmptyState(empty->glyph, empty->title, empty->line);
            m_empty->setObjectName(QStringLiteral("mac.goals.empty"));
            m_bodyLayout->insertWidget(m_tip ? 1 : 0, m_empty);
        }
    }

    // The column stands centred while it has no rows; the tip card keeps its distance.
    m_listColumn->setCentred(m_in.rows.empty());
    updateMargins();
    // The list holding the keyboard reads as the column's name.
    macNameRegion(this, m_in.listName);

    std::vector<QString> keys;
    keys.reserve(m_in.rows.size());
    for (const Goal& goal : m_in.rows)
        keys.push_back(rowKey(goal.id));
    m_rows->rereadMeasureKeys();
    m_rows->setItems(std::move(keys));
    // Rows that stay are bound again with the new selection and day.
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->rowAt(i))
            bindRow(row, i);
}

void MacGoalsColumnView::updateMargins()
{
    const int top = m_in.road ? 12 : 16;
    m_bodyLayout->setContentsMargins(int(sideInset), top, int(sideInset), 36 + noticeBandHeight());
}

QWidget* MacGoalsColumnView::rowWidget(const Uuid& id) const
{
    const int index = m_rows->indexOf(rowKey(id));
    return index < 0 ? nullptr : m_rows->rowAt(index);
}

void MacGoalsColumnView::followRow(const Uuid& id)
{
    const int index = m_rows->indexOf(rowKey(id));
    if (index < 0)
        return;
    if (QWidget* row = m_rows->rowAt(index); row && row->isVisible()) {
        macScrollSelectionIntoView(m_scroll, row);
        return;
    }
    const QRect rect = m_rows->itemRect(index);
    const QPoint top = m_rows->mapTo(m_scroll->widget(), rect.topLeft());
    m_scroll->ensureVisible(0, top.y() + rect.height() / 2, 0, rect.height() / 2 + 1);
    m_rows->placeRows();
}

void MacGoalsColumnView::centreRow(const Uuid& id)
{
    const int index = m_rows->indexOf(rowKey(id));
    if (index < 0)
        return;
    const QRect rect = m_rows->itemRect(index);
    const QPoint top = m_rows->mapTo(m_scroll->widget(), rect.topLeft());
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(top.y() + rect.height() / 2 - m_scroll->viewport()->height() / 2);
    m_rows->placeRows();
}

void MacGoalsColumnView::offerRequests(std::optional<Uuid>& dateRequest, std::optional<Uuid>& whenRequest)
{
    for (std::optional<Uuid>* request : {&dateRequest, &whenRequest}) {
        if (!*request)
            continue;
        followRow(**request);
        QWidget* row = rowWidget(**request);
        if (!row)
            continue;
        const bool date = request == &dateRequest;
        if (auto* card = qobject_cast<MacGoalListCard*>(row))
            date ? card->takeDateRequest(*request) : card->takeWhenRequest(*request);
        else if (auto* line = qobject_cast<MacGoalRow*>(row))
            date ? line->takeDateRequest(*request) : line->takeWhenRequest(*request);
    }
}

void MacGoalsColumnView::showRowMenu(QWidget* row, QPoint at)
{
    const std::optional<Uuid> id = rowId(row);
    if (!id || !m_cb.fillMenu)
        return;
    QMenu menu(this);
    m_cb.fillMenu(*id, &menu);
    if (menu.actions().isEmpty())
        return;
    showMenu(&menu, row->mapToGlobal(at));
}

// ---- Notice

void MacGoalsColumnView::setNotice(const std::optional<MacGoalNotice>& notice, bool footBandShows)
{
    m_footBandShows = footBandShows;
    if (!notice) {
        if (m_notice) {
            m_notice->deleteLater();
            m_notice->hide();
            m_notice = nullptr;
        }
    } else if (m_notice) {
        m_notice->setNotice(*notice);
    } else {
        QPointer<MacGoalsColumnView> self(this);
        m_notice = new MacGoalCelebrationNotice(*notice, [self] {
            if (self && self->m_cb.onUndoNotice)
                self->m_cb.onUndoNotice();
        }, this);
        m_notice->setObjectName(QStringLiteral("mac.goals.notice"));
        m_notice->setAttribute(Qt::WA_Hover);
        m_notice->installEventFilter(this);
        m_notice->show();
    }
    placeNotice();
    updateMargins();
}

int MacGoalsColumnView::noticeBandHeight() const
{
    if (!m_notice)
        return 0;
    return m_notice->height() + (m_footBandShows ? 24 : 20) + 12;
}

void MacGoalsColumnView::placeNotice()
{
    if (!m_notice)
        return;
    // Lined up with the list's cards: inside the column's measure, 36 points in on each side.
    const QRect list = m_scroll->geometry();
    const QPoint bodyLeft = m_body->mapTo(this, QPoint(0, 0));
    const int columnWidth = m_body->width() > 0 ? m_body->width() : list.width();
    const int columnLeft = m_body->width() > 0 ? bodyLeft.x() : list.x();
    const int width = std::max(1, columnWidth - int(2 * sideInset));
    const int height = m_notice->hasHeightForWidth() ? m_notice->heightForWidth(width) : m_notice->sizeHint().height();
    const int bottom = list.bottom() + 1 - (m_footBandShows ? 24 : 20);
    m_notice->setGeometry(columnLeft + int(sideInset), bottom - height, width, height);
    m_notice->raise();
}

void MacGoalsColumnView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotice();
    updateMargins();
}

bool MacGoalsColumnView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeNotice();
    if (watched == m_notice && m_cb.onNoticeHover) {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::Enter)
            m_cb.onNoticeHover(true);
        else if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave)
            m_cb.onNoticeHover(false);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Keys

void MacGoalsColumnView::keyPressEvent(QKeyEvent* event)
{
    if (m_cb.onKey && m_cb.onKey(*event))
        event->accept();
    else
        event->ignore();
}

} // namespace tev
