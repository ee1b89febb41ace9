#pragma once

#include "TevMac/Day/MacPlanActions.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tev {

class MacPlanDialogs;
class MacTileBurstLayer;
class TevMacApp;

// What every Calendar page (Day, Week, Month, Timeline) wires the same way around its pane:
// its own plan actions over the app's stores with the calendar, the access request and the
// completion bursts of the page's burst layer; then the layer over the pane and the to-do and
// event pop-ups over the page on the main window's undo manager.
class MacCalendarPageWiring {
public:
    explicit MacCalendarPageWiring(TevMacApp& app);

    // The pane's plan actions' neighbours; bursts reach the layer made by `finish`.
    MacPlanActions::Dependencies actions() const;

    struct Finished {
        MacTileBurstLayer* layer = nullptr; // the page as the shell shows it
        MacPlanDialogs* dialogs = nullptr;
    };
    // Wraps `pane` in the burst layer (parented to `parent`) and shows the pop-ups of `actions`
    // over the pane; a closed pop-up hands the keyboard to `focusAfterClose`.
    Finished finish(QWidget* pane, MacPlanActions& actions, QWidget* parent, std::function<void()> focusAfterClose);

private:
    TevMacApp& m_app;
    std::shared_ptr<QPointer<MacTileBurstLayer>> m_layer;
};

} // namespace tev
