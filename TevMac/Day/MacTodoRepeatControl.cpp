#include "TevMac/Day/MacTodoRepeatControl.h"

#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Kit/MacHabitDaysPicker.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Theme/ThemeShapeStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/TodoRepeatBookkeeping.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <QVBoxLayout>

namespace tev {

namespace {

// A choice row of the tray: a check mark's column, the title and an optional detail under it
// (both starting at the same edge), a wash while hovered.
class RepeatTrayRow final : public MacPlainButton {
public:
    RepeatTrayRow(const QString& title, QWidget* parent) : MacPlainButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setDetail(const QString& detail)
    {
        if (detail == m_detail)
            return;
        m_detail = detail;
        setAccessibleDescription(detail);
        updateGeometry();
        update();
    }
    const QString& detail() const { return m_detail; }
    QSize sizeHint() const override
    {
        const QFontMetricsF title(titleFont());
        const QFontMetricsF detail(detailFont());
        const int lines = m_detail.isEmpty() ? 0 : int(m_detail.count(u'\n')) + 1;
        const double width = std::max(title.horizontalAdvance(text()), detailWidth());
        return QSize(int(std::ceil(textStart() + width + 8)),
                     int(std::ceil(2 * 6 + title.height() + (lines ? 2 + lines * detail.height() : 0))));
    }

protected:
    void paintFace(QPainter& p) override
    {
        const ThemeEnvironmentValues env = themeEnvironment();
        const QRectF r(rect());
        if (isHot())
            p.fillPath(macRoundedRect(r, 8), macColor(MacWashStyle{0.14}.resolve(env)));
        const QColor ink = macColor(ThemeInkStyle{}.resolve(env));
        const QFontMetricsF title(titleFont());
        if (isChecked()) {
            const double side = macSymbolSide(12);
            macPaintSymbol(p, QStringLiteral("checkmark"), QRectF(8, 6 + (title.height() - side) / 2, side, side), ink);
        }
        p.setFont(titleFont());
        p.setPen(ink);
        p.drawText(QPointF(textStart(), 6 + title.ascent()), text());
        if (!m_detail.isEmpty()) {
            p.setFont(detailFont());
            p.setPen(macColor(ThemeInkMetaStyle{}.resolve(env)));
            const QFontMetricsF detail(detailFont());
            double y = 6 + title.height() + 2;
            for (const QString& line : m_detail.split(u'\n')) {
                p.drawText(QPointF(textStart(), y + detail.ascent()), line);
                y += detail.height();
            }
        }
    }
    void stateChanged() override { update(); }
    void checkStateSet() override { update(); }
    double haloRadius() const override { return 11; }

private:
    static QFont titleFont() { return TevFontMemo::system(14, TevFontMemo::Weight::regular); }
    static QFont detailFont() { return TevFontMemo::system(12, TevFontMemo::Weight::regular); }
    static double textStart() { return 8 + macSymbolSide(12) + 8; }
    double detailWidth() const
    {
        double width = 0;
        for (const QString& line : m_detail.split(u'\n'))
            width = std::max(width, QFontMetricsF(detailFont()).horizontalAdvance(line));
        return width;
    }
    QString m_detail;
};

} // namespace

std::set<std::int64_t> validWeekdays(const std::set<std::int64_t>& days)
{
    std::set<std::int64_t> valid;
    for (const auto d : days)
        if (d >= 1 && d <= 7)
            valid.insert(d);
    return valid;
}

QString todoRepeatTrayHeadline(const TodoRepeatChoice& choice, int firstWeekday)
{
    switch (choice.kind) {
    case TodoRepeatChoice::Kind::weekly:
        return choice.controlLabel(firstWeekday);
    case TodoRepeatChoice::Kind::other:
        return ModelText::localized(QStringLiteral("Custom"));
    case TodoRepeatChoice::Kind::monthly:
    case TodoRepeatChoice::Kind::never:
        break;
    }
    return ModelText::localized(QStringLiteral("Which days?"));
}

QString todoRepeatMonthlyRowDetail(const TodoRepeatChoice& choice, const TodoRepeatDay& startDay)
{
    const std::int64_t day = choice.kind == TodoRepeatChoice::Kind::monthly ? choice.dayOfMonth : startDay.day();
    QString detail = TodoRepeatChoice::monthlyControlLabel(day);
    if (day >= 29)
        detail += u'\n' + ModelText::localized(QStringLiteral("In shorter months, on the last day."));
    return detail;
}

MacTodoRepeatControl::MacTodoRepeatControl(const TodoRepeatChoice& choice, Date day, bool isOpen,
                                           std::function<void(const TodoRepeatChoice&)> onChange, QWidget* parent)
    : QWidget(parent)
    , m_choice(choice)
    , m_day(day)
    , m_open(isOpen)
    , m_onChange(std::move(onChange))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel = new MacEditorPanel(this);
    const QString help = ModelText::localized(QStringLiteral("Choose how this to-do repeats"));
    m_chip = new MacEditorChip(QString(), true, help, [this] { toggleOpen(); });
    m_chip->setAccessibleDescription(help);
    panel->addRow(new MacEditorPanelRow(ModelText::localized(QStringLiteral("Repeat")), std::nullopt,
                                        Qt::AlignTop, m_chip));

