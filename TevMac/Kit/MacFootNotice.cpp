#include "TevMac/Kit/MacFootNotice.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacPaperPanel.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <cmath>

namespace tev {

namespace {

constexpr double noticePadding = 16;
constexpr double noticeActionGap = 12;
constexpr double noticeRowSpacing = 18;
constexpr double noticeStackSpacing = 8;
constexpr double noticeOneRowMinimum = 288;

// The action is copied first: running it may replace or delete the notice.
void noticeRun(std::function<void()> action)
{
    if (action)
        action();
}

QSizeF noticeIdeal(const QWidget* w)
{
    return QSizeF(w->sizeHint());
}

} // namespace

struct MacFootNotice::Placement {
    QRectF words;
    QRectF link;
    std::vector<QRectF> acts;
    double height = 0;
    Arrangement arrangement = Arrangement::stacked;
    bool actsStacked = false;
};

MacFootNotice::MacFootNotice(Content content, QWidget* parent) : QFrame(parent), m_content(std::move(content))
{
    // Minimum, not Fixed: layouts cap a fixed widget at its hint's height, which is the height
    // at one width only.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleDescription(tr("Notice"));
    // Placed by hand: a layout here would answer the notice's height for its width instead of
    // the notice itself.
    m_panel = new MacPaperPanel(12, this);
    m_card = new QWidget;
    m_panel->setContent(m_card);

    m_words = new QWidget(m_card);
    m_title = new MacTextView(QString(), m_words);
    m_title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::bold));
    m_title->setWraps(true);
    m_title->setInk(macInk());
    macSetAccessible(m_title, MacAccessibleDescription::of(QAccessible::Heading));
    m_sentence = new MacSentenceText(QString(), 540, 2, false, m_words);
    m_sentence->words()->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::regular));
    m_sentence->words()->setInk(macReadInk());
    m_sentence->words()->setLineSpacing(3);

    m_oldWords = new QLabel(m_card);
    m_oldWords->hide();
    m_oldWords->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_oldFade = new QGraphicsOpacityEffect(m_oldWords);
    m_oldWords->setGraphicsEffect(m_oldFade);
    m_wordsFade = new QGraphicsOpacityEffect(m_words);
    m_wordsFade->setEnabled(false);
    m_words->setGraphicsEffect(m_wordsFade);

    m_link = new MacInkButton(QString(), MacInkButton::Options {}, m_card);
    m_link->setLabelFont(TevFontMemo::system(13.5, TevFontMemo::Weight::semibold));
    connect(m_link, &QAbstractButton::clicked, this, [this] { noticeRun(m_content.link ? m_content.link->action : nullptr); });
    rebuild();
}

void MacFootNotice::setReduceMotion(bool on)
{
    MacEnvironment::set<MacEnv::ReduceMotion>(this, on);
}

bool MacFootNotice::reduceMotion() const
{
    return macReduceMotion(this);
}

void MacFootNotice::setContent(Content content)
{
    const bool arrived = content.arrival != m_content.arrival;
    const bool fades = arrived && isVisible();
    if (fades) {
        m_oldWords->setPixmap(m_words->grab());
        m_oldWords->setGeometry(m_words->geometry());
    }
    m_content = std::move(content);
    rebuild();
    if (fades) {
        crossFade();
        announce();
    }
}

QString MacFootNotice::announcement(const QString& title, const std::optional<QString>& sentence)
{
    if (!sentence || sentence->isEmpty())
        return title;
    return title + QStringLiteral(". ") + *sentence;
}

MacInkButton* MacFootNotice::actButton(int index) const
{
    if (index < 0 || std::size_t(index) >= m_actButtons.size())
        return nullptr;
    return m_actButtons[std::size_t(index)];
}

bool MacFootNotice::isCrossFading() const
{
    return m_swap && m_swap->state() == QAbstractAnimation::Running;
}

