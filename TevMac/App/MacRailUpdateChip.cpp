#include "TevMac/App/MacRailUpdateChip.h"

#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tev {

namespace MacRailUpdateChipRule {

namespace {

QString chipTr(const char* text, const char* comment)
{
    return QCoreApplication::translate("MacRailUpdateChip", text, comment);
}

const QString downGlyph = QStringLiteral("arrow.down.circle.fill");
const QString restartGlyph = QStringLiteral("arrow.clockwise.circle.fill");

Content readyContent(const MacUpdateStatus& state)
{
    return {restartGlyph,
            chipTr("Restart to update", "Mac sidebar update chip: a downloaded update installs when Tev restarts; a click opens the update's card. The words most desktop apps use"),
            MacUpdateNoticeRule::isReadyTitle(state.version), false, std::nullopt, false};
}

// A download fills the bar to 0.9; unpacking fills the rest.
constexpr double downloadShare = 0.9;

std::optional<double> downloadProgress(const MacUpdateStatus& state)
{
    if (!state.expected || *state.expected < 1)
        return std::nullopt;
    const double f = double(state.received) / double(*state.expected);
    if (!(f > 0))
        return 0.0;
    return std::min(f, 1.0) * downloadShare;
}

double extractProgress(double f)
{
    if (!(f > 0))
        return downloadShare;
    return downloadShare + (1 - downloadShare) * std::min(f, 1.0);
}

} // namespace

std::optional<Content> content(const MacUpdateStatus& state, const std::optional<QString>& whatsNew)
{
    switch (state.kind) {
    case MacUpdateState::available:
        return Content {downGlyph,
                        chipTr("Update available", "Mac sidebar line above the foot: a new version of Tev can be downloaded. A click shows the update"),
                        MacUpdateNoticeRule::isHereTitle(state.version), false, std::nullopt, false};
    case MacUpdateState::downloading:
        return Content {downGlyph, MacUpdateNoticeRule::downloadingTitle(state.version), std::nullopt, true, downloadProgress(state), false};
    case MacUpdateState::extracting:
        return Content {downGlyph, MacUpdateNoticeRule::gettingReadyTitle(state.version), std::nullopt, true, extractProgress(state.fraction), false};
    case MacUpdateState::ready:
        return readyContent(state);
    case MacUpdateState::installing:
        if (state.stalled)
            return readyContent(state);
        return Content {restartGlyph,
                        chipTr("Restarting Tev…", "Update notice and Settings › Updates row while Tev quits to install the update"),
                        MacUpdateNoticeRule::isReadyTitle(state.version), false, std::nullopt, false};
    case MacUpdateState::failed:
        if (state.failure == MacUpdateFailure::installFailed)
            return Content {QStringLiteral("exclamationmark.circle.fill"),
                            chipTr("This update couldn’t be installed", "Update notice: install failed (title)"),
                            chipTr("Try again", "Retry button after the planner failed to load"), false, std::nullopt, false};
        break;
    case MacUpdateState::upToDate:
    case MacUpdateState::idle:
    case MacUpdateState::checking:
        break;
    }
    if (!whatsNew)
        return std::nullopt;
    return Content {QStringLiteral("sparkles"), updatedTitle(*whatsNew),
                    chipTr("See what’s new", "Mac sidebar chip after an update, the line under 'Updated to Tev 1.1': a click opens the release notes"),
                    false, std::nullopt, true};
}

QString updatedTitle(const QString& version)
{
    return chipTr("Updated to Tev %1", "Mac sidebar chip on the first launch after an update. %1 is the version now installed, as people say it: 1.1")
        .arg(MacUpdateNoticeRule::spokenVersion(version));
}

QString spokenValue(const Content& content)
{
    if (content.line)
        return *content.line;
    if (content.showsProgress && content.progress && std::isfinite(*content.progress)) {
        const QLocale locale;
        return locale.toString(qRound(std::clamp(*content.progress, 0.0, 1.0) * 100)) + locale.percent();
    }
    return {};
}

QString helpText(const Content& content)
{
    const QString value = spokenValue(content);
    return value.isEmpty() ? content.title : content.title + QLatin1Char('\n') + value;
}

} // namespace MacRailUpdateChipRule

