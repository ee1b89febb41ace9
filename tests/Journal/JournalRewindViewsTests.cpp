#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"
#include "TevMac/Journal/MacJournalDayRecord.h"
#include "TevMac/Journal/MacJournalRewindResults.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "support/SearchMatchTint.h"
#include "support/ThemePaper.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tev;
using tev::testsupport::colourDistance;
using tev::testsupport::expectSearchMatchTintRule;
using tev::testsupport::PaperCase;
using tev::testsupport::ThemePaper;
using tev::testsupport::threePapers;

namespace {

// How many pixels of a band differ between two places of the same grab.
int differing(const QImage& image, QRect marked, QPoint plainTopLeft)
{
    int count = 0;
    for (int y = marked.top(); y <= marked.bottom(); ++y)
        for (int x = marked.left(); x <= marked.right(); ++x)
            if (colourDistance(image.pixelColor(x, y), image.pixelColor(plainTopLeft + QPoint(x, y) - marked.topLeft())) > 12)
                ++count;
    return count;
}

struct JournalRewindViews : ::testing::Test {
    TestClock clock {Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 0), Qt::UTC))};
    ScopedCurrentOverride pinned {clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    MacSteppedAnimationClock animations;

    static JournalEntryListItem entry(const QString& words)
    {
        JournalEntryListItem item;
        item.id = Uuid::create();
        item.date = Date::fromQDateTime(QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::UTC));
        item.createdAt = item.lastModified = item.date.addingSeconds(72000);
        item.plainText = words;
        item.promptKind = QStringLiteral("hardest");
        return item;
    }
};

} // namespace

TEST_F(JournalRewindViews, TheMarkTakesTheThemesInkOrTheFallback)
{
    expectSearchMatchTintRule();
    // "aa" in "aaaa" marks twice, back to back; a blank query marks nothing.
    EXPECT_EQ(macJournalMatchFormats("aaaa", "aa", Qt::red).size(), 2);
    EXPECT_TRUE(macJournalMatchFormats("aaaa", "  ", Qt::red).isEmpty());
}

