#include "TevMac/Goals/MacGoalPage.h"

#include "TevMac/Goals/MacGoalRow.h"
#include "TevMac/Goals/MacGoalWords.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacPageNames.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace tev {

MacGoalPage::MacGoalPage(const Goal& item, Date today, MacGoalViewsContext context, Callbacks callbacks,
                         QWidget* parent)
    : QWidget(parent), m_item(item), m_today(today), m_cb(std::move(callbacks))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the fields and buttons inside are.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inset = new QWidget;
    inset->setAutoFillBackground(false);
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(18, 4, 18, 0);
    MacGoalDetail::Callbacks detail;
    detail.onEdit = [this] {
        if (m_cb.onEdit)
            m_cb.onEdit();
    };
    detail.onNotesEdited = [this] {
        if (m_cb.onNotesEdited)
            m_cb.onNotesEdited();
    };
    m_detail = new MacGoalDetail(item, today, context, std::move(detail));
    insetLayout->addWidget(m_detail);
    scroll->setWidget(inset);
    inset->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 32, 0, 36);
    foot->setSpacing(12);
    m_edit = new MacActionButton(GoalKindWords::editItemLabel(item.kind), {MacButtonRole::quiet, MacButtonSize::regular});
    m_complete = new MacActionButton(GoalKindWords::completionActTitle(item.kind, item.isCompleted),
                                     {MacButtonRole::secondary, MacButtonSize::regular});
    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        if (m_cb.onEdit)
            m_cb.onEdit();
    });
    connect(m_complete, &QAbstractButton::clicked, this, [this] {
        if (m_cb.onToggle)
            m_cb.onToggle();
    });
    foot->addWidget(m_edit);
    foot->addStretch(1);
    foot->addWidget(m_complete);
    column->addLayout(foot);
}

void MacGoalPage::setItem(const Goal& item, Date today)
{
    m_item = item;
    m_today = today;
    m_detail->setItem(item, today);
    m_edit->setText(GoalKindWords::editItemLabel(item.kind));
    m_complete->setText(GoalKindWords::completionActTitle(item.kind, item.isCompleted));
}

void MacGoalPage::takeWhenRequest(std::optional<Uuid>& request)
{
    if (!request || *request != m_item.id)
        return;
    request.reset();
    m_popover = macShowGoalDatePopover(m_complete, MacGoalWhenPopover::inputs(m_item, m_today, [this](Date day) {
        if (m_cb.onCompleteOn)
            m_cb.onCompleteOn(day);
    }));
}

QString MacGoalSetPage::title(int count, GoalKind kind)
{
    return ModelText::plural(kind == GoalKind::countdown ? QStringLiteral("%lld countdowns selected")
                                                         : QStringLiteral("%lld goals selected"),
                             count);
}

MacGoalSetPage::MacGoalSetPage(const std::vector<Goal>& items, GoalKind kind, const QString& completeTitle,
                               std::function<void()> onToggle, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 36);
    column->setSpacing(12);
    m_title = new MacTextView(title(int(items.size()), kind));
    m_title->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    m_title->setInk(macInk());
    m_title->setWraps(true);
    m_title->setAccessibleName(m_title->text());
    macSetAccessible(m_title, MacAccessibleDescription::of(QAccessible::Heading));
    column->addWidget(m_title);

    QStringList titles;
    for (const Goal& item : items)
        titles << item.title;
    const MacPageNames names = setPageNames(titles);
    auto* list = new QVBoxLayout;
    list->setSpacing(4);
    for (const QString& name : names.names) {
        auto* line = new MacTextView(name);
        line->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
        line->setInk(macReadInk());
        line->setElideMode(Qt::ElideRight);
        list->addWidget(line);
        m_names << line;
    }
    if (names.more > 0) {
        m_more = new MacTextView(ModelText::format(QStringLiteral("and %lld more"), {QString::number(names.more)}));
        m_more->setFont(TevFontMemo::system(13, TevFontMemo::Weight::regular));
        m_more->setInk(macMetaInk());
        list->addWidget(m_more);
    }
    column->addLayout(list);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 20, 0, 0);
    foot->setSpacing(12);
    auto* remove = new MacActionButton(ModelText::localized(QStringLiteral("Delete\u2026")),
                                       {MacButtonRole::quiet, MacButtonSize::regular});
    auto* toggle = new MacActionButton(completeTitle, {MacButtonRole::secondary, MacButtonSize::regular});
    connect(remove, &QAbstractButton::clicked, this, [onDelete] {
        if (onDelete)
            onDelete();
    });
    connect(toggle, &QAbstractButton::clicked, this, [onToggle] {
        if (onToggle)
            onToggle();
    });
    foot->addWidget(remove);
    foot->addStretch(1);
    foot->addWidget(toggle);
    column->addLayout(foot);
    column->addStretch(1);
}

QStringList MacGoalSetPage::listedNames() const
{
    QStringList out;
    for (const MacTextView* line : m_names)
        out << line->text();
    return out;
}

} // namespace tev
