#pragma once

#include "TevMac/Calendar/MacTimelineDayPreview.h"
#include "TevMac/Day/MacCalendarAskCard.h"
#include "TevMac/Kit/MacTexts.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class EventKitManager;
class MacPlanRowFace;
class MacTimelineStore;
class UserDefaults;

// Where pictures of days come from: the timeline store's cached day previews and the
// generation that changes whenever they are made stale. Tests give chosen previews.
struct MacTimelinePreviewSource {
    std::function<MacTimelineDayPreview(Date day)> dayPreview;
    std::function<int()> generation = [] { return 0; };
    // Runs `changed` whenever the generation moves, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> watch = [](QObject*, std::function<void()>) {};

    static MacTimelinePreviewSource of(MacTimelineStore& store);
};

// One row of a day's picture: the plan row's face (tile, title, time or run) on the row
// surface at rest, taking no interaction. Its ink edges come from its place in its group.
class MacTimelinePreviewRowView final : public QWidget {
    Q_OBJECT
public:
    MacTimelinePreviewRowView(const MacTimelinePreviewRow& row, std::optional<QString> icon, QWidget* parent = nullptr);
    const MacTimelinePreviewRow& row() const { return m_row; }
    MacPlanRowFace* face() const { return m_face; }

private:
    MacTimelinePreviewRow m_row;
    MacPlanRowFace* m_face = nullptr;
};

// The light, still picture of one day's plan: the connect-calendar card, the Today tip, the
// all-day chips, the pinned rows on one ink group, the plan and record rows (events on ink of
// their own) and the empty-day line, drawn from a day preview alone. It does not scroll, takes
// no clicks or focus and is hidden from assistive technology. Rows that fall below its height
// are never made. The Timeline's plan column and the Day page's neighbouring days draw it.
class MacTimelinePlanPreview final : public QWidget {
    Q_OBJECT
public:
    // What to draw: the day's preview, whether its empty-day line shows, and the store's
    // generation when it was made. Equal only when all three are.
    struct Content {
        MacTimelineDayPreview preview;
        bool showsEmptyDay = false;
        int generation = 0;

        // The content rule: the source's preview of the day, the empty-day line when its events
        // are known and it holds no row, and the source's generation.
        static Content of(const MacTimelinePreviewSource& source, Date day);
        bool operator==(const Content&) const = default;
    };

    struct Config {
        // The connect-calendar card's calendar; none: the card never shows.
        EventKitManager* calendar = nullptr;
        // The application's defaults (the tip's and the card's dismissals); none: the standard ones.
        UserDefaults* defaults = nullptr;
        // Whether the tip may show at all (the first-run flow's front door is the page).
        std::function<bool()> frontDoorIsPage = [] { return true; };
        // The day-boundary hour; default: the process-wide late-checkout hour.
        std::function<int()> boundaryHour;
        // Now, for the empty-day line; default: the clock.
        std::function<Date()> now;
    };

    explicit MacTimelinePlanPreview(Config config, QWidget* parent = nullptr);
    ~MacTimelinePlanPreview() override;

    const Content& content() const { return m_content; }
    // Draws another content; an equal one changes nothing.
    void setContent(Content content);
    // Draws the source's picture of `day` and draws it again whenever the generation moves.
    void follow(MacTimelinePreviewSource source, Date day);

    // The tip is dismissed (the live Day list's own preference) or the front door is not the page.
    bool tipHidden() const;

    // What is drawn, for tests.
    QList<MacTimelinePreviewRowView*> rowViews() const;
    QWidget* tipCard() const { return m_tip; }
    QWidget* chips() const { return m_chips; }
    MacEmptyState* emptyState() const { return m_empty; }
    MacCalendarAskCard* askCard() const { return m_ask; }
    // How many rows of the content are made (those that may show at the current height).
    int madeRows() const { return m_madeRows; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Column;
    void rebuild();
    int rowsThatFit() const;
    void placeColumn();

    Config m_config;
    Content m_content;
    std::optional<MacTimelinePreviewSource> m_source;
    Date m_followed;
    Column* m_column = nullptr;
    QPointer<MacCalendarAskCard> m_ask;
    QPointer<QWidget> m_tip;
    QPointer<QWidget> m_chips;
    QPointer<MacEmptyState> m_empty;
    int m_madeRows = 0;
    int m_rowCount = 0;
};

} // namespace tev
