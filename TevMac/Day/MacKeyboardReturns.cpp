#include "TevMac/Day/MacKeyboardReturns.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

namespace tev {

namespace MacKeyboardReturnRule {

Settle settle(int focused, std::optional<int> before, int name, bool movedByPerson, double since)
{
    if (movedByPerson || focused != name || since > 1)
        return Settle::leave();
    if (before == name)
        return Settle::caretAtEnd();
    return Settle::back(before);
}

} // namespace MacKeyboardReturnRule

namespace {

// A menu of the menu bar starts no trip.
bool returnsMenuFromMenuBar(const QMenu* menu)
{
    for (const QObject* o = menu; o; o = o->parent())
        if (qobject_cast<const QMenuBar*>(o))
            return true;
    for (QWidget* w = menu->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMenuBar*>(w))
            return true;
    return false;
}

// The top-level widget an input event belongs to, whether it is seen on a widget or its window.
QWidget* returnsWindowOf(QObject* watched)
{
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window();
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top;
    }
    return nullptr;
}

} // namespace

MacKeyboardReturns::MacKeyboardReturns(QWidget* card, int name, bool opensOnWords, const Clock& clock)
    : QObject(card), m_card(card), m_name(name), m_opensOnWords(opensOnWords), m_clock(clock)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    card->installEventFilter(this);
}

MacKeyboardReturns::~MacKeyboardReturns()
{
    qApp->removeEventFilter(this);
}

void MacKeyboardReturns::addField(int key, QWidget* field)
{
    m_fields.insert(key, field);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        connect(line, &QLineEdit::selectionChanged, this, [this, key] { selectionChanged(key); });
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        connect(text, &QPlainTextEdit::selectionChanged, this, [this, key] { selectionChanged(key); });
}

std::optional<int> MacKeyboardReturns::focusedField() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (it.value() && focus && (it.value() == focus || it.value()->isAncestorOf(focus)))
            return it.key();
    return std::nullopt;
}

void MacKeyboardReturns::setPopoverIsUp(bool up)
{
    if (up == m_popoverIsUp)
        return;
    m_popoverIsUp = up;
    if (up)
        beginTrip();
    else
        endTrip();
}

void MacKeyboardReturns::beginTrip()
{
    if (m_trip && !m_trip->ended)
        return;
    m_trip = Trip { focusedField(), std::nullopt };
}

void MacKeyboardReturns::endTrip()
{
    if (!m_trip || m_trip->ended)
        return;
    m_trip->ended = m_clock.now();
}

std::optional<std::pair<std::optional<int>, double>> MacKeyboardReturns::recentTrip()
{
    if (!m_trip || !m_trip->ended)
        return std::nullopt;
    const double since = m_clock.now().secondsSince(*m_trip->ended);
    if (since <= 1)
        return std::make_pair(m_trip->before, since);
    m_trip.reset();
    return std::nullopt;
}

bool MacKeyboardReturns::movedByPerson()
{
    if (!m_input || !m_card || !m_input->window || m_input->window != m_card->window())
        return false;
    const bool key = m_input->type == QEvent::KeyPress || m_input->type == QEvent::KeyRelease;
    bool inField = false;
    if (!key) {
        if (QWidget* focus = QApplication::focusWidget()) {
            const QRect frame(focus->mapTo(focus->window(), QPoint(0, 0)), focus->size());
            inField = frame.contains(m_input->position);
        }
    }
    if (key || inField) {
        m_trip.reset();
        return true;
    }
    return false;
}

void MacKeyboardReturns::focusChanged(QWidget*)
{
    const bool byPerson = std::exchange(m_focusByPerson, false);
    const std::optional<int> focused = focusedField();
    if (!focused)
        return;
    const auto recent = recentTrip();
    if (!recent)
        return;
    if (byPerson)
        m_trip.reset();
    const bool moved = byPerson || movedByPerson();
    const MacKeyboardReturnRule::Settle settle
        = MacKeyboardReturnRule::settle(*focused, recent->first, m_name, moved, recent->second);
    if (settle.kind == MacKeyboardReturnRule::Settle::Kind::leave)
        return;
    QTimer::singleShot(0, this, [this, settle] { apply(settle); });
}

bool MacKeyboardReturns::selectsAll(int key) const
{
    const QWidget* field = m_fields.value(key);
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return !line->text().isEmpty() && line->selectionStart() == 0 && line->selectedText() == line->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field)) {
        const QTextCursor cursor = text->textCursor();
        return !text->document()->isEmpty() && cursor.selectionStart() == 0
               && cursor.selectionEnd() == text->document()->characterCount() - 1;
    }
    return false;
}

void MacKeyboardReturns::selectionChanged(int key)
{
    if (key != m_name)
        return;
    const auto recent = recentTrip();
    if (!recent || recent->first != m_name || focusedField() != m_name)
        return;
    if (movedByPerson() || !selectsAll(key))
        return;
    QTimer::singleShot(0, this, [this] { apply(MacKeyboardReturnRule::Settle::caretAtEnd()); });
}

void MacKeyboardReturns::apply(const MacKeyboardReturnRule::Settle& settle)
{
    using Kind = MacKeyboardReturnRule::Settle::Kind;
    switch (settle.kind) {
    case Kind::leave: return;
    case Kind::back:
        if (settle.field) {
            if (QWidget* field = m_fields.value(*settle.field))
                field->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* focus = QApplication::focusWidget(); focus && m_card && m_card->isAncestorOf(focus)) {
            // No field had focus: the card itself keeps it, so keys still reach its foot.
            m_card->setFocus(Qt::OtherFocusReason);
        }
        return;
    case Kind::caretAtEnd:
        if (focusedField() != m_name || !selectsAll(m_name))
            return;
        if (auto* line = qobject_cast<QLineEdit*>(m_fields.value(m_name).data()))
            line->setCursorPosition(int(line->text().size()));
        else if (auto* text = qobject_cast<QPlainTextEdit*>(m_fields.value(m_name).data()))
            text->moveCursor(QTextCursor::End);
        return;
    }
}

bool MacKeyboardReturns::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Seen on the window before the widget: focus moves on a press before the widget hears it.
        if (QWidget* window = returnsWindowOf(watched)) {
            Input input { int(event->type()), window, {} };
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton) {
                    m_input.reset();
                    break;
                }
                const QPoint local = mouse->position().toPoint();
                auto* widget = qobject_cast<QWidget*>(watched);
                input.position = widget ? widget->mapTo(window, local) : local;
            }
            m_input = input;
            // The event counts only while it is being handled.
            QTimer::singleShot(0, this, [this] { m_input.reset(); });
        }
        break;
    case QEvent::FocusIn: {
        // Tab, a click into the field or a shortcut is the person's own move; focus handed back
        // by a closing popup or window is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        m_focusByPerson = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                          || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        break;
    }
    case QEvent::Show:
        if (watched == m_card && !m_shown) {
            m_shown = true;
            if (m_opensOnWords)
                m_trip = Trip { m_name, m_clock.now() };
        } else if (auto* menu = qobject_cast<QMenu*>(watched); menu && !returnsMenuFromMenuBar(menu)) {
            beginTrip();
        }
        break;
    case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && !returnsMenuFromMenuBar(menu))
            endTrip();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tev
