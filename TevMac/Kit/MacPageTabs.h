#pragma once

#include "MacPills.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace tev {

// The sidebar sections whose pages show tabs.
enum class MacTabSection { calendar, habits, notes };

struct MacPageTab {
    QString place; // the place's raw value
    QString word;  // what the pill shows
};
std::vector<MacPageTab> macPageTabs(MacTabSection section);

// The navigation the tabs read and move (the window's navigation model, through the app).
struct MacPageTabsNav {
    std::function<QString()> place = [] { return QString(); };
    // The place of this section the window left less than half a second ago.
    std::function<std::optional<QString>(MacTabSection)> placeJustLeft = [](MacTabSection) {
        return std::optional<QString>();
    };
    std::function<void(const QString&)> go = [](const QString&) {};
    // Whether a raw value names a place (an accessibility choice of another id is ignored).
    std::function<bool(const QString&)> isPlace = [](const QString&) { return true; };
    // Calls `changed` (in `context`) whenever the place changes, so a row made earlier follows.
    std::function<void(QObject* context, std::function<void()> changed)> watch = [](QObject*, std::function<void()>) {};
};

// The window's navigation for tabs, installed once by the app (which cannot be included from
// here); a head built without its own takes this one. None installed: tabs that go nowhere.
void macInstallPageTabsNav(const MacPageTabsNav* nav);
const MacPageTabsNav* macInstalledPageTabsNav();
MacPageTabsNav macPageTabsNav();

// Note drops on the words (the Notes page's head).
struct MacPageTabDrop {
    std::function<bool(const QString& place)> accepts;
    std::function<bool(const QString& place, const QMimeData* items)> perform;
};

// The row of words that switch a section's views: one radio group "View"; each word's
// tooltip names its ⌥⌘ digit.
class MacPageTabs : public QWidget {
    Q_OBJECT
public:
    MacPageTabs(MacTabSection section, MacPageTabsNav nav, std::optional<MacPageTabDrop> drop = std::nullopt,
        QWidget* parent = nullptr);

    // Re-reads the navigation model's place.
    void refresh();
    // An assistive technology's choice of an option by its id.
    void choose(const QString& id);

    MacPillGroup* group() const { return m_group; }
    const std::optional<QString>& dropTargetPlace() const { return m_dropTarget; }
    // Targeting of a word by a drag: entering marks it; leaving clears only its own mark.
    void setTargeted(const QString& place, bool targeted);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncDropMarks();
    MacTabSection m_section;
    MacPageTabsNav m_nav;
    std::optional<MacPageTabDrop> m_drop;
    std::vector<MacPageTab> m_tabs;
    MacPillGroup* m_group = nullptr;
    std::optional<QString> m_dropTarget;
};

} // namespace tev