// Grabs on light, dark and gradient paper: the marked words of an answer and of a result row
// against the same words unmarked; the result's day heading; the question strip's ink; the
// answer's disc out of sight until the answer is hovered.
TEST_F(JournalRewindViews, GrabsShowMarksHeadingsInkAndTheDiscOnHover)
{
    const std::vector<PaperCase> cases = threePapers();
    const QString folder = qEnvironmentVariable("TEV_PLAN_PAPERS_DIR", QDir::tempPath());
    const QString words = QStringLiteral("TRAIN TRAIN TRAIN TRAIN");
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThemePaper paper(c.theme, c.scheme);
        paper.resize(420, 420);
        auto* marked = new MacJournalEntryWords(words, &paper);
        marked->setHighlight(QStringLiteral("train"));
        auto* plain = new MacJournalEntryWords(words, &paper);
        marked->setGeometry(10, 10, 400, marked->heightForWidth(400));
        plain->setGeometry(10, 60, 400, plain->heightForWidth(400));

        MacJournalRewindRule::ResultItem item {entry(words), Calendar::current().startOfDay(clock.now()), true, true};
        auto* result = new MacJournalRewindResultRow(&paper);
        result->bind(item, QStringLiteral("Mon, Mar 9"), QStringLiteral("train"));
        auto* other = new MacJournalRewindResultRow(&paper);
        other->bind(item, QStringLiteral("Mon, Mar 9"), QStringLiteral("plane"));
        const int rowHeight = MacJournalRewindResultRow::heightFor(item, words, 400);
        result->setGeometry(0, 110, 400, rowHeight);
        other->setGeometry(0, 190, 400, rowHeight);

        auto* strip = new MacJournalQuestionRowStrip(1, QStringLiteral("What was the hardest part of your day?"), &paper);
        strip->setGeometry(30, 280, 360, strip->sizeHint().height());
        auto* view = new MacJournalEntryView(entry(QStringLiteral("Missed the late train")), {}, &paper);
        view->setGeometry(10, 340, 400, view->sizeHint().height());

        paper.show();
        animations.advanceBy(500);
        QImage image = paper.grab().toImage();
        ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tev-journal-rewind-%1.png").arg(c.name))));

        // The words' band: the marks tint the ground behind and between the letters.
        const QRect band(10, 10 + marked->height() / 4, 200, marked->height() / 2);
        EXPECT_GT(differing(image, band, QPoint(10, 60 + marked->height() / 4)), 400) << "the answer's marks";
        const QRect wordsRect = result->wordsRect().translated(result->pos());
        const QRect rowBand(wordsRect.left(), wordsRect.top() + wordsRect.height() / 4, 150, wordsRect.height() / 2);
        EXPECT_GT(differing(image, rowBand, other->wordsRect().translated(other->pos()).topLeft()
                                                + QPoint(0, wordsRect.height() / 4)),
                  200)
            << "the result row's marks";
        // The heading's words stand above the row in the meta ink.
        const QColor ground = image.pixelColor(395, 113);
        int heading = 0;
        for (int y = 110; y < wordsRect.top() - 8; ++y)
            for (int x = 10; x < 90; ++x)
                heading += colourDistance(image.pixelColor(x, y), ground) > 40 ? 1 : 0;
        EXPECT_GT(heading, 20) << "the day heading";
        // The strip's ink reaches its trailing edge, past the question.
        EXPECT_GT(colourDistance(image.pixelColor(386, 280 + strip->height() / 2), image.pixelColor(396, 280 + strip->height() / 2)), 40)
            << "the strip's ink surface";

        // The disc: nothing until the answer is hovered, then the ellipsis.
        MacJournalMoreDisc* disc = view->moreDisc();
        const QRect discRect(disc->mapTo(&paper, QPoint(0, 0)), disc->size());
        const QColor discGround = image.pixelColor(discRect.center() + QPoint(0, discRect.height()));
        int inked = 0;
        for (int y = discRect.top(); y <= discRect.bottom(); ++y)
            for (int x = discRect.left(); x <= discRect.right(); ++x)
                inked += colourDistance(image.pixelColor(x, y), discGround) > 40 ? 1 : 0;
        EXPECT_EQ(inked, 0) << "the disc shows before a hover";
        EXPECT_TRUE(disc->testAttribute(Qt::WA_TransparentForMouseEvents));
        QEvent enter(QEvent::HoverEnter);
        QHoverEvent hover(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(view, &hover);
        animations.advanceBy(500);
        image = paper.grab().toImage();
        inked = 0;
        for (int y = discRect.top(); y <= discRect.bottom(); ++y)
            for (int x = discRect.left(); x <= discRect.right(); ++x)
                inked += colourDistance(image.pixelColor(x, y), discGround) > 40 ? 1 : 0;
        EXPECT_GT(inked, 4) << "the disc does not show on hover";
        EXPECT_FALSE(disc->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(disc->toolTip(), "More");
        EXPECT_EQ(disc->accessibleName(), "Entry actions");
        EXPECT_EQ(disc->focusPolicy(), Qt::NoFocus);
    }
}

// An answer reads as its words, with its menu's items as actions that run them.
TEST_F(JournalRewindViews, AnAnswersActionsAreItsMenuItems)
{
    std::optional<Uuid> asked;
    MacJournalEntryActions actions;
    actions.requestDelete = [&asked](const JournalEntryListItem& item) { asked = item.id; };
    const JournalEntryListItem item = entry(QStringLiteral("Missed the late train"));
    MacJournalEntryView view(item, actions);
    EXPECT_EQ(view.accessibleName(), "Missed the late train");
    EXPECT_EQ(view.planActionNames(), (QStringList {"Copy Entry", "Delete Entry…"}));
    view.planDoAction(QStringLiteral("Delete Entry…"));
    EXPECT_EQ(asked, item.id);
    view.planDoAction(QStringLiteral("Copy Entry"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Missed the late train");
    // Without a way to delete, copying is all it offers.
    EXPECT_EQ(MacJournalEntryView(item, {}).planActionNames(), QStringList {"Copy Entry"});
}
