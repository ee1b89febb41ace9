// Keys: shortcut texts, recorder verdicts and menu clashes, the Quick Entry chord store on a
// temporary suite, the menu key guard offscreen, type-to-select and the month grid cursor.

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/Kit/MacListKeys.h"
#include "TevMac/App/MacMainWindow.h"
#include "TevMac/App/MacMenuKeyGuard.h"
#include "TevMac/App/MacQuickEntryChord.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace NavKeysTests {
using namespace tev;
namespace Bits = MacModifierBits;

TEST(NavKeyEquivalents, ShortcutTextsAsMenusShowThem)
{
    struct Case {
        MacKeyEquivalent equivalent;
        const char* mac;
        const char* desktop;
    };
    const auto chord = [](std::uint32_t code, std::uint64_t bits, const char* chars) {
        return *MacKeyEquivalent::fromChord(code, bits, QString::fromUtf8(chars));
    };
    const Case cases[] = {
        { MacKeyEquivalents::newFolder(), "⇧⌘N", "Ctrl+Shift+N" },
        { MacKeyEquivalents::settings(), "⌘,", "Ctrl+," },
        { MacKeyEquivalents::palette(), "⇧⌘O", "Ctrl+Shift+O" },
        { MacKeyEquivalents::railItem(MacRailItem::journal), "⌘5", "Ctrl+5" },
        { chord(MacKeyCode::space, Bits::control | Bits::option, " "), "⌃⌥Space", "Meta+Alt+Space" },
        { chord(MacKeyCode::returnKey, Bits::command, "\r"), "⌘↩", "Ctrl+Return" },
        { chord(18, Bits::option | Bits::command, "1"), "⌥⌘1", "Ctrl+Alt+1" },
        { chord(96, Bits::control, "\xef\x9c\x88"), "⌃F5", "Meta+F5" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equivalent.displayText(), QString::fromUtf8(c.mac));
        EXPECT_EQ(MacKeyEquivalents::shortcutText(c.equivalent), QString::fromUtf8(c.desktop)) << c.mac;
    }
    EXPECT_EQ((MacChord { 122, Bits::control, QString(QChar(0xF704)) }.displayText()), QStringLiteral("⌃F1"));
    EXPECT_FALSE(MacKeyEquivalents::functionKeyCharacter(0));
    EXPECT_FALSE(MacKeyEquivalents::functionKeyCharacter(21));
    EXPECT_EQ(MacKeyEquivalents::functionKeyNumber(QString(*MacKeyEquivalents::functionKeyCharacter(20))), 20);
    EXPECT_FALSE(MacKeyEquivalents::functionKeyNumber(QStringLiteral("a")));
}

TEST(NavKeyEquivalents, RecorderVerdicts)
{
    using V = MacChordRecorderRule::Verdict;
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint64_t bits;
        const char* chars;
        V verdict;
    };
    const Case cases[] = {
        { "⌃⌥Space", 49, Bits::control | Bits::option, " ", V::take },
        { "⌘⌥K", 40, Bits::command | Bits::option, "k", V::take },
        { "⌃⇧⌘X", 7, Bits::control | Bits::shift | Bits::command, "x", V::take },
        { "⌘K", 40, Bits::command, "k", V::refuse },
        { "⇧⌘K", 40, Bits::shift | Bits::command, "k", V::refuse },
        { "⌃K", 40, Bits::control, "k", V::refuse },
        { "⌥K", 40, Bits::option, "k", V::refuse },
        { "⌃Space", 49, Bits::control, " ", V::take },
        { "⌥F5", 96, Bits::option, "\xef\x9c\x88", V::take },
        { "F5", 96, 0, "\xef\x9c\x88", V::refuse },
        { "⇧F5", 96, Bits::shift, "\xef\x9c\x88", V::refuse },
        { "Escape", 53, 0, "\x1b", V::cancel },
        { "⇧Escape", 53, Bits::shift, "\x1b", V::refuse },
        { "Delete", 51, 0, "\x7f", V::clear },
        { "Forward Delete", 117, 0, "", V::clear },
        { "Tab", 48, 0, "\t", V::leave },
        { "⇧Tab", 48, Bits::shift, "\t", V::leave },
        { "⌃Tab", 48, Bits::control, "\t", V::refuse },
        { "⌃⌥ unnamed, no characters", 200, Bits::control | Bits::option, "", V::refuse },
        { "⌃⌥ two characters", 200, Bits::control | Bits::option, "ab", V::refuse },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacChordRecorderRule::verdict(c.code, c.bits, QString::fromUtf8(c.chars)), c.verdict) << c.name;
}

