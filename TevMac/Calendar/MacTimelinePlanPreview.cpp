#include "TevMac/Calendar/MacTimelinePlanPreview.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Day/MacFlowLayout.h"
#include "TevMac/Day/MacPlanRowFace.h"
#include "TevMac/Day/MacPlanSettle.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Store/LateCheckoutHour.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace tev {

namespace {

constexpr const char* previewTipKey = "TevTipCard.dismissed.today.v3";
// A widget of the picture whose ink the column paints, reaching 10 points past it on both sides.
constexpr const char* previewInkProperty = "macTimelinePreviewInk";
constexpr int previewInkBleed = 10;
constexpr double previewInkRadius = 14;

// The same sentences as the live Day list's, under its catalogue context.
QString previewText(const char* source, const char* comment)
{
    return QCoreApplication::translate("MacDayPlanList", source, comment);
}

// The picture is hidden from assistive technology, its whole subtree with it.
class PreviewAccessible final : public QAccessibleWidget {
public:
    explicit PreviewAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* previewAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tev::MacTimelinePlanPreview") && object && object->isWidgetType())
        return new PreviewAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Content drawn on ink: the ink-dependent styles flip and rows take the group's radius.
QWidget* previewInkGroup(QWidget* parent)
{
    auto* group = new QWidget(parent);
    group->setProperty(previewInkProperty, true);
    TevOnInkKey::set(group, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(group, previewInkRadius);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return group;
}

} // namespace

// The picture's column: its children in a vertical stack, with the ink of its ink groups
// painted behind them.
class MacTimelinePlanPreview::Column final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isHidden() || !widget->property(previewInkProperty).toBool())
                continue;
            macPaintInkSurface(painter, this, QRectF(widget->geometry()).adjusted(-previewInkBleed, 0, previewInkBleed, 0),
                               previewInkRadius, false);
        }
    }
};

// ---- Source --------------------------------------------------------------------------------

MacTimelinePreviewSource MacTimelinePreviewSource::of(MacTimelineStore& store)
{
    QPointer<MacTimelineStore> held(&store);
    MacTimelinePreviewSource source;
    source.dayPreview = [held](Date day) {
        if (!held)
            return MacTimelineDayPreview{Calendar::current().startOfDay(day), {}, {}, {}, {}, false, false};
        return held->dayPreview(day);
    };
    source.generation = [held] { return held ? held->generation() : 0; };
    source.watch = [held](QObject* context, std::function<void()> changed) {
        if (held)
            QObject::connect(held.data(), &MacTimelineStore::generationChanged, context,
                             [changed = std::move(changed)](int) { changed(); });
    };
    return source;
}

MacTimelinePlanPreview::Content MacTimelinePlanPreview::Content::of(const MacTimelinePreviewSource& source, Date day)
{
    Content content;
    content.generation = source.generation();
    content.preview = source.dayPreview(day);
    content.showsEmptyDay = content.preview.eventsKnown && !content.preview.hasTodoRow() && !content.preview.hasEventRow();
    return content;
}

// ---- Row -----------------------------------------------------------------------------------

MacTimelinePreviewRowView::MacTimelinePreviewRowView(const MacTimelinePreviewRow& row, std::optional<QString> icon,
                                                     QWidget* parent)
    : QWidget(parent), m_row(row)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_face = new MacPlanRowFace(row.title, row.isEvent());
    m_face->tile()->setNumber(row.number);
    m_face->tile()->setIcon(std::move(icon));
    m_face->tile()->setCompleted(row.isCompleted);
    m_face->title()->setDoneAtOnce(row.isCompleted);
    // A time wins over a run; a done row's time reads struck.
    if (row.timeLabel)
        m_face->setTrailingText(row.timeLabel, row.isCompleted);
    else if (row.run)
        m_face->setRun(int(*row.run));
    auto* surface = new MacRowSurface(m_face, 7, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
}

// ---- Picture -------------------------------------------------------------------------------

MacTimelinePlanPreview::MacTimelinePlanPreview(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config))
{
    static const bool installed = [] {
        QAccessible::installFactory(previewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!m_config.boundaryHour)
        m_config.boundaryHour = [] { return cachedLateCheckoutHour(); };
    if (!m_config.now)
        m_config.now = [] { return Clock::current().now(); };
    if (!m_config.frontDoorIsPage)
        m_config.frontDoorIsPage = [] { return true; };
    setObjectName(QStringLiteral("mac.timeline.preview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_column = new Column(this);
    auto* layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(36, 0, 36, 40);
    layout->setSpacing(0);
    // A tip put away in the live list goes here too.
    UserDefaults& defaults = m_config.defaults ? *m_config.defaults : UserDefaults::standard();
    connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(previewTipKey))
            rebuild();
    });
    rebuild();
}

MacTimelinePlanPreview::~MacTimelinePlanPreview() = default;

void MacTimelinePlanPreview::setContent(Content content)
{
    if (content == m_content)
        return;
    // A new generation of the store that leaves this day's picture as it was (a month of
    // another day read) keeps the rows: a window shown again reads a dozen months at once.
    const bool samePicture = content.preview == m_content.preview && content.showsEmptyDay == m_content.showsEmptyDay;
    m_content = std::move(content);
    if (!samePicture)
        rebuild();
}

void MacTimelinePlanPreview::follow(MacTimelinePreviewSource source, Date day)
{
    const bool watching = m_source.has_value();
    m_source = std::move(source);
    m_followed = day;
    if (!watching)
        m_source->watch(this, [this] {
            if (m_source)
                setContent(Content::of(*m_source, m_followed));
        });
    setContent(Content::of(*m_source, day));
}

