#pragma once

#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacQuickEntryModel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace tev {

class MacQuickEntryView;

// The Quick Entry panel's window: frameless, translucent, stay-on-top tool window; Escape and
// Ctrl+W run `onCancel` (it has no close button).
class MacQuickEntryPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MacQuickEntryPanel(MacQuickEntryModel& model);
    MacQuickEntryView* view() const { return m_view; }
    std::function<void()> onCancel;
    // The window lost the keyboard (deactivation).
    std::function<void()> onResignKey;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MacQuickEntryView* m_view;
};

// Owns the one Quick Entry panel: opens it over whatever is in front (refused while locked,
// before onboarding, or while the main window shows a sheet), places it, fades it in and out,
// closes it when the keyboard goes elsewhere, and turns Return into to-dos. Main thread.
class MacQuickEntryController final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // What the plan actions write through; the controller owns its plan actions.
        MacPlanActions::Dependencies plan;
        // App lock engaged, the Calendar tab locked, or onboarding not complete.
        std::function<bool()> isRefused = [] { return false; };
        std::function<bool()> mainWindowHoldsSheet = [] { return false; };
        std::function<void()> showMainWindow = [] {};
        // The main window's undo manager; none without a main window.
        std::function<UndoManager*()> mainUndoManager = [] { return nullptr; };
        // Default: the application's beep.
        std::function<void()> beep;
        // VoiceOver-style announcements; default: macAnnounce.
        std::function<void(const QString&)> announce;
        // Default: the open day of the planner's clock.
        std::function<Date()> openDay;
        // The available area of the screen the panel opens on; none: no screen.
        std::function<std::optional<QRect>()> screenArea;
        // Puts the shown panel on every workspace and gives it the keyboard; default:
        // activateWindow().
        std::function<void(QWidget* panel)> activatePanel;
        // Dark or light palette for the panel; unset: the application's.
        std::function<void(QWidget* panel)> applyAppearance;
    };

    explicit MacQuickEntryController(Dependencies dependencies, QObject* parent = nullptr);
    ~MacQuickEntryController() override;

    MacQuickEntryModel& model() { return m_model; }
    MacPlanActions& actions() { return *m_actions; }
    MacQuickEntryPanel* panel() const { return m_panel; }

    void show();
    void dismiss();
    void commit();
    void addLines(const QStringList& entries);

    // The panel's frame on a screen of `area` (none: the origin).
    static QRect panelFrame(const std::optional<QRect>& area);
    // Texts of the announcements.
    static QString addedToText(const QString& dayWord);
    static QString addedCountText(qsizetype count);

    void panelDidResignKey();
    void datePopoverClosed(bool fromInside);

private:
    bool refuses();
    void makeTodo(const QString& title, Date day);
    void fade(MacQuickEntryPanel* panel, bool in);
    void beep() const;
    void announce(const QString& text);
    Date openDay() const;

    Dependencies m_deps;
    MacQuickEntryModel m_model;
    std::unique_ptr<MacPlanActions> m_actions;
    QPointer<MacQuickEntryPanel> m_panel;
};

} // namespace tev
