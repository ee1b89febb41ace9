#include "Notes/NotesTestSupport.h"

#include "TevMac/NotesPage/MacEditorActionsBox.h"
#include "TevMac/NotesPage/MacEditorAnchorReader.h"
#include "TevMac/NotesPage/MacNoteLockFacts.h"
#include "TevMac/NotesPage/MacNoteSharePicker.h"

#include <QMenu>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace tev;
using namespace tev::notestest;

namespace actionsBoxTest {

struct BoxFixture : NotesFixture {
    std::unique_ptr<NoteEditorViewModel> open(const Uuid& id)
    {
        notes.reload();
        std::optional<NoteListItem> item = notes.activeItem(id);
        EXPECT_TRUE(item);
        auto vm = std::make_unique<NoteEditorViewModel>(*item, &notes, sleepClock);
        vm->activate();
        return vm;
    }
    Note stored(const Uuid& id) { return NoteRowSnapshot(*row(id)).toNote().note; }
};

// The editor's coordinator as the box sees it.
class FakeCoordinator : public MacNoteEditorCoordinator {
public:
    explicit FakeCoordinator(NoteEditorViewModel* vm) : m_vm(vm) {}
    NoteEditorViewModel* viewModel() const override { return m_vm; }

private:
    NoteEditorViewModel* m_vm;
};

class UnlockedFacts : public MacNoteLockFacts {
public:
    QSet<Uuid> unlocked;
    QSet<Uuid> unlockedNotes() const override { return unlocked; }
};

} // namespace actionsBoxTest

using namespace actionsBoxTest;

TEST(EditorActionsBox, AFreshBoxHoldsNothingAndItsCaretSortsCheckedItems)
{
    MacEditorActionsBox box;
    EXPECT_FALSE(box.coordinator());
    EXPECT_FALSE(box.viewModel());
    EXPECT_FALSE(box.anchorView());
    EXPECT_FALSE(box.windowUndoManager());
    EXPECT_FALSE(box.pendingViewState);
    EXPECT_FALSE(box.requestLinkPanel || box.requestDuplicateNote || box.requestVersionHistory || box.requestNoteDetails
                 || box.toggleSortChecked || box.convertToGrocery || box.share || box.print);
    EXPECT_FALSE(box.presentation().showsVersionHistory() || box.presentation().showsNoteDetails());
    EXPECT_FALSE(box.notice().text());
    EXPECT_EQ(box.notice().raised(), 0);
    EXPECT_FALSE(box.viewStateCell().state);
    MacEditorCaretState fresh;
    fresh.sortsCheckedItems = true;
    EXPECT_EQ(box.menu().caret(), fresh);
    EXPECT_TRUE(box.menu().caret().sortsCheckedItems);
    EXPECT_FALSE(box.menu().caret().textStyle || box.menu().caret().blockType || box.menu().caret().highlightColor);
    EXPECT_FALSE(box.noteWasSaved());
    EXPECT_FALSE(box.noteIsShareable());
}

TEST(EditorActionsBox, EqualValuesNotifyNoOne)
{
    MacEditorActionsBox box;
    QSignalSpy caret(&box.menu(), &MacEditorMenuState::caretChanged);
    MacEditorCaretState same = box.menu().caret();
    box.menu().setCaret(same);
    EXPECT_EQ(caret.count(), 0);
    same.highlightColor = HighlightColor::yellow;
    box.menu().setCaret(same);
    EXPECT_EQ(caret.count(), 1);

    QSignalSpy text(&box.notice(), &MacEditorNotice::textChanged);
    QSignalSpy raised(&box.notice(), &MacEditorNotice::raisedChanged);
    box.notice().raise(QStringLiteral("Copied"));
    box.notice().raise(QStringLiteral("Copied"));
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(raised.count(), 2) << "the same words raised twice are a new notice";

    QSignalSpy history(&box.presentation(), &MacEditorPresentation::showsVersionHistoryChanged);
    box.presentation().setShowsVersionHistory(false);
    box.presentation().setShowsVersionHistory(true);
    EXPECT_EQ(history.count(), 1);
}

