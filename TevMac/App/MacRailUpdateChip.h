#pragma once

#include "TevMac/App/MacUpdateModel.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <optional>

namespace tev {

class MacProgressFill;

// Turns the update state into the rail chip's words.
namespace MacRailUpdateChipRule {

struct Content {
    QString glyph;
    QString title;
    std::optional<QString> line;
    bool showsProgress = false;
    std::optional<double> progress;
    bool opensWhatsNew = false;
    bool operator==(const Content&) const = default;
};

// None when there is nothing to say; `whatsNew` is the version of unread release notes.
std::optional<Content> content(const MacUpdateStatus& state, const std::optional<QString>& whatsNew);
QString updatedTitle(const QString& version);
// The line, else the bar's percentage in the current locale, else empty.
QString spokenValue(const Content& content);
// The title, and the spoken value on a second line when there is one.
QString helpText(const Content& content);

} // namespace MacRailUpdateChipRule

// The rail's word about software updates, between the places and the Settings foot, or
// standing alone beside the window's edge while the rail is away. Draws nothing (and takes
// no space) when the rule has nothing to say.
class MacRailUpdateChip : public MacPlainButton {
    Q_OBJECT
public:
    MacRailUpdateChip(MacUpdateModel& model, MacUpdateNoticeModel& notice, bool standsAway, QWidget* parent = nullptr);

    // A state shown in place of the live one (the tour); release notes never show then.
    void setStandIn(std::optional<MacUpdateStatus> standIn);
    void setIconsOnly(bool iconsOnly);
    bool standsAway() const { return m_standsAway; }
    const std::optional<MacRailUpdateChipRule::Content>& content() const { return m_content; }
    // The chip fades in as its content comes and out as it goes (it keeps its room and last
    // words until faded); none under reduce motion. The hover wash eases in and out.
    double presence() const { return m_presence.value(); }
    double hoverWash() const { return m_wash.value(); }
    MacProgressFill* progressFill() const { return m_progress; }

    void open();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void stateChanged() override;

private:
    void refresh();
    void fadeTo(double presence);
    void presenceChanged(double presence);
    void placeProgress();
    bool glyphOnly() const { return m_standsAway || m_iconsOnly; }
    double topInset() const { return m_standsAway ? 0 : 12; }
    QRectF face() const;
    int titleHeight(int faceWidth) const;

    MacUpdateModel& m_model;
    MacUpdateNoticeModel& m_notice;
    bool m_standsAway;
    bool m_iconsOnly = false;
    std::optional<MacUpdateStatus> m_standIn;
    std::optional<MacRailUpdateChipRule::Content> m_content;
    // What the face draws: the content, kept while the chip fades out after it went.
    std::optional<MacRailUpdateChipRule::Content> m_drawn;
    MacProgressFill* m_progress;
    MacAnimatedValue m_presence {this, 0};
    MacAnimatedValue m_wash {this, 0};
    bool m_settled = false;
};

// The chip standing on its own while the rail is away: 3 from the top, 78 from the leading
// edge (the icons-only rail's width).
namespace MacRailAwayUpdateMark {
constexpr int top = 3, leading = 78;
MacRailUpdateChip* make(MacUpdateModel& model, MacUpdateNoticeModel& notice, QWidget* parent);
} // namespace MacRailAwayUpdateMark

} // namespace tev
