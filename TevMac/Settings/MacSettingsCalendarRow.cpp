#include "TevMac/Settings/MacSettingsCalendarRow.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <string_view>

namespace tev {

namespace {

constexpr int calendarDotSize = 10;

// The calendar's colour as a filled circle; not read by assistive technology.
class MacCalendarDot final : public QWidget {
public:
    MacCalendarDot(const MacSettingsCalendarRow* row, QWidget* parent) : QWidget(parent), m_row(row)
    {
        setFixedSize(calendarDotSize, calendarDotSize);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_row->dotColor());
        p.drawEllipse(QRectF(rect()));
    }

private:
    const MacSettingsCalendarRow* m_row;
};

bool isRegisterChange(QEvent* e)
{
    return e->type() == QEvent::ParentChange
        || (e->type() == MacEnvironmentChangeEvent::eventType()
            && std::string_view(static_cast<MacEnvironmentChangeEvent*>(e)->key()) == MacEnv::RowRegister::name);
}

} // namespace

MacSettingsCalendarRow::MacSettingsCalendarRow(MacCalendarChoice calendar, std::function<bool()> isShown,
                                               std::function<void(bool)> setShown, QWidget* parent)
    : QWidget(parent), m_calendar(std::move(calendar)), m_isShown(std::move(isShown)), m_setShown(std::move(setShown))
{
    setObjectName(QStringLiteral("mac.settings.calendar"));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    auto* lead = new QHBoxLayout;
    lead->setSpacing(10);
    m_dot = new MacCalendarDot(this, this);
    lead->addWidget(m_dot, 0, Qt::AlignVCenter);
    // The title as the calendar names it, never translated.
    m_title = new MacTextView(m_calendar.title, this);
    m_title->setInk(macInk());
    lead->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addLayout(lead);
    row->addSpacing(12);
    row->addStretch(1);
    m_switch = new MacSwitch(m_calendar.title, this);
    m_switch->setCheckable(true);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_writing && m_setShown)
            m_setShown(on);
    });
    applyRegister();
    refresh();
}

MacSettingsCalendarRow* MacSettingsCalendarRow::bound(MacCalendarList& list, const MacCalendarChoice& calendar,
                                                      QWidget* parent)
{
    QPointer<MacCalendarList> owner(&list);
    const QString id = calendar.id;
    auto* row = new MacSettingsCalendarRow(
        calendar, [owner, id] { return !owner || !owner->hidden().contains(id); },
        [owner, id](bool shown) {
            if (owner)
                owner->setVisible(shown, id);
        },
        parent);
    connect(&list, &MacCalendarList::hiddenChanged, row, &MacSettingsCalendarRow::refresh);
    return row;
}

QColor MacSettingsCalendarRow::dotColor() const
{
    return m_calendar.color.isValid() ? m_calendar.color : macResolve(this, ThemeInkMetaStyle {});
}

void MacSettingsCalendarRow::refresh()
{
    const bool shown = m_isShown ? m_isShown() : true;
    if (m_switch->isChecked() == shown)
        return;
    m_writing = true;
    m_switch->setChecked(shown);
    m_writing = false;
}

void MacSettingsCalendarRow::applyRegister()
{
    const bool page = MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
    m_title->setFont(TevFontMemo::system(page ? 15 : 13.5, TevFontMemo::Weight::medium));
    const int vertical = page ? 11 : 9;
    layout()->setContentsMargins(0, vertical, 0, vertical);
    setMinimumHeight(page ? 44 : 0);
    updateGeometry();
}

bool MacSettingsCalendarRow::event(QEvent* event)
{
    if (isRegisterChange(event))
        applyRegister();
    return QWidget::event(event);
}

} // namespace tev
