#include "TevMac/NotesPage/MacNoteSharePicker.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QUrlQuery>
#include <QWidget>

namespace tev {

namespace {
QPointer<MacNoteSharePicker>& currentPicker()
{
    static QPointer<MacNoteSharePicker> picker;
    return picker;
}
std::function<void(const QUrl&)>& linkOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}
} // namespace

MacNoteSharePicker::MacNoteSharePicker(QString text, QString subject)
    : m_text(std::move(text)), m_subject(std::move(subject)), m_menu(new QMenu)
{
    m_menu->addAction(tr("Copy"), this, &MacNoteSharePicker::copy);
    m_menu->addAction(tr("Email…"), this, &MacNoteSharePicker::email);
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        // The chosen action runs after the menu hides: release on the next turn.
        QMetaObject::invokeMethod(this, &MacNoteSharePicker::finished, Qt::QueuedConnection);
    });
}

MacNoteSharePicker::~MacNoteSharePicker() { delete m_menu; }

MacNoteSharePicker* MacNoteSharePicker::current() { return currentPicker().data(); }

MacNoteSharePicker* MacNoteSharePicker::present(const QString& text, const QString& subject, QWidget* anchor)
{
    if (!anchor || !anchor->window() || !anchor->isVisible())
        return nullptr;
    if (MacNoteSharePicker* earlier = currentPicker().data()) {
        currentPicker() = nullptr;
        earlier->m_menu->hide();
        earlier->deleteLater();
    }
    auto* picker = new MacNoteSharePicker(text, subject);
    currentPicker() = picker;
    const QRect visible = anchor->visibleRegion().boundingRect();
    const QRect area = visible.isEmpty() ? anchor->rect() : visible;
    picker->m_menu->popup(anchor->mapToGlobal(area.bottomLeft()));
    return picker;
}

QUrl MacNoteSharePicker::emailURL(const QString& text, const QString& subject)
{
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void MacNoteSharePicker::setLinkOpener(std::function<void(const QUrl&)> opener)
{
    linkOpener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void MacNoteSharePicker::copy() { QGuiApplication::clipboard()->setText(m_text); }

void MacNoteSharePicker::email() { linkOpener()(emailURL(m_text, m_subject)); }

void MacNoteSharePicker::finished()
{
    // A later picker stays; this one goes.
    if (currentPicker().data() == this)
        currentPicker() = nullptr;
    deleteLater();
}

} // namespace tev
