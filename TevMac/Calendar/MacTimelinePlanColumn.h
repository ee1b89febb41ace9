#pragma once

#include "TevMac/Calendar/MacTimelinePlanPreview.h"
#include "TevMac/Day/MacDayPlanDriver.h"
#include "TevMac/Day/MacDayPlanList.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QStackedLayout;
class QVariantAnimation;

namespace tev {

class MacDayPlanModel;
class MacTimelineTurn;

// The Timeline page's day plan: the live Day list of the turn's plan day over a still picture
// of the needle's day.
//
// While the wheel rests on the plan day the column is the live list. The moment the needle
// leaves the plan day the list turns transparent (no clicks, hidden from assistive
// technology) and the picture of the needle's day shows, without animation. When the plan day
// has caught up with the needle at rest, the list fades in over the picture (the kit's 0.15 s
// ease-out; at once under reduce motion or while the wheel still turns) and the picture then
// goes; when the list holds exactly what the picture showed, the picture stays opaque beneath
// it during the fade. The list takes clicks only while the turn is settled.
//
// The host (the Timeline page) owns the turn and the list's model (made with
// `celebratesFinishedDay` false) and hands both in; the column reads the turn and never writes it.
class MacTimelinePlanColumn final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        // The live list's reading and writing (as for the Day page's list).
        MacDayPlanDriver::Dependencies list;
        // The live list's config; the column sets `startsAtTopOnNewDay` and, when unset, the
        // trail view "timeline".
        MacDayPlanList::Config listConfig;
        // The picture's card, tip and empty-day inputs.
        MacTimelinePlanPreview::Config preview;
        // The day pictures: the shared timeline store's (`MacTimelinePreviewSource::of`).
        MacTimelinePreviewSource previews;
        // Performs the hand-over at the next turn of the event loop; default: a zero-time
        // single shot held by the column. Tests replace it.
        std::function<void(std::function<void()>)> post;
    };

    // How the two layers stand.
    enum class Display {
        live,     // the list alone, opaque
        apart,    // the list transparent, the picture of the needle's day opaque
        handOver, // the list fading in over the picture
    };

    MacTimelinePlanColumn(MacTimelineTurn& turn, MacDayPlanModel& model, Dependencies deps, QWidget* parent = nullptr);
    ~MacTimelinePlanColumn() override;

    MacDayPlanList& list() const { return *m_list; }
    // The picture while it is present (apart, or lingering through a hand-over); else none.
    MacTimelinePlanPreview* preview() const;

    // The page's requests, handed to the live list.
    void startEntry();
    void startEventEntry();
    void focusList();

    Display display() const;
    double liveOpacity() const { return m_liveOpacity; }
    double previewOpacity() const { return m_previewOpacity; }
    bool previewLingers() const { return m_previewLingers; }
    // Whether the list at hand-over held what the picture showed (the picture stayed opaque).
    bool handOverMatched() const { return m_matched; }

    // The picture's content for the turn's needle day (the content rule of the picture).
    MacTimelinePlanPreview::Content previewContent() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void turnChanged();
    void showsNeedleDayChanged(bool shows);
    void handOver(MacTimelinePlanPreview::Content content, int ticket);
    bool matches(const MacTimelinePlanPreview::Content& content) const;
    void settle(double liveOpacity);
    void setLiveOpacity(double opacity);
    void setPreviewOpacity(double opacity);
    void setPreviewLingers(bool lingers);
    void refreshPreviewLayer();
    void stopFade();

    MacTimelineTurn& m_turn;
    MacDayPlanModel& m_model;
    Dependencies m_deps;
    QStackedLayout* m_stack = nullptr;
    MacDayPlanList* m_list = nullptr;
    MacTimelinePlanPreview* m_preview = nullptr;
    QGraphicsOpacityEffect* m_liveEffect = nullptr;
    QGraphicsOpacityEffect* m_previewEffect = nullptr;
    QPointer<QVariantAnimation> m_fade;
    double m_liveOpacity = 1;
    double m_previewOpacity = 1;
    bool m_previewLingers = false;
    bool m_showsNeedleDay = true;
    bool m_matched = false;
    // Every change of the layers draws a new ticket; a queued hand-over or a fade's end that
    // holds an old one does nothing.
    int m_ticket = 0;
};

} // namespace tev
