#pragma once

#include <QRectF>
#include <QWidget>
#include <optional>

namespace tev {

class MacPageListColumnLayout;

// A page's list column at its reading measure: at most 760 points and centred on the page, or
// at most the list width (MacEnv::PageListMaxWidth) and kept to the leading edge; a narrower
// page narrows it. Placed in the page slot as a head is (MacPageSlotColumn). While centred it
// reports its frame to the notices around the page, 36 points in on each side.
class MacPageListColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr double centredMaxWidth = 760;
    static constexpr double frameInset = 36;

    MacPageListColumn(QWidget* content, bool centred, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool isCentred() const { return m_centred; }
    void setCentred(bool centred);
    // The widest the content may be now.
    double maxWidth() const;

    // The frame reported in `space`'s coordinates (the page slot): the content's rectangle
    // inset by 36 points left and right while centred; none while leading.
    std::optional<QRectF> reportedFrame(const QWidget* space) const;
    static std::optional<QRectF> frameReport(const QRectF& contentInSpace, bool centred);

signals:
    // The content moved, resized, or the column was centred or not.
    void frameChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readEnvironment();

    QWidget* m_content;
    bool m_centred;
    MacPageListColumnLayout* m_layout;
};

} // namespace tev
