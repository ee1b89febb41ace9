#include "TevMac/Kit/MacGate.h"

#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tev {

MacGateTitle::MacGateTitle(const QString& text, QWidget* parent) : MacTextView(text, parent)
{
    setFont(TevFontMemo::serif(22, TevFontMemo::Weight::bold));
    setWraps(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setInk(macInk());
    setAccessibleName(text);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading, QStringLiteral("2")));
}

void MacGateTitle::setTitle(const QString& text)
{
    if (text == this->text())
        return;
    setText(text);
    setAccessibleName(text);
    if (isVisible())
        macAnnounce(this, text);
}

void MacGateTitle::showEvent(QShowEvent* event)
{
    MacTextView::showEvent(event);
    macAnnounce(this, text());
}

MacGate::MacGate(const QString& title, const std::optional<QString>& line, QWidget* acts, QWidget* parent)
    : QWidget(parent), m_title(new MacGateTitle(title, this)), m_line(new MacTextView(QString(), this)), m_acts(acts)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addStretch(1);
    m_stack = new QVBoxLayout;
    m_stack->setSpacing(14);
    outer->addLayout(m_stack);
    outer->addStretch(1);
    m_line->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::regular));
    m_line->setWraps(true);
    m_line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_line->setInk(macReadInk());
    m_stack->addWidget(m_title);
    m_stack->addWidget(m_line);
    if (acts)
        m_stack->addWidget(acts, 0, Qt::AlignHCenter);
    setLine(line);
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
    m_fadeIn = new MacAnimatedValue(this, 1);
    m_fadeIn->onChange = [this](double v) {
        m_fade->setOpacity(v);
        m_fade->setEnabled(v < 1);
    };
}

void MacGate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_fadeIn->jumpTo(0);
    m_fadeIn->animateTo(1, MacMotion::hover());
}

void MacGate::setTitle(const QString& title)
{
    m_title->setTitle(title);
}

void MacGate::setLine(const std::optional<QString>& line)
{
    const bool shows = line && !line->isEmpty();
    m_line->setText(shows ? *line : QString());
    m_line->setVisible(shows);
    refreshGap();
}

void MacGate::setActs(QWidget* acts)
{
    if (m_acts)
        m_acts->deleteLater();
    m_acts = acts;
    if (acts) {
        m_stack->addWidget(acts, 0, Qt::AlignHCenter);
        acts->show();
    }
    refreshGap();
}

QWidget* MacGate::takeActs()
{
    QWidget* acts = m_acts;
    if (acts)
        m_stack->removeWidget(acts);
    m_acts = nullptr;
    return acts;
}

int MacGate::actsGap() const
{
    return m_line->isHidden() ? 0 : 6;
}

void MacGate::refreshGap()
{
    if (m_acts)
        m_acts->setContentsMargins(0, actsGap(), 0, 0);
}

namespace MacUnlockTitleRule {

Case caseFor(bool biometryUsable, const QString& biometryName, Surface surface)
{
    if (biometryUsable && biometryName == QLatin1String("Touch ID"))
        return Case::touchID;
    return surface == Surface::app ? Case::app : Case::section;
}

QString buttonTitle(Case which)
{
    switch (which) {
    case Case::touchID: return QCoreApplication::translate("MacUnlockTitleRule", "Unlock with Touch ID");
    case Case::app: return QCoreApplication::translate("MacUnlockTitleRule", "Unlock Tev");
    case Case::section: return QCoreApplication::translate("MacUnlockTitleRule", "Unlock");
    }
    return {};
}

} // namespace MacUnlockTitleRule

MacLockGateBody::MacLockGateBody(const QString& title, MacUnlockTitleRule::Surface surface, std::function<void()> action,
                                 MacLockGateFacts facts, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_action(std::move(action)), m_facts(facts),
      m_gate(new MacGate(title, std::nullopt, nullptr, this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_gate);
    rebuild();
}

void MacLockGateBody::setFacts(const MacLockGateFacts& facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    rebuild();
}

void MacLockGateBody::setPasswordNeededActs(QWidget* acts)
{
    if (m_passwordNeeded && m_passwordNeeded != acts)
        m_passwordNeeded->deleteLater();
    m_passwordNeeded = acts;
    rebuild();
}

void MacLockGateBody::rebuild()
{
    QWidget* old = m_gate->takeActs();
    if (old && old != m_passwordNeeded)
        old->deleteLater();
    m_unlock = nullptr;
    if (m_facts.ownerAuthStatus == MacLockGateFacts::OwnerAuth::passcodeNotSet) {
        // No unlock the owner could pass: offer the way to set a password instead.
        m_gate->setLine(std::nullopt);
        if (m_passwordNeeded)
            m_gate->setActs(m_passwordNeeded);
        return;
    }
    if (m_passwordNeeded) {
        // Kept for when the status flips back, hidden while the unlock button shows.
        m_passwordNeeded->setParent(this);
        m_passwordNeeded->hide();
    }
    //: The line under a lock's title, for the app's lock and for a locked section.
    m_gate->setLine(QCoreApplication::translate("MacLockGateBody", "Only you can open it."));
    const QString title = MacUnlockTitleRule::buttonTitle(
        MacUnlockTitleRule::caseFor(m_facts.biometryUsable, m_facts.biometryName, m_surface));
    auto* button = new MacActionButton(title, { MacButtonRole::primary, MacButtonSize::regular });
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (auto action = m_action)
            action();
    });
    m_gate->setActs(button);
    m_unlock = button;
}

void MacLockGateBody::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_unlock && m_unlock->isEnabled()) {
        m_unlock->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tev
