#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacPlanEditorHost.h"

#include <QLineEdit>
#include <QSet>
#include <map>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

namespace PlanEditorHostTests {
using namespace tev;
using tev::plantest::PlanActionsTest;

class PlanEditorHost : public PlanActionsTest {
protected:
    QWidget host;
    std::vector<MacPlanEditorPresentation> shown;
    std::function<void()> closeEditor;
    QStringList screens;
    std::unique_ptr<MacPlanDialogs> dialogs;

    void SetUp() override
    {
        PlanActionsTest::SetUp();
        host.resize(600, 400);
        host.show();
        dialogs = std::make_unique<MacPlanDialogs>(
            *actions, &host, [this](const MacPlanEditorPresentation& presentation, MacPlanActions&, std::function<void()> close) {
                shown.push_back(presentation);
                closeEditor = close;
                auto* editor = new QWidget;
                editor->setFixedSize(200, 100);
                return editor;
            });
        dialogs->enterScreen = [this](const QString& screen) { screens.append(screen); };
    }
    void TearDown() override { dialogs.reset(); }

    QPushButton* button(const QString& text)
    {
        for (auto* candidate : dialogs->confirmation()->buttons())
            if (candidate->text() == text)
                return qobject_cast<QPushButton*>(candidate);
        return nullptr;
    }
};

TEST_F(PlanEditorHost, WhatEachPopUpIsGiven)
{
    using Kind = MacPlanEditorRequest::Kind;
    const QVariantMap todoWords{{"kind", "todo"}, {"title", "kept"}};
    const QVariantMap habitWords{{"kind", "habit"}};
    const struct {
        Kind kind;
        bool picksDays;
        QVariantMap kept;
        bool keepsWords;
        bool opensOnDays;
        const char* screen;
    } cases[] = {
        {Kind::todo, true, todoWords, true, true, "edit_todo"},
        {Kind::newTodo, true, todoWords, true, false, "new_todo"},
        {Kind::todo, false, habitWords, false, false, "edit_todo"},
        {Kind::event, false, todoWords, false, false, "edit_event"},
        {Kind::newEvent, false, {{"kind", "event"}}, true, false, "new_event"},
    };
    for (const auto& c : cases) {
        MacPlanEditorRequest request;
        request.kind = c.kind;
        request.picksDays = c.picksDays;
        request.kept = c.kept;
        const auto presentation = MacPlanEditorPresentation::of(request);
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(presentation.keptWords.isEmpty(), !c.keepsWords);
        EXPECT_EQ(presentation.picksDays, c.opensOnDays);
        EXPECT_EQ(presentation.screen, QString::fromLatin1(c.screen));
    }
}

TEST_F(PlanEditorHost, OneEditorAtATimeAndItsFollowUpRunsOnce)
{
    actions->requestNewTodo(at(2025, 3, 5, 15));
    ASSERT_TRUE(dialogs->editorLayer());
    EXPECT_EQ(screens, QStringList{QStringLiteral("new_todo")});
    actions->requestNewTodo(at(2025, 3, 6));
    EXPECT_EQ(shown.size(), 1u);

    int followed = 0;
    actions->afterEditorCloses = [&followed] { ++followed; };
    closeEditor();
    EXPECT_FALSE(actions->editor());
    EXPECT_FALSE(dialogs->editorLayer());
    EXPECT_EQ(followed, 1);

    // A click beside the pop-up closes it too; a dismissal without a follow-up runs nothing.
    actions->requestNewTodo(at(2025, 3, 6));
    ASSERT_TRUE(dialogs->editorLayer());
    QTest::mouseClick(dialogs->editorLayer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(actions->editor());
    EXPECT_EQ(followed, 1);
}

TEST_F(PlanEditorHost, ARequestWithoutAPopUpDoesNotHoldOffTheNext)
{
    MacPlanDialogs todosOnly(*actions, &host, [](const MacPlanEditorPresentation& presentation, MacPlanActions&,
                                                 std::function<void()>) -> QWidget* {
        return presentation.request.kind == MacPlanEditorRequest::Kind::newTodo ? new QWidget : nullptr;
    });
    dialogs.reset();
    MacPlanEditorRequest event;
    event.kind = MacPlanEditorRequest::Kind::newEvent;
    actions->setEditor(event);
    EXPECT_FALSE(actions->editor());
    EXPECT_FALSE(todosOnly.editorLayer());
    actions->requestNewTodo(at(2025, 3, 6));
    EXPECT_TRUE(actions->editor());
    EXPECT_TRUE(todosOnly.editorLayer());
}

// The pop-up grows with the rows made while it stays open, keeping its top (it does not jump
// up with each row) until the window's bottom pushes it; its scrim covers the host's whole
// window, the rail beside the page too.
TEST_F(PlanEditorHost, ThePopUpKeepsItsTopAsItGrows)
{
    dialogs.reset();
    QWidget window;
    window.resize(900, 600);
    auto* page = new QWidget(&window);
    page->setGeometry(220, 0, 680, 600);
    window.show();
    QWidget* editor = nullptr;
    dialogs = std::make_unique<MacPlanDialogs>(
        *actions, page, [&editor](const MacPlanEditorPresentation&, MacPlanActions&, std::function<void()>) {
            editor = new QWidget;
            auto* column = new QVBoxLayout(editor);
            auto* line = new QWidget;
            line->setFixedSize(200, 60);
            column->addWidget(line);
            return editor;
        });
    actions->requestNewTodo(at(2025, 3, 5));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(dialogs->editorLayer());
    EXPECT_EQ(dialogs->editorLayer()->parentWidget(), &window);
    EXPECT_EQ(dialogs->editorLayer()->geometry(), window.rect());
    EXPECT_EQ(editor->geometry().center().y(), dialogs->editorLayer()->rect().center().y());
    const int top = editor->y();
    // Rows made while the pop-up stays open: the card grows with them instead of scrolling.
    const auto addRow = [&editor] {
        auto* row = new QWidget;
        row->setFixedSize(200, 60);
        editor->layout()->addWidget(row);
        // The row shows on the next turn of the loop; its layout request follows.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    };
    const int before = editor->height();
    addRow();
    EXPECT_EQ(editor->height(), editor->sizeHint().height());
    EXPECT_GT(editor->height(), before);
    EXPECT_EQ(editor->y(), top);
    for (int rows = 0; rows < 6; ++rows)
        addRow();
    EXPECT_EQ(editor->geometry().bottom(), window.rect().bottom()) << "at the bottom it moves up only as far as needed";
    EXPECT_LT(editor->y(), top);
    dialogs.reset(); // it lives on the page, which goes with the window
}

TEST_F(PlanEditorHost, DeleteConfirmationsAfterTheEditorCloses)
{
    const auto weekly = event(QStringLiteral("weekly"), at(2025, 3, 5, 9), 1, true, true);
    actions->openEditor(DayItem::event(weekly), at(2025, 3, 5));
    actions->afterEditorCloses = [this, weekly] { actions->confirmDeleteEvent(weekly); };
    EXPECT_FALSE(dialogs->confirmation());
    closeEditor();
    ASSERT_TRUE(dialogs->confirmation());
    EXPECT_EQ(dialogs->confirmation()->text(), QStringLiteral("Delete “weekly”?"));
    ASSERT_TRUE(button(QStringLiteral("Delete Only This Event")));
    EXPECT_EQ(dialogs->confirmation()->buttonRole(button(QStringLiteral("Delete All Future Events"))),
              QMessageBox::DestructiveRole);
    button(QStringLiteral("Delete All Future Events"))->click();
    EXPECT_TRUE(calendarStore.all().empty());
    EXPECT_FALSE(actions->showingRecurringDeleteOptions);
    EXPECT_FALSE(actions->eventToDelete);

    // Several events: "Cancel" deletes nothing and empties the list.
    const auto a = event(QStringLiteral("a"), at(2025, 3, 5, 9));
    const auto b = event(QStringLiteral("b"), at(2025, 3, 5, 10));
    actions->deleteRows({{DayItem::event(a), false, at(2025, 3, 5)}, {DayItem::event(b), false, at(2025, 3, 5)}});
    ASSERT_TRUE(dialogs->confirmation());
    EXPECT_EQ(dialogs->confirmation()->text(), QStringLiteral("Delete 2 events?"));
    button(QStringLiteral("Cancel"))->click();
    EXPECT_EQ(calendarStore.all().size(), 2u);
    EXPECT_TRUE(actions->eventsToDelete.empty());
}

// The quit guard as a recorder: what is registered, what holds unsaved words.
class RecordingGuard final : public MacSheetGuard {
public:
    QUuid registerSheet(QWidget*, std::function<void()> dismiss, bool clickAwayCloses) override
    {
        const QUuid id = QUuid::createUuid();
        dismisses[id] = std::move(dismiss);
        clickAway[id] = clickAwayCloses;
        return id;
    }
    void setUnsaved(const QUuid& id, bool holds) override
    {
        if (holds)
            unsaved.insert(id);
        else
            unsaved.remove(id);
    }
    void forget(const QUuid& id) override
    {
        dismisses.erase(id);
        unsaved.remove(id);
    }
    std::map<QUuid, std::function<void()>> dismisses;
    std::map<QUuid, bool> clickAway;
    QSet<QUuid> unsaved;
};

// A pop-up as the plan's cards are made: a wrapper holding an editor sheet whose foot's cancel
// act closes it, and a field that takes the focus only when asked.
class PlanEditorSheets : public PlanEditorHost {
protected:
    RecordingGuard guard;
    QLineEdit* before = nullptr;
    MacEditorSheet* sheet = nullptr;
    QLineEdit* field = nullptr;
    int cancelled = 0;

    void SetUp() override
    {
        PlanEditorHost::SetUp();
        MacSheetGuard::setShared(&guard);
        dialogs = std::make_unique<MacPlanDialogs>(
            *actions, &host, [this](const MacPlanEditorPresentation&, MacPlanActions&, std::function<void()> close) {
                closeEditor = close;
                auto* card = new QWidget;
                auto* column = new QVBoxLayout(card);
                field = new QLineEdit;
                auto* foot = new MacEditorFoot(std::nullopt, MacEditorFoot::Act{"Close", true, [this, close] {
                                                   ++cancelled;
                                                   close();
                                               }},
                                               std::nullopt, false);
                sheet = new MacEditorSheet(320, field, foot);
                column->addWidget(sheet);
                return card;
            });
        before = new QLineEdit(&host);
        before->show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        before->setFocus();
    }
    void TearDown() override
    {
        PlanEditorHost::TearDown();
        MacSheetGuard::setShared(nullptr);
    }
};

TEST_F(PlanEditorSheets, FirstFocusEscapeAndFocusBack)
{
    ASSERT_TRUE(before->hasFocus());
    actions->requestNewTodo(at(2025, 3, 5));
    ASSERT_TRUE(dialogs->editorLayer());
    // The card's sheet holds the keyboard, not the wrapper around it and not the page.
    EXPECT_EQ(QApplication::focusWidget(), sheet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(dialogs->editorLayer());
    EXPECT_EQ(QApplication::focusWidget(), before);

    // From a field of the card too, Escape runs the cancel act; the field the keyboard came
    // from is gone by then, so the host's choice takes it.
    int focusedAfter = 0;
    dialogs->focusAfterClose = [&focusedAfter] { ++focusedAfter; };
    actions->requestNewTodo(at(2025, 3, 5));
    field->setFocus();
    delete before;
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(focusedAfter, 1);
}

TEST_F(PlanEditorSheets, ThePopUpIsASheetOfTheQuitGuard)
{
    actions->requestNewTodo(at(2025, 3, 5));
    ASSERT_EQ(guard.dismisses.size(), 1u);
    const QUuid id = guard.dismisses.begin()->first;
    EXPECT_TRUE(guard.clickAway[id]);
    EXPECT_EQ(macSheetID(sheet), id);
    // Words typed and not saved hold a quit up; saved or cleared, they no longer do.
    sheet->setHoldsUnsavedWords(true);
    EXPECT_TRUE(guard.unsaved.contains(id));
    sheet->setHoldsUnsavedWords(false);
    EXPECT_FALSE(guard.unsaved.contains(id));
    sheet->setHoldsUnsavedWords(true);
    // A quit closes the pop-up through its own close act, and the registration goes with it.
    guard.dismisses.begin()->second();
    EXPECT_FALSE(actions->editor());
    EXPECT_FALSE(dialogs->editorLayer());
    EXPECT_TRUE(guard.dismisses.empty());
    EXPECT_TRUE(guard.unsaved.isEmpty());
}

TEST_F(PlanEditorHost, DeleteQuestionsStartOnCancel)
{
    const auto once = event(QStringLiteral("once"), at(2025, 3, 5, 9));
    const auto weekly = event(QStringLiteral("weekly"), at(2025, 3, 5, 11), 1, true, true);
    const auto other = event(QStringLiteral("other"), at(2025, 3, 5, 10));
    const std::vector<std::function<void()>> asks{
        [&] { actions->confirmDeleteEvent(once); },
        [&] { actions->confirmDeleteEvent(weekly); },
        [&] {
            actions->deleteRows({{DayItem::event(once), false, at(2025, 3, 5)}, {DayItem::event(other), false, at(2025, 3, 5)}});
        },
    };
    for (size_t i = 0; i < asks.size(); ++i) {
        SCOPED_TRACE(i);
        asks[i]();
        QMessageBox* box = dialogs->confirmation();
        ASSERT_TRUE(box);
        QPushButton* cancel = button(QStringLiteral("Cancel"));
        EXPECT_EQ(box->defaultButton(), cancel);
        EXPECT_EQ(box->escapeButton(), cancel);
        EXPECT_EQ(box->focusWidget(), cancel);
        // Escape deletes nothing.
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(dialogs->confirmation());
        EXPECT_EQ(calendarStore.all().size(), 3u);
    }
}

} // namespace PlanEditorHostTests
