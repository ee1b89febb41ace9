#include "AnnouncementSpy.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacChordRecorder.h"
#include "TevMac/Kit/MacClickOutsideProbe.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacErrorLine.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacOneDim.h"
#include "TevMac/Kit/MacPills.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace tev;
using tev::test::AnnouncementSpy;

namespace {

// A kit container and a solid black square inside it, both taking part in the one-time dim.
class KitDimmingBox : public QWidget {
public:
    KitDimmingBox(bool black, QWidget* parent) : QWidget(parent), m_black(black) { new MacOneDim(this, false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_black)
            QPainter(this).fillRect(rect(), Qt::black);
    }

private:
    bool m_black;
};

// How strongly the black box shows at a point over the window's own background: 1 when
// fully black, 0 when not drawn at all.
double kitInkAt(QWidget& window, QPoint at)
{
    const QImage image = window.grab().toImage();
    const double background = qRed(image.pixel(window.width() - 1, window.height() - 1));
    return 1 - qRed(image.pixel(at)) / background;
}

void kitHover(QWidget* widget, bool inside)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, centre, centre, QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

MacPillGroup::Options kitGroupOptions(bool track, const QString& title)
{
    MacPillGroup::Options options;
    options.track = track;
    options.speechTitle = title;
    return options;
}

QAccessibleInterface* kitAccessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

TEST(MacPillGroup, ThumbGlidesToTheChoiceOnASteppedClock)
{
    MacSteppedAnimationClock clock;
    MacPillGroup group(kitGroupOptions(true, "Show"), { { 1, "Day" }, { 2, "Week" }, { 3, "Month" } }, 1);
    group.show();
    group.layout()->activate();
    const QRectF first = QRectF(group.word(0)->geometry());
    const QRectF last = QRectF(group.word(2)->geometry());
    ASSERT_EQ(group.thumbRect(), first);

    group.setSelection(3);
    QList<double> xs;
    for (int step = 0; step < 200 && group.isGliding(); ++step) {
        clock.advanceBy(16);
        xs << group.thumbRect()->x();
    }
    ASSERT_GT(xs.size(), 5);
    EXPECT_GT(xs[xs.size() / 3], first.x());
    EXPECT_LT(xs[2], last.x());
    EXPECT_EQ(group.thumbRect(), last);

    // Under reduce motion the thumb jumps.
    MacEnvironment::set<MacEnv::ReduceMotion>(&group, std::optional<bool>(true));
    group.setSelection(1);
    EXPECT_FALSE(group.isGliding());
    EXPECT_EQ(group.thumbRect(), first);

    // A disabled group draws no thumb.
    group.setEnabled(false);
    EXPECT_EQ(group.thumbRect(), std::nullopt);
}

TEST(MacPillGroup, ArrivalGlidesInOnceAndAStillPinsTheThumb)
{
    MacSteppedAnimationClock clock;
    MacPillGroup::Options options;
    options.arrivingFrom = QVariant(1);
    MacPillGroup group(options, { { 1, "Day" }, { 2, "Week" } }, 2);
    group.show();
    EXPECT_TRUE(group.isGliding());
    EXPECT_EQ(group.thumbRect(), QRectF(group.word(0)->geometry()));

    MacPillGroup pinned({}, { { 1, "Day" }, { 2, "Week" } }, 2);
    pinned.show();
    pinned.layout()->activate();
    pinned.setStill(MacPillGlideStill { 0, 1, 0.5 });
    const QRectF a(pinned.word(0)->geometry()), b(pinned.word(1)->geometry());
    EXPECT_DOUBLE_EQ(pinned.thumbRect()->width(), (a.width() + b.width()) / 2);
    pinned.setStill(MacPillGlideStill { 0, 5, 0.5 }); // outside the words: ignored
    EXPECT_EQ(pinned.thumbRect(), b);
}

// A kit button reached by Tab wears the keyboard halo behind its face; the same button
// focused by a click, or without focus, does not.
TEST(MacPlainButton, TabFocusWearsTheKeyboardHalo)
{
    QWidget window;
    window.resize(300, 80);
    auto* before = new QLineEdit(&window);
    before->setGeometry(0, 0, 80, 24);
    MacPillGroup group(kitGroupOptions(false, "Show"), {{1, "Day"}, {2, "Week"}}, 1, &window);
    group.setGeometry(100, 20, 180, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    MacPillWord* week = group.word(1);
    ASSERT_EQ(week->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    const QImage rest = week->grab().toImage();
    week->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(week->hasFocus());
    EXPECT_TRUE(week->showsKeyboardHalo());
    EXPECT_NE(week->grab().toImage(), rest);
    week->clearFocus();
    EXPECT_FALSE(week->showsKeyboardHalo());
    EXPECT_EQ(week->grab().toImage(), rest);
    week->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(week->showsKeyboardHalo());
}

TEST(MacOneDim, NestedDisabledDimsOnce)
{
    QWidget window;
    window.resize(60, 60);
    auto* outer = new KitDimmingBox(false, &window);
    outer->setGeometry(0, 0, 40, 40);
    auto* inner = new KitDimmingBox(true, outer);
    inner->setGeometry(10, 10, 20, 20);
    window.show();
    EXPECT_NEAR(kitInkAt(window, QPoint(20, 20)), 1, 0.01);

    outer->setEnabled(false);
    EXPECT_NEAR(kitInkAt(window, QPoint(20, 20)), 0.45, 0.02); // not 0.45 × 0.45 = 0.2
    outer->setEnabled(true);
    EXPECT_NEAR(kitInkAt(window, QPoint(20, 20)), 1, 0.01);
    inner->setEnabled(false);
    EXPECT_NEAR(kitInkAt(window, QPoint(20, 20)), 0.45, 0.02);
}

TEST(MacSwitch, TogglesByClickAndSpaceInsideItsCapsule)
{
    MacSwitch toggle("Show week numbers");
    EXPECT_EQ(toggle.size(), QSize(36, 22));
    MacEnvironment::set<MacEnv::ReduceMotion>(&toggle, std::optional<bool>(true));
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(18, 11));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.knobPosition(), 1); // reduce motion: at once
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(1, 1)); // outside the rounded end
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());

    QAccessibleInterface* a = kitAccessible(&toggle);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Show week numbers");
    EXPECT_EQ(a->text(QAccessible::Value), "Off");
    toggle.click();
    EXPECT_EQ(a->text(QAccessible::Value), "On");
    EXPECT_TRUE(a->state().checked);

    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(18, 11));
    EXPECT_TRUE(toggle.isChecked());
}

class MacChordRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto* row = new QHBoxLayout(&window);
        first = new QLineEdit;
        second = new QLineEdit;
        recorder = new MacChordRecorder(MacChord { 49, MacModifierBits::control | MacModifierBits::option, " " });
        row->addWidget(first);
        row->addWidget(recorder);
        row->addWidget(second);
        recorder->setBeep([this] { ++beeps; });
        QObject::connect(recorder, &MacChordRecorder::recordingChanged, [this](bool on) { changes << on; });
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
    }
    void start()
    {
        QTest::mouseClick(recorder, Qt::LeftButton);
        ASSERT_TRUE(recorder->isRecording());
        EXPECT_EQ(recorder->labelText(), "Press a shortcut");
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    MacChordRecorder* recorder = nullptr;
    int beeps = 0;
    QList<bool> changes;
};

TEST_F(MacChordRecorderTest, EscapeKeepsDeleteClearsAndAChordIsTaken)
{
    EXPECT_EQ(recorder->labelText(), QString::fromUtf8("⌃⌥Space"));
    start();
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->labelText(), QString::fromUtf8("⌃⌥Space"));
    EXPECT_TRUE(first->text().isEmpty()); // the press never reached the field

    start();
    QTest::keyClick(first, Qt::Key_Backspace);
    EXPECT_EQ(recorder->chord(), std::nullopt);
    EXPECT_EQ(recorder->labelText(), "None");

    start();
    QTest::keyClick(first, Qt::Key_K); // a bare key: refused, still waiting
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder->isRecording());
    QTest::keyClick(first, Qt::Key_K, Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_TRUE(recorder->chord());
    EXPECT_EQ(recorder->chord()->characters, "k");
    EXPECT_EQ(recorder->chord()->modifierBits, MacModifierBits::shift | MacModifierBits::control | MacModifierBits::option);
    EXPECT_EQ(changes, QList<bool>({ true, false, true, false, true, false }));
}

