#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Spelling/SpellChecker.h"
#include "TevMac/Kit/MacClosureMenuItem.h"
#include "TevMac/Kit/MacEditorContextMenu.h"
#include "TevMac/Kit/MacEditorTextChecking.h"
#include "TevMac/Kit/MacSpellingMarks.h"

#include <QDir>
#include <QLinearGradient>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tev;

namespace editorMenuTest {

// A made-up menu: "-" is a separator, "name>a,b" a submenu holding actions a and b; every
// action's name (objectName) is its text.
QMenu* menuOf(const QStringList& items)
{
    auto* menu = new QMenu;
    for (const QString& item : items) {
        if (item == QLatin1String("-")) {
            menu->addSeparator();
        } else if (item.contains(u'>')) {
            QMenu* sub = menu->addMenu(item.section(u'>', 0, 0));
            sub->menuAction()->setObjectName(item.section(u'>', 0, 0));
            for (const QString& name : item.section(u'>', 1).split(u','))
                sub->addAction(name)->setObjectName(name);
        } else {
            menu->addAction(item)->setObjectName(item);
        }
    }
    return menu;
}

QStringList shape(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

QList<QAction*> hostItems(QMenu* owner, const QStringList& names)
{
    QList<QAction*> items;
    for (const QString& name : names) {
        auto* a = new QAction(name, owner);
        if (name == QLatin1String("-"))
            a->setSeparator(true);
        else
            a->setObjectName(name);
        items << a;
    }
    return items;
}

int reddishPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++count;
        }
    }
    return count;
}

} // namespace editorMenuTest

using namespace editorMenuTest;

TEST(EditorContextMenu, PruneKeepsWantedItemsAndPlacesHostItemsUnderPaste)
{
    struct Case {
        const char* name;
        QStringList menu;
        QStringList host;
        QStringList expected;
    };
    const QList<Case> cases{
        {"a submenu holding a font action goes whole",
         {"edit-copy", "-", "Font>orderFrontFontPanel:,underline:", "edit-paste"}, {}, {"edit-copy", "-", "edit-paste"}},
        {"writing tools and autofill go",
         {"showWritingTools:", "writingToolsProofread:", "AutoFillContacts", "edit-copy"}, {}, {"edit-copy"}},
        {"separator runs, leading and trailing separators are tidied",
         {"-", "edit-cut", "-", "outline:", "-", "-", "edit-copy", "-"}, {}, {"edit-cut", "-", "edit-copy"}},
        {"Paste in the middle",
         {"edit-cut", "edit-paste", "select-all"}, {"Bold", "Italic"},
         {"edit-cut", "edit-paste", "-", "Bold", "Italic", "-", "select-all"}},
        {"Paste followed by a separator",
         {"edit-paste", "-", "select-all"}, {"Bold"}, {"edit-paste", "-", "Bold", "-", "select-all"}},
        {"no Paste: host items come last after one separator",
         {"edit-copy"}, {"Bold"}, {"edit-copy", "-", "Bold"}},
        {"empty menu", {}, {"Bold"}, {"Bold"}},
        {"host items fenced by their own separators",
         {"edit-paste", "select-all"}, {"-", "Bold", "-"}, {"edit-paste", "-", "Bold", "-", "select-all"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMenu> menu(menuOf(c.menu));
        QMenu* same = pruneEditorContextMenu(menu.get(), hostItems(menu.get(), c.host));
        EXPECT_EQ(same, menu.get());
        EXPECT_EQ(shape(menu.get()), c.expected) << c.name;
    }
    EXPECT_EQ(pruneEditorContextMenu(nullptr, {}), nullptr);
    EXPECT_EQ(unwantedEditorMenuActions().size(), 19);
}

TEST(EditorContextMenu, ClosureItemShowsItsKeyAndBindsNothing)
{
    int fired = 0;
    MacClosureMenuItem item(QStringLiteral("Heading"), QKeySequence(QStringLiteral("Ctrl+Shift+2")), [&] { ++fired; });
    EXPECT_EQ(item.text(), QStringLiteral("Heading\tCtrl+Shift+2"));
    EXPECT_TRUE(item.shortcut().isEmpty());
    item.trigger();
    EXPECT_EQ(fired, 1);
    MacClosureMenuItem plain(QStringLiteral("Copy Answer"), [&] { fired += 10; });
    EXPECT_EQ(plain.text(), QStringLiteral("Copy Answer"));
    plain.trigger();
    EXPECT_EQ(fired, 11);
}

TEST(EditorContextMenu, PlatformMenuOfATextViewKeepsPasteAndOffersTheSwitches)
{
    QTextEdit view;
    MacSpellingMarks marks(&view, nullptr);
    marks.setSpellingEnabled(true);
    std::unique_ptr<QMenu> menu(macEditorPlatformMenu(&view, QPoint(2, 2), &marks));
    pruneEditorContextMenu(menu.get(), hostItems(menu.get(), {"Bold"}));
    const QStringList names = shape(menu.get());
    const qsizetype paste = names.indexOf(QStringLiteral("edit-paste"));
    ASSERT_GE(paste, 0);
    EXPECT_EQ(names.mid(paste, 3), (QStringList{"edit-paste", "-", "Bold"}));
    QMenu* spelling = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu() && a->text() == QLatin1String("Spelling and Grammar"))
            spelling = a->menu();
    }
    ASSERT_NE(spelling, nullptr);
    ASSERT_EQ(spelling->actions().size(), 2);
    EXPECT_EQ(spelling->actions()[0]->text(), QStringLiteral("Check Spelling While Typing"));
    EXPECT_TRUE(spelling->actions()[0]->isChecked());
    EXPECT_FALSE(spelling->actions()[1]->isChecked());

    // Unticking stores the switch for every editor and for the next launch.
    spelling->actions()[0]->trigger();
    EXPECT_FALSE(marks.checking().spelling);
    EXPECT_FALSE(loadEditorTextChecking(appDefaults()).spelling);
    appDefaults().removeObject(QString::fromLatin1(editorSpellCheckingKey));
}