TEST(NavKeyEquivalents, MenuClashes)
{
    using MenuChord = MacChordRecorderRule::MenuChord;
    struct Case {
        const char* name;
        QStringList candidates;
        std::uint64_t pressed;
        MenuChord menu;
        bool clash;
    };
    const Case cases[] = {
        { "capital adds shift", { QStringLiteral("n") }, Bits::shift | Bits::command, { QStringLiteral("N"), Bits::command }, true },
        { "capital against no shift", { QStringLiteral("n") }, Bits::command, { QStringLiteral("N"), Bits::command }, false },
        { "backspace is delete", { QString(QChar(0x7f)) }, Bits::command, { QString(QChar(0x08)), Bits::command }, true },
        { "other key", { QStringLiteral("m") }, Bits::command, { QStringLiteral("n"), Bits::command }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacChordRecorderRule::clashesWithMenu(c.candidates, c.pressed, { c.menu }), c.clash) << c.name;
}

// ---- Quick Entry chord store ----------------------------------------------------------------

struct NavChordStoreTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    QVariantMap system;
    std::function<QVariantMap()> systemTable = [this] { return system; };

    static QVariantMap entry(QVariant enabled, QVariantList parameters)
    {
        return { { QStringLiteral("enabled"), enabled },
                 { QStringLiteral("value"), QVariantMap { { QStringLiteral("parameters"), parameters } } } };
    }
};

TEST_F(NavChordStoreTest, FreshDefaultsStoreTheDefaultChord)
{
    MacQuickEntryChord store(*defaults, systemTable);
    EXPECT_TRUE(store.isEnabled());
    EXPECT_EQ(store.chord(), MacQuickEntryChord::quickEntryDefault());
    const QByteArray stored = defaults->object(MacQuickEntryChord::chordKey).toByteArray();
    EXPECT_EQ(MacQuickEntryChord::storedChord(stored), MacQuickEntryChord::quickEntryDefault());
    EXPECT_TRUE(stored.contains("\"modifierBits\":786432"));
    EXPECT_EQ(store.keyEquivalent()->displayText(), QStringLiteral("⌃⌥Space"));
}

TEST_F(NavChordStoreTest, StoredValuesDecodeOrFallBack)
{
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<MacChord> chord;
    };
    const MacChord f5 { 96, Bits::control, QString(QChar(0xF708)) };
    const Case cases[] = {
        { "empty data", QByteArray(), std::nullopt },
        { "{}", QByteArray("{}"), MacQuickEntryChord::quickEntryDefault() },
        { "key code as text", QByteArray(R"({"keyCode":"49","modifierBits":786432,"characters":" "})"),
          MacQuickEntryChord::quickEntryDefault() },
        { "not data", QStringLiteral("x"), MacQuickEntryChord::quickEntryDefault() },
        { "valid", MacQuickEntryChord::encoded(f5), f5 },
    };
    for (const Case& c : cases) {
        defaults->set(MacQuickEntryChord::chordKey, c.stored);
        MacQuickEntryChord store(*defaults, systemTable);
        EXPECT_EQ(store.chord(), c.chord) << c.name;
        if (!c.chord) {
            EXPECT_FALSE(store.keyEquivalent());
            EXPECT_FALSE(store.menuKeyEquivalent());
            EXPECT_FALSE(store.isTakenBySystem());
        }
        // Whatever was read is what is stored now.
        EXPECT_EQ(MacQuickEntryChord::storedChord(defaults->object(MacQuickEntryChord::chordKey)), c.chord) << c.name;
    }
}

