#pragma once

#include <QDate>
#include <QEvent>
#include <QMetaType>
#include <QObject>
#include <QSizeF>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

// Values a kit container hands down to everything inside it. A writer sets a value on a
// widget; a reader gets the value of its nearest writing ancestor (through parentWidget()),
// else the key's default. A change reaches the writer and all its descendants as a
// MacEnvironmentChangeEvent, so kit widgets repaint or lay out again.
class MacEnvironmentChangeEvent : public QEvent {
public:
    explicit MacEnvironmentChangeEvent(const char* key) : QEvent(eventType()), m_key(key) {}
    static QEvent::Type eventType();
    const char* key() const { return m_key; }

private:
    const char* m_key;
};

namespace MacEnvironment {

QVariant nearest(const QWidget* widget, const char* name);
// Stores `value` (or removes it, when invalid) and tells the subtree when what it reads changed.
void write(QWidget* widget, const char* name, const QVariant& value);

template <class Key>
typename Key::Value read(const QWidget* widget)
{
    const QVariant value = nearest(widget, Key::name);
    if (value.isValid() && value.canConvert<typename Key::Value>())
        return value.template value<typename Key::Value>();
    return Key::defaultValue();
}

template <class Key>
void set(QWidget* widget, const typename Key::Value& value)
{
    write(widget, Key::name, QVariant::fromValue(value));
}

template <class Key>
void clear(QWidget* widget)
{
    write(widget, Key::name, QVariant());
}

} // namespace MacEnvironment

#define TEV_MAC_ENV_KEY(KeyName, ValueType, DefaultValue)            \
    struct KeyName {                                                 \
        using Value = ValueType;                                     \
        static constexpr const char* name = "macEnv." #KeyName;     \
        static Value defaultValue() { return DefaultValue; }         \
    };

// Which ends of a row are the ends of its group of ink rows.
struct MacInkRowEdges {
    enum Member { top = 1, bottom = 2 };
    int rawValue = 0;

    bool contains(Member member) const { return (rawValue & member) != 0; }
    bool operator==(const MacInkRowEdges&) const = default;
};

// The register in which rows draw their values: compact (standard) or the body of a page.
enum class MacRowRegister { standard, page };

// Which layer a pill word is drawn on.
enum class MacPillLayer { alone, inGroup, onThumb };

// A point of a pill group's glide: 0 at the word `from`, 1 at `to`.
struct MacPillGlideStill {
    int from = 0;
    int to = 0;
    double progress = 0;
    bool operator==(const MacPillGlideStill&) const = default;
};

// Opens the plan of a day; the writer decides what opening means.
struct MacPlanOpenDayAction {
    std::function<void(const QDate&)> perform;
};

// The update model's state, as an update view may be shown it in place of the live one.
enum class MacUpdateState { upToDate, available, downloading, extracting, ready, installing, failed, idle, checking };

// Where a first-run view is shown.
enum class MacFirstRunHost { page, card };

namespace MacEnv {
TEV_MAC_ENV_KEY(UpdateStateStandIn, std::optional<MacUpdateState>, std::nullopt)
TEV_MAC_ENV_KEY(PaperPanelInWindow, bool, false)
TEV_MAC_ENV_KEY(WindowSize, std::optional<QSizeF>, std::nullopt)
TEV_MAC_ENV_KEY(HostWindowHeight, std::optional<double>, std::nullopt)
TEV_MAC_ENV_KEY(InkRowEdges, MacInkRowEdges, MacInkRowEdges {})
TEV_MAC_ENV_KEY(InkGroupCornerRadius, double, 14.0)
TEV_MAC_ENV_KEY(RowsOnPanel, bool, false)
TEV_MAC_ENV_KEY(PageTopInset, double, 30.0)
TEV_MAC_ENV_KEY(RowRegister, MacRowRegister, MacRowRegister::standard)
TEV_MAC_ENV_KEY(PlanOpenDay, std::optional<MacPlanOpenDayAction>, std::nullopt)
TEV_MAC_ENV_KEY(PageCompanionFits, bool, false)
TEV_MAC_ENV_KEY(FootNoticeBandShows, bool, false)
TEV_MAC_ENV_KEY(PageCompanionShowing, bool, false)
TEV_MAC_ENV_KEY(PageListMaxWidth, double, 760.0)
TEV_MAC_ENV_KEY(PageSlotPlaced, bool, false)
TEV_MAC_ENV_KEY(DimApplied, bool, false)
TEV_MAC_ENV_KEY(FootNoticeReserve, double, 0.0)
TEV_MAC_ENV_KEY(PillLayer, MacPillLayer, MacPillLayer::alone)
TEV_MAC_ENV_KEY(PillArrival, std::optional<MacPillGlideStill>, std::nullopt)
TEV_MAC_ENV_KEY(FirstRunHost, MacFirstRunHost, MacFirstRunHost::page)
TEV_MAC_ENV_KEY(WelcomeViewport, std::optional<QSizeF>, std::nullopt)
// A subtree's own reduce-motion setting (previews, tests); unset, the system's applies.
TEV_MAC_ENV_KEY(ReduceMotion, std::optional<bool>, std::nullopt)
// The leading gutter a page keeps beside a docked rail.
TEV_MAC_ENV_KEY(PageLeadingGutter, double, 0.0)
// How wide a notes-to-yourself section may grow (none: the width offered), and the room
// between its records.
TEV_MAC_ENV_KEY(DatedNotesMeasure, std::optional<double>, std::optional<double>(460.0))
TEV_MAC_ENV_KEY(DatedNotesRecordSpacing, double, 28.0)
} // namespace MacEnv

#undef TEV_MAC_ENV_KEY

} // namespace tev

