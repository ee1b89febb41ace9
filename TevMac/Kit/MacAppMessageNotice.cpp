#include "MacAppMessageNotice.h"

#include "MacFootNoticeBand.h"
#include "MacPageListSource.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QResizeEvent>

#include <cmath>

namespace tev {

namespace MacAppMessageNoticeRule {

QString gotItTitle()
{
    return QCoreApplication::translate("MacAppMessageNotice", "Got it");
}

namespace {
std::optional<QUrl> macAppMessageUrl(const QString& text, bool secureOnly)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (!secureOnly && scheme == QLatin1String("http")))
        return url;
    return std::nullopt;
}
} // namespace

std::optional<QUrl> webURL(const std::optional<QString>& text)
{
    return text ? macAppMessageUrl(*text, false) : std::nullopt;
}

std::optional<QUrl> secureURL(const QString& text)
{
    return macAppMessageUrl(text, true);
}

std::vector<Act> acts(const std::optional<QString>& buttonText, const std::optional<QString>& buttonUrl)
{
    const QString title = buttonText.value_or(gotItTitle());
    if (!webURL(buttonUrl) || title == gotItTitle())
        return {Act{Act::Kind::acknowledge, title}};
    return {Act{Act::Kind::gotIt, {}}, Act{Act::Kind::acknowledge, title}};
}

} // namespace MacAppMessageNoticeRule

MacFootNotice::Content macAppMessageNoticeContent(
    const MacAppMessage& message, std::function<void()> onDismiss, std::function<void(const QUrl&)> openURL)
{
    namespace Rule = MacAppMessageNoticeRule;
    MacFootNotice::Content content;
    content.title = message.title;
    content.sentence = message.body;
    if (message.secondaryLink) {
        const QString url = message.secondaryLink->url;
        content.link = MacFootNoticeLink{message.secondaryLink->title, [url, openURL] {
                                             if (const auto u = Rule::secureURL(url))
                                                 openURL(*u);
                                         }};
    }
    for (const Rule::Act& act : Rule::acts(message.buttonText, message.buttonUrl)) {
        if (act.kind == Rule::Act::Kind::gotIt) {
            content.acts.push_back({Rule::gotItTitle(), MacFootNoticeAct::Role::secondary, onDismiss});
            continue;
        }
        const std::optional<QString> address = message.buttonUrl;
        content.acts.push_back({act.title, MacFootNoticeAct::Role::dismiss, [address, openURL, onDismiss] {
                                    if (const auto u = Rule::webURL(address))
                                        openURL(*u);
                                    onDismiss();
                                }});
    }
    return content;
}

QRectF macFootNoticeColumnRect(
    std::optional<double> listMeasure, std::optional<QRectF> listFrame, double horizontalPadding, double width, double height)
{
    if (listFrame && listFrame->width() > 0 && std::isfinite(listFrame->left()))
        return {listFrame->left() - 10, 0, listFrame->width() + 20, height};
    // Capped at the measure and centred like the page's list column.
    const double cap = listMeasure.value_or(760.0);
    const double inner = std::max(0.0, std::min(width - 2 * horizontalPadding, cap));
    return {(width - inner) / 2, 0, inner, height};
}

MacFootNoticeColumn::MacFootNoticeColumn(QWidget* card, double horizontalPadding, QWidget* parent)
    : QWidget(parent), m_card(card), m_padding(horizontalPadding)
{
    card->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MacFootNoticeColumn::setListMeasure(std::optional<double> measure)
{
    if (measure == m_measure)
        return;
    m_measure = measure;
    updateGeometry();
    resizeEvent(nullptr);
}

void MacFootNoticeColumn::setListFrame(std::optional<QRectF> frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    updateGeometry();
    resizeEvent(nullptr);
}

QRectF MacFootNoticeColumn::cardRect(double width) const
{
    const QRectF r = macFootNoticeColumnRect(m_measure, m_frame, m_padding, width, 0);
    return {r.x(), 0, r.width(), double(m_card->heightForWidth(int(r.width())))};
}

QSize MacFootNoticeColumn::sizeHint() const
{
    return {m_card->sizeHint().width() + int(2 * m_padding), heightForWidth(width() > 0 ? width() : 760)};
}

int MacFootNoticeColumn::heightForWidth(int width) const
{
    return int(std::ceil(cardRect(width).height()));
}

void MacFootNoticeColumn::resizeEvent(QResizeEvent*)
{
    m_card->setGeometry(cardRect(width()).toAlignedRect());
}

namespace {

// Lines the column up with the list whenever the list's column moves or resizes.
class MacFootNoticeListFollower final : public QObject {
public:
    MacFootNoticeListFollower(MacFootNoticeColumn* column, MacPageListSource* page, QObject* owner)
        : QObject(owner), m_column(column), m_page(page)
    {
        connect(page, &MacPageListSource::listChanged, this, [this] { follow(); });
        page->listWidget()->installEventFilter(this);
        follow();
    }
    void follow()
    {
        if (!m_page || !m_column)
            return;
        m_column->setListMeasure(m_page->listMeasure());
        m_column->setListFrame(m_page->listFrame(m_column));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            follow();
        return false;
    }

private:
    QPointer<MacFootNoticeColumn> m_column;
    QPointer<MacPageListSource> m_page;
};

} // namespace

void macFootNoticeFollowPage(MacFootNoticeColumn* column, MacPageListSource* page, QObject* owner)
{
    new MacFootNoticeListFollower(column, page, owner);
}

void MacAppMessageNoticeHost::followPage(MacPageListSource* page)
{
    macFootNoticeFollowPage(m_column, page, this);
}

MacAppMessageNoticeHost::MacAppMessageNoticeHost(QWidget* page, MacAppMessageFacts facts, QWidget* parent)
    : QObject(parent), m_facts(std::move(facts))
{
    openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_notice = new MacFootNotice({});
    m_column = new MacFootNoticeColumn(m_notice, 36);
    m_band = new MacFootNoticeBand(page, m_column, parent);
    refresh();
}

std::optional<MacAppMessage> MacAppMessageNoticeHost::shownMessage() const
{
    if (m_facts.isLocked() || !m_facts.showingMessage())
        return std::nullopt;
    return m_facts.currentMessage();
}

void MacAppMessageNoticeHost::refresh()
{
    const std::optional<MacAppMessage> message = shownMessage();
    if (message && message != m_shown) {
        const QString id = message->id;
        m_notice->setContent(macAppMessageNoticeContent(
            *message, [this, id] { m_facts.dismiss(id); refresh(); }, [this](const QUrl& u) { openURL(u); }));
    }
    m_shown = message;
    m_band->setPresented(message.has_value());
    // One view per showing: a card that comes back after the lock is not a new view.
    if (message && m_viewRecorded != message->id) {
        m_viewRecorded = message->id;
        m_facts.recordViewIfNew(message->id);
    }
}

} // namespace tev
