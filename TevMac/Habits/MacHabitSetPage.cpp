#include "TevMac/Habits/MacHabitSetPage.h"

#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageNames.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tev {

MacHabitSetPage::MacHabitSetPage(std::vector<Habit> habits, Actions actions, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const int count = int(habits.size());
    m_headline = new MacTextView(ModelText::plural(QStringLiteral("%lld habits selected"), count), this);
    m_headline->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    m_headline->setInk(macInk());
    m_headline->setLineSpacing(3);
    m_headline->setWraps(true);
    m_headline->setAccessibleName(m_headline->text());
    macSetAccessible(m_headline, MacAccessibleDescription::of(QAccessible::Heading));
    column->addWidget(m_headline);
    column->addSpacing(12);

    QStringList titles;
    for (const Habit& habit : habits)
        titles << habit.title;
    const MacPageNames names = setPageNames(titles);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (const QString& title : names.names) {
        auto* line = new MacTextView(title, this);
        line->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
        line->setInk(macReadInk());
        line->setWraps(false);
        line->setElideMode(Qt::ElideRight);
        line->setMinimumWidth(1);
        line->setAccessibleName(title);
        list->addWidget(line);
        m_names.push_back(line);
    }
    if (names.more >= 1) {
        m_more = new MacTextView(ModelText::plural(QStringLiteral("and %lld more"), names.more), this);
        m_more->setFont(TevFontMemo::system(13, TevFontMemo::Weight::regular));
        m_more->setInk(macMetaInk());
        m_more->setAccessibleName(m_more->text());
        list->addWidget(m_more);
    }
    column->addLayout(list);
    column->addSpacing(32);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const auto add = [&](const QString& title, std::function<void()> action) {
        auto* button = new MacActionButton(ModelText::localized(title),
                                           MacActionButton::Options{MacButtonRole::quiet, MacButtonSize::regular}, this);
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.push_back(button);
    };
    if (actions.archive)
        add(QStringLiteral("Archive"), actions.archive);
    if (actions.unarchive)
        add(QStringLiteral("Unarchive"), actions.unarchive);
    add(QStringLiteral("Delete\u2026"), actions.remove);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

} // namespace tev
