#include "PlanActionsTestSupport.h"

#include "TevMac/Day/MacPlanEditorHost.h"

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

} // namespace PlanEditorHostTests