TEST_F(NavChordStoreTest, TakenBySystemHidesTheMenuShortcut)
{
    struct Case {
        const char* name;
        QVariantMap entry;
        bool taken;
    };
    const QVariantList params { 32, 49, 786432 };
    const Case cases[] = {
        { "enabled", entry(true, params), true },
        { "disabled", entry(false, params), false },
        { "enabled as integer 0", entry(0, params), false },
        { "enabled as integer 1", entry(1, params), true },
        { "extra modifier bits", entry(true, { 32, 49, 786432 | 0x800000 }), true },
        { "other key", entry(true, { 32, 50, 786432 }), false },
        { "too few parameters", entry(true, { 32, 49 }), false },
        { "parameter not a number", entry(true, { 32, QStringLiteral("49"), 786432 }), false },
    };
    for (const Case& c : cases) {
        system = { { QStringLiteral("61"), c.entry } };
        MacQuickEntryChord store(*defaults, systemTable);
        EXPECT_EQ(store.isTakenBySystem(), c.taken) << c.name;
        EXPECT_EQ(store.menuKeyEquivalent().has_value(), !c.taken) << c.name;
        EXPECT_TRUE(store.keyEquivalent()) << c.name;
    }
}

TEST_F(NavChordStoreTest, SwitchOffAndSameChordAgain)
{
    system = { { QStringLiteral("60"), entry(true, { 32, 49, 786432 }) } };
    MacQuickEntryChord store(*defaults, systemTable);
    EXPECT_TRUE(store.isTakenBySystem());
    store.setEnabled(false);
    EXPECT_FALSE(store.isTakenBySystem());
    EXPECT_FALSE(store.keyEquivalent());
    EXPECT_EQ(MacQuickEntryChord::storedChord(defaults->object(MacQuickEntryChord::chordKey)),
              MacQuickEntryChord::quickEntryDefault());

    QSignalSpy chordSpy(&store, &MacQuickEntryChord::chordChanged);
    store.setChord(MacQuickEntryChord::quickEntryDefault());
    EXPECT_EQ(chordSpy.size(), 0);
}

TEST(NavChordStore, DesktopShortcutsBecomeTheTable)
{
    // GNOME's <Super>space is control-Space in chord terms.
    EXPECT_TRUE(symbolicHotKeyMatches(QStringLiteral("61"),
                                      { { QStringLiteral("61"), NavChordStoreTest::entry(true, { 65535, 49, 0x40000 }) } },
                                      49, Bits::control));
    EXPECT_FALSE(symbolicHotKeyMatches(QStringLiteral("61"), { { QStringLiteral("61"), QStringLiteral("x") } }, 49, 0));
}

// ---- Menu key guard ---------------------------------------------------------------------------

struct NavKeyGuardTest : ::testing::Test {
    MacMainWindow holder;
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("d.json")));
    MacQuickEntryChord chords { *defaults, [] { return QVariantMap {}; } };
    MacMenuKeyGuard guard { holder, &chords };
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    QTextEdit* note = new QTextEdit(&window);
    QAction* deleteItem = new QAction(&window);
    QAction* search = new QAction(&window);
    int deletes = 0, searches = 0, links = 0, paletteOpens = 0;
    bool paletteOpen = false;

    NavKeyGuardTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        layout->addWidget(note);
        deleteItem->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Backspace));
        search->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_K));
        window.addAction(deleteItem);
        window.addAction(search);
        QObject::connect(deleteItem, &QAction::triggered, [this] { ++deletes; });
        QObject::connect(search, &QAction::triggered, [this] { ++searches; });
        MacKeyGuardHooks& hooks = guard.hooks();
        hooks.isNoteText = [this](QWidget* w) { return w == note; };
        hooks.presentLinkPanel = [this](QWidget*) { return ++links, true; };
        hooks.closePaletteIfOpen = [this] { return std::exchange(paletteOpen, false); };
        hooks.openPalette = [this] { ++paletteOpens; };
        guard.installFilter();
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

