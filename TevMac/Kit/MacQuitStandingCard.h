#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace tev {

class MacInkGroup;
class MacQuitDayRing;

// The drawn figure of a quit habit's page, on an ink plate: the ring of the coming day around
// the days kept and their unit, and a line under it ("4 hours and 39 minutes to go"). One
// accessible element that reads the count, the unit and the line.
class MacQuitStandingCard : public QWidget {
    Q_OBJECT
public:
    explicit MacQuitStandingCard(QWidget* parent = nullptr);
    void setValues(int days, std::optional<double> progress, const QString& line);

    int days() const { return m_days; }
    QString line() const { return m_line; }
    MacQuitDayRing* ring() const { return m_ring; }
    MacInkGroup* plate() const { return m_plate; }
    QString spokenText() const;

private:
    class Figure;
    int m_days = 0;
    QString m_line;
    Figure* m_figure;
    MacQuitDayRing* m_ring;
    MacInkGroup* m_plate;
    class Line;
    Line* m_lineView;
};

} // namespace tev