TEST(EditorTextChecking, StoredSwitchesReadOnUnlessFalseOrZero)
{
    QTemporaryDir dir;
    auto defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    EXPECT_EQ(loadEditorTextChecking(*defaults), (MacEditorTextChecking{true, true, false, false, false}));
    defaults->set(QString::fromLatin1(editorSpellCheckingKey), 0);
    defaults->set(QString::fromLatin1(editorGrammarCheckingKey), QStringLiteral("no"));
    EXPECT_EQ(loadEditorTextChecking(*defaults), (MacEditorTextChecking{false, true, false, false, false}));
    defaults->set(QString::fromLatin1(editorGrammarCheckingKey), false);
    defaults->set(QString::fromLatin1(editorSpellCheckingKey), 1.5);
    EXPECT_EQ(loadEditorTextChecking(*defaults), (MacEditorTextChecking{true, false, false, false, false}));
}

TEST(EditorTextChecking, AToggleInOneEditorReachesEveryOther)
{
    appDefaults().removeObject(QString::fromLatin1(editorSpellCheckingKey));
    appDefaults().removeObject(QString::fromLatin1(editorGrammarCheckingKey));
    QTextEdit note, answer, code;
    MacSpellingMarks noteMarks(&note), answerMarks(&answer), codeMarks(&code);
    MacEditorTextCheckingFollower noteFollows(noteMarks, MacEditorTextCheckingFollower::Scope::spellingAndGrammar);
    MacEditorTextCheckingFollower answerFollows(answerMarks, MacEditorTextCheckingFollower::Scope::all);
    bool inCode = true;
    MacEditorTextCheckingFollower codeFollows(codeMarks, MacEditorTextCheckingFollower::Scope::spellingAndGrammar,
                                              [&] { return inCode; });
    note.show();
    answer.show();
    code.show();
    EXPECT_TRUE(noteMarks.checking().spelling);
    EXPECT_TRUE(answerMarks.checking().grammar);
    EXPECT_FALSE(codeMarks.checking().spelling) << "prose features suspended in code";

    const int answerChanges = answerMarks.settingChanges();
    applyEditorTextChecking(answerMarks.checking(), answerMarks);
    EXPECT_EQ(answerMarks.settingChanges(), answerChanges) << "equal settings change nothing";

    toggleContinuousSpellChecking(noteMarks);
    EXPECT_FALSE(noteMarks.checking().spelling);
    EXPECT_FALSE(answerMarks.checking().spelling);
    EXPECT_EQ(appDefaults().object(QString::fromLatin1(editorSpellCheckingKey)), QVariant(false));
    toggleGrammarChecking(answerMarks);
    EXPECT_FALSE(noteMarks.checking().grammar);

    inCode = false;
    toggleContinuousSpellChecking(answerMarks);
    EXPECT_TRUE(noteMarks.checking().spelling);
    EXPECT_TRUE(codeMarks.checking().spelling);
    EXPECT_EQ(appDefaults().object(QString::fromLatin1(editorSpellCheckingKey)), QVariant(true));
    appDefaults().removeObject(QString::fromLatin1(editorGrammarCheckingKey));
}

