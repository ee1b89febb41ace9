#include "TevMac/Goals/MacGoalCard.h"

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacOpenDayClock.h"
#include "TevMac/Goals/MacDayCountTileRule.h"
#include "TevMac/Kit/MacGoalCardName.h"
#include "TevMac/Kit/MacInkCard.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPointer>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {
constexpr double figureScale = 56.0 / 52.0;

QFont detailWordFont()
{
    return TevFontMemo::serif(MacGoalFigureMetrics::fontSize() * figureScale, TevFontMemo::Weight::bold);
}
QFont detailCountFont()
{
    QFont font = TevFontMemo::serif(56, TevFontMemo::Weight::bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    return font;
}
QFont detailUnitFont()
{
    return TevFontMemo::system(18, TevFontMemo::Weight::semibold);
}
QFont detailDateFont()
{
    return TevFontMemo::system(15, TevFontMemo::Weight::medium);
}

} // namespace

// ---- Figure

MacGoalPageFigure::MacGoalPageFigure(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MacGoalPageFigure::setItem(const Goal& item, Date today)
{
    const Calendar calendar = Calendar::current();
    m_figure = GoalWords::figure(item, today, calendar);
    m_dateLine = GoalWords::dateLine(item, today, calendar);
    // One element: the tile's spoken words; the drawn words and the date as its description.
    setAccessibleName(
        MacDayCountTileRule::accessibilityValue(MacDayCountTileRule::face(item, today, calendar), item));
    const auto [first, second] = words();
    setAccessibleDescription((second.isEmpty() ? first : first + QLatin1Char(' ') + second) + QStringLiteral(", ")
                             + m_dateLine);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::StaticText));
    updateGeometry();
    update();
}

std::pair<QString, QString> MacGoalPageFigure::words() const
{
    if (m_figure.count)
        return {QLocale().toString(*m_figure.count), GoalWords::figureUnit(*m_figure.count, m_figure.isGoal)};
    return {GoalWords::figureWord(m_figure.word), {}};
}

double MacGoalPageFigure::blockHeight() const
{
    // The hidden "0" strut at the word size sets the block's height and baseline.
    return QFontMetricsF(detailWordFont()).height() - MacGoalFigureMetrics::topTrim() * figureScale;
}

double MacGoalPageFigure::baseline() const
{
    return QFontMetricsF(detailWordFont()).ascent() - MacGoalFigureMetrics::topTrim() * figureScale;
}

QSize MacGoalPageFigure::sizeHint() const
{
    const double h = blockHeight() + 8 + QFontMetricsF(detailDateFont()).height() * 2;
    return QSize(300, int(std::ceil(h)));
}

void MacGoalPageFigure::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = macResolve(this, ThemeInkStyle {});
    const double base = baseline();
    const double w = width();
    const auto [first, second] = words();
    if (second.isEmpty()) {
        const QFont font = TevFontMemo::shrunkToFit(detailWordFont(), first, w, 40 / MacGoalFigureMetrics::fontSize());
        const double advance = QFontMetricsF(font).horizontalAdvance(first);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QPointF((w - advance) / 2, base), first);
    } else {
        const QFont count = detailCountFont();
        const double countAdvance = QFontMetricsF(count).horizontalAdvance(first);
        const QFont unit = TevFontMemo::shrunkToFit(detailUnitFont(), second, std::max(1.0, w - countAdvance - 8), 0.75);
        const double unitAdvance = QFontMetricsF(unit).horizontalAdvance(second);
        const double left = (w - countAdvance - 8 - unitAdvance) / 2;
        p.setFont(count);
        p.setPen(ink);
        p.drawText(QPointF(left, base), first);
        p.setFont(unit);
        p.setPen(macResolve(this, ThemeInkMetaStyle {}));
        p.drawText(QPointF(left + countAdvance + 8, base), second);
    }
    p.setFont(detailDateFont());
    p.setPen(macResolve(this, ThemeInkReadStyle {}));
    const QRectF line(0, blockHeight() + 8, w, height() - blockHeight() - 8);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_dateLine);
}

// ---- Detail

bool MacGoalDetail::showsNotes(const Goal& item)
{
    return !item.isCompleted || !HabitNote::visible(item.updates).empty();
}

MacGoalDetail::MacGoalDetail(const Goal& item, Date today, const MacGoalViewsContext& context, Callbacks callbacks,
                             QWidget* parent)
    : QWidget(parent), m_item(item), m_today(today), m_context(context), m_cb(std::move(callbacks))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    m_name = new MacGoalCardName(item.title, GoalKindWords::editItemLabel(item.kind), [this] {
        if (m_cb.onEdit)
            m_cb.onEdit();
    });
    m_column->addWidget(m_name);
    m_figure = new MacGoalPageFigure;
    m_plate = macInkCard(m_figure);
    auto* plateSlot = new QWidget;
    auto* plateLine = new QVBoxLayout(plateSlot);
    // The plate reaches past the text column; 8 more above it and 20 below.
    plateLine->setContentsMargins(10 - macInkCardBleed, 8, 10 - macInkCardBleed, 20);
    plateLine->addWidget(m_plate);
    m_column->addWidget(plateSlot);
    m_column->addStretch(1);
    setItem(item, today);
}

void MacGoalDetail::setItem(const Goal& item, Date today)
{
    m_item = item;
    m_today = today;
    m_name->setTitle(item.title);
    m_name->setHelp(GoalKindWords::editItemLabel(item.kind));
    m_figure->setItem(item, today);
    placeNotes();
}

