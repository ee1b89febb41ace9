#include "TevMac/Kit/MacFootNotice.h"

#include "TevMac/Kit/MacAnnounce.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace tev {

namespace {

constexpr int fadeMilliseconds = 220;

// The action is copied first: running it may replace or delete the notice.
void run(std::function<void()> action)
{
    if (action)
        action();
}

} // namespace

MacFootNotice::MacFootNotice(Content content, QWidget* parent) : QFrame(parent), m_content(std::move(content))
{
    setFrameShape(QFrame::StyledPanel);
    setAccessibleDescription(tr("Notice"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_sentence = new QLabel(this);
    m_sentence->setWordWrap(true);
    m_link = new QPushButton(this);
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    connect(m_link, &QPushButton::clicked, this, [this] { run(m_content.link ? m_content.link->action : nullptr); });
    m_actRow = new QWidget(this);
    auto* acts = new QHBoxLayout(m_actRow);
    acts->setContentsMargins(0, 0, 0, 0);
    acts->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_sentence);
    layout->addWidget(m_link, 0, Qt::AlignLeft);
    layout->addWidget(m_actRow);
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setOpacity(1);
    setGraphicsEffect(m_fade);
    m_fadeIn = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeIn->setDuration(fadeMilliseconds);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    rebuild();
}

void MacFootNotice::setContent(Content content)
{
    const bool arrived = content.arrival != m_content.arrival;
    m_content = std::move(content);
    rebuild();
    if (arrived && isVisible())
        announce();
}

QString MacFootNotice::announcement(const QString& title, const std::optional<QString>& sentence)
{
    if (!sentence || sentence->isEmpty())
        return title;
    return title + QStringLiteral(". ") + *sentence;
}

QPushButton* MacFootNotice::actButton(int index) const
{
    if (index < 0 || std::size_t(index) >= m_actButtons.size())
        return nullptr;
    return m_actButtons[std::size_t(index)];
}

void MacFootNotice::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_reduceMotion) {
        m_fadeIn->stop();
        m_fade->setOpacity(1);
    } else {
        m_fadeIn->start();
    }
    announce();
}

void MacFootNotice::rebuild()
{
    m_title->setText(m_content.title);
    const bool hasSentence = m_content.sentence && !m_content.sentence->isEmpty();
    m_sentence->setText(hasSentence ? *m_content.sentence : QString());
    m_sentence->setVisible(hasSentence);
    m_link->setText(m_content.link ? m_content.link->title : QString());
    m_link->setVisible(m_content.link.has_value());

    for (QPushButton* b : m_actButtons)
        b->deleteLater();
    m_actButtons.clear();
    auto* row = static_cast<QHBoxLayout*>(m_actRow->layout());
    for (std::size_t i = 0; i < m_content.acts.size(); ++i) {
        const MacFootNoticeAct& act = m_content.acts[i];
        auto* button = new QPushButton(act.title, m_actRow);
        const bool dismiss = act.role == MacFootNoticeAct::Role::dismiss;
        button->setProperty("role", dismiss ? QStringLiteral("dismiss") : QStringLiteral("secondary"));
        button->setFlat(!dismiss);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i < m_content.acts.size())
                run(m_content.acts[i].action);
        });
        row->addWidget(button);
        m_actButtons.push_back(button);
    }
    m_actRow->setVisible(!m_actButtons.empty());
}

void MacFootNotice::announce()
{
    macAnnounce(this, announcement());
}

} // namespace tev
