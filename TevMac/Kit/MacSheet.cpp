#include "TevMac/Kit/MacSheet.h"

#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeBackgroundView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <memory>

namespace tev {

namespace {

constexpr double sheetPadding = 22;
constexpr double sheetCornerRadius = 12;
constexpr int sheetOverflowRoom = 24;

int sheetContentHeight(const QWidget* content, int width)
{
    const int natural = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return std::max({ natural, content->minimumHeight(), content->minimumSizeHint().height() });
}

} // namespace

MacSheetTitle::MacSheetTitle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent), m_title(new MacTextView(title, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(4);
    m_title->setFont(TevFontMemo::serif(18, TevFontMemo::Weight::bold));
    m_title->setWraps(true);
    m_title->setInk(macInk());
    m_title->setAccessibleName(title);
    macSetAccessible(m_title, MacAccessibleDescription::of(QAccessible::Heading, QStringLiteral("1")));
    layout->addWidget(m_title);
    if (subtitle && !subtitle->isEmpty()) {
        m_subtitle = new MacSentenceText(QString(), std::numeric_limits<double>::infinity(), 2, true, this);
        m_subtitle->words()->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::regular));
        m_subtitle->words()->setInk(macReadInk());
        m_subtitle->setText(keepingHyphenatedWordsTogether(*subtitle));
        layout->addWidget(m_subtitle);
    }
}

void MacSheetTitle::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Pinned to its height at its width, so the body, not the title, gives way at the cap.
    const int h = layout()->totalHeightForWidth(width());
    if (h != minimumHeight() || h != maximumHeight())
        setFixedHeight(h);
}

MacSheetButtons::MacSheetButtons(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    m_spinner = new MacSpinner(16, this);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_cancel = new MacActionButton(m_options.cancelTitle, { MacButtonRole::quiet, MacButtonSize::regular }, this);
    m_confirm = new MacActionButton(m_options.confirmTitle, { MacButtonRole::primary, MacButtonSize::regular }, this);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addWidget(m_confirm, 0, Qt::AlignVCenter);
    // The actions are copied before they run: running one may close and delete the sheet.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (auto action = m_options.onCancel)
            action();
    });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (auto action = m_options.onConfirm)
            action();
    });
    refresh();
}

void MacSheetButtons::setBusy(bool busy)
{
    m_options.isBusy = busy;
    refresh();
}

void MacSheetButtons::setConfirmEnabled(bool enabled)
{
    m_options.confirmEnabled = enabled;
    refresh();
}

void MacSheetButtons::setCancelEnabled(bool enabled)
{
    m_options.cancelEnabled = enabled;
    refresh();
}

void MacSheetButtons::refresh()
{
    m_spinner->setVisible(m_options.isBusy);
    m_cancel->setCallerEnabled(m_options.cancelEnabled);
    m_confirm->setCallerEnabled(m_options.confirmEnabled && !m_options.isBusy);
    macSetAccessibleValue(m_confirm, m_options.isBusy
            ? QCoreApplication::translate("MacSheetButtons", "In progress", "the value of a button whose action is running")
            : QString());
}

bool MacSheetButtons::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (m_options.confirmIsDestructive)
            return false;
        if (m_confirm->isEnabled())
            m_confirm->click();
        return true;
    case Qt::Key_Escape:
        if (m_cancel->isEnabled())
            m_cancel->click();
        return true;
    default:
        return false;
    }
}

void MacSheetButtons::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

MacSheetBody::MacSheetBody(QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_content(content), m_holder(new QWidget), m_holderLayout(new QVBoxLayout(m_holder))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_holder->setAutoFillBackground(false);
    m_holderLayout->setContentsMargins(0, 0, 0, 0);
    m_holderLayout->setSpacing(0);
    if (content)
        m_holderLayout->addWidget(content);
    m_holderLayout->addStretch(1);
    setWidget(m_holder);
    m_holder->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_fade = new MacFootFadeMask(this);
    if (content)
        content->installEventFilter(this);
}

double MacSheetBody::naturalHeight(int width) const
{
    return m_content ? sheetContentHeight(m_content, width) : 0;
}

QSize MacSheetBody::sizeHint() const
{
    const int w = viewport()->width() > 0 ? viewport()->width() : 396;
    return QSize(w, int(std::ceil(naturalHeight(w))));
}

QSize MacSheetBody::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MacSheetBody::checkOverflow()
{
    const bool now = overflows(naturalHeight(viewport()->width()), viewport()->height());
    if (now == m_overflows)
        return;
    m_overflows = now;
    m_holderLayout->setContentsMargins(0, 0, 0, now ? sheetOverflowRoom : 0);
    m_fade->setFades(now);
    emit contentOverflowsChanged(now);
}

void MacSheetBody::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    checkOverflow();
}

bool MacSheetBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize
                                 || event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        updateGeometry();
        checkOverflow();
    }
    return QScrollArea::eventFilter(watched, event);
}

std::optional<double> MacSheet::heightCap(std::optional<double> hostHeight)
{
    if (!hostHeight)
        return std::nullopt;
    return std::max(0.0, *hostHeight - 60);
}