namespace {

constexpr int chipInsetH = 10, chipInsetV = 9, chipGlyphW = 20, chipSpacing = 9, chipLineGap = 2;

QFont chipTitleFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont chipLineFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

MacRailUpdateChip::MacRailUpdateChip(MacUpdateModel& model, MacUpdateNoticeModel& notice, bool standsAway, QWidget* parent)
    : MacPlainButton(parent), m_model(model), m_notice(notice), m_standsAway(standsAway), m_progress(new MacProgressFill(this))
{
    setObjectName(QStringLiteral("railUpdateChip"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&model, &MacUpdateModel::changed, this, &MacRailUpdateChip::refresh);
    connect(&notice, &MacUpdateNoticeModel::changed, this, &MacRailUpdateChip::refresh);
    connect(this, &QAbstractButton::clicked, this, &MacRailUpdateChip::open);
    m_presence.onChange = [this](double presence) { presenceChanged(presence); };
    refresh();
    // What the chip first shows stands at once; later changes fade.
    m_settled = true;
}

void MacRailUpdateChip::setStandIn(std::optional<MacUpdateStatus> standIn)
{
    m_standIn = std::move(standIn);
    refresh();
}

void MacRailUpdateChip::setIconsOnly(bool iconsOnly)
{
    if (m_iconsOnly == iconsOnly)
        return;
    m_iconsOnly = iconsOnly;
    refresh();
}

void MacRailUpdateChip::open()
{
    if (!m_content)
        return;
    MacUpdateDriver* driver = m_model.driver();
    if (!driver)
        return;
    if (m_content->opensWhatsNew)
        driver->showWhatsNew();
    else
        driver->presentNotice();
}

void MacRailUpdateChip::refresh()
{
    const MacUpdateStatus& state = m_standIn ? *m_standIn : m_model.state();
    const std::optional<QString> whatsNew = m_standIn ? std::nullopt : m_notice.unreadWhatsNew();
    m_content = MacRailUpdateChipRule::content(state, whatsNew);
    if (!m_content) {
        fadeTo(0);
        return;
    }
    m_drawn = m_content;
    const QString value = MacRailUpdateChipRule::spokenValue(*m_content);
    if (glyphOnly()) {
        setAccessibleName(m_content->title);
        setAccessibleDescription(value);
        setToolTip(MacRailUpdateChipRule::helpText(*m_content));
    } else {
        setAccessibleName(value.isEmpty() ? m_content->title : m_content->title + QLatin1Char(' ') + value);
        setAccessibleDescription({});
        setToolTip({});
    }
    m_progress->setVisible(m_content->showsProgress && !glyphOnly());
    if (m_content->showsProgress)
        m_progress->setFraction(m_content->progress);
    // A chip coming back from nothing starts transparent.
    presenceChanged(m_presence.value());
    show();
    updateGeometry();
    placeProgress();
    update();
    fadeTo(1);
}

void MacRailUpdateChip::fadeTo(double presence)
{
    const bool fades = m_settled && parentWidget() && parentWidget()->isVisible() && !macReduceMotion(this);
    // Already there (a fade in that never got under way): nothing to animate.
    if (!fades || m_presence.value() == presence) {
        m_presence.jumpTo(presence);
        presenceChanged(presence);
        return;
    }
    m_presence.animateTo(presence, MacMotion::fade());
}

void MacRailUpdateChip::presenceChanged(double presence)
{
    if (presence >= 1 || (presence <= 0 && !m_content)) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(presence);
    }
    if (presence <= 0 && !m_content) {
        // Hidden widgets take no room in the rail's layout.
        m_drawn.reset();
        hide();
        updateGeometry();
    }
}

void MacRailUpdateChip::stateChanged()
{
    // The kit's hover ease-out, the same under reduce motion.
    m_wash.animateTo(isHot() ? 1 : 0, MacMotion::hover());
}

int MacRailUpdateChip::titleHeight(int faceWidth) const
{
    const QFontMetrics metrics(chipTitleFont());
    const int textWidth = std::max(1, faceWidth - 2 * chipInsetH - chipGlyphW - chipSpacing);
    const int wrapped = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_drawn ? m_drawn->title : QString()).height();
    return std::min(wrapped, 3 * metrics.lineSpacing());
}

