#include "TevMac/Habits/MacQuitHabitCards.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Locale.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Store/OpenDay.h"

#include <QBoxLayout>
#include <QPainter>

namespace tev {

// ---- When choice

class MacQuitWhenChoice::Row : public MacPlainButton {
public:
    Row(const QString& title, QWidget* parent = nullptr) : MacPlainButton(parent)
    {
        m_check = new MacSymbolView(QStringLiteral("checkmark"), 12);
        macSetAccessible(m_check, MacAccessibleDescription::hidden());
        m_row = new MacEditorPanelRow(title, std::nullopt, Qt::AlignBaseline, m_check, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_row);
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
        setText(title);
        setAccessibleName(title);
        setFocusPolicy(Qt::TabFocus);
    }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        m_check->setInkOpacity(chosen ? 1 : 0);
        MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Button);
        d.selected = chosen;
        macSetAccessible(this, d);
    }
    double checkOpacity() const { return m_check->inkOpacity(); }
    QSize sizeHint() const override { return m_row->sizeHint(); }

protected:
    void paintFace(QPainter&) override {}

private:
    MacEditorPanelRow* m_row;
    MacSymbolView* m_check;
    bool m_chosen = false;
};

MacQuitWhenChoice::MacQuitWhenChoice(const QString& firstTitle, bool isEarlier, std::function<void(bool)> onChoose,
                                     QWidget* parent)
    : QWidget(parent), m_earlier(isEarlier), m_set(std::move(onChoose))
{
    auto* panel = new MacEditorPanel;
    m_first = new Row(firstTitle);
    m_second = new Row(ModelText::localized(QStringLiteral("Earlier")));
    panel->addRow(m_first);
    panel->addRow(m_second);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    connect(m_first, &QAbstractButton::clicked, this, [this] {
        setEarlier(false);
        if (m_set)
            m_set(false);
    });
    connect(m_second, &QAbstractButton::clicked, this, [this] {
        setEarlier(true);
        if (m_set)
            m_set(true);
    });
    setEarlier(isEarlier);
}

void MacQuitWhenChoice::setEarlier(bool earlier)
{
    m_earlier = earlier;
    m_first->setChosen(!earlier);
    m_second->setChosen(earlier);
}

QAbstractButton* MacQuitWhenChoice::firstRow() const
{
    return m_first;
}

QAbstractButton* MacQuitWhenChoice::earlierRow() const
{
    return m_second;
}

double MacQuitWhenChoice::checkOpacity(int row) const
{
    return (row == 0 ? m_first : m_second)->checkOpacity();
}

// ---- Moment row

QString MacQuitMomentRow::dayWord(Date day, Date openDay)
{
    const Calendar calendar = Calendar::current();
    const bool sameYear =
        calendar.component(CalendarComponent::year, day) == calendar.component(CalendarComponent::year, openDay);
    const QString text = localizedDateString(day, sameYear ? QStringLiteral("EEEMMMd") : QStringLiteral("yEEEMMMd"));
    return capitalizingFirstLetter(text, Locale::current());
}

MacQuitMomentRow::MacQuitMomentRow(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    auto* value = new QWidget;
    auto* line = new QHBoxLayout(value);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const Date openDay = m_in.openDay ? m_in.openDay() : currentOpenDay();
    m_chip = new MacEditorChip(dayWord(m_in.day, openDay), true, ModelText::localized(QStringLiteral("Change the day")),
                               [this] { openDayPopover(); });
    m_time = new MacEditorTimeField(ModelText::localized(QStringLiteral("When")), [this] {
        if (m_in.onCommitTime)
            m_in.onCommitTime();
    });
    m_time->setText(m_in.time);
    connect(m_time, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_in.time = text;
        if (m_in.onTimeEdited)
            m_in.onTimeEdited(text);
    });
    line->addWidget(m_chip);
    line->addWidget(m_time);
    auto* row = new MacEditorCardRow(m_in.label, value);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
}

void MacQuitMomentRow::setDay(Date day)
{
    m_in.day = day;
    m_chip->setTitle(dayWord(day, m_in.openDay ? m_in.openDay() : currentOpenDay()));
}

void MacQuitMomentRow::setTime(const QString& time)
{
    m_in.time = time;
    if (m_time->text() != time)
        m_time->setText(time);
}

void MacQuitMomentRow::openDayPopover()
{
    if (m_popover)
        return;
    MacDatePopover::Inputs inputs;
    inputs.selected = m_in.day;
    inputs.surface = MacDatePopover::Surface::ink;
    inputs.firstSelectableDay = m_in.firstDay;
    inputs.lastSelectableDay = m_in.now ? m_in.now() : Clock::current().now();
    inputs.today = m_in.openDay ? m_in.openDay() : currentOpenDay();
    inputs.returnPicksSelection = false;
    auto popover = std::make_shared<QPointer<MacDatePopover>>();
    QPointer<MacQuitMomentRow> self(this);
    // The popover closes before the pick reaches the owner.
    inputs.onPick = [self, popover](Date picked) {
        if (*popover)
            (*popover)->close();
        if (self && self->m_in.onPickDay)
            self->m_in.onPickDay(picked);
    };
    *popover = new MacDatePopover(std::move(inputs), m_chip);
    m_popover = *popover;
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->adjustSize();
    const QPoint anchor = m_chip->mapToGlobal(QPoint(m_chip->width() / 2, 0));
    m_popover->move(anchor.x() - m_popover->width() / 2, anchor.y() - m_popover->height());
    m_popover->show();
}

} // namespace tev