MacSheet::MacSheet(MacSheetWidth width, const QString& title, const std::optional<QString>& subtitle, QWidget* content,
                   QWidget* buttons, QWidget* parent)
    : QWidget(parent), m_width(width.points()), m_title(new MacSheetTitle(title, subtitle, this)),
      m_body(new MacSheetBody(content, this)), m_buttons(buttons)
{
    // Rows and controls inside a sheet use the standard text register.
    MacEnvironment::set<MacEnv::RowRegister>(this, MacRowRegister::standard);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    const int pad = int(sheetPadding);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(18);
    layout->addWidget(m_title);
    layout->addWidget(m_body, 1);
    if (buttons)
        layout->addWidget(buttons);
    setFixedWidth(int(std::lround(m_width)));
    applyCap();
}

std::optional<double> MacSheet::cap() const
{
    return heightCap(MacEnvironment::read<MacEnv::HostWindowHeight>(this));
}

void MacSheet::applyCap()
{
    const std::optional<double> c = cap();
    setMaximumHeight(c ? int(std::floor(*c)) : QWIDGETSIZE_MAX);
    updateGeometry();
}

QSize MacSheet::sizeHint() const
{
    const int inner = int(std::lround(m_width - 2 * sheetPadding));
    int h = int(2 * sheetPadding);
    h += m_title->hasHeightForWidth() ? m_title->heightForWidth(inner) : m_title->sizeHint().height();
    h += 18 + int(std::ceil(sheetContentHeight(m_body->content() ? m_body->content() : m_body, inner)));
    if (m_buttons)
        h += 18 + m_buttons->sizeHint().height();
    if (const std::optional<double> c = cap())
        h = std::min(h, int(std::floor(*c)));
    return QSize(int(std::lround(m_width)), h);
}

void MacSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QPainterPath shape = macRoundedRect(QRectF(rect()), sheetCornerRadius);
    p.setClipPath(shape);
    ThemeBackgroundView { env.appTheme, env.colorScheme }.paint(p, QRectF(rect()), layoutDirection());
}

bool MacSheet::answerKey(QKeyEvent* event)
{
    auto* row = qobject_cast<MacSheetButtons*>(m_buttons);
    return row && row->handleKey(event);
}

void MacSheet::keyPressEvent(QKeyEvent* event)
{
    if (answerKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void MacSheet::setHoldsUnsavedWords(bool holds)
{
    if (holds == m_holdsUnsavedWords)
        return;
    m_holdsUnsavedWords = holds;
    emit holdsUnsavedWordsChanged(holds);
}

bool MacSheet::event(QEvent* event)
{
    if (event->type() == MacEnvironmentChangeEvent::eventType()
        && std::string_view(static_cast<MacEnvironmentChangeEvent*>(event)->key()) == MacEnv::HostWindowHeight::name)
        applyCap();
    return QWidget::event(event);
}

namespace {

MacSheetGuard* sheetGuardShared = nullptr;

// The widget the keyboard was on before a sheet came: kept only when it sits in the host's window.
QWidget* sheetFocusBefore(QWidget* host)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == host->window() ? focus : nullptr;
}

} // namespace

MacSheetGuard* MacSheetGuard::shared()
{
    return sheetGuardShared;
}

void MacSheetGuard::setShared(MacSheetGuard* guard)
{
    sheetGuardShared = guard;
}

MacSheetOverlay::MacSheetOverlay(QWidget* host, QWidget* card)
    : QWidget(host), m_host(host), m_card(card), m_returnFocus(sheetFocusBefore(host))
{
    setAttribute(Qt::WA_NoMousePropagation);
    setProperty(macSheetOverlayProperty, true);
    card->setParent(this);
    host->installEventFilter(this);
    setGeometry(host->rect());
    MacEnvironment::set<MacEnv::HostWindowHeight>(this, double(host->height()));
    card->installEventFilter(this);
}

MacSheetOverlay* MacSheetOverlay::present(QWidget* host, QWidget* card)
{
    auto* overlay = new MacSheetOverlay(host, card);
    overlay->fit();
    overlay->show();
    overlay->raise();
    card->show();
    // The first focus is the sheet's, so Escape and Return reach its buttons; a card that
    // opens on a field moves it there itself.
    if (MacSheet* sheet = overlay->sheet())
        sheet->setFocus(Qt::OtherFocusReason);
    else
        card->setFocus(Qt::OtherFocusReason);
    return overlay;
}

MacSheet* MacSheetOverlay::sheet() const
{
    if (auto* sheet = qobject_cast<MacSheet*>(m_card))
        return sheet;
    return m_card->findChild<MacSheet*>();
}

void MacSheetOverlay::dismiss()
{
    if (std::exchange(m_dismissed, true))
        return;
    m_host->removeEventFilter(this);
    const bool focusInside = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget());
    hide();
    deleteLater();
    // The keyboard goes back where it was before the sheet came.
    if (focusInside || !QApplication::focusWidget() || QApplication::focusWidget()->window() == window()) {
        if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
            m_returnFocus->setFocus(Qt::OtherFocusReason);
        else if (focusAfter)
            focusAfter();
    }
}