void MacGoalDetail::placeNotes()
{
    const bool shows = showsNotes(m_item);
    if (!shows) {
        if (m_notes) {
            m_notes->deleteLater();
            m_notes = nullptr;
            emit holdsWordsChanged(false);
        }
        return;
    }
    if (m_notes) {
        m_notes->setNotes(m_item.updates, m_item.isCompleted);
        return;
    }
    MacDatedNotes::Dependencies deps = m_context.notes ? m_context.notes(m_item) : MacDatedNotes::Dependencies {};
    m_notes = new MacDatedNotes(MacDatedNoteStore {MacDatedNoteStore::Kind::goalUpdates, m_item.id}, m_item.updates,
                                m_item.isCompleted, std::move(deps), [this] {
                                    if (m_cb.onNotesEdited)
                                        m_cb.onNotesEdited();
                                });
    m_notes->onFocus = [this](const MacDatedNoteFocus& target) {
        if (m_cb.onFocus)
            m_cb.onFocus(target.kind == MacDatedNoteFocus::Case::newNote ? MacGoalFocus::newNote()
                                                                        : MacGoalFocus::editNote(target.note));
    };
    connect(m_notes, &MacDatedNotes::holdsWordsChanged, this, &MacGoalDetail::holdsWordsChanged);
    auto* slot = new QWidget;
    auto* line = new QVBoxLayout(slot);
    line->setContentsMargins(10, 0, 10, 0);
    line->addWidget(m_notes);
    m_column->insertWidget(2, slot);
    connect(m_notes, &QObject::destroyed, slot, &QObject::deleteLater);
}

void MacGoalDetail::focus(const MacGoalFocus& target)
{
    if (!m_notes)
        return;
    if (target.kind == MacGoalFocus::Case::newNote)
        m_notes->focus(MacDatedNoteFocus {MacDatedNoteFocus::Case::newNote, {}});
    else if (target.kind == MacGoalFocus::Case::editNote)
        m_notes->focus(MacDatedNoteFocus {MacDatedNoteFocus::Case::editNote, target.note});
}

// ---- Card

MacGoalCard::MacGoalCard(const Goal& goal, bool writesNote, const std::vector<Goal>& goals, MacGoalViewsContext context,
                         Callbacks callbacks, QWidget* parent)
    : MacEditorSheet(580,
                     new MacGoalDetail(macFindGoal(goals, goal.id) ? *macFindGoal(goals, goal.id) : goal,
                                       context.openDay ? context.openDay() : Date::now(), context,
                                       MacGoalDetail::Callbacks {}),
                     new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, false), parent),
      m_goal(goal), m_context(std::move(context)), m_cb(std::move(callbacks))
{
    m_detail = findChild<MacGoalDetail*>();
    m_foot = findChild<MacEditorFoot*>();
    m_today = m_context.openDay ? m_context.openDay() : Date::now();
    const Goal* listed = macFindGoal(goals, goal.id);
    m_listed = listed != nullptr;
    m_live = listed ? *listed : goal;
    // The detail was made before the card; its acts reach the card from here on.
    MacGoalDetail::Callbacks detailCallbacks;
    detailCallbacks.onEdit = [this] {
        if (m_cb.onEdit)
            m_cb.onEdit();
    };
    detailCallbacks.onNotesEdited = [this] {
        if (m_cb.onNotesEdited)
            m_cb.onNotesEdited();
    };
    detailCallbacks.onFocus = [this](const MacGoalFocus& target) { m_focus = target; };
    m_detail->setCallbacks(std::move(detailCallbacks));
    // The card never holds unsaved words and keeps none across the lock: its notes keep their
    // own draft.
    setHoldsUnsavedWords(false);
    setKeptAcrossLock(std::nullopt);
    if (MacOpenDayClock* clock = m_context.openDayClock ? m_context.openDayClock : MacOpenDayClock::shared())
        new MacOpenDayObserver([this] { openDayChanged(); }, this, clock, m_context.sleepClock);
    if (writesNote && !m_live.isCompleted) {
        QPointer<MacGoalCard> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_focus = MacGoalFocus::newNote();
            self->m_detail->focus(MacGoalFocus::newNote());
        });
    }
    refresh();
}

void MacGoalCard::setGoals(const std::vector<Goal>& goals)
{
    const Goal* found = macFindGoal(goals, m_goal.id);
    const bool wasListed = m_listed;
    m_listed = found != nullptr;
    m_live = found ? *found : m_goal;
    refresh();
    // Only a real removal closes the card: a list that never held the item leaves it open.
    if (wasListed && !m_listed && m_cb.onClose)
        m_cb.onClose();
}

void MacGoalCard::openDayChanged()
{
    const Date today = m_context.openDay ? m_context.openDay() : Date::now();
    if (today == m_today)
        return;
    m_today = today;
    refresh();
}

void MacGoalCard::refresh()
{
    m_detail->setItem(m_live, m_today);
    MacEditorFoot::Act edit {GoalKindWords::editItemLabel(m_live.kind), true, [this] {
                                 if (m_cb.onEdit)
                                     m_cb.onEdit();
                             }};
    MacEditorFoot::Act close {ModelText::localized(QStringLiteral("Close")), true, [this] {
                                  if (m_cb.onClose)
                                      m_cb.onClose();
                              }};
    MacEditorFoot::Act toggle {GoalKindWords::completionActTitle(m_live.kind, m_live.isCompleted), true, [this] {
                                   if (m_cb.onToggle)
                                       m_cb.onToggle();
                               }};
    m_foot->setActs(edit, close, toggle, false);
}

} // namespace tev