TEST(EditorActionsBox, ShareableOnlyWhenSavedAndUnlockedForTheSitting)
{
    BoxFixture f;
    MacEditorActionsBox box;
    NoteEditorViewModel fresh(Uuid::create(), std::nullopt, &f.notes, f.sleepClock);
    box.setViewModel(&fresh);
    EXPECT_FALSE(box.noteWasSaved()) << "never saved";
    EXPECT_FALSE(box.noteIsShareable());

    Note secret = makeNote(QStringLiteral("Secret"), QStringLiteral("words"), f.now());
    secret.isLocked = true;
    ASSERT_TRUE(f.notes.createNote(secret, false, false, std::nullopt));
    auto vm = f.open(secret.id);
    ASSERT_TRUE(vm->isLocked());
    QSignalSpy shareability(&box, &MacEditorActionsBox::shareabilityChanged);
    box.setViewModel(vm.get());
    EXPECT_TRUE(box.noteWasSaved());
    EXPECT_FALSE(box.noteIsShareable()) << "locked and not unlocked";

    UnlockedFacts facts;
    MacNoteLockFacts::install(&facts);
    const int heard = shareability.count();
    facts.unlocked.insert(secret.id);
    emit facts.unlockedNotesChanged();
    EXPECT_EQ(shareability.count(), heard + 1) << "facts installed after the box still reach it";
    EXPECT_TRUE(box.noteIsShareable());
    MacNoteLockFacts::install(nullptr);
    EXPECT_FALSE(box.noteIsShareable());

    vm.reset();
    EXPECT_FALSE(box.viewModel()) << "the weak link clears itself";
    EXPECT_FALSE(box.noteIsShareable());
    EXPECT_GE(shareability.count(), 2);
}

TEST(EditorActionsBox, FlushingSavesOnlyTheNoteTheEditorShows)
{
    BoxFixture f;
    const Note shown = f.created(QStringLiteral("Shown"), QStringLiteral("before"));
    const Note other = f.created(QStringLiteral("Other"), QStringLiteral("other words"));
    auto vm = f.open(shown.id);
    MacEditorActionsBox box;
    box.setViewModel(vm.get());
    vm->setDocument(paragraphs({QStringLiteral("typed since")}));

    box.flushOpenEditor(shown.id);
    EXPECT_EQ(f.stored(shown.id).document.plainText(), QStringLiteral("before")) << "no coordinator: nothing saved";

    FakeCoordinator coordinator(vm.get());
    box.setCoordinator(&coordinator);
    box.flushOpenEditor(other.id);
    EXPECT_EQ(f.stored(shown.id).document.plainText(), QStringLiteral("before")) << "another note: nothing saved";
    EXPECT_EQ(f.stored(other.id).document.plainText(), QStringLiteral("other words"));

    box.flushOpenEditor(shown.id);
    EXPECT_EQ(f.stored(shown.id).document.plainText(), QStringLiteral("typed since"));
    EXPECT_FALSE(vm->hasPendingSave());
}

TEST(EditorActionsBox, TheLastAnchorShownIsTheAnchor)
{
    MacEditorActionsBox box;
    QWidget window;
    auto* first = new MacEditorAnchorReader(&box, &window);
    auto* second = new MacEditorAnchorReader(&box, &window);
    first->hide();
    second->hide();
    window.show();
    EXPECT_FALSE(box.anchorView());
    first->show();
    EXPECT_EQ(box.anchorView(), first);
    second->show();
    EXPECT_EQ(box.anchorView(), second);
    first->hide();
    EXPECT_EQ(box.anchorView(), second) << "the earlier one leaving does not clear the later";
    EXPECT_TRUE(second->testAttribute(Qt::WA_TransparentForMouseEvents));
    second->hide();
    EXPECT_FALSE(box.anchorView());

    MacEditorActionsBox::publish(&window, &box);
    EXPECT_EQ(MacEditorActionsBox::focused(first), &box) << "any widget of the window finds it";
    MacEditorActionsBox::publish(&window, nullptr);
    EXPECT_FALSE(MacEditorActionsBox::focused(&window));
}

TEST(EditorActionsBox, SharePickerOffersCopyAndAnEmailThatDecodes)
{
    const QString text = QStringLiteral("Milk & eggs = 2+2?\nSecond line é");
    const QString subject = QStringLiteral("Shopping & more");
    const QUrl url = MacNoteSharePicker::emailURL(text, subject);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);

    QWidget window;
    QWidget anchor(&window);
    EXPECT_EQ(MacNoteSharePicker::present(text, subject, &anchor), nullptr) << "not in a shown window";
    window.show();
    MacNoteSharePicker* first = MacNoteSharePicker::present(text, subject, &anchor);
    ASSERT_TRUE(first);
    MacNoteSharePicker* second = MacNoteSharePicker::present(QStringLiteral("b"), subject, &anchor);
    EXPECT_EQ(MacNoteSharePicker::current(), second) << "a second picker replaces the first";
    QStringList items;
    for (QAction* a : second->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Copy"), QStringLiteral("Email…")}));

    std::optional<QUrl> opened;
    MacNoteSharePicker::setLinkOpener([&](const QUrl& u) { opened = u; });
    second->email();
    ASSERT_TRUE(opened);
    EXPECT_EQ(QUrlQuery(*opened).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("b"));
    MacNoteSharePicker::setLinkOpener({});
    second->menu()->hide();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(MacNoteSharePicker::current(), nullptr) << "dismissed: the slot empties";
}