void MacSheetOverlay::fit()
{
    const QSize hint = m_card->sizeHint();
    const int h = std::min({hint.height(), m_card->maximumHeight(), height()});
    const int w = std::min(hint.width(), width());
    m_card->setGeometry((width() - w) / 2, std::max(0, (height() - h) / 2), w, h);
    update();
}

// A card that grows while it shows (rows made while it stays open) keeps its top, moving up
// only as far as the host's bottom asks, so what the person is typing into stays put.
void MacSheetOverlay::grow()
{
    const QSize hint = m_card->sizeHint();
    const int h = std::min({hint.height(), m_card->maximumHeight(), height()});
    const int w = std::min(hint.width(), width());
    if (QSize(w, h) == m_card->size())
        return;
    const int top = std::clamp(m_card->y(), 0, std::max(0, height() - h));
    m_card->setGeometry((width() - w) / 2, top, w, h);
    update();
}

bool MacSheetOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        MacEnvironment::set<MacEnv::HostWindowHeight>(this, double(m_host->height()));
        fit();
    } else if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        grow();
    }
    return QWidget::eventFilter(watched, event);
}

void MacSheetOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 56));
    macPaintShadow(p, macRoundedRect(QRectF(m_card->geometry()), sheetCornerRadius), QColor(0, 0, 0, 70), 22, 8);
}

void MacSheetOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit scrimClicked();
}

void MacSheetOverlay::keyPressEvent(QKeyEvent* event)
{
    // A key the card's focused widget left (the card itself holding the focus, or a field that
    // does not take Escape) is the sheet's.
    if (MacSheet* sheet = this->sheet(); sheet && sheet->answerKey(event))
        return;
    QWidget::keyPressEvent(event);
}

MacSheetOverlay* macPresentSheet(QWidget* host, QWidget* card, MacSheetPresentation presentation)
{
    MacSheetOverlay* overlay = MacSheetOverlay::present(host, card);
    overlay->focusAfter = std::move(presentation.focusAfter);
    MacSheetGuard* guard = MacSheetGuard::shared();
    // The clean-up runs once, whichever way the sheet goes: closed by its presenter, by the
    // guard, or with its host.
    struct State {
        QUuid id;
        bool done = false;
        std::function<void()> onDismiss;
    };
    auto state = std::make_shared<State>();
    state->onDismiss = std::move(presentation.onDismiss);
    const auto cleanUp = [state] {
        if (state->done)
            return;
        state->done = true;
        if (MacSheetGuard* g = MacSheetGuard::shared()) {
            g->forget(state->id);
            g->sheetWentAway(state->id);
        }
        if (state->onDismiss)
            state->onDismiss();
    };
    QPointer<MacSheetOverlay> overlayRef(overlay);
    std::function<void()> dismiss = [overlayRef, cleanUp, close = std::move(presentation.close)] {
        if (close)
            close();
        if (overlayRef)
            overlayRef->dismiss();
        cleanUp();
    };
    state->id = guard ? guard->registerSheet(overlay, dismiss, presentation.clickAwayCloses) : QUuid::createUuid();
    overlay->setProperty(macSheetIdProperty, state->id);
    QObject::connect(overlay, &QObject::destroyed, overlay, cleanUp);
    // Without a guard a click beside the card decides alone; with one the guard's press rule does.
    if (!guard && presentation.clickAwayCloses)
        QObject::connect(overlay, &MacSheetOverlay::scrimClicked, overlay, dismiss);
    // The unsaved words of the card's sheets reach the guard as they change.
    if (guard) {
        QList<MacSheet*> sheets = card->findChildren<MacSheet*>();
        if (auto* own = qobject_cast<MacSheet*>(card))
            sheets.prepend(own);
        for (MacSheet* sheet : sheets) {
            if (sheet->holdsUnsavedWords())
                guard->setUnsaved(state->id, true);
            QObject::connect(sheet, &MacSheet::holdsUnsavedWordsChanged, overlay, [id = state->id](bool holds) {
                if (MacSheetGuard* g = MacSheetGuard::shared())
                    g->setUnsaved(id, holds);
            });
        }
    }
    return overlay;
}

QUuid macSheetID(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant id = w->property(macSheetIdProperty);
        if (id.isValid() && !id.toUuid().isNull())
            return id.toUuid();
    }
    return {};
}

bool MacQuitRule::holdsUnsavedWords(bool isNew, const QStringList& texts, bool changed)
{
    if (!isNew)
        return changed;
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            return true;
    return false;
}

namespace {

bool windowShowsSheetOverlay(const QWidget* window)
{
    if (window->property(macSheetOverlayProperty).toBool())
        return true;
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (const QWidget* child : children)
        if (child->property(macSheetOverlayProperty).toBool() && child->isVisibleTo(window))
            return true;
    return false;
}

} // namespace

bool windowHoldsSheet(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    for (int examined = 0; window && examined < 16; ++examined) {
        if (windowShowsSheetOverlay(window))
            return true;
        const QWidget* parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return false;
}

} // namespace tev
