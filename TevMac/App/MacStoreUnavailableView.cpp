#include "TevMac/App/MacStoreUnavailableView.h"

#include "TevMac/App/AppCoordinator.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacGate.h"
#include "TevMac/Kit/MacWordmark.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tev {

MacStoreUnavailableView::MacStoreUnavailableView(AppCoordinator& coordinator, CoreDataManager& store, AppTheme theme, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_store(store), m_theme(std::move(theme))
{
    setObjectName(QStringLiteral("storeUnavailable"));
    setFocusPolicy(Qt::StrongFocus);
    beep = [] { QApplication::beep(); };
    openStorage = [] {
        const QString folder = CoreDataManager::standardStoreFolder();
        return QDir(folder).exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    later = [this](std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); };

    auto* acts = new QWidget(this);
    auto* actsLayout = new QVBoxLayout(acts);
    actsLayout->setContentsMargins(0, 0, 0, 0);
    actsLayout->setSpacing(14);
    m_retry = new MacActionButton(tr("Try again", "Button to retry an action that failed"), {MacButtonRole::primary, MacButtonSize::regular}, acts);
    m_storage = new MacActionButton(tr("Open Storage Folder", "A quiet button under Try again that opens the folder where the planner is kept, so space can be freed"),
                                    {MacButtonRole::quiet, MacButtonSize::regular}, acts);
    actsLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    actsLayout->addWidget(m_storage, 0, Qt::AlignHCenter);
    connect(m_retry, &QAbstractButton::clicked, this, &MacStoreUnavailableView::retry);
    connect(m_storage, &QAbstractButton::clicked, this, &MacStoreUnavailableView::openStorageSettings);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacFirstRunCorner(nullptr, this));
    m_gate = new MacGate(tr("Tev couldn’t open your planner", "The title of the screen shown in place of the whole window when the app cannot open its local database at launch; the data is untouched"),
                         lineText(), acts, this);
    layout->addWidget(m_gate, 1);
}

QString MacStoreUnavailableView::lineText()
{
    return tr("Your data is safe. Try again, or free up some space if your computer is full.", "Under the title of the store screen; above a Try again button");
}

void MacStoreUnavailableView::setRetrying(bool retrying)
{
    m_retrying = retrying;
    m_retry->setBusy(retrying);
    m_storage->setCallerEnabled(!retrying);
}

void MacStoreUnavailableView::retry()
{
    if (m_retrying)
        return;
    setRetrying(true);
    QPointer<MacStoreUnavailableView> self(this);
    later([self] {
        if (!self)
            return;
        const StoreLoadOutcome outcome = self->m_store.retryStoreLoad();
        const bool opened = outcome.kind != StoreLoadOutcome::Kind::failed;
        // The coordinator may replace this screen; nothing is touched after it unless still here.
        self->setRetrying(false);
        if (opened) {
            self->m_coordinator.retryStoreOpen();
            return;
        }
        self->beep();
        macAnnounce(self, lineText());
    });
}

void MacStoreUnavailableView::openStorageSettings()
{
    if (!openStorage || !openStorage())
        beep();
}

void MacStoreUnavailableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        retry();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacStoreUnavailableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ThemeBackgroundView {m_theme, ThemeEnvironmentValues::of(this).colorScheme}.paint(painter, QRectF(rect()), layoutDirection());
}

} // namespace tev
