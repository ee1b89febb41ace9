#include "TevMac/App/MacShell.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacRootView.h"
#include "TevMac/App/MacShellPages.h"
#include "TevMac/App/MacSidebarEdge.h"
#include "TevMac/Kit/MacWindowColumns.h"
#include "TevMac/Day/MacDayCompleteShower.h"
#include "TevMac/Day/MacItemActions.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Kit/MacTileBurst.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

namespace tev {

namespace {

const QString shellListWidthKey = QStringLiteral("macNotesListWidth");

// The scrim over the main area while the rail peeks: a click ends the peek.
// It also carries the peeking panel's ink shadow, which falls on the page beside the panel.
class ShellPeekScrim : public QWidget {
public:
    ShellPeekScrim(std::function<void()> onClick, QWidget* parent) : QWidget(parent), m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("peekScrim"));
    }
    void setPanelWidth(int width)
    {
        m_panelWidth = width;
        update();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_onClick();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (m_panelWidth <= 0)
            return;
        QPainter painter(this);
        QPainterPath panel;
        panel.addRect(QRectF(0, 0, m_panelWidth, height()));
        macPaintInkShadow(painter, ThemeEnvironmentValues::of(this), panel, 0.16, 22, 0);
    }

private:
    std::function<void()> m_onClick;
    int m_panelWidth = 0;
};

