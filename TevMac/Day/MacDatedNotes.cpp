#include "TevMac/Day/MacDatedNotes.h"

#include "TevMac/Kit/MacEnvironment.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UndoManager.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacUndoTarget.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/GoalRepository.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace tev {

namespace {
QString notesText(const char* key)
{
    return ModelText::localized(QString::fromUtf8(key));
}
} // namespace

MacDatedNotes::Writer MacDatedNotes::goalWriter(GoalRepository& goals, const Uuid& goalId)
{
    Writer writer;
    const auto stored = [](const Result<Goal>& goal) -> std::optional<Notes> {
        if (!goal.ok())
            return std::nullopt;
        return goal->updates.value_or(Notes {});
    };
    writer.add = [&goals, goalId, stored](const QString& words) { return stored(goals.addGoalUpdate(goalId, words)); };
    writer.edit = [&goals, goalId, stored](const ListEdit& edit) { return stored(goals.editGoalUpdates(goalId, edit)); };
    writer.saveDraft = [&goals, goalId](const std::optional<Uuid>& noteId, const std::optional<QString>& words) {
        goals.saveGoalNoteDraft(goalId, noteId, words);
    };
    return writer;
}

MacDatedNotes::MacDatedNotes(MacDatedNoteStore store, std::optional<std::vector<HabitNote>> notes, bool isReadOnly,
                             Dependencies deps, std::function<void()> onEdited, QWidget* parent)
    : QWidget(parent), m_store(std::move(store)), m_notes(std::move(notes)), m_readOnly(isReadOnly),
      m_deps(std::move(deps)), m_onEdited(std::move(onEdited))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new MacTextView(notesText("Notes"));
    heading->setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    heading->setInk(macInk());
    macSetAccessible(heading, MacAccessibleDescription::of(QAccessible::Heading));
    heading->setAccessibleName(heading->text());
    column->addWidget(heading);

    m_padRow = new QWidget;
    auto* padLine = new QVBoxLayout(m_padRow);
    padLine->setContentsMargins(0, 0, 0, 0);
    padLine->setSpacing(8);
    m_pad = new MacEditorNotesPad(notesText("Write a note\u2026"));
    m_pad->setAccessibleName(notesText("Write a note\u2026"));
    // Tab goes on to the next control: a keyboard alone would be held in the notes otherwise.
    m_pad->setTabChangesFocus(true);
    m_save = new MacActionButton(notesText("Save note"), {MacButtonRole::secondary, MacButtonSize::small});
    connect(m_save, &QAbstractButton::clicked, this, [this] { addNote(); });
    connect(m_pad, &QPlainTextEdit::textChanged, this, [this] { padChanged(); });
    padLine->addWidget(m_pad);
    padLine->addWidget(m_save, 0, Qt::AlignRight);
    column->addWidget(m_padRow);

    auto* records = new QWidget;
    m_records = new QVBoxLayout(records);
    m_records->setContentsMargins(0, 0, 0, 0);
    m_records->setSpacing(14);
    column->addWidget(records);
    rebuild();
}

bool MacDatedNotes::event(QEvent* event)
{
    if (event->type() == MacEnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange
        || event->type() == QEvent::Polish)
        applyEnvironment();
    return QWidget::event(event);
}

void MacDatedNotes::applyEnvironment()
{
    // A page that sets nothing keeps the section's own spacing and width.
    if (MacEnvironment::nearest(this, MacEnv::DatedNotesRecordSpacing::name).isValid())
        m_records->setSpacing(int(MacEnvironment::read<MacEnv::DatedNotesRecordSpacing>(this)));
    if (MacEnvironment::nearest(this, MacEnv::DatedNotesMeasure::name).isValid()) {
        const std::optional<double> measure = MacEnvironment::read<MacEnv::DatedNotesMeasure>(this);
        setMaximumWidth(measure ? int(*measure) : QWIDGETSIZE_MAX);
    }
}