int MacRailUpdateChip::heightForWidth(int width) const
{
    if (!m_drawn)
        return 0;
    if (m_standsAway)
        return 26;
    if (m_iconsOnly)
        return int(topInset()) + 32;
    return int(topInset()) + 2 * chipInsetV + titleHeight(width) + chipLineGap + QFontMetrics(chipLineFont()).height();
}

QSize MacRailUpdateChip::sizeHint() const
{
    if (!m_drawn)
        return {0, 0};
    if (m_standsAway)
        return {26, 26};
    const int width = m_iconsOnly ? 54 : 196;
    return {width, heightForWidth(width)};
}

QRectF MacRailUpdateChip::face() const
{
    return QRectF(rect()).adjusted(0, topInset(), 0, 0);
}

QPainterPath MacRailUpdateChip::hitShape() const
{
    return macRoundedRect(face(), m_standsAway ? 7 : 9);
}

void MacRailUpdateChip::resizeEvent(QResizeEvent* event)
{
    MacPlainButton::resizeEvent(event);
    placeProgress();
}

void MacRailUpdateChip::placeProgress()
{
    if (m_progress->isHidden())
        return;
    const QRectF f = face();
    const double left = f.left() + chipInsetH + chipGlyphW + chipSpacing;
    const double lineTop = f.top() + chipInsetV + titleHeight(width()) + chipLineGap;
    const double lineHeight = QFontMetrics(chipLineFont()).height();
    const int barHeight = m_progress->sizeHint().height();
    m_progress->setGeometry(int(left), int(lineTop + (lineHeight - barHeight) / 2), std::max(0, int(f.right() - chipInsetH - left)), barHeight);
}

void MacRailUpdateChip::paintFace(QPainter& painter)
{
    if (!m_drawn)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF f = face();
    const QColor ink = macResolve(this, ThemeInkStyle {});
    const double side = macSymbolSide(14);
    if (m_standsAway) {
        if (m_wash.value() > 0)
            painter.fillPath(macRoundedRect(f, 7), macResolve(this, MacWashStyle {0.2 * m_wash.value()}));
        macPaintSymbol(painter, m_drawn->glyph, QRectF(f.center().x() - side / 2, f.center().y() - side / 2, side, side), ink);
        return;
    }
    macPaintChosenPaper(painter, this, f, 9.0);
    if (m_wash.value() > 0)
        painter.fillPath(macRoundedRect(f, 9), macResolve(this, MacWashStyle {0.28 * m_wash.value()}));
    if (m_iconsOnly) {
        macPaintSymbol(painter, m_drawn->glyph, QRectF(f.center().x() - side / 2, f.center().y() - side / 2, side, side), ink);
        return;
    }
    const double top = f.top() + chipInsetV;
    macPaintSymbol(painter, m_drawn->glyph, QRectF(f.left() + chipInsetH + (chipGlyphW - side) / 2, top + (16 - side) / 2, side, side), ink);
    const double textLeft = f.left() + chipInsetH + chipGlyphW + chipSpacing;
    const double textWidth = std::max(0.0, f.right() - chipInsetH - textLeft);
    const int titleH = titleHeight(width());
    painter.setFont(chipTitleFont());
    painter.setPen(ink);
    painter.drawText(QRectF(textLeft, top, textWidth, titleH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_drawn->title);
    if (m_drawn->line && !m_drawn->showsProgress) {
        const QFont lineFont = chipLineFont();
        painter.setFont(lineFont);
        painter.setPen(macResolve(this, ThemeInkMetaStyle {}));
        const QRectF lineRect(textLeft, top + titleH + chipLineGap, textWidth, QFontMetrics(lineFont).height());
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(lineFont).elidedText(*m_drawn->line, Qt::ElideRight, int(textWidth)));
    }
}

namespace MacRailAwayUpdateMark {

MacRailUpdateChip* make(MacUpdateModel& model, MacUpdateNoticeModel& notice, QWidget* parent)
{
    auto* chip = new MacRailUpdateChip(model, notice, true, parent);
    chip->setGeometry(leading, top, 26, 26);
    return chip;
}

} // namespace MacRailAwayUpdateMark

} // namespace tev
