#include "TevMac/Habits/MacQuitHabitDetails.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Habits/MacQuitHabitFigure.h"
#include "TevMac/Habits/QuitHabitActions.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacGoalCardName.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacWrittenWords.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/HabitNote.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {
QString editText() { return ModelText::localized(QStringLiteral("Edit")); }
QString copyText() { return ModelText::localized(QStringLiteral("Copy")); }

MacTextView* plainName(const QString& title)
{
    auto* name = new MacTextView(title);
    name->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    name->setInk(macInk());
    name->setLineSpacing(3);
    name->setWraps(true);
    macSetAccessible(name, MacAccessibleDescription::of(QAccessible::Heading));
    name->setAccessibleName(title);
    return name;
}

QWidget* quitPageSection(QVBoxLayout** column)
{
    auto* widget = new QWidget;
    *column = new QVBoxLayout(widget);
    (*column)->setContentsMargins(0, 56, 0, 0);
    (*column)->setSpacing(10);
    return widget;
}
} // namespace

// ---- Write panel

MacQuitWritePanel::MacQuitWritePanel(const QString& title, std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_title(title)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QSize MacQuitWritePanel::sizeHint() const
{
    const QFontMetricsF metrics(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    return QSizeF(16 + 12 + 12 + metrics.horizontalAdvance(m_title) + 16, std::ceil(metrics.height()) + 12).toSize();
}

void MacQuitWritePanel::stateChanged()
{
    // The wash follows the pointer with the same short ease, with or without reduce motion.
    m_hoverWash.animateTo(hovering() ? 0.28 : 0.16, MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15));
}

void MacQuitWritePanel::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(shape, macResolve(this, MacWashStyle {m_hoverWash.value()}));
    const QColor ink = macResolve(this, ThemeInkStyle {});
    const double mid = height() / 2.0;
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, mid), QPointF(28, mid));
    p.drawLine(QPointF(22, mid - 6), QPointF(22, mid + 6));
    p.setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    p.drawText(QRectF(40, 0, width() - 56, height()), Qt::AlignVCenter | Qt::AlignLeading, m_title);
}

// ---- Reason words

MacQuitReasonWords::MacQuitReasonWords(const QString& words, bool archived, std::function<void()> onEdit,
                                       QWidget* parent)
    : QWidget(parent), m_words(words), m_archived(archived), m_onEdit(std::move(onEdit))
{
    macInstallPlanAccessibility();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = macWrittenWords(words);
    macSetAccessible(text, MacAccessibleDescription::hidden());
    layout->addWidget(text);
    setAccessibleName(words);
}

QStringList MacQuitReasonWords::menuItems() const
{
    QStringList items;
    if (!m_archived)
        items << editText();
    items << copyText();
    return items;
}

void MacQuitReasonWords::runMenuItem(const QString& item)
{
    if (item == editText() && !m_archived && m_onEdit)
        m_onEdit();
    else if (item == copyText())
        macCopyWords(m_words);
}

QStringList MacQuitReasonWords::planActionNames() const
{
    return m_archived ? QStringList {} : QStringList {editText()};
}

void MacQuitReasonWords::planDoAction(const QString& name)
{
    if (name == editText() && !m_archived && m_onEdit)
        m_onEdit();
}

void MacQuitReasonWords::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    for (const QString& item : menuItems())
        menu.addAction(item, this, [this, item] { runMenuItem(item); });
    menu.exec(event->globalPos());
}

void MacQuitReasonWords::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_archived && m_onEdit) {
        m_onEdit();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// ---- Page

MacQuitHabitDetails::MacQuitHabitDetails(const Habit& habit, Date now, Actions actions,
                                         std::optional<MacDatedNotes::Dependencies> notes, QWidget* parent)
    : QWidget(parent), m_habit(habit), m_now(now), m_actions(std::move(actions)), m_notesDeps(std::move(notes))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_notesHolder = new QWidget;
    auto* notesColumn = new QVBoxLayout(m_notesHolder);
    notesColumn->setContentsMargins(0, 56, 0, 0);
    // The quit page spaces its notes wider than the kit's default.
    MacEnvironment::set<MacEnv::DatedNotesRecordSpacing>(m_notesHolder, 40.0);
    m_layout->addWidget(m_notesHolder);
    m_layout->addStretch(1);
    rebuild();
    syncNotes();
}