void MacFootNotice::crossFade()
{
    if (!m_swap) {
        m_swap = new QVariantAnimation(this);
        m_swap->setStartValue(0.0);
        m_swap->setEndValue(1.0);
        connect(m_swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const double t = v.toDouble();
            m_wordsFade->setOpacity(t);
            m_oldFade->setOpacity(1 - t);
        });
        connect(m_swap, &QVariantAnimation::finished, this, [this] {
            m_oldWords->hide();
            m_wordsFade->setEnabled(false);
        });
    }
    const MacAnimation curve = MacAnimation::ease(MacAnimation::Kind::easeOut, reduceMotion() ? 0.15 : 0.22);
    m_swap->stop();
    m_swap->setDuration(curve.durationMs());
    m_swap->setEasingCurve(QEasingCurve::OutQuad);
    m_wordsFade->setEnabled(true);
    m_wordsFade->setOpacity(0);
    m_oldFade->setOpacity(1);
    m_oldWords->show();
    m_oldWords->raise();
    m_swap->start();
}

void MacFootNotice::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    relayout();
    announce();
}

void MacFootNotice::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout();
}

bool MacFootNotice::event(QEvent* event)
{
    // The panel's shadow room follows its environment and window.
    if (event->type() == MacEnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange) {
        m_placed.reset();
        updateGeometry();
    }
    return QFrame::event(event);
}

void MacFootNotice::rebuild()
{
    m_placed.reset();
    m_title->setText(m_content.title);
    const bool hasSentence = m_content.sentence && !m_content.sentence->isEmpty();
    m_sentence->setText(hasSentence ? keepingHyphenatedWordsTogether(*m_content.sentence) : QString());
    m_sentence->setVisible(hasSentence);
    m_link->setText(m_content.link ? m_content.link->title : QString());
    m_link->setVisible(m_content.link.has_value());

    for (MacInkButton* b : m_actButtons)
        b->deleteLater();
    m_actButtons.clear();
    for (std::size_t i = 0; i < m_content.acts.size(); ++i) {
        const MacFootNoticeAct& act = m_content.acts[i];
        const bool dismiss = act.role == MacFootNoticeAct::Role::dismiss;
        MacInkButton::Options options;
        options.hoverStyle = dismiss ? MacInkButton::HoverStyle::pill : MacInkButton::HoverStyle::ramp;
        auto* button = new MacInkButton(act.title, options, m_card);
        button->setLabelFont(TevFontMemo::system(13.5, TevFontMemo::Weight::semibold));
        button->setProperty("role", dismiss ? QStringLiteral("dismiss") : QStringLiteral("secondary"));
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (i < m_content.acts.size())
                noticeRun(m_content.acts[i].action);
        });
        button->show();
        m_actButtons.push_back(button);
    }
    setAccessibleName(announcement());
    updateGeometry();
    relayout();
}

