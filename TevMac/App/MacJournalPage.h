#pragma once

#include <QWidget>

namespace tev {

class MacJournalPane;
class TevMacApp;

// The Journal page as the running program has it: the pane over the root's journal store and
// entries, the navigation model's write and day requests, its answer card shown through the
// quit guard, the sync request, analytics and announcements. `pane` is set to the pane inside
// the returned page.
QWidget* makeMacJournalPage(TevMacApp& app, QWidget* parent, MacJournalPane** pane = nullptr);

} // namespace tev