bool MacQuitHabitDetails::isUnreadable() const
{
    return HabitLists::quitRecordIsUnreadable(m_habit);
}

void MacQuitHabitDetails::setHabit(const Habit& habit)
{
    if (habit == m_habit && habit.createdAt == m_habit.createdAt)
        return;
    m_habit = habit;
    rebuild();
    syncNotes();
}

void MacQuitHabitDetails::setNow(Date now)
{
    if (now == m_now)
        return;
    m_now = now;
    rebuild();
}

void MacQuitHabitDetails::setActions(Actions actions)
{
    m_actions = std::move(actions);
    rebuild();
}

namespace {
// The controls Tab stops at under `root`, top to bottom (the order they were made in).
QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    if (!root)
        return stops;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all)
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root))
            stops << w;
    return stops;
}
} // namespace

void MacQuitHabitDetails::orderTabs()
{
    // The body is made again after the notes: Tab still goes down the page, the notes last.
    QList<QWidget*> chain = tabStops(m_body);
    chain += tabStops(m_notes);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void MacQuitHabitDetails::rebuild()
{
    // The control holding the keyboard keeps it in the body made anew (the 30-second redraw
    // makes it again).
    qsizetype focusedAt = -1;
    if (m_body && QApplication::focusWidget()) {
        const QList<QWidget*> before = tabStops(m_body);
        QWidget* focused = QApplication::focusWidget();
        for (qsizetype i = 0; i < before.size() && focusedAt < 0; ++i)
            if (before[i] == focused || before[i]->isAncestorOf(focused))
                focusedAt = i;
    }
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_nameButton = nullptr;
    m_nameText = nullptr;
    m_figure = nullptr;
    m_notice = nullptr;
    m_startOver = nullptr;
    m_undo = nullptr;
    m_reasonSection = nullptr;
    m_reason = nullptr;
    m_writePanel = nullptr;
    m_tries.clear();

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool archived = m_habit.isArchived;
    const bool unreadable = isUnreadable();
    const bool live = !archived && !unreadable;
    const Actions actions = m_actions;

    // 1. The name.
    if (live) {
        m_nameButton = new MacGoalCardName(m_habit.title, QuitHabitText::editHabit(), [actions] {
            if (actions.edit)
                actions.edit(MacQuitEditFocus::name);
        });
        column->addWidget(m_nameButton);
    } else {
        m_nameText = plainName(m_habit.title);
        column->addWidget(m_nameText);
    }

    // 2. The figure, or the notice of a newer version.
    if (unreadable) {
        column->addSpacing(20);
        m_notice = new MacTextView(QuitHabitText::newerVersion());
        m_notice->setFont(TevFontMemo::system(15, TevFontMemo::Weight::medium));
        m_notice->setInk(macReadInk());
        m_notice->setWraps(true);
        m_notice->setAccessibleName(m_notice->text());
        column->addWidget(m_notice);
    } else {
        column->addSpacing(28);
        std::function<void()> onEditSince;
        if (!archived)
            onEditSince = [actions] {
                if (actions.edit)
                    actions.edit(MacQuitEditFocus::since);
            };
        m_figure = new MacQuitHabitFigure(m_habit, HabitLists::momentCappedAtArchive(m_habit, m_now), m_now,
                                          std::move(onEditSince));
        column->addWidget(m_figure);
    }

    // 3. Start over, and its undo while one can be taken back.
    if (live) {
        column->addSpacing(20);
        m_startOver = new MacActionButton(QuitHabitText::startOver(),
                                          {MacButtonRole::secondary, MacButtonSize::regular, true, false});
        connect(m_startOver, &QAbstractButton::clicked, m_startOver, [actions] {
            if (actions.startOver)
                actions.startOver();
        });
        column->addWidget(m_startOver);
        if (actions.undoStartOver) {
            column->addSpacing(10);
            m_undo = new MacActionButton(ModelText::localized(QStringLiteral("Undo start over")),
                                         {MacButtonRole::quiet, MacButtonSize::small, false, false});
            connect(m_undo, &QAbstractButton::clicked, m_undo, [actions] {
                if (actions.undoStartOver)
                    actions.undoStartOver();
            });
            column->addWidget(m_undo, 0, Qt::AlignHCenter);
        }
    }

    // 4. The reason and the tries.
    if (!unreadable) {
        const std::optional<QString> why = HabitLists::whyText(m_habit);
        if (!archived || why) {
            QVBoxLayout* reason = nullptr;
            m_reasonSection = quitPageSection(&reason);
            reason->addWidget(new MacRecordsSectionTitle(QuitHabitText::whyTitle()));
            if (why) {
                m_reason = new MacQuitReasonWords(*why, archived, [actions] {
                    if (actions.writeWhy)
                        actions.writeWhy();
                });
                reason->addWidget(m_reason);
            } else {
                m_writePanel = new MacQuitWritePanel(ModelText::localized(QStringLiteral("Add why you’re quitting")),
                                                     [actions] {
                                                         if (actions.writeWhy)
                                                             actions.writeWhy();
                                                     });
                reason->addWidget(m_writePanel);
            }
            column->addWidget(m_reasonSection);
        }
        const std::vector<MacQuitTryRow> rows = MacQuitFigures::tryRows(m_habit, m_now, Calendar::current());
        if (!rows.empty()) {
            QVBoxLayout* tries = nullptr;
            QWidget* triesSection = quitPageSection(&tries);
            tries->addWidget(new MacRecordsSectionTitle(QuitHabitText::triesTitle()));
            auto* records = new QVBoxLayout;
            records->setSpacing(40);
            for (const MacQuitTryRow& row : rows) {
                auto* record = new MacQuitTryRecord({row.caption, row.share, row.isNow, row.lesson});
                if (!row.isNow) {
                    MacQuitTryRecord::Acts acts;
                    if (!archived) {
                        acts.write = row.lesson ? editText()
                                                : ModelText::localized(QStringLiteral("Write What Will Help"));
                        const Uuid id = row.id;
                        acts.onWrite = [actions, id] {
                            if (actions.writeLesson)
                                actions.writeLesson(id);
                        };
                    }
                    acts.copies = row.lesson.has_value();
                    record->setActs(std::move(acts));
                }
                records->addWidget(record);
                m_tries.push_back(record);
            }
            tries->addLayout(records);
            column->addWidget(triesSection);
        }
    }
    m_layout->insertWidget(0, m_body);
    orderTabs();
    if (focusedAt >= 0) {
        const QList<QWidget*> after = tabStops(m_body);
        if (!after.isEmpty()) {
            if (isVisible())
                m_body->show();
            after[std::min(focusedAt, after.size() - 1)]->setFocus(Qt::OtherFocusReason);
        }
    }
}

void MacQuitHabitDetails::syncNotes()
{
    const bool live = !m_habit.isArchived && !isUnreadable();
    const bool shows = m_notesDeps && (live || !HabitNote::visible(m_habit.notes).empty());
    m_notesHolder->setVisible(shows);
    if (!shows)
        return;
    if (!m_notes) {
        m_notes = new MacDatedNotes(MacDatedNoteStore {MacDatedNoteStore::Kind::habitNotes, m_habit.id}, m_habit.notes,
                                    !live, *m_notesDeps, [] {});
        m_notesHolder->layout()->addWidget(m_notes);
        orderTabs();
    } else {
        m_notes->setNotes(m_habit.notes, !live);
    }
}

} // namespace tev
