#include "MacPageTabs.h"

#include "MacChord.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>

namespace tev {

namespace {
QString macTabWord(const char* text)
{
    return QCoreApplication::translate("MacPageTabs", text);
}
} // namespace

std::vector<MacPageTab> macPageTabs(MacTabSection section)
{
    switch (section) {
    case MacTabSection::calendar:
        return {{"calendar.today", macTabWord("Day")}, {"calendar.week", macTabWord("Week")},
            {"calendar.month", macTabWord("Month")}, {"calendar.timeline", macTabWord("Timeline")}};
    case MacTabSection::habits:
        return {{"habits.today", macTabWord("Habits")}, {"habits.archived", macTabWord("Archived")}};
    case MacTabSection::notes:
        // The trash tab shows the short word, not the place's title.
        return {{"notes.active", macTabWord("Notes")}, {"notes.archived", macTabWord("Archived")},
            {"notes.deleted", macTabWord("Deleted")}};
    }
    return {};
}

namespace {
const MacPageTabsNav* installedTabsNav = nullptr;
} // namespace

void macInstallPageTabsNav(const MacPageTabsNav* nav)
{
    installedTabsNav = nav;
}

const MacPageTabsNav* macInstalledPageTabsNav()
{
    return installedTabsNav;
}

MacPageTabsNav macPageTabsNav()
{
    return installedTabsNav ? *installedTabsNav : MacPageTabsNav{};
}

MacPageTabs::MacPageTabs(MacTabSection section, MacPageTabsNav nav, std::optional<MacPageTabDrop> drop, QWidget* parent)
    : QWidget(parent), m_section(section), m_nav(std::move(nav)), m_drop(std::move(drop)), m_tabs(macPageTabs(section))
{
    QList<MacPillGroup::Choice> choices;
    for (const MacPageTab& t : m_tabs)
        choices.push_back({t.place, t.word});
    MacPillGroup::Options options;
    options.spacing = 0;
    options.track = true;
    options.trackOpacity = 0.42;
    options.speechTitle = macTabWord("View");
    if (const auto from = m_nav.placeJustLeft(m_section))
        options.arrivingFrom = QVariant(*from);
    m_group = new MacPillGroup(options, choices, m_nav.place(), this);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_group);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    for (int i = 0; i < int(m_tabs.size()); ++i) {
        MacPillWord* word = m_group->word(i);
        MacKeyEquivalent chord;
        chord.character = QString::number(i + 1);
        chord.modifiers = MacModifierBits::option | MacModifierBits::command;
        word->setToolTip(QStringLiteral("%1 (%2)").arg(m_tabs[size_t(i)].word, chord.displayText()));
        const bool takesDrops = m_drop && m_drop->accepts && m_drop->accepts(m_tabs[size_t(i)].place);
        word->setAcceptDrops(takesDrops);
        if (takesDrops)
            word->installEventFilter(this);
    }
    // A click moves the window; the row follows the navigation model, not the click.
    // Going to another page may replace the page that holds this row before `go` returns.
    connect(m_group, &MacPillGroup::selectionChanged, this, [this](const QVariant& value) {
        const QPointer<MacPageTabs> self(this);
        m_nav.go(value.toString());
        if (self)
            refresh();
    });
    m_nav.watch(this, [this] { refresh(); });
}

QSize MacPageTabs::sizeHint() const
{
    return m_group->sizeHint();
}

void MacPageTabs::refresh()
{
    m_group->setSelection(m_nav.place());
}

void MacPageTabs::choose(const QString& id)
{
    if (!m_nav.isPlace(id))
        return;
    m_nav.go(id);
    refresh();
}

void MacPageTabs::setTargeted(const QString& place, bool targeted)
{
    if (targeted)
        m_dropTarget = place;
    else if (m_dropTarget == place)
        m_dropTarget.reset();
    syncDropMarks();
}

void MacPageTabs::syncDropMarks()
{
    for (int i = 0; i < int(m_tabs.size()); ++i)
        m_group->word(i)->setDropTarget(m_dropTarget == m_tabs[size_t(i)].place);
}

bool MacPageTabs::eventFilter(QObject* watched, QEvent* event)
{
    int index = -1;
    for (int i = 0; i < int(m_tabs.size()); ++i)
        if (m_group->word(i) == watched)
            index = i;
    if (index < 0 || !m_drop)
        return false;
    const QString place = m_tabs[size_t(index)].place;
    switch (event->type()) {
    case QEvent::DragEnter:
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        setTargeted(place, true);
        return true;
    case QEvent::DragLeave:
        setTargeted(place, false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(place, false);
        if (m_drop->perform && m_drop->perform(place, drop->mimeData()))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return false;
    }
}

} // namespace tev