const MacFootNotice::Placement& MacFootNotice::place(double width) const
{
    if (m_placed && width == m_placedFor)
        return *m_placed;
    m_placed = std::make_shared<Placement>();
    m_placedFor = width;
    Placement& out = *m_placed;
    const QMargins room = m_panel->shadowRoom();
    const double x0 = room.left() + noticePadding;
    const double y0 = room.top() + noticePadding;
    const double w = std::max(0.0, width - room.left() - room.right() - 2 * noticePadding);
    const bool hasSentence = !m_sentence->isHidden();
    auto wordsHeight = [&](double at) {
        double h = m_title->heightAt(at);
        if (hasSentence)
            h += 4 + m_sentence->heightForWidth(int(std::floor(at)));
        return h;
    };
    const bool hasLink = m_content.link.has_value();
    double bottom = y0;

    if (!hasLink && m_actButtons.size() == 1) {
        // The words' ideal width is the whole text on one line.
        const double wordsIdeal = std::max(m_title->naturalWidth(), hasSentence ? m_sentence->naturalWidth() : 0.0);
        const QSizeF button = noticeIdeal(m_actButtons.front());
        if (wordsIdeal + noticeActionGap + button.width() <= w) {
            const double wh = wordsHeight(wordsIdeal);
            const double rowH = std::max(wh, button.height());
            out.arrangement = Arrangement::compactRow;
            out.words = QRectF(x0, y0 + (rowH - wh) / 2, wordsIdeal, wh);
            out.acts.push_back(QRectF(QPointF(x0 + w - button.width(), y0 + (rowH - button.height()) / 2), button));
            out.height = y0 + rowH + noticePadding + room.bottom();
            return out;
        }
    }

    const double wh = wordsHeight(w);
    out.words = QRectF(x0, y0, w, wh);
    bottom = y0 + wh;
    if (hasLink || !m_actButtons.empty()) {
        double y = bottom + noticeActionGap;
        double actsRowW = 0, actsRowH = 0, actsColW = 0, actsColH = 0;
        for (const MacInkButton* b : m_actButtons) {
            const QSizeF s = noticeIdeal(b);
            actsRowW += s.width() + (actsRowW > 0 ? noticeRowSpacing : 0);
            actsRowH = std::max(actsRowH, s.height());
            actsColW = std::max(actsColW, s.width());
            actsColH += s.height() + (actsColH > 0 ? noticeStackSpacing : 0);
        }
        const QSizeF link = hasLink ? noticeIdeal(m_link) : QSizeF();
        const double rowIdeal = link.width() + (hasLink && actsRowW > 0 ? noticeRowSpacing : 0) + actsRowW;
        auto placeActs = [&](double top, bool stacked) {
            double x = x0 + w - actsRowW;
            double yy = top;
            for (const MacInkButton* b : m_actButtons) {
                const QSizeF s = noticeIdeal(b);
                if (stacked) {
                    out.acts.push_back(QRectF(QPointF(x0 + w - s.width(), yy), s));
                    yy += s.height() + noticeStackSpacing;
                } else {
                    out.acts.push_back(QRectF(QPointF(x, top + (actsRowH - s.height()) / 2), s));
                    x += s.width() + noticeRowSpacing;
                }
            }
        };
        if (std::max(rowIdeal, noticeOneRowMinimum) <= w) {
            out.arrangement = Arrangement::oneRow;
            const double rowH = std::max(link.height(), actsRowH);
            if (hasLink)
                out.link = QRectF(QPointF(x0, y + (rowH - link.height()) / 2), link);
            placeActs(y, false);
            bottom = y + rowH;
        } else {
            out.arrangement = Arrangement::stacked;
            if (hasLink) {
                out.link = QRectF(QPointF(x0, y), link);
                y += link.height() + (m_actButtons.empty() ? 0 : noticeStackSpacing);
            }
            out.actsStacked = actsRowW > w;
            placeActs(y, out.actsStacked);
            bottom = y + (m_actButtons.empty() ? 0 : out.actsStacked ? actsColH : actsRowH);
        }
    }
    out.height = bottom + noticePadding + room.bottom();
    return out;
}

void MacFootNotice::relayout()
{
    m_panel->setGeometry(rect());
    const Placement p = place(width());
    m_arrangement = p.arrangement;
    m_actsStacked = p.actsStacked;
    // The card is the panel's content, offset by the shadow room.
    const QPoint shift = -QPoint(m_panel->shadowRoom().left(), m_panel->shadowRoom().top());
    m_words->setGeometry(p.words.toAlignedRect().translated(shift));
    const int ww = m_words->width();
    const int th = int(std::ceil(m_title->heightAt(ww)));
    m_title->setGeometry(0, 0, ww, th);
    if (!m_sentence->isHidden())
        m_sentence->setGeometry(0, th + 4, ww, m_sentence->heightForWidth(ww));
    if (m_link->isVisible() || m_content.link)
        m_link->setGeometry(p.link.toAlignedRect().translated(shift));
    for (std::size_t i = 0; i < m_actButtons.size() && i < p.acts.size(); ++i)
        m_actButtons[i]->setGeometry(p.acts[i].toAlignedRect().translated(shift));
}

QSize MacFootNotice::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

QSize MacFootNotice::minimumSizeHint() const
{
    return QSize(160, 0);
}

int MacFootNotice::heightForWidth(int width) const
{
    return int(std::ceil(place(width).height));
}

void MacFootNotice::announce()
{
    macAnnounce(this, announcement());
}

} // namespace tev
