#include "TevMac/App/MacQuitSheets.h"

#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/MacThemedStyle.h"

#include <QPushButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace tev {

namespace {

MacQuitSheets* quitSheetsShared = nullptr;

bool quitIsOverlay(const QWidget* widget)
{
    return widget->property(macSheetOverlayProperty).toBool();
}

// A blocking ask stands in the way: a modal window, or a message box showing anywhere.
bool quitBlockedByModal()
{
    if (QApplication::activeModalWidget())
        return true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QMessageBox*>(window))
            return true;
    return false;
}

} // namespace

MacQuitSheets::MacQuitSheets(QObject* parent) : QObject(parent)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    now = [clock] { return double(clock->nsecsElapsed()) / 1e9; };
    appIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    beep = [] { QApplication::beep(); };
    confirmQuitWithoutSaving = [] { return runConfirmation(); };
    lockKeepsWords = [] { return false; };
    storeKeepsChanges = [] { return false; };
    terminate = [] {
        QCoreApplication::exit(0);
        return true;
    };
    scheduleTick = [this](std::function<void()> tick) { QTimer::singleShot(50, this, std::move(tick)); };
}

MacQuitSheets::~MacQuitSheets()
{
    if (quitSheetsShared == this)
        quitSheetsShared = nullptr;
    if (MacSheetGuard::shared() == this)
        MacSheetGuard::setShared(nullptr);
}

MacQuitSheets* MacQuitSheets::shared()
{
    return quitSheetsShared;
}

void MacQuitSheets::setShared(MacQuitSheets* sheets)
{
    quitSheetsShared = sheets;
    // The kit's presenters register through the same guard.
    MacSheetGuard::setShared(sheets);
}

void MacQuitSheets::sheetWentAway(const QUuid& id)
{
    if (sheetClosed)
        sheetClosed(id);
}

QUuid MacQuitSheets::registerSheet(QWidget* overlay, std::function<void()> dismiss, bool clickAwayCloses)
{
    const QUuid id = QUuid::createUuid();
    m_sheets.insert(id, Sheet {std::move(dismiss), clickAwayCloses, now()});
    if (overlay)
        m_windows.insert(id, overlay);
    startWatching();
    return id;
}

void MacQuitSheets::setUnsaved(const QUuid& id, bool holds)
{
    if (id.isNull())
        return;
    if (holds)
        m_unsaved.insert(id);
    else
        m_unsaved.remove(id);
}

void MacQuitSheets::forget(const QUuid& id)
{
    m_sheets.remove(id);
    m_windows.remove(id);
    m_unsaved.remove(id);
}

MacQuitSheets::Open MacQuitSheets::openSheets(const QList<QWidget*>& overlays)
{
    Open open;
    const QList<QUuid> ids = m_sheets.keys();
    for (const QUuid& id : ids) {
        const auto box = m_windows.constFind(id);
        if (box != m_windows.cend()) {
            QWidget* window = box->data();
            if (!window) {
                forget(id);
                continue;
            }
            if (!overlays.contains(window))
                continue;
        }
        ++open.count;
        if (m_unsaved.contains(id))
            open.holds = true;
    }
    return open;
}

void MacQuitSheets::dismissAll()
{
    const QList<Sheet> sheets = m_sheets.values();
    for (const Sheet& sheet : sheets)
        if (sheet.dismiss)
            sheet.dismiss();
}

QList<QWidget*> MacQuitSheets::attachedSheets()
{
    QList<QWidget*> result;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (quitIsOverlay(window))
            result.append(window);
        for (QWidget* child : window->findChildren<QWidget*>())
            if (quitIsOverlay(child) && child->isVisible())
                result.append(child);
    }
    return result;
}

bool MacQuitSheets::mayQuitNow()
{
    const QList<QWidget*> sheets = attachedSheets();
    bool blocked = quitBlockedByModal();
    const Open open = openSheets(sheets);
    if (open.count < sheets.size())
        blocked = true;
    if (blocked) {
        beep();
        return false;
    }
    if (lockKeepsWords() || storeKeepsChanges())
        return confirmQuitWithoutSaving();
    if (!sheets.isEmpty() && open.holds)
        return confirmQuitWithoutSaving();
    return true;
}

void MacQuitSheets::setQuitting(bool quitting)
{
    if (m_isQuitting == quitting)
        return;
    m_isQuitting = quitting;
    emit quitStateChanged();
}

void MacQuitSheets::beginQuit()
{
    setQuitting(true);
    dismissAll();
    terminateWhenSheetsClose(40, false);
}

void MacQuitSheets::terminateWhenSheetsClose(int triesLeft, bool sawSheets)
{
    const qsizetype n = attachedSheets().size();
    if (triesLeft < 1 || (n == 0 && !sawSheets)) {
        // The exit returns at once; only a refusal leaves the application running.
        if (!terminate())
            setQuitting(false);
        return;
    }
    QPointer<MacQuitSheets> self(this);
    scheduleTick([self, triesLeft, n] {
        if (self)
            self->terminateWhenSheetsClose(triesLeft - 1, n != 0);
    });
}