    m_tray = new QWidget(panel);
    auto* tray = new QVBoxLayout(m_tray);
    tray->setContentsMargins(0, 8, 0, 12);
    tray->setSpacing(12);
    m_headline = new QLabel(m_tray);
    m_headline->setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    tray->addWidget(m_headline);

    // The weekday picker: the chosen days of a weekly choice, none for the other kinds. Its
    // writes are the tray's taps.
    MacHabitDaysPicker::Binding days;
    days.read = [this] {
        std::set<int> chosen;
        if (m_choice.kind == TodoRepeatChoice::Kind::weekly)
            for (const auto d : validWeekdays(m_choice.weekdays))
                chosen.insert(int(d));
        return chosen;
    };
    days.write = [this](const std::set<int>& chosen) { writeDays({chosen.begin(), chosen.end()}); };
    // The picker stands on the panel, over a stand-in of the measure's size in the tray, so its
    // pills and keyboard halo can hang into the panel's padding; the days start under the
    // headline.
    m_picker = new MacHabitDaysPicker(std::move(days), MacHabitDaysPicker::Options{432, 36, true}, panel);
    m_pickerPlace = new QWidget(m_tray);
    const QMargins hang = m_picker->contentsMargins();
    m_pickerPlace->setFixedSize(m_picker->sizeHint().shrunkBy(QMargins(hang.left(), 0, hang.right(), 0)));
    m_pickerPlace->installEventFilter(this);
    tray->addWidget(m_pickerPlace, 0, Qt::AlignLeft);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(0);
    m_everyMonth = new RepeatTrayRow(ModelText::localized(QStringLiteral("Every month")), m_tray);
    m_never = new RepeatTrayRow(ModelText::localized(QStringLiteral("Never")), m_tray);
    connect(m_everyMonth, &QAbstractButton::clicked, this, [this] { tapEveryMonth(); });
    connect(m_never, &QAbstractButton::clicked, this, [this] { tapNever(); });
    rows->addWidget(m_everyMonth);
    rows->addWidget(m_never);
    tray->addLayout(rows);
    panel->addRow(m_tray);
    column->addWidget(panel);
    refresh();
}

int MacTodoRepeatControl::firstWeekday() { return WeekStarts::firstWeekday(WeekStarts::current()); }

std::optional<TodoRepeatDay> MacTodoRepeatControl::startDay() const { return civilDayInCurrentZone(m_day); }

void MacTodoRepeatControl::setChoice(const TodoRepeatChoice& choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    refresh();
}

void MacTodoRepeatControl::setDay(Date day)
{
    if (day == m_day)
        return;
    m_day = day;
    refresh();
}

void MacTodoRepeatControl::toggleOpen()
{
    m_open = !m_open;
    refresh();
}

QString MacTodoRepeatControl::chipTitle() const
{
    const auto start = startDay();
    return start ? m_choice.controlLabel(*start, firstWeekday()) : m_choice.controlLabel(firstWeekday());
}