TEST_F(MacChordRecorderTest, TabMovesFocusAndAMenuChordBeeps)
{
    recorder->setMenuChordSource([] {
        return QList<MacChordRecorderRule::MenuChord> { { "k", MacModifierBits::command | MacModifierBits::option } };
    });
    start();
    QTest::keyClick(first, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(recorder->isRecording());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(MacChordRecorderTest, DeactivationDisablingAndAClickOutsideStop)
{
    start();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(recorder->isRecording());
    QTest::keyClick(first, Qt::Key_A);
    EXPECT_EQ(first->text(), "a"); // the watch is gone

    start();
    recorder->setEnabled(false);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(changes, QList<bool>({ true, false, true, false }));
    recorder->setEnabled(true);

    start();
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(recorder->isRecording());
}

TEST(MacClickOutsideProbe, InsideOutsideAndOtherWindows)
{
    QWidget window;
    window.resize(200, 100);
    auto* control = new QWidget(&window);
    control->setGeometry(10, 10, 50, 30);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(100, 10, 50, 30);
    QWidget other;
    other.resize(200, 100);
    window.show();
    other.show();
    int outside = 0;
    MacClickOutsideProbe probe(control, [&] { ++outside; });
    probe.setWatching(true);
    probe.setWatching(true); // one watch
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(outside, 0);
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    QTest::mouseClick(elsewhere, Qt::RightButton);
    QTest::mouseClick(&window, Qt::MiddleButton, {}, QPoint(190, 90));
    EXPECT_EQ(outside, 3);
    QTest::mouseClick(&other, Qt::LeftButton, {}, QPoint(20, 20)); // where the control lies, in another window
    EXPECT_EQ(outside, 4);
    QTest::keyClick(elsewhere, Qt::Key_A);
    EXPECT_EQ(outside, 4);
    probe.setWatching(false);
    probe.setWatching(false);
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_EQ(outside, 4);
}

TEST(MacEmailField, PastedWhitespaceIsDroppedKeepingTheCaret)
{
    int submitted = 0;
    MacEmailField email("name@example.com", [&] { ++submitted; });
    QLineEdit* line = email.field();
    line->insert("  me@example.com\n");
    EXPECT_EQ(line->text(), "me@example.com");
    line->setText("ab@c.de");
    line->setCursorPosition(2);
    line->insert(" x\t");
    EXPECT_EQ(line->text(), "abx@c.de");
    EXPECT_EQ(line->cursorPosition(), 3);
    email.show();
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(line->accessibleName(), "Email");
}

TEST(MacErrorLine, AnnouncesOnShowAndOnChange)
{
    AnnouncementSpy spy;
    MacErrorLine line("That code has expired.", Qt::AlignHCenter);
    line.setText("Check the address."); // not shown yet: silent
    line.resize(300, 40);
    line.show();
    line.setText("Check the address.");
    line.setText("Try again. The server is busy.");
    EXPECT_EQ(spy.heard, QStringList({ "Check the address.", "Try again. The server is busy." }));
    EXPECT_EQ(line.message()->arrangementFor(1000).text, "Try again. The server is busy.");
    EXPECT_EQ(line.message()->arrangementFor(170).text, "Try again.\nThe server is busy.");
    EXPECT_TRUE(line.message()->arrangementFor(20).balanced);
}

TEST(MacKitAccessibility, RolesNamesAndValues)
{
    MacPillGroup group(kitGroupOptions(false, "Show"), { { 1, "Day" }, { 2, "Week" } }, 2);
    EXPECT_EQ(kitAccessible(&group)->role(), QAccessible::Grouping);
    EXPECT_EQ(kitAccessible(&group)->text(QAccessible::Name), "Show");
    EXPECT_EQ(kitAccessible(group.word(0))->role(), QAccessible::RadioButton);
    EXPECT_FALSE(kitAccessible(group.word(0))->state().checked);
    EXPECT_TRUE(kitAccessible(group.word(1))->state().checked);

    MacPillWord::Options toggle;
    toggle.isToggle = true;
    MacPillWord lone("Done", toggle);
    EXPECT_EQ(kitAccessible(&lone)->role(), QAccessible::CheckBox);
    EXPECT_EQ(kitAccessible(&lone)->text(QAccessible::Value), "Off");
    lone.setOn(true);
    EXPECT_EQ(kitAccessible(&lone)->text(QAccessible::Value), "On");

    MacCaption caption("Reminders");
    EXPECT_EQ(kitAccessible(&caption)->role(), QAccessible::Heading);
    EXPECT_EQ(kitAccessible(&caption)->text(QAccessible::Name), "Reminders");

    MacActionButton save("Save", {});
    EXPECT_EQ(kitAccessible(&save)->role(), QAccessible::Button);
    save.setBusy(true);
    EXPECT_EQ(kitAccessible(&save)->text(QAccessible::Value), "In progress");
    EXPECT_FALSE(save.isEnabled());
    EXPECT_EQ(save.oneDim().opacity(), 1); // a busy button keeps its ink
    save.setBusy(false);
    EXPECT_EQ(kitAccessible(&save)->text(QAccessible::Value), "");

    MacFigure figure(12, "Best streak");
    EXPECT_EQ(kitAccessible(&figure)->text(QAccessible::Name), "Best streak");
    EXPECT_EQ(kitAccessible(&figure)->text(QAccessible::Value), "12");
}

TEST(MacWashPill, WashRisesUnderThePointerAndADisabledPillDimsOnce)
{
    MacSteppedAnimationClock clock;
    MacGoToTodayPill pill;
    pill.show();
    EXPECT_DOUBLE_EQ(pill.washOpacity(), 0.08);
    kitHover(&pill, true);
    clock.advanceBy(200);
    EXPECT_DOUBLE_EQ(pill.washOpacity(), 0.14);
    kitHover(&pill, false);
    clock.advanceBy(200);
    EXPECT_DOUBLE_EQ(pill.washOpacity(), 0.08);
    pill.setEnabled(false);
    EXPECT_TRUE(pill.oneDim().dimsHere());
    EXPECT_DOUBLE_EQ(pill.oneDim().opacity(), 0.45);
}

namespace {

// The horizontal span of what a pill paints (alpha above a trace), on a clear picture.
std::pair<int, int> paintedColumns(MacWashPill& pill)
{
    QImage image(pill.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    pill.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 2) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// The pill's one way in and out: it fades while its face grows from 0.8 about the trailing edge,
// which stays put (the leading edge in a right-to-left layout moves instead); at once under
// reduce motion.
TEST(MacGoToTodayPill, ComesInGrowingFromItsTrailingEdgeAsItFades)
{
    MacSteppedAnimationClock clock;
    QWidget row;
    auto* pill = new MacGoToTodayPill(&row);
    pill->resize(pill->sizeHint());
    row.show();
    const auto whole = paintedColumns(*pill);
    ASSERT_GE(whole.first, 0);

    pill->setPresent(false, true);
    EXPECT_TRUE(pill->isVisible()); // leaving: still drawn, but takes no clicks
    EXPECT_TRUE(pill->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advanceBy(200);
    EXPECT_FALSE(pill->isVisible());
    EXPECT_EQ(paintedColumns(*pill).first, -1); // nothing at all before it comes in

    pill->setPresent(true, true);
    clock.advanceBy(30);
    ASSERT_GT(pill->presenceValue(), 0);
    ASSERT_LT(pill->presenceValue(), 1);
    EXPECT_DOUBLE_EQ(pill->faceScale(), 0.8 + 0.2 * pill->presenceValue());
    const auto half = paintedColumns(*pill);
    EXPECT_GT(half.first, whole.first + 2);    // shrunk toward the trailing edge...
    EXPECT_NEAR(half.second, whole.second, 1); // ...which stays put
    pill->setLayoutDirection(Qt::RightToLeft);
    const auto mirrored = paintedColumns(*pill);
    EXPECT_NEAR(mirrored.first, whole.first, 1);
    EXPECT_LT(mirrored.second, whole.second - 2);
    clock.advanceBy(200);
    EXPECT_DOUBLE_EQ(pill->faceScale(), 1);
    EXPECT_EQ(paintedColumns(*pill), whole);

    MacEnvironment::set<MacEnv::ReduceMotion>(&row, std::optional<bool>(true));
    pill->setPresent(false, true);
    EXPECT_FALSE(pill->isVisible());
}
