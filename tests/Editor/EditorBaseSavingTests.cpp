#include "EditorFixtures.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Editor/RichTextDocumentEditorBase.h"
#include "TevMac/RichText/RichTextDocumentSerializer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tev;
using namespace tev::editorTest;
using namespace std::chrono_literals;

namespace {

class SavingEditor : public RichTextDocumentEditorBase {
public:
    SavingEditor(TestSleepClock& clock, bool readOnly = false, QString title = QStringLiteral("Note"))
        : RichTextDocumentEditorBase(std::move(title), everythingNote(), readOnly, 2s, clock)
    {
    }
    void persist() override
    {
        saves.append(clock().now());
        flushFlags.append(isFlushSave());
        if (saveAgainInside)
            saveNow();
    }
    QList<SleepClock::Duration> saves;
    QList<bool> flushFlags;
    bool saveAgainInside = false;
};

void drainEditorEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Steps the clock one second at a time up to `until`, typing at the listed seconds.
void typeAt(SavingEditor& editor, TestSleepClock& clock, const QList<int>& seconds, int until)
{
    for (int t = 1; t <= until; ++t) {
        clock.advance(1s);
        drainEditorEvents();
        if (seconds.contains(t))
            editor.setTitle(editor.title() + QLatin1Char('x'));
    }
}

QList<SleepClock::Duration> secondsList(std::initializer_list<int> s)
{
    QList<SleepClock::Duration> out;
    for (int v : s)
        out.append(std::chrono::seconds(v));
    return out;
}

} // namespace

TEST(EditorBaseSaving, DebouncesAndCapsTheWaitWhileTyping)
{
    struct Case {
        QList<int> typing;
        int until;
        QList<SleepClock::Duration> saves;
    };
    const QList<Case> cases = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 16, secondsList({5, 10, 14})},
        {{1}, 6, secondsList({3})},
        {{4}, 8, secondsList({5})},
    };
    for (const Case& c : cases) {
        TestSleepClock clock;
        SavingEditor editor(clock);
        typeAt(editor, clock, c.typing, c.until);
        EXPECT_EQ(editor.saves, c.saves);
        EXPECT_FALSE(editor.hasPendingSave());
    }
}

TEST(EditorBaseSaving, WaitsForComposingToEndAndPullsPendingWords)
{
    TestSleepClock clock;
    SavingEditor editor(clock);
    bool composing = true;
    int pulls = 0;
    editor.editorIsComposing = [&] { return composing; };
    editor.flushPendingEditorChanges = [&] { ++pulls; };
    editor.setTitle("typed");
    clock.advance(2s);
    drainEditorEvents();
    for (int i = 0; i < 3; ++i) {
        clock.advance(300ms);
        drainEditorEvents();
    }
    EXPECT_TRUE(editor.saves.isEmpty());
    composing = false;
    clock.advance(300ms);
    drainEditorEvents();
    EXPECT_EQ(editor.saves, QList<SleepClock::Duration>{3200ms});
    EXPECT_EQ(pulls, 1);
}

TEST(EditorBaseSaving, DismissFlushesOnceAndReadOnlyNeverSaves)
{
    TestSleepClock clock;
    SavingEditor editor(clock);
    editor.setTitle("changed");
    editor.dismiss();
    editor.dismiss();
    EXPECT_EQ(editor.saves.size(), 1);
    EXPECT_EQ(editor.flushFlags, QList<bool>{true});
    EXPECT_FALSE(editor.hasPendingSave());
    EXPECT_FALSE(editor.isFlushSave());

    SavingEditor reentrant(clock);
    reentrant.saveAgainInside = true;
    reentrant.saveNow();
    EXPECT_EQ(reentrant.saves.size(), 1);

    SavingEditor readOnly(clock, true);
    readOnly.setTitle("x");
    EXPECT_FALSE(readOnly.hasPendingSave());
    readOnly.saveNow();
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    readOnly.dismiss();
    EXPECT_TRUE(readOnly.saves.isEmpty());
}

TEST(EditorBaseSaving, FlushTriggersSaveAtOnce)
{
    TestSleepClock clock;
    SavingEditor editor(clock);
    editor.setTitle("pending");
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevFlushOpenEditors));
    EXPECT_EQ(editor.saves.size(), 1);
    EXPECT_FALSE(editor.hasPendingSave());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(editor.saves.size(), 2);
    EXPECT_EQ(editor.flushFlags, (QList<bool>{true, true}));
}

TEST(EditorBaseSaving, SerializationFailureShowsTheBannerForFiveSeconds)
{
    TestSleepClock clock;
    SavingEditor editor(clock);
    NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
    ASSERT_TRUE(editor.saveError());
    EXPECT_EQ(*editor.saveError(), QStringLiteral("Couldn’t save latest changes. Previous version preserved."));
    clock.advance(3s);
    drainEditorEvents();
    NotificationCenter::defaultCenter().post(RichTextDocumentSerializer::documentSerializationFailedNotification);
    clock.advance(2s);
    drainEditorEvents();
    EXPECT_FALSE(editor.saveError()); // the first timer clears it
}

TEST(EditorBaseState, BaselineAndUnsavedChanges)
{
    TestSleepClock clock;
    SavingEditor editor(clock, false, QStringLiteral(" Padded "));
    EXPECT_TRUE(editor.hasUnsavedChanges());
    editor.markSaved();
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.originalTitle(), "Padded");

    RichTextDocument other = everythingNote();
    editor.replaceContent(editor.title(), other);
    EXPECT_FALSE(editor.hasPendingSave());
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_EQ(editor.contentReloadToken(), 1);
    editor.replaceContent(QStringLiteral("New title"), other);
    EXPECT_TRUE(editor.hasPendingSave());
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST(EditorBaseState, EqualDocumentDoesNotNotifyButMarksTheCountStale)
{
    TestSleepClock clock;
    SavingEditor editor(clock);
    EXPECT_TRUE(editor.hasChecklist());
    EXPECT_TRUE(editor.documentHasContent());
    EXPECT_GT(editor.wordCount(), 0);
    EXPECT_FALSE(editor.wordCountIsStale());
    QSignalSpy changed(&editor, &RichTextDocumentEditorBase::documentChanged);
    editor.setDocument(editor.document());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(editor.wordCountIsStale());

    QSignalSpy checklist(&editor, &RichTextDocumentEditorBase::hasChecklistChanged);
    editor.setDocument(RichTextDocument::empty());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(checklist.count(), 1);
    EXPECT_FALSE(editor.hasChecklist());
    EXPECT_FALSE(editor.documentHasContent());
    EXPECT_EQ(editor.wordCount(), 0);
}