TEST_F(NavKeyGuardTest, CtrlBackspaceInEditableTextDeletesInsteadOfFiringTheAction)
{
    line->setText(QStringLiteral("one two"));
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(line->text(), QStringLiteral("one "));

    line->setReadOnly(true);
    QTest::keyClick(line, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deletes, 1);
}

TEST_F(NavKeyGuardTest, ArrowChordsReachTextOnlyWithoutAltOrMeta)
{
    using MacMenuKeyGuardRule::Chord;
    const auto& guarded = MacMenuKeyGuardRule::guardedChords();
    EXPECT_TRUE(guarded.contains(Chord { Qt::Key_Left, int(Qt::ControlModifier | Qt::ShiftModifier) }));
    EXPECT_FALSE(guarded.contains(Chord { Qt::Key_Left, int(Qt::ControlModifier | Qt::AltModifier) }));
    EXPECT_FALSE(guarded.contains(Chord { Qt::Key_Right, int(Qt::ControlModifier | Qt::MetaModifier) }));
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(guarded.contains(MacMenuKeyGuardRule::chordOf(keypad)));
}

TEST_F(NavKeyGuardTest, CtrlKInANoteOpensTheLinkPanelElsewhereSearches)
{
    note->setFocus();
    QTest::keyClick(note, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(links, 1);
    EXPECT_EQ(searches, 0);
    EXPECT_TRUE(note->toPlainText().isEmpty());

    note->setReadOnly(true);
    QTest::keyClick(note, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(links, 1);
    EXPECT_EQ(searches, 1);

    line->setFocus();
    QTest::keyClick(line, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(links, 1);
}

TEST_F(NavKeyGuardTest, PaletteChordTogglesThePaletteUnlessRecording)
{
    line->setFocus();
    paletteOpen = true;
    QTest::keyClick(line, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(paletteOpen);
    EXPECT_EQ(paletteOpens, 0);

    holder.setWindow(&window);
    QTest::keyClick(line, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(paletteOpens, 0); // opens once the window is on screen, a turn later
    QCoreApplication::processEvents();
    EXPECT_EQ(paletteOpens, 1);

    chords.setRecording(true);
    QTest::keyClick(line, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(paletteOpens, 1);
}

TEST_F(NavKeyGuardTest, InstallingTwiceIsOnce)
{
    guard.installFilter();
    line->setText(QStringLiteral("ab"));
    line->setFocus();
    QTest::keyClick(line, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_LE(paletteOpens, 1);
}

TEST_F(NavKeyGuardTest, KeyboardInFollowsFocus)
{
    QSignalSpy spy(&guard.keyboard(), &MacNoteTextKeyboard::keyboardInChanged);
    note->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(guard.keyboard().keyboardIn(), MacKeyboardIn::noteText);
    line->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(guard.keyboard().keyboardIn(), MacKeyboardIn::elsewhere);
    EXPECT_EQ(spy.size(), 2);
}

// ---- List and month-grid keys -----------------------------------------------------------------

TEST(NavTypeToSelect, QuickLettersNarrowSlowLettersStartOver)
{
    const QStringList titles { QStringLiteral("Apples"), QStringLiteral("  Gärtner"), QStringLiteral("Aardvark") };
    const Date t0 = Date::fromSecondsSince2001(100);
    struct Case {
        double gap;
        std::optional<int> selection;
        const char* prefix;
    };
    // Accents, case and leading spaces do not matter; a second exactly still counts.
    for (const Case c : { Case { 0.5, 1, "ga" }, Case { 1.0, 1, "ga" }, Case { 1.5, 0, "a" } }) {
        std::optional<MacTypeToSelectBuffer> buffer;
        EXPECT_EQ(MacTypeToSelect::type(buffer, QStringLiteral("g"), t0, titles).selection, 1);
        const auto second = MacTypeToSelect::type(buffer, QStringLiteral("a"), t0.addingSeconds(c.gap), titles);
        EXPECT_TRUE(second.handled);
        EXPECT_EQ(second.selection, c.selection) << c.gap;
        EXPECT_EQ(buffer->prefix, QString::fromLatin1(c.prefix)) << c.gap;
    }
    std::optional<MacTypeToSelectBuffer> wide;
    MacTypeToSelect::type(wide, QStringLiteral("G"), t0, { QStringLiteral("ｇａrden") });
    EXPECT_EQ(MacTypeToSelect::type(wide, QStringLiteral("a"), t0.addingSeconds(0.5), { QStringLiteral("ｇａrden") }).selection, 0);
    std::optional<MacTypeToSelectBuffer> none;
    const auto miss = MacTypeToSelect::type(none, QStringLiteral("z"), t0, titles);
    EXPECT_TRUE(miss.handled);
    EXPECT_FALSE(miss.selection);
}

TEST(NavTypeToSelect, SpacesAndModifiedKeys)
{
    std::optional<MacTypeToSelectBuffer> buffer;
    const auto space = MacTypeToSelect::type(buffer, QStringLiteral(" "), Date::fromSecondsSince2001(0), { QStringLiteral("a") });
    EXPECT_FALSE(space.handled);
    EXPECT_FALSE(buffer);
    for (Qt::KeyboardModifier m : { Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier })
        EXPECT_FALSE(MacTypeToSelect::takesPart(QStringLiteral("a"), m));
    EXPECT_TRUE(MacTypeToSelect::takesPart(QStringLiteral(" "), Qt::ShiftModifier));
    for (const QString& c : { QStringLiteral("\r"), QStringLiteral("\t"), QString(QChar(0xF700)), QString() })
        EXPECT_FALSE(MacTypeToSelect::takesPart(c, {}));
}

TEST(NavMonthGrid, LandingAndMoves)
{
    const Calendar calendar = Calendar::current();
    const auto day = [&](int y, int m, int d) { return *calendar.date(y, m, d); };
    using namespace MacMonthGridKeyboardRule;
    const Date november = day(2026, 11, 10);
    EXPECT_EQ(landingDay(day(2026, 11, 20), november, std::nullopt, std::nullopt, calendar), day(2026, 11, 20));
    EXPECT_EQ(landingDay(day(2026, 10, 20), november, std::nullopt, std::nullopt, calendar), day(2026, 11, 1));
    EXPECT_EQ(landingDay(std::nullopt, november, day(2026, 11, 8), std::nullopt, calendar), day(2026, 11, 8));
    EXPECT_FALSE(landingDay(std::nullopt, november, std::nullopt, day(2026, 10, 31), calendar));

    EXPECT_EQ(move(day(2026, 11, 30), std::nullopt, 1, november, std::nullopt, std::nullopt, calendar),
              (Move { day(2026, 12, 1), 1 }));
    EXPECT_EQ(move(day(2026, 11, 28), std::nullopt, 7, november, std::nullopt, std::nullopt, calendar),
              (Move { day(2026, 12, 5), 1 }));
    EXPECT_EQ(move(day(2026, 11, 1), std::nullopt, -1, november, std::nullopt, std::nullopt, calendar),
              (Move { day(2026, 10, 31), -1 }));
    EXPECT_FALSE(move(day(2026, 11, 8), std::nullopt, -1, november, day(2026, 11, 8), std::nullopt, calendar));
    EXPECT_FALSE(move(day(2026, 11, 8), std::nullopt, 7, november, std::nullopt, day(2026, 11, 10), calendar));
    EXPECT_EQ(reseat(day(2026, 10, 3), day(2026, 11, 4), november, std::nullopt, std::nullopt, calendar), day(2026, 11, 4));
    EXPECT_EQ(stepOf(Qt::Key_Up), -7);
}

} // namespace NavKeysTests