QString MacTodoRepeatControl::headline() const { return todoRepeatTrayHeadline(m_choice, firstWeekday()); }

void MacTodoRepeatControl::change(const TodoRepeatChoice& choice)
{
    const bool changed = !(choice == m_choice);
    m_choice = choice;
    refresh();
    if (changed && m_onChange)
        m_onChange(m_choice);
}

void MacTodoRepeatControl::tapDay(std::int64_t weekday)
{
    // Through the chosen-days set: a day toggles in a weekly choice and starts one otherwise.
    std::set<std::int64_t> days = m_choice.kind == TodoRepeatChoice::Kind::weekly ? m_choice.weekdays
                                                                                   : std::set<std::int64_t>{};
    if (!days.erase(weekday))
        days.insert(weekday);
    writeDays(days);
}

void MacTodoRepeatControl::tapPreset(MacHabitDaysPreset preset) { writeDays(MacHabitDaysPresets::days(preset)); }

void MacTodoRepeatControl::writeDays(const std::set<std::int64_t>& chosen)
{
    // No day left means no repeat.
    const std::set<std::int64_t> days = validWeekdays(chosen);
    change(days.empty() ? TodoRepeatChoice::never() : TodoRepeatChoice::weekly(days));
}

void MacTodoRepeatControl::tapEveryMonth()
{
    const auto start = startDay();
    if (!start)
        return;
    m_open = false;
    change(m_choice.applying(TodoRepeatTrayPick::monthlyRow(), *start));
}

void MacTodoRepeatControl::tapNever()
{
    m_open = false;
    change(TodoRepeatChoice::never());
}

bool MacTodoRepeatControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pickerPlace && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                     || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placePicker();
    return QWidget::eventFilter(watched, event);
}

void MacTodoRepeatControl::placePicker()
{
    if (!m_picker || !m_pickerPlace)
        return;
    const QMargins hang = m_picker->contentsMargins();
    const QPoint at = m_pickerPlace->mapTo(m_picker->parentWidget(), QPoint(-hang.left(), 0));
    m_picker->setGeometry(QRect(at, m_picker->sizeHint()));
    m_picker->setVisible(m_tray->isVisibleTo(m_picker->parentWidget()) && !m_tray->isHidden());
    m_picker->raise();
}

void MacTodoRepeatControl::refresh()
{
    const QString title = chipTitle();
    m_chip->setTitle(title);
    m_chip->setAccessibleName(ModelText::localized(QStringLiteral("Repeat")) + u' ' + title);
    const auto start = startDay();
    m_tray->setVisible(m_open && start.has_value());
    placePicker();
    if (!start)
        return;
    m_headline->setText(headline());
    m_picker->refresh();
    m_everyMonth->setChecked(m_choice.kind == TodoRepeatChoice::Kind::monthly);
    static_cast<RepeatTrayRow*>(m_everyMonth)->setDetail(todoRepeatMonthlyRowDetail(m_choice, *start));
    m_never->setChecked(m_choice.kind == TodoRepeatChoice::Kind::never);
}

QMessageBox* askTodoRepeatDelete(QWidget* parent, std::function<void(MacTodoRepeatDeleteScope)> onDelete)
{
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(ModelText::localized(QStringLiteral("This to-do repeats.")));
    QPushButton* one = box->addButton(ModelText::localized(QStringLiteral("Delete This To-do Only")),
                                      QMessageBox::DestructiveRole);
    QPushButton* future = box->addButton(ModelText::localized(QStringLiteral("Delete All Future To-dos")),
                                         QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Return must never delete, not even from a focused answer: Cancel is the default as well
    // as the escape, and the answers never take the default over.
    one->setAutoDefault(false);
    future->setAutoDefault(false);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box, one, future, onDelete](QAbstractButton* clicked) {
        std::optional<MacTodoRepeatDeleteScope> scope;
        if (clicked == one)
            scope = MacTodoRepeatDeleteScope::thisOne;
        else if (clicked == future)
            scope = MacTodoRepeatDeleteScope::thisAndFuture;
        box->close();
        if (scope && onDelete)
            onDelete(*scope);
    });
    box->open();
    return box;
}

} // namespace tev
