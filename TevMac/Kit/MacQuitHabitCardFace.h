#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace tev {

class MacQuitDayBar;

// What a quit habit's list card shows under its title: the whole days kept and the part of the
// coming day already passed.
struct MacQuitCount {
    int days = 0;
    double progress = 0;
    bool operator==(const MacQuitCount&) const = default;
};

// The face of a quit habit's card: the title (serif, at most two lines), then the count with its
// unit over the bar of the coming day, or, without a count, the newer-version notice.
class MacQuitHabitCardFace : public QWidget {
    Q_OBJECT
public:
    explicit MacQuitHabitCardFace(QWidget* parent = nullptr);
    void setValues(const QString& title, std::optional<MacQuitCount> count);

    QString title() const { return m_title; }
    const std::optional<MacQuitCount>& count() const { return m_count; }
    // The drawn count ("12") and unit ("days"); empty without a count.
    QString countText() const;
    QString unitText() const;
    // The words read for the face: title, count and unit, or title and the notice.
    QString spokenText() const;
    MacQuitDayBar* bar() const { return m_bar; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(60, heightForWidth(60)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double titleHeight(double width) const;
    double countTop(double width) const;
    QRectF noticeRect(double width) const;
    void placeBar();

    QString m_title;
    std::optional<MacQuitCount> m_count;
    MacQuitDayBar* m_bar;
};

} // namespace tev