// The notes columns row: lays its columns out again whenever it is resized.
class ShellNotesRow : public QWidget {
public:
    ShellNotesRow(std::function<void()> onResize, QWidget* parent) : QWidget(parent), m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("notesColumns"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

bool MacShellColumns::sidebarShows(bool hidden, bool iconsOnly, std::optional<double> windowWidth)
{
    if (iconsOnly || !windowWidth || !std::isfinite(*windowWidth))
        return !hidden;
    return !hidden && *windowWidth >= autoHideWidth;
}

bool MacShellColumns::sidebarAutoHidden(bool iconsOnly, std::optional<double> windowWidth)
{
    return windowWidth && std::isfinite(*windowWidth) && *windowWidth < autoHideWidth && !iconsOnly;
}

double MacShellColumns::notesListWidth(double stored, std::optional<double> columnsWidth)
{
    const double clamped = std::clamp(std::isfinite(stored) ? stored : listDefault, listMin, listMax);
    if (!columnsWidth || !std::isfinite(*columnsWidth))
        return clamped;
    return std::max(std::min(clamped, *columnsWidth - detailMin), listFloor);
}

double MacShellColumns::storedNotesListWidth(double wanted)
{
    return std::isfinite(wanted) ? std::clamp(wanted, listMin, listMax) : listDefault;
}

int MacShellColumns::handleDirections(double w, std::optional<double> columnsWidth)
{
    const double m = columnsWidth && std::isfinite(*columnsWidth) ? *columnsWidth - detailMin : INFINITY;
    if (m <= listMin)
        return 0;
    const double top = m >= listMax ? listMax : m;
    if (w <= listMin)
        return trailing;
    if (w >= top)
        return leading;
    return leading | trailing;
}

double MacShellColumns::pageTitleTopInset()
{
    static const double inset = std::round(QFontMetricsF(TevFontMemo::serif(32, TevFontMemo::Weight::bold)).ascent() + 30 - 16.24615384615385);
    return inset;
}

MacColumnDragHandle::MacColumnDragHandle(std::function<double()> currentWidth, std::function<void(double)> onWidthChange, QWidget* parent)
    : QWidget(parent), m_currentWidth(std::move(currentWidth)), m_onWidthChange(std::move(onWidthChange))
{
    setObjectName(QStringLiteral("notesListHandle"));
    setFixedWidth(10);
}

void MacColumnDragHandle::setDirections(int directions)
{
    m_directions = directions;
    if (directions)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void MacColumnDragHandle::mousePressEvent(QMouseEvent* event)
{
    m_pressX = event->globalPosition().x();
    event->accept();
}

void MacColumnDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double translation = event->globalPosition().x() - m_pressX;
    if (!m_baseline && std::abs(translation) < 1)
        return;
    if (!m_baseline)
        m_baseline = m_currentWidth();
    m_onWidthChange(*m_baseline + translation);
}

void MacColumnDragHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_baseline.reset();
}

MacShell::MacShell(AppCoordinator& coordinator, MacNavModel& model, MacWindowColumns& columns, UserDefaults& defaults,
                   const MacShellPages& pages, MacRail::Hooks railHooks, QWidget* parent, FootNotices footNotices)
    : QWidget(parent), m_coordinator(coordinator), m_model(model), m_columns(columns), m_defaults(defaults), m_pages(pages),
      m_railHooks(railHooks), m_footNotices(std::move(footNotices))
{
    setObjectName(QStringLiteral("shell"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_rail = new MacRail(model, coordinator, columns.sidebarIsIconsOnly(), [] {}, railHooks, this);
    m_layout->addWidget(m_rail);
    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("shellMain"));
    auto* mainLayout = new QHBoxLayout(m_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    // Completion bursts fly over the pages and the notes columns.
    m_bursts = new MacTileBurstLayer(m_main, m_burstClock, this);
    m_bursts->setObjectName(QStringLiteral("shellBursts"));
    m_layout->addWidget(m_bursts, 1);
    if (MacDayCompleteShower* shower = MacDayCompleteShower::shared()) {
        auto* layer = new MacDayCompleteShowerLayer(*shower, this);
        layer->setObjectName(QStringLiteral("dayCompleteShower"));
        layer->setReduceMotion(macReduceMotion(this));
        m_showerLayer = layer;
    }
    m_landing.setSingleShot(true);
    connect(&m_landing, &QTimer::timeout, this, [this] {
        if (m_columns.isLandingSidebarPeek())
            m_columns.setLandingSidebarPeek(false);
    });

    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &MacShell::endPeek);

    connect(&m_model, &MacNavModel::changed, this, [this](MacNavModel::Field field) {
        if (field != MacNavModel::Field::place)
            return;
        endPeek();
        rebuildSlot();
    });
    for (auto signal : {&MacWindowColumns::hiddenChanged, &MacWindowColumns::sidebarIsIconsOnlyChanged,
                        &MacWindowColumns::isPeekingSidebarChanged})
        connect(&m_columns, signal, this, &MacShell::refresh);
    connect(&m_columns, &MacWindowColumns::isLandingSidebarPeekChanged, this, &MacShell::landingChanged);
    for (auto signal : {&AppCoordinator::isLoadingPostAuthContentChanged, &AppCoordinator::postAuthContentLoadFailedChanged})
        connect(&m_coordinator, signal, this, &MacShell::rebuildSlot);
    m_model.setShellIsUp(true);
    refresh();
}

MacShell::~MacShell()
{
    m_model.setShellIsUp(false);
    if (m_columns.isPeekingSidebar())
        m_columns.setPeekingSidebar(false);
    if (m_columns.isLandingSidebarPeek())
        m_columns.setLandingSidebarPeek(false);
}

bool MacShell::sidebarShows() const
{
    return MacShellColumns::sidebarShows(m_columns.isHidden(MacWindowColumns::Column::sidebar), m_columns.sidebarIsIconsOnly(), m_windowWidth);
}

bool MacShell::sidebarAutoHidden() const
{
    return MacShellColumns::sidebarAutoHidden(m_columns.sidebarIsIconsOnly(), m_windowWidth);
}

bool MacShell::placesAreNotes() const
{
    return MacPlaces::isNotesPlace(m_model.place());
}

bool MacShell::showsNotesList() const
{
    return placesAreNotes() && !m_coordinator.isLoadingPostAuthContent() && !(notesLocked && notesLocked());
}

MacShellColumns::Slot MacShell::slot() const
{
    if (m_coordinator.isLoadingPostAuthContent())
        return MacShellColumns::Slot::postAuthGate;
    return placesAreNotes() ? MacShellColumns::Slot::notesColumns : MacShellColumns::Slot::page;
}

double MacShell::storedNotesListWidth() const
{
    const QVariant stored = m_defaults.object(shellListWidthKey);
    return stored.isValid() ? m_defaults.doubleValue(shellListWidthKey) : MacShellColumns::listDefault;
}

void MacShell::setNotesListWidth(double wanted)
{
    const double stored = MacShellColumns::storedNotesListWidth(wanted);
    if (stored != storedNotesListWidth())
        m_defaults.set(shellListWidthKey, stored);
    layoutNotesColumns();
}

std::optional<double> MacShell::notesColumnsWidth() const
{
    if (!m_notesList)
        return std::nullopt;
    return double(m_main->width()) - (sidebarShows() ? 28 : 20);
}

double MacShell::notesListWidth() const
{
    return MacShellColumns::notesListWidth(storedNotesListWidth(), notesColumnsWidth());
}

void MacShell::publishColumns()
{
    // The View menu's column commands act on these columns while the shell shows.
    QWidget* top = window();
    if (top == this)
        return;
    MacFocusedValues& values = MacFocusedValues::of(top);
    const MacWindowColumnsFocus focus {&m_columns, showsNotesList()};
    const bool autoHidden = sidebarAutoHidden();
    if (values.windowColumns && values.windowColumns->columns == focus.columns
        && values.windowColumns->showsNotesList == focus.showsNotesList && values.sidebarAutoHidden == autoHidden)
        return;
    values.windowColumns = focus;
    values.sidebarAutoHidden = autoHidden;
    values.publish();
}

void MacShell::refresh()
{
    publishColumns();
    const bool shows = sidebarShows();
    m_rail->setIconsOnly(m_columns.sidebarIsIconsOnly());
    m_rail->setVisible(shows);
    MacEnvironment::set<MacEnv::PageTopInset>(m_main, shows ? 30.0 : MacShellColumns::pageTitleTopInset());
    if (shows && m_columns.isPeekingSidebar())
        m_columns.setPeekingSidebar(false);
    const bool peeking = !shows && m_columns.isPeekingSidebar();
    const bool landing = m_columns.isLandingSidebarPeek();
    // The away mark stands beside the edge while the rail is neither docked, peeking nor landing.
    const bool away = !shows && !peeking && !landing;
    if (away && !m_awayMark && m_railHooks.makeAwayUpdateMark) {
        m_awayMark = m_railHooks.makeAwayUpdateMark(this);
    } else if (!away && m_awayMark) {
        m_awayMark->hide();
        m_awayMark->deleteLater();
        m_awayMark = nullptr;
    }
    // Away: the edge strip listens; docked or peeking: it goes.
    if (!shows && !peeking && !m_edge) {
        m_edge = new MacSidebarEdgeView([this] { peek(); }, this);
        m_edge->setObjectName(QStringLiteral("sidebarEdge"));
        m_edge->show();
    } else if ((shows || peeking) && m_edge) {
        // Gone later: the edge, the scrim and the peek rail may be the ones calling here.
        m_edge->stopWatching();
        m_edge->hide();
        m_edge->deleteLater();
        m_edge = nullptr;
    }
    // The scrim (with the panel's shadow) only while peeking; the panel also while landing,
    // drawn without shadow as the docked rail comes in beside it.
    if (peeking && !m_scrim) {
        m_scrim = new ShellPeekScrim([this] { endPeek(); }, this);
        m_scrim->show();
    } else if (!peeking && m_scrim) {
        m_scrim->hide();
        m_scrim->deleteLater();
        m_scrim = nullptr;
    }
    const bool panel = peeking || landing;
    if (panel && !m_peekRail) {
        m_peekPaper = new MacWindowAlignedPaper(this);
        m_peekPaper->setObjectName(QStringLiteral("peekPaper"));
        m_peekPaper->show();
        m_peekRail = new MacRail(m_model, m_coordinator, false, [this] { endPeek(); }, m_railHooks, this);
        m_peekRail->setObjectName(QStringLiteral("peekRail"));
        m_peekRail->show();
    } else if (!panel && m_peekRail) {
        for (QWidget* gone : {static_cast<QWidget*>(m_peekRail.data()), m_peekPaper.data()}) {
            if (!gone)
                continue;
            gone->hide();
            gone->deleteLater();
        }
        m_peekRail = nullptr;
        m_peekPaper = nullptr;
    }
    m_escape->setEnabled(peeking);
    if (!m_content)
        rebuildSlot();
    applyPageInsets();
    layoutOverlays();
    layoutNotesColumns();
}

void MacShell::landingChanged()
{
    m_landing.stop();
    if (m_columns.isLandingSidebarPeek()) {
        // The flag clears itself even when the wait is cut short.
        m_landing.setInterval(reduceMotion && reduceMotion() ? 0 : 270);
        m_landing.start();
    }
    refresh();
}

void MacShell::applyPageInsets()
{
    // Pages keep an 8-point gutter beside a docked rail; the notes columns inset themselves.
    const bool page = m_content && !m_notesList;
    const int gutter = page && sidebarShows() ? 8 : 0;
    m_main->layout()->setContentsMargins(gutter, 0, 0, 0);
    if (m_content)
        MacEnvironment::set<MacEnv::PageLeadingGutter>(m_content, page && sidebarShows() ? 8.0 : 0.0);
}

void MacShell::peek()
{
    if (!sidebarShows())
        m_columns.setPeekingSidebar(true);
}

void MacShell::endPeek()
{
    if (m_columns.isPeekingSidebar())
        m_columns.setPeekingSidebar(false);
}

void MacShell::rebuildSlot()
{
    publishColumns();
    const MacShellColumns::Slot now = slot();
    const bool notes = now == MacShellColumns::Slot::notesColumns && showsNotesList();
    const int identity = now == MacShellColumns::Slot::page || (now == MacShellColumns::Slot::notesColumns && !notes)
        ? m_pages.registrationFor(m_model.place())
        : -1;
    const std::pair<MacShellColumns::Slot, int> key {notes ? now : (now == MacShellColumns::Slot::notesColumns ? MacShellColumns::Slot::page : now), identity};
    const std::optional<MacRailItem> section = MacPlaces::railItem(m_model.place());
    // A page is one per section: moving within a section keeps a shared page.
    if (m_content && m_shown == key && (identity >= 0 || m_shownSection == section))
        return;
    const bool fades = m_content && (m_shown->first != key.first || m_shownSection != section);
    delete m_content.data();
    m_notesList = nullptr;
    m_notesDetail = nullptr;
    m_handle = nullptr;
    QWidget* content = nullptr;
    if (key.first == MacShellColumns::Slot::postAuthGate) {
        content = m_pages.postAuthGate() ? m_pages.postAuthGate()(m_main) : nullptr;
        if (!content)
            content = MacShellPages::makeEmptyPage(m_main);
    } else if (key.first == MacShellColumns::Slot::notesColumns) {
        content = new ShellNotesRow([this] { layoutNotesColumns(); }, m_main);
        m_notesList = m_pages.notesList() ? m_pages.notesList()(content) : nullptr;
        if (!m_notesList)
            m_notesList = MacShellPages::makeEmptyPage(content);
        QWidget* detail = m_pages.notesDetail() ? m_pages.notesDetail()(content) : nullptr;
        if (!detail)
            detail = MacShellPages::makeEmptyPage(content);
        m_notesDetail = withFootNotices(detail, content);
        m_handle = new MacColumnDragHandle([this] { return notesListWidth(); }, [this](double w) { setNotesListWidth(w); }, content);
    } else {
        content = withFootNotices(m_pages.makePage(m_model.place(), m_main), m_main);
    }
    m_content = content;
    m_shown = key;
    m_shownSection = section;
    m_main->layout()->addWidget(content);
    applyPageInsets();
    content->show();
    if (fades)
        macFadeIn(content, reduceMotion && reduceMotion() ? 150 : 180);
    layoutOverlays();
    layoutNotesColumns();
}

QWidget* MacShell::withFootNotices(QWidget* page, QWidget* parent) const
{
    return m_footNotices ? m_footNotices(page, parent) : page;
}

void MacShell::setFootNotices(FootNotices footNotices)
{
    m_footNotices = std::move(footNotices);
    m_shown.reset();
    delete m_content.data();
    rebuildSlot();
}

void MacShell::layoutNotesColumns()
{
    if (!m_notesList || !m_content)
        return;
    const bool listHidden = m_columns.isHidden(MacWindowColumns::Column::noteList);
    const int inset = listHidden ? 0 : (sidebarShows() ? 28 : 20);
    const int width = listHidden ? 0 : int(std::lround(notesListWidth()));
    const int height = m_content->height();
    m_notesList->setGeometry(inset, 0, width, height);
    m_notesList->setVisible(!listHidden);
    m_notesDetail->setGeometry(inset + width, 0, std::max(0, m_content->width() - inset - width), height);
    m_handle->setVisible(!listHidden);
    m_handle->setDirections(MacShellColumns::handleDirections(notesListWidth(), notesColumnsWidth()));
    m_handle->setGeometry(inset + width - 5, 0, 10, height);
    m_handle->raise();
    MacEnvironment::write(m_notesList, "macEnv.NotesListIsNarrow", QVariant(notesListWidth() < 250));
}

void MacShell::layoutOverlays()
{
    if (m_edge) {
        const int top = int(MacShellColumns::pageTitleTopInset());
        m_edge->setGeometry(0, top, 64, std::max(0, height() - top));
        m_edge->raise();
    }
    if (m_scrim) {
        m_scrim->setGeometry(rect());
        static_cast<ShellPeekScrim*>(m_scrim.data())->setPanelWidth(m_peekRail ? MacRail::fullWidth : 0);
        m_scrim->raise();
    }
    if (m_awayMark)
        m_awayMark->raise();
    for (QWidget* panel : {m_peekPaper.data(), static_cast<QWidget*>(m_peekRail.data())}) {
        if (!panel)
            continue;
        panel->setGeometry(0, 0, MacRail::fullWidth, height());
        panel->raise();
    }
    if (m_showerLayer)
        m_showerLayer->raise();
}

void MacShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double width = window() ? double(window()->width()) : double(this->width());
    if (m_windowWidth != width) {
        m_windowWidth = width;
        refresh();
    } else {
        layoutOverlays();
        layoutNotesColumns();
    }
}

void MacShell::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    endPeek();
    if (m_columns.isLandingSidebarPeek())
        m_columns.setLandingSidebarPeek(false);
}

} // namespace tev