void MacQuitSheets::quitCommand()
{
    if (mayQuitNow())
        beginQuit();
}

void MacQuitSheets::commitDataRequest(QSessionManager& manager)
{
    if (!manager.allowsInteraction()) {
        // Nothing may be asked: quit only when nothing would need asking.
        const QList<QWidget*> sheets = attachedSheets();
        const Open open = openSheets(sheets);
        if (quitBlockedByModal() || open.count < sheets.size() || lockKeepsWords() || storeKeepsChanges()
            || (!sheets.isEmpty() && open.holds))
            manager.cancel();
        return;
    }
    const bool yes = mayQuitNow();
    manager.release();
    if (!yes) {
        manager.cancel();
        return;
    }
    QTimer::singleShot(0, this, [this] { beginQuit(); });
}

void MacQuitSheets::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            noteActivated();
    });
}

void MacQuitSheets::noteActivated()
{
    m_activatedAt = now();
}

bool MacQuitSheets::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && handlePress(static_cast<QWidget*>(watched), mouse->globalPosition().toPoint(), type == QEvent::MouseButtonDblClick ? 2 : 1))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool MacQuitSheets::handlePress(QWidget* target, const QPoint& globalPos, int clickCount)
{
    // Only a press on a registered overlay's scrim (beside its card) is a click-away.
    if (!quitIsOverlay(target))
        return false;
    QUuid id;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        if (it->data() == target)
            id = it.key();
    const auto sheet = m_sheets.constFind(id);
    if (id.isNull() || sheet == m_sheets.cend())
        return false;
    for (QWidget* child : target->findChildren<QWidget*>())
        if (quitIsOverlay(child) && child->isVisible())
            return false; // a sheet on the sheet
    if (!sheet->clickAwayCloses || m_unsaved.contains(id))
        return false;
    QWidget* parent = target->window();
    const double at = now();
    MacQuitRule::Press press;
    press.clickCount = clickCount;
    press.sinceSheetOpened = at - sheet->openedAt;
    press.doubleClickInterval = QApplication::doubleClickInterval() / 1000.0;
    press.point = parent->mapFromGlobal(globalPos);
    press.windowSize = parent->size();
    press.contentLayoutRect = parent->rect();
    press.isResizable = parent->minimumSize() != parent->maximumSize() && !(parent->windowState() & Qt::WindowFullScreen);
    press.activatedApp = !appIsActive() || (m_activatedAt && at <= *m_activatedAt);
    QWidget* key = QApplication::activeWindow();
    press.cameForward = key && key != parent;
    if (!MacQuitRule::pressCloses(press))
        return false;
    const std::function<void()> dismiss = sheet->dismiss;
    if (dismiss)
        dismiss();
    return true;
}

bool MacQuitSheets::runConfirmation(QWidget* parent)
{
    // Asked over the window that is in front (else the main window), as the app's other
    // confirmations are: it then wears that window's appearance and theme, not the system's.
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    if (!window || qobject_cast<QMessageBox*>(window))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->property(macWindowBandProperty).toBool()) {
                window = top;
                break;
            }
    QMessageBox box(window);
    box.setObjectName(QStringLiteral("tev.quit.unsavedConfirm"));
    box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(tr("Quit without saving?", "Alert title: the person asked to quit while a pop-up (a to-do, an event, a habit, a goal) holds words that were not saved"));
    box.setText(tr("Quit without saving?", "Alert title: the person asked to quit while a pop-up (a to-do, an event, a habit, a goal) holds words that were not saved"));
    box.setInformativeText(tr("What you’ve entered hasn’t been saved yet.", "Alert message under 'Quit without saving?': a pop-up holds a name, notes or changes that were not saved"));
    QPushButton* cancel = box.addButton(tr("Cancel", "Cancel button"), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(tr("Quit Anyway", "Alert button (title case): quit and lose what was typed into the open pop-up. The pattern of 'Sign Out Anyway'"), QMessageBox::DestructiveRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    if (window)
        window->activateWindow();
    cancel->setFocus();
    box.exec();
    return box.clickedButton() == quit;
}

QUuid presentMacSheet(QWidget* host, MacSheet* sheet, bool clickAwayCloses, std::function<void()> onDismiss)
{
    MacSheetPresentation presentation;
    presentation.clickAwayCloses = clickAwayCloses;
    presentation.onDismiss = std::move(onDismiss);
    return macSheetID(macPresentSheet(host, sheet, std::move(presentation)));
}

void macHoldsUnsavedWords(const QWidget* widget, bool holds)
{
    const QUuid id = macSheetID(widget);
    if (MacQuitSheets* guard = MacQuitSheets::shared(); guard && !id.isNull())
        guard->setUnsaved(id, holds);
}

} // namespace tev
