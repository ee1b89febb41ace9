#include "TevMac/Habits/MacQuitHabitFigure.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacQuitStandingCard.h"
#include "TevMac/Kit/MacSurfaces.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/MacWrittenWords.h"
#include "TevMac/Models/QuitHabitEdit.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tev {

void macCopyWords(const QString& words)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(words);
}

// ---- Figure

MacQuitHabitFigure::MacQuitHabitFigure(const Habit& habit, Date moment, Date now, std::function<void()> onEditSince,
                                       QWidget* parent)
    : QWidget(parent), m_onEditSince(std::move(onEditSince)), m_card(new MacQuitStandingCard)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    if (m_onEditSince) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QuitHabitText::editHabit());
        setAccessibleDescription(QuitHabitText::editHabit());
        setFocusPolicy(Qt::NoFocus);
    }
    setInputs(habit, moment, now);
}

void MacQuitHabitFigure::setInputs(const Habit& habit, Date moment, Date now)
{
    const MacQuitStanding standing = MacQuitFigures::standing(habit, moment, now, Calendar::current());
    m_card->setValues(standing.days, standing.progress, standing.line);
}

void MacQuitHabitFigure::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onEditSince && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onEditSince();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- Try record

class MacQuitTryRecord::Bar : public QWidget {
public:
    Bar(double share, bool isNow) : m_share(share), m_now(isNow)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double fill = MacQuitFigures::tryBarFill(m_share, width());
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(0, 0, fill, height()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, m_now ? macResolve(this, ThemeInkStyle {}) : macResolve(this, MacInkWashStyle {0.28}));
    }

private:
    double m_share;
    bool m_now;
};

MacQuitTryRecord::MacQuitTryRecord(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    macInstallPlanAccessibility();
    auto* words = new QWidget;
    auto* column = new QVBoxLayout(words);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new Bar(m_in.share, m_in.isNow));
    if (m_in.lesson) {
        m_lesson = macWrittenWords(*m_in.lesson);
        column->addWidget(m_lesson);
    }
    auto* record = new MacFilledRecord(m_in.caption, words);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(record);
    for (QWidget* child : findChildren<QWidget*>())
        macSetAccessible(child, MacAccessibleDescription::hidden());
    setAccessibleName(MacQuitFigures::tryAccessibleLabel(m_in.caption, m_in.lesson));
}

void MacQuitTryRecord::setActs(Acts acts)
{
    m_acts = std::move(acts);
}

QStringList MacQuitTryRecord::menuItems() const
{
    QStringList items;
    if (m_acts.write)
        items << *m_acts.write;
    if (m_acts.copies)
        items << QStringLiteral("Copy");
    return items;
}

void MacQuitTryRecord::runMenuItem(const QString& item)
{
    if (m_acts.write && item == *m_acts.write && m_acts.onWrite)
        m_acts.onWrite();
    else if (item == QStringLiteral("Copy") && m_acts.copies && m_in.lesson)
        macCopyWords(*m_in.lesson);
}

QStringList MacQuitTryRecord::planActionNames() const
{
    return m_acts.write ? QStringList {*m_acts.write} : QStringList {};
}

void MacQuitTryRecord::planDoAction(const QString& name)
{
    if (m_acts.write && name == *m_acts.write && m_acts.onWrite)
        m_acts.onWrite();
}

void MacQuitTryRecord::contextMenuEvent(QContextMenuEvent* event)
{
    const QStringList items = menuItems();
    if (items.isEmpty())
        return;
    QMenu menu;
    for (const QString& item : items)
        menu.addAction(item == QStringLiteral("Copy") ? tr("Copy") : item, this, [this, item] { runMenuItem(item); });
    menu.exec(event->globalPos());
}

void MacQuitTryRecord::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_acts.write && m_acts.onWrite) {
        m_acts.onWrite();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace tev