TEST(SpellingMarks, OnlyPaintedBlocksAreCheckedAndTheDocumentIsNotTouched)
{
    FakeSpellChecker checker({QStringLiteral("wrold")});
    QTextEdit view;
    view.resize(400, 300);
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("hello wrold %1").arg(i);
    view.setPlainText(lines.join(u'\n'));
    MacSpellingMarks marks(&view, &checker);
    marks.setSpellingEnabled(true);
    view.show();
    QSignalSpy changes(view.document(), &QTextDocument::contentsChange);
    const int revision = view.document()->revision();

    (void)view.grab();
    const int firstPass = marks.blocksChecked();
    EXPECT_GT(firstPass, 0);
    EXPECT_LT(firstPass, 100) << "a screenful, not the 5,000 lines";
    (void)view.grab();
    EXPECT_EQ(marks.blocksChecked(), firstPass) << "unchanged blocks come from the cache";
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    (void)view.grab();
    EXPECT_LT(marks.blocksChecked(), 2 * firstPass + 5);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(view.document()->revision(), revision);

    // The owner keeps code unmarked.
    marks.setUnmarkedRanges([](const QTextBlock& block) {
        return block.blockNumber() == 0 ? QList<MisspeltWord>{{0, 11}} : QList<MisspeltWord>{};
    });
    EXPECT_TRUE(marks.marksFor(view.document()->firstBlock()).isEmpty());
    EXPECT_EQ(marks.marksFor(view.document()->findBlockByNumber(1)), (QList<MisspeltWord>{{6, 5}}));
}

TEST(SpellingMarks, WavyUnderlineOnLightDarkAndGradientPaper)
{
    FakeSpellChecker checker({QStringLiteral("wrold")});
    const QString folder = qEnvironmentVariable("TEV_KIT_CONTACT_SHEET_DIR", QDir::tempPath());
    QLinearGradient gradient(0, 0, 320, 120);
    gradient.setColorAt(0, QColor(0x2b, 0x3f, 0x8b));
    gradient.setColorAt(1, QColor(0x4f, 0xb3, 0xa6));
    const std::pair<const char*, QBrush> papers[] = {
        {"light", QColor(0xfb, 0xf8, 0xf1)}, {"dark", QColor(0x1e, 0x1f, 0x24)}, {"gradient", QBrush(gradient)}};
    for (const auto& [name, paper] : papers) {
        SCOPED_TRACE(name);
        QTextEdit view;
        QPalette palette = view.palette();
        palette.setBrush(QPalette::Base, paper);
        palette.setColor(QPalette::Text, std::string_view(name) == "light" ? Qt::black : Qt::white);
        view.setPalette(palette);
        view.setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
        view.resize(320, 120);
        view.setPlainText(QStringLiteral("hello wrold"));
        MacSpellingMarks marks(&view, &checker);
        view.show();
        EXPECT_EQ(reddishPixels(view.grab().toImage()), 0);
        marks.setSpellingEnabled(true);
        const QImage image = view.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("spelling-marks-%1.png").arg(name))));
        EXPECT_GT(reddishPixels(image), 10);
    }
}