bool MacTimelinePlanPreview::tipHidden() const
{
    UserDefaults& defaults = m_config.defaults ? *m_config.defaults : UserDefaults::standard();
    return defaults.boolValue(QString::fromLatin1(previewTipKey)) || !m_config.frontDoorIsPage();
}

QList<MacTimelinePreviewRowView*> MacTimelinePlanPreview::rowViews() const
{
    return m_column->findChildren<MacTimelinePreviewRowView*>();
}

int MacTimelinePlanPreview::rowsThatFit() const
{
    // A row is at least its tile's height: rows past the picture's height are never seen.
    return std::max(1, height() / 32 + 1);
}

void MacTimelinePlanPreview::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* w = item->widget();
        delete item;
        if (w && w != m_ask)
            delete w;
    }
    m_tip = nullptr;
    m_chips = nullptr;
    m_empty = nullptr;

    const MacTimelineDayPreview& preview = m_content.preview;
    // The card follows the calendar access and its dismissal itself; one card for the picture's life.
    if (!m_ask)
        m_ask = new MacCalendarAskCard(m_config.calendar, m_config.defaults, [] {}, m_column);
    layout->addWidget(m_ask);

    const bool hidesTip = tipHidden();
    if (!hidesTip) {
        UserDefaults* defaults = m_config.defaults;
        auto* tip = new MacTipCard(
            previewText("Drag and drop your to-dos and events to plan your day. Click a number to complete it.",
                        "Calendar page tip card (Mac): how to order the day and finish a row. The number is the "
                        "numbered tile at the start of a row; a click on it completes the row."),
            10, 0, 14, [defaults] { (defaults ? *defaults : UserDefaults::standard()).set(QString::fromLatin1(previewTipKey), true); },
            m_column);
        tip->setObjectName(QStringLiteral("mac.timeline.preview.tip"));
        m_tip = tip;
        layout->addWidget(tip);
        layout->addSpacing(12);
    }

    if (!preview.allDay.empty()) {
        auto* chips = new QWidget(m_column);
        chips->setObjectName(QStringLiteral("mac.timeline.preview.chips"));
        auto* flow = new MacFlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const MacTimelinePreviewChip& chip : preview.allDay)
            flow->addWidget(new MacAllDayChips::Face(chip.title, chips));
        m_chips = chips;
        layout->addWidget(chips);
        layout->addSpacing(12);
    }

    m_rowCount = int(preview.pinned.size() + preview.plan.size() + preview.record.size());
    const int fits = rowsThatFit();
    int made = 0;
    if (!preview.pinned.empty()) {
        QWidget* group = previewInkGroup(m_column);
        group->setObjectName(QStringLiteral("mac.timeline.preview.pinned"));
        const QString first = preview.pinned.front().id;
        const QString last = preview.pinned.back().id;
        for (const MacTimelinePreviewRow& row : preview.pinned) {
            if (made >= fits)
                break;
            auto* view = new MacTimelinePreviewRowView(row, QStringLiteral("clock"), group);
            MacEnvironment::set<MacEnv::InkRowEdges>(
                view, MacInkRowEdges{(row.id == first ? MacInkRowEdges::top : 0) | (row.id == last ? MacInkRowEdges::bottom : 0)});
            group->layout()->addWidget(view);
            ++made;
        }
        layout->addWidget(group);
        layout->addSpacing(18);
    }
    for (const auto* rows : {&preview.plan, &preview.record})
        for (const MacTimelinePreviewRow& row : *rows) {
            if (made >= fits)
                break;
            if (row.isTodo()) {
                layout->addWidget(new MacTimelinePreviewRowView(row, std::nullopt, m_column));
            } else {
                // An event stands on ink of its own, 3 points clear of its neighbours.
                QWidget* card = previewInkGroup(m_column);
                auto* view = new MacTimelinePreviewRowView(row, std::nullopt, card);
                MacEnvironment::set<MacEnv::InkRowEdges>(view, MacInkRowEdges{MacInkRowEdges::top | MacInkRowEdges::bottom});
                card->layout()->addWidget(view);
                layout->addSpacing(3);
                layout->addWidget(card);
                layout->addSpacing(3);
            }
            ++made;
        }
    m_madeRows = made;

    if (m_content.showsEmptyDay) {
        const Calendar calendar = Calendar::current();
        const int boundary = m_config.boundaryHour();
        const Date now = m_config.now();
        std::optional<QString> subtitle;
        if (hidesTip) {
            Date openDay = calendar.startOfDay(now);
            if (calendar.component(CalendarComponent::hour, now) < boundary)
                openDay = calendar.date(CalendarComponent::day, -1, openDay).value_or(openDay);
            if (calendarDaysBetween(openDay, preview.day, calendar) >= 0)
                subtitle = previewText(
                    "Drag and drop your to-dos and events to plan your day.",
                    "Calendar empty state, the line under the question 'What’s the plan for today?'. The Calendar "
                    "tip card's first sentence, word for word; translate it the same way");
        }
        auto* empty = new MacEmptyState(QStringLiteral("sun.max"), emptyDayLine(preview.day, now, calendar, boundary),
                                        subtitle, m_column);
        empty->setObjectName(QStringLiteral("mac.timeline.preview.empty"));
        m_empty = empty;
        layout->addWidget(empty);
    }
    layout->addStretch(1);
    placeColumn();
    m_column->update();
}

void MacTimelinePlanPreview::placeColumn()
{
    QLayout* layout = m_column->layout();
    layout->activate();
    const int w = std::max(1, width());
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    // Taller than the picture, the column is cut at its foot: nothing scrolls.
    m_column->setGeometry(0, 0, w, std::max(height(), wanted));
}

void MacTimelinePlanPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_madeRows < m_rowCount && rowsThatFit() > m_madeRows)
        rebuild();
    else
        placeColumn();
}

} // namespace tev
