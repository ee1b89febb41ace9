#include "TevMac/Day/MacQuickEntryController.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacQuickEntryView.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/TodoStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tev {

MacQuickEntryPanel::MacQuickEntryPanel(MacQuickEntryModel& model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(ModelText::localized(QStringLiteral("Quick Entry")));
    MacEnvironment::set<MacEnv::PaperPanelInWindow>(this, true);
    auto* paper = new MacPaperPanel(12, this);
    m_view = new MacQuickEntryView(model, paper);
    paper->setContent(m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paper);
    setFixedSize(MacQuickEntryView::width, MacQuickEntryView::height);
}

bool MacQuickEntryPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && onResignKey)
        onResignKey();
    return QWidget::event(event);
}

void MacQuickEntryPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Close) || event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

MacQuickEntryController::MacQuickEntryController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.plan.beep && m_deps.beep)
        m_deps.plan.beep = m_deps.beep;
    m_actions = std::make_unique<MacPlanActions>(m_deps.plan);
    QPointer<MacQuickEntryController> self(this);
    m_model.onCommit = [self] {
        if (self)
            self->commit();
    };
    m_model.onLines = [self](const QStringList& lines) {
        if (self)
            self->addLines(lines);
    };
    m_model.onCancel = [self] {
        if (self)
            self->dismiss();
    };
    m_model.onDatePopoverClosed = [self](bool fromInside) {
        if (self)
            self->datePopoverClosed(fromInside);
    };
}

MacQuickEntryController::~MacQuickEntryController()
{
    delete m_panel.data();
}

void MacQuickEntryController::beep() const
{
    if (m_deps.beep)
        m_deps.beep();
    else
        QApplication::beep();
}

void MacQuickEntryController::announce(const QString& text)
{
    if (m_deps.announce)
        m_deps.announce(text);
    else
        macAnnounce(this, text);
}

Date MacQuickEntryController::openDay() const { return m_deps.openDay ? m_deps.openDay() : currentOpenDay(); }

QRect MacQuickEntryController::panelFrame(const std::optional<QRect>& area)
{
    const int w = MacQuickEntryView::width;
    const int h = MacQuickEntryView::height;
    if (!area)
        return {0, 0, w, h};
    // Y runs down here: the top edge sits 22 % of the visible height below its top.
    return {area->x() + area->width() / 2 - w / 2, area->y() + qRound(0.22 * area->height()), w, h};
}

QString MacQuickEntryController::addedToText(const QString& dayWord)
{
    return ModelText::localized(QStringLiteral("Added to %1")).arg(dayWord);
}

QString MacQuickEntryController::addedCountText(qsizetype count)
{
    return ModelText::localized(QStringLiteral("Added %1 to-dos")).arg(count);
}

void MacQuickEntryController::show()
{
    const bool sheet = m_deps.mainWindowHoldsSheet();
    if (m_deps.isRefused()) {
        if (sheet)
            m_deps.showMainWindow();
        beep();
        return;
    }
    if (sheet) {
        m_deps.showMainWindow();
        beep();
        return;
    }
    if (m_panel && m_panel->isVisible() && !m_panel->testAttribute(Qt::WA_TransparentForMouseEvents)) {
        m_panel->raise();
        if (m_deps.activatePanel)
            m_deps.activatePanel(m_panel);
        else
            m_panel->activateWindow();
        return;
    }
    const Date open = openDay();
    m_model.setOpenDay(open);
    m_model.setDay(open);
    m_model.setShowingDatePopover(false);

    auto* panel = new MacQuickEntryPanel(m_model);
    m_panel = panel;
    QPointer<MacQuickEntryController> self(this);
    panel->onCancel = [self] {
        if (self)
            self->dismiss();
    };
    panel->onResignKey = [self] {
        if (self)
            self->panelDidResignKey();
    };
    if (m_deps.applyAppearance)
        m_deps.applyAppearance(panel);
    const auto area = m_deps.screenArea ? m_deps.screenArea() : [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
    }();
    panel->setGeometry(panelFrame(area));
    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    if (m_deps.activatePanel)
        m_deps.activatePanel(panel);
    else
        panel->activateWindow();
    fade(panel, true);
}

