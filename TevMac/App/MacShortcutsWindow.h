#pragma once

#include "TevMac/App/MacPaperWindow.h"
#include "TevMac/Kit/MacChord.h"

#include <QList>
#include <QRectF>
#include <functional>
#include <optional>

namespace tev {

class MacQuickEntryChord;

// One row of the shortcuts window: the menu commands whose keys it shows, or keys a list
// answers by itself.
struct MacShortcut {
    QString id;
    QString title;
    QStringList commands;        // ids of the command table
    std::optional<QString> keys; // shown in place of the commands' keys

    // `keys`, else the commands' keys as Linux text ("Ctrl+T") joined by an en space.
    QString keysText() const;
    bool operator==(const MacShortcut&) const = default;
};

namespace MacShortcutSheet {

enum class Group { places, views, wheel, items, lists, formatting };
const QList<Group>& groups();
QString title(Group group);
// The rows of a group; the Quick Entry row only when its chord works.
QList<MacShortcut> rows(Group group, const std::optional<MacKeyEquivalent>& quickEntry);

} // namespace MacShortcutSheet

// One or two columns of groups: two from 680 points, each at most 420 wide with 40 between;
// the first `split` groups fill the first column.
namespace MacShortcutColumns {

constexpr double gap = 40, rowGap = 24, twoColumnsFrom = 680, maxColumn = 420, unproposed = 880;

struct Layout {
    QList<QRectF> frames;
    QSizeF size;
};
// `heightAt(index, columnWidth)` measures subview `index` at the column's width.
Layout frames(std::optional<double> width, int count, int split, const std::function<double(int, double)>& heightAt);

} // namespace MacShortcutColumns

// The window listing every keyboard shortcut, in six captioned groups. Escape closes it;
// it follows the theme through its paper.
class MacShortcutsWindow : public MacPaperWindow {
    Q_OBJECT
public:
    explicit MacShortcutsWindow(MacQuickEntryChord* quickEntry, QWidget* parent = nullptr);

    static constexpr int split = 4;
    // The group views, in group order, as the columns place them.
    QList<QWidget*> groupViews() const;
    QWidget* columnsView() const { return m_columns; }

private:
    void rebuild();

    MacQuickEntryChord* m_quickEntry;
    QWidget* m_columns = nullptr;
};

} // namespace tev
