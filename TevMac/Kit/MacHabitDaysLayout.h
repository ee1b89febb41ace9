#pragma once

#include <QLayout>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

namespace tev {

// The weekday picker's arrangement: a row of presets over a row of days. Its width never
// depends on the room offered: the larger of the measure and the presets' width. With
// `picksLead` the presets start 9 points left of the days (their own padding), else they are
// centred over them.
namespace MacHabitDaysGeometry {

struct Placement {
    QRectF presets;
    QRectF days;
};

// The size for the two children: the presets at their ideal size and the days' height for a
// width. Other than two children: zero.
QSizeF size(double minWidth, double spacing, const std::vector<QSizeF>& presetsIdeal,
            const std::function<double(double width)>& daysHeight);
// Where the two children go in `bounds`; none placed for other than two children.
std::vector<QRectF> place(const QRectF& bounds, double spacing, bool picksLead, const std::vector<QSizeF>& presetsIdeal,
                          const std::function<double(double width)>& daysHeight);

inline constexpr double presetsLeadOffset = 9;

} // namespace MacHabitDaysGeometry

// A QLayout over the two geometry rules; the first item added is the presets row, the second
// the days row. It keeps no cache.
class MacHabitDaysLayout final : public QLayout {
public:
    MacHabitDaysLayout(double minWidth, double spacing, bool picksLead, QWidget* parent = nullptr);
    ~MacHabitDaysLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> ideal() const;
    std::function<double(double)> daysHeight() const;

    double m_minWidth;
    double m_spacing;
    bool m_picksLead;
    std::vector<QLayoutItem*> m_items;
};

} // namespace tev
