#include "TevMac/Habits/MacQuitWritingCard.h"

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacQuitCardRules.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/QuitHabitEdit.h"

#include <QBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace tev {

namespace {
QWidget* writingContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("writingContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    return content;
}
} // namespace

MacQuitWritingCard::MacQuitWritingCard(const Habit& habit, const MacQuitWriting& writing,
                                       const std::optional<MacKeptHabitCardWords>& kept, Callbacks callbacks,
                                       QWidget* parent)
    : MacEditorSheet(580, writingContent(), new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, false), parent),
      m_habit(habit), m_writing(writing), m_cb(std::move(callbacks)),
      m_opened(MacQuitCardRules::openedWords(habit, writing))
{
    m_foot = findChild<MacEditorFoot*>();
    auto* column = static_cast<QVBoxLayout*>(findChild<QWidget*>(QStringLiteral("writingContent"))->layout());
    const QString titleText = writing.isWhy() ? QuitHabitText::whyQuestion() : QuitHabitText::lessonQuestion();
    auto* title = new MacTextView(titleText);
    title->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    title->setInk(macInk());
    title->setWraps(true);
    macSetAccessible(title, MacAccessibleDescription::of(QAccessible::Heading));
    title->setAccessibleName(titleText);
    column->addWidget(title);
    m_pad = new MacEditorNotesPad(writing.isWhy() ? QuitHabitText::whyPlaceholder() : QuitHabitText::lessonPlaceholder());
    m_pad->setObjectName(QStringLiteral("writingWords"));
    m_pad->setPlainText(kept ? kept->words : m_opened);
    column->addWidget(m_pad);
    connect(m_pad, &QPlainTextEdit::textChanged, this, [this] { refresh(); });

    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    m_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    m_shortcut->setAutoRepeat(false);
    connect(m_shortcut, &QShortcut::activated, this, [this] { saveIfChanged(); });
    auto* enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    enter->setAutoRepeat(false);
    connect(enter, &QShortcut::activated, this, [this] { saveIfChanged(); });
    refresh();
}

QString MacQuitWritingCard::words() const
{
    return m_pad->toPlainText();
}

bool MacQuitWritingCard::hasChanges() const
{
    return MacQuitCardRules::writingChanged(m_opened, words());
}

void MacQuitWritingCard::save()
{
    if (m_handedOut)
        return;
    m_handedOut = true;
    if (m_cb.onSave)
        m_cb.onSave(MacQuitCardRules::trimmedWords(words()));
}

void MacQuitWritingCard::saveIfChanged()
{
    if (hasChanges())
        save();
}

void MacQuitWritingCard::refresh()
{
    QPointer<MacQuitWritingCard> self(this);
    m_foot->setActs(std::nullopt,
                    MacEditorFoot::Act {ModelText::localized(QStringLiteral("Cancel")), true,
                                        [self] {
                                            if (self && self->m_cb.onClose)
                                                self->m_cb.onClose();
                                        }},
                    MacEditorFoot::Act {ModelText::localized(QStringLiteral("Save")), hasChanges(),
                                        [self] {
                                            if (self)
                                                self->save();
                                        }},
                    false);
    const bool changed = hasChanges();
    setHoldsUnsavedWords(changed);
    MacKeptHabitCardWords kept;
    kept.habitId = m_habit.id;
    if (m_writing.isWhy())
        kept.card = MacKeptHabitCardWords::Why {};
    else
        kept.card = MacKeptHabitCardWords::Lesson {*m_writing.lesson};
    kept.words = words();
    setKeptAcrossLock(MacKeptCardWords {kept});
}

void MacQuitWritingCard::showEvent(QShowEvent* event)
{
    MacEditorSheet::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    QPointer<MacQuitWritingCard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_pad->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tev