void MacDatedNotes::setNotes(const std::optional<std::vector<HabitNote>>& notes, bool isReadOnly)
{
    if (notes == m_notes && isReadOnly == m_readOnly)
        return;
    m_notes = notes;
    m_readOnly = isReadOnly;
    rebuild();
}

bool MacDatedNotes::holdsWords() const
{
    return !m_readOnly && m_pad && !m_pad->toPlainText().trimmed().isEmpty();
}

void MacDatedNotes::padChanged()
{
    const QString words = m_pad->toPlainText();
    m_save->setEnabled(!words.trimmed().isEmpty());
    if (m_deps.writer.saveDraft)
        m_deps.writer.saveDraft(std::nullopt,
                                words.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(words));
    const bool holds = holdsWords();
    if (holds != m_holds) {
        m_holds = holds;
        emit holdsWordsChanged(holds);
    }
}

void MacDatedNotes::rebuild()
{
    m_visible = HabitNote::visible(m_notes);
    m_padRow->setVisible(!m_readOnly);
    m_save->setEnabled(!m_pad->toPlainText().trimmed().isEmpty());
    while (QLayoutItem* item = m_records->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_editField = nullptr;
    const Date today = m_deps.now ? m_deps.now() : Clock::current().now();
    for (const HabitNote& note : m_visible) {
        auto* record = new QWidget;
        auto* lines = new QVBoxLayout(record);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        const bool sameYear = localizedDateString(note.createdAt, QStringLiteral("y"))
                              == localizedDateString(today, QStringLiteral("y"));
        auto* date = new MacTextView(localizedDateString(note.createdAt, sameYear ? QStringLiteral("MMMMd")
                                                                                   : QStringLiteral("yMMMMd")));
        date->setFont(TevFontMemo::system(12, TevFontMemo::Weight::semibold));
        date->setInk(macMetaInk());
        head->addWidget(date, 1);
        if (!m_readOnly) {
            const Uuid id = note.id;
            auto* edit = new MacActionButton(notesText("Edit"), {MacButtonRole::quiet, MacButtonSize::small});
            auto* remove = new MacActionButton(notesText("Delete"), {MacButtonRole::quiet, MacButtonSize::small});
            connect(edit, &QAbstractButton::clicked, this, [this, id] { beginEdit(id); });
            connect(remove, &QAbstractButton::clicked, this, [this, id] { deleteNote(id); });
            head->addWidget(edit);
            head->addWidget(remove);
        }
        lines->addLayout(head);
        if (m_editing && *m_editing == note.id && !m_readOnly) {
            auto* field = new MacEditorNotesPad(QString());
            field->setPlainText(note.text);
            field->setAccessibleName(notesText("Edit note"));
            m_editField = field;
            auto* save = new MacActionButton(notesText("Save"), {MacButtonRole::secondary, MacButtonSize::small});
            connect(save, &QAbstractButton::clicked, this, [this] { commitEdit(); });
            lines->addWidget(field);
            lines->addWidget(save, 0, Qt::AlignRight);
        } else {
            auto* words = new MacTextView(note.text);
            words->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
            words->setInk(macReadInk());
            words->setWraps(true);
            lines->addWidget(words);
        }
        m_records->addWidget(record);
    }
}

void MacDatedNotes::focus(const MacDatedNoteFocus& target)
{
    if (target.kind == MacDatedNoteFocus::Case::newNote) {
        if (!m_readOnly)
            m_pad->setFocus(Qt::OtherFocusReason);
    } else if (!m_readOnly) {
        if (!m_editing || *m_editing != target.note)
            beginEdit(target.note);
        if (m_editField)
            m_editField->setFocus(Qt::OtherFocusReason);
    }
}

void MacDatedNotes::registerUndo(const QString& name, std::vector<HabitNote> before, std::vector<HabitNote> after)
{
    if (!m_deps.undo)
        return;
    QPointer<MacDatedNotes> self(this);
    Writer writer = m_deps.writer;
    std::function<void()> reload = m_deps.reload;
    const auto put = [writer, reload](std::vector<HabitNote> list) {
        return [writer, reload, list] {
            if (writer.edit && writer.edit([list](const std::optional<Notes>&) { return list; }) && reload)
                reload();
        };
    };
    registerSectionUndo(*m_deps.undo, MacSectionUndo {name, m_deps.section, std::nullopt, std::nullopt, std::nullopt},
                        put(std::move(before)), put(std::move(after)));
}

void MacDatedNotes::wrote()
{
    if (m_deps.reload)
        m_deps.reload();
    if (m_onEdited)
        m_onEdited();
}

void MacDatedNotes::addNote()
{
    if (m_readOnly)
        return;
    const QString words = m_pad->toPlainText().trimmed();
    if (words.isEmpty() || !m_deps.writer.add)
        return;
    const std::vector<HabitNote> before = m_notes.value_or(std::vector<HabitNote> {});
    const std::optional<Notes> after = m_deps.writer.add(words);
    if (!after)
        return; // a failed write changes nothing and registers nothing
    m_notes = *after;
    registerUndo(notesText("Add Note"), before, *after);
    if (m_deps.track && !m_deps.addedEvent.isEmpty())
        m_deps.track(m_deps.addedEvent);
    m_pad->clear();
    if (m_deps.writer.saveDraft)
        m_deps.writer.saveDraft(std::nullopt, std::nullopt);
    rebuild();
    wrote();
    if (onFocus)
        onFocus(MacDatedNoteFocus {MacDatedNoteFocus::Case::newNote, {}});
    m_pad->setFocus(Qt::OtherFocusReason);
}

void MacDatedNotes::beginEdit(const Uuid& noteId)
{
    if (m_readOnly)
        return;
    m_editing = noteId;
    rebuild();
    if (m_editField)
        m_editField->setFocus(Qt::OtherFocusReason);
    if (onFocus)
        onFocus(MacDatedNoteFocus {MacDatedNoteFocus::Case::editNote, noteId});
}

void MacDatedNotes::commitEdit()
{
    if (!m_editing || !m_editField || !m_deps.writer.edit)
        return;
    const Uuid id = *m_editing;
    const QString words = m_editField->toPlainText().trimmed();
    m_editing.reset();
    const std::vector<HabitNote> before = m_notes.value_or(std::vector<HabitNote> {});
    const Date now = m_deps.now ? m_deps.now() : Clock::current().now();
    const std::vector<HabitNote> wanted = words.isEmpty() ? HabitNote::deleting(id, m_notes, now)
                                                          : HabitNote::editing(id, words, m_notes, now);
    const auto same = [&] {
        const auto visible = [](const std::vector<HabitNote>& notes) {
            QStringList out;
            for (const HabitNote& note : HabitNote::visible(notes))
                out << note.id.uuidString() + note.text;
            return out;
        };
        return visible(wanted) == visible(before);
    };
    const std::optional<Notes> after =
        same() ? std::nullopt : m_deps.writer.edit([wanted](const std::optional<Notes>&) { return wanted; });
    if (!after) {
        rebuild();
        return;
    }
    m_notes = *after;
    registerUndo(notesText(words.isEmpty() ? "Delete Note" : "Edit Note"), before, *after);
    rebuild();
    wrote();
}

void MacDatedNotes::deleteNote(const Uuid& noteId)
{
    if (m_readOnly || !m_deps.writer.edit)
        return;
    const std::vector<HabitNote> before = m_notes.value_or(std::vector<HabitNote> {});
    const std::vector<HabitNote> wanted =
        HabitNote::deleting(noteId, m_notes, m_deps.now ? m_deps.now() : Clock::current().now());
    if (HabitNote::visible(wanted).size() == HabitNote::visible(before).size())
        return; // no such note: nothing to delete
    const std::optional<Notes> after = m_deps.writer.edit([wanted](const std::optional<Notes>&) { return wanted; });
    if (!after)
        return;
    m_notes = *after;
    if (m_editing == noteId)
        m_editing.reset();
    registerUndo(notesText("Delete Note"), before, *after);
    rebuild();
    wrote();
}

} // namespace tev
