#pragma once

#include "TevMac/Day/MacDayCompanion.h"
#include "TevMac/Day/MacDayMonths.h"

#include <QWidget>

namespace tev {

// The months column beside the Day page: the companion's knowledge drawn by the months view.
class MacDayCompanionView final : public QWidget {
    Q_OBJECT
public:
    MacDayCompanionView(MacDayCompanion& companion, Date openDay, std::optional<double> regionHeight,
                        std::function<void(Date)> onPickDay, std::function<void()> onLeaveMonths,
                        QWidget* parent = nullptr);

    MacDayMonths* months() const { return m_months; }
    void setDay(Date day, Date openDay);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followCompanion();
    MacDayCompanion& m_companion;
    MacDayMonths* m_months;
};

} // namespace tev
