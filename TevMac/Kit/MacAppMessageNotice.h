#pragma once

#include "MacFootNotice.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tev {

class MacFootNoticeBand;
class MacPageListSource;

// The backend's message to the person, as the notice shows it.
struct MacAppMessage {
    struct Link {
        QString title;
        QString url;
        bool operator==(const Link&) const = default;
    };
    QString id;
    QString title;
    QString body;
    std::optional<QString> buttonText;
    std::optional<QString> buttonUrl;
    std::optional<Link> secondaryLink;
    bool operator==(const MacAppMessage&) const = default;
};

namespace MacAppMessageNoticeRule {

struct Act {
    enum class Kind { acknowledge, gotIt };
    Kind kind = Kind::gotIt;
    QString title; // the button's, for acknowledge
    bool operator==(const Act& o) const { return kind == o.kind && (kind == Kind::gotIt || title == o.title); }
};

QString gotItTitle();
// An http or https address (scheme compared case-insensitively); none otherwise.
std::optional<QUrl> webURL(const std::optional<QString>& text);
// Only https.
std::optional<QUrl> secureURL(const QString& text);
std::vector<Act> acts(const std::optional<QString>& buttonText, const std::optional<QString>& buttonUrl);

// What holds the other page-foot notices back: the store is unavailable, the session ended
// pending sign-in, the master-key re-entry shows.
struct CoordinatorBlocks {
    bool storeUnavailable = false;
    bool sessionEndedPendingReauth = false;
    bool showingMEKReauth = false;
    bool any() const { return storeUnavailable || sessionEndedPendingReauth || showingMEKReauth; }
    bool operator==(const CoordinatorBlocks&) const = default;
};

} // namespace MacAppMessageNoticeRule

// The card's content: the message's words, its acts (each ending with onDismiss, the
// acknowledge act opening the button's web address first) and its secondary link (https only,
// leaving the notice up).
MacFootNotice::Content macAppMessageNoticeContent(
    const MacAppMessage& message, std::function<void()> onDismiss, std::function<void(const QUrl&)> openURL);

// Where a foot notice's card goes: across the page's list frame widened by 10 points each side
// when there is a usable frame; otherwise padded by `horizontalPadding` and capped at the list
// measure (760 points without one), centred like the list column. In `width` of the band.
QRectF macFootNoticeColumnRect(
    std::optional<double> listMeasure, std::optional<QRectF> listFrame, double horizontalPadding, double width, double height);

// Holds a foot notice's card and places it by macFootNoticeColumnRect.
class MacFootNoticeColumn : public QWidget {
    Q_OBJECT
public:
    MacFootNoticeColumn(QWidget* card, double horizontalPadding, QWidget* parent = nullptr);
    void setListMeasure(std::optional<double> measure);
    // In the coordinates of the page column ("macPageSlot"); this widget is assumed to span it.
    void setListFrame(std::optional<QRectF> frame);
    QWidget* card() const { return m_card; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect(double width) const;
    QWidget* m_card;
    double m_padding;
    std::optional<double> m_measure;
    std::optional<QRectF> m_frame;
};

// Keeps a foot notice's column lined up with the page's list: at once, when the page says its
// list changed, and when the list's widget moves or resizes, for as long as `owner` lives.
void macFootNoticeFollowPage(MacFootNoticeColumn* column, MacPageListSource* page, QObject* owner);

// What the notice reads of the message service and the app lock.
struct MacAppMessageFacts {
    std::function<std::optional<MacAppMessage>()> currentMessage = [] { return std::optional<MacAppMessage>(); };
    std::function<bool()> showingMessage = [] { return false; };
    std::function<bool()> isLocked = [] { return false; };
    std::function<void(const QString&)> dismiss = [](const QString&) {};
    std::function<void(const QString&)> recordViewIfNew = [](const QString&) {};
};

// The app message at the foot of the page the main window shows, lined up with its list.
// Call refresh() when the service or the lock changes.
class MacAppMessageNoticeHost : public QObject {
    Q_OBJECT
public:
    // Wraps `page` in a foot-notice band that carries the card.
    MacAppMessageNoticeHost(QWidget* page, MacAppMessageFacts facts, QWidget* parent = nullptr);

    // Opens addresses; QDesktopServices::openUrl unless replaced.
    std::function<void(const QUrl&)> openURL;

    std::optional<MacAppMessage> shownMessage() const;
    void refresh();
    // Lines the card up with the page's list: its measure, and its frame while the companion
    // column shows.
    void followPage(MacPageListSource* page);
    MacFootNoticeBand* band() const { return m_band; }
    MacFootNotice* notice() const { return m_notice; }
    MacFootNoticeColumn* column() const { return m_column; }

private:
    MacAppMessageFacts m_facts;
    MacFootNotice* m_notice = nullptr;
    MacFootNoticeColumn* m_column = nullptr;
    MacFootNoticeBand* m_band = nullptr;
    std::optional<MacAppMessage> m_shown;
    std::optional<QString> m_viewRecorded;
};

} // namespace tev