void MacQuickEntryController::fade(MacQuickEntryPanel* panel, bool in)
{
    auto* motion = new QVariantAnimation(panel);
    const MacAnimation curve = MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15);
    curve.apply(*motion);
    const double from = panel->windowOpacity();
    const double to = in ? 1 : 0;
    connect(motion, &QVariantAnimation::valueChanged, panel, [panel, curve, from, to](const QVariant& value) {
        panel->setWindowOpacity(from + (to - from) * curve.progressAt(value.toDouble()));
    });
    connect(motion, &QVariantAnimation::finished, panel, [panel, in, to] {
        panel->setWindowOpacity(to);
        if (!in) {
            panel->hide();
            panel->deleteLater();
        }
    });
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void MacQuickEntryController::dismiss()
{
    m_model.reset();
    if (MacQuickEntryPanel* panel = m_panel) {
        m_panel = nullptr;
        panel->onResignKey = nullptr;
        panel->onCancel = nullptr;
        // It stops taking the mouse at once and goes when the fade ends.
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        fade(panel, false);
    }
}

void MacQuickEntryController::panelDidResignKey()
{
    QPointer<MacQuickEntryPanel> resigned = m_panel;
    QPointer<MacQuickEntryController> self(this);
    QTimer::singleShot(0, this, [self, resigned] {
        if (!self || !resigned || self->m_panel != resigned)
            return;
        if (self->m_model.showingDatePopover())
            return;
        const QWidget* active = QApplication::activeWindow();
        if (active && (active == resigned || active->parentWidget() == resigned
                       || (active->parentWidget() && active->parentWidget()->window() == resigned)))
            return;
        if (QApplication::activePopupWidget())
            return;
        self->dismiss();
    });
}

void MacQuickEntryController::datePopoverClosed(bool fromInside)
{
    if (!m_panel)
        return;
    QPointer<MacQuickEntryPanel> held = m_panel;
    QPointer<MacQuickEntryController> self(this);
    QTimer::singleShot(0, this, [self, held, fromInside] {
        if (!self || !held || self->m_panel != held || self->m_model.showingDatePopover())
            return;
        const QWidget* active = QApplication::activeWindow();
        if (active && (active == held || (active->parentWidget() && active->parentWidget()->window() == held)))
            return;
        if (fromInside)
            held->activateWindow();
        else
            self->dismiss();
    });
}

bool MacQuickEntryController::refuses()
{
    if (!m_deps.isRefused())
        return false;
    beep();
    dismiss();
    return true;
}

void MacQuickEntryController::makeTodo(const QString& title, Date day)
{
    m_actions->createTodo(cleanTodoName(title), std::nullopt, day, QStringLiteral("quick_entry"));
}

void MacQuickEntryController::commit()
{
    if (refuses())
        return;
    const QStringList entries = splitEntryLines(m_model.text());
    if (entries.size() >= 2) {
        addLines(entries);
        return;
    }
    const auto reading = m_model.reading();
    if (cleanTodoName(reading.title).isEmpty()) {
        beep();
        return;
    }
    m_actions->setUndoManager(m_deps.mainUndoManager());
    makeTodo(reading.title, reading.day.value_or(m_model.day()));
    const QString word = m_model.dayWord();
    m_model.setText(QString());
    dismiss();
    announce(addedToText(word));
}

void MacQuickEntryController::addLines(const QStringList& entries)
{
    if (refuses())
        return;
    struct Entry {
        QString title;
        Date day;
    };
    std::vector<Entry> made;
    for (const QString& entry : entries) {
        const auto reading = m_model.read(entry);
        // A blank entry makes nothing (the splitter drops them; a caller may not).
        if (!cleanTodoName(reading.title).isEmpty())
            made.push_back({reading.title, reading.day.value_or(m_model.day())});
    }
    if (made.empty()) {
        beep();
        return;
    }
    m_actions->setUndoManager(m_deps.mainUndoManager());
    m_actions->grouped(ModelText::localized(QStringLiteral("New To-Dos")), [&] {
        for (const auto& entry : made)
            makeTodo(entry.title, entry.day);
    });
    m_model.setText(QString());
    dismiss();
    announce(addedCountText(static_cast<qsizetype>(made.size())));
}

} // namespace tev
