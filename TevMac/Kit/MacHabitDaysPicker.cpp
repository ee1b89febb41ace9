#include "TevMac/Kit/MacHabitDaysPicker.h"

#include "TevMac/Kit/MacHabitDaysLayout.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacPills.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/MacWeekStartSignal.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tev {

// ---- Cursor ---------------------------------------------------------------------------------

void MacHabitDaysCursor::up()
{
    if (!preset)
        preset = std::clamp(day * presetCount / dayCount, 0, presetCount - 1);
}

void MacHabitDaysCursor::down() { preset.reset(); }

void MacHabitDaysCursor::left()
{
    if (preset)
        preset = std::max(*preset - 1, 0);
    else
        day = std::max(day - 1, 0);
}

void MacHabitDaysCursor::right()
{
    if (preset)
        preset = std::min(*preset + 1, presetCount - 1);
    else
        day = std::min(day + 1, dayCount - 1);
}

// ---- Chip -----------------------------------------------------------------------------------

MacHabitDayChip::MacHabitDayChip(int weekday, const QString& letter, const QString& name, double height, QWidget* parent)
    : MacPlainButton(parent), m_weekday(weekday), m_letter(letter), m_height(height), m_chosenMotion(this, 0)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!name.isEmpty())
        setToolTip(name);
    setAccessibleName(name);
    setChosen(false);
}

void MacHabitDayChip::setChosen(bool chosen)
{
    const bool changed = chosen != m_chosen;
    m_chosen = chosen;
    // The chosen look comes in with the hover ease, the same curve under reduce motion.
    if (changed)
        m_chosenMotion.animateTo(chosen ? 1 : 0, MacMotion::hover(), isVisible());
    auto description = MacAccessibleDescription::of(QAccessible::Button);
    description.selected = chosen;
    macSetAccessible(this, description);
    update();
}

QSize MacHabitDayChip::sizeHint() const { return QSize(int(m_height), int(m_height)); }
QSize MacHabitDayChip::minimumSizeHint() const { return QSize(1, int(m_height)); }

QPainterPath MacHabitDayChip::hitShape() const { return macRoundedRect(QRectF(rect()), cornerRadius); }

void MacHabitDayChip::paintFace(QPainter& painter)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    const double p = std::clamp(m_chosenMotion.value(), 0.0, 1.0);
    const auto blend = [p](QColor from, QColor to) {
        return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * p),
                                float(from.greenF() + (to.greenF() - from.greenF()) * p),
                                float(from.blueF() + (to.blueF() - from.blueF()) * p),
                                float(from.alphaF() + (to.alphaF() - from.alphaF()) * p));
    };
    const QColor restFill = macColor(MacWashStyle{0.16}.resolve(env));
    QColor brand = macColor(ThemeBrandStyle{}.resolve(env));
    QColor from = restFill;
    if (p > 0 && p < 1) // fade between the wash and the brand through the brand's own hue
        from = QColor::fromRgbF(brand.redF(), brand.greenF(), brand.blueF(), restFill.alphaF());
    painter.fillPath(macRoundedRect(QRectF(rect()), cornerRadius), p >= 1 ? brand : (p <= 0 ? restFill : blend(from, brand)));
    painter.setFont(TevFontMemo::system(12, m_chosen ? TevFontMemo::Weight::semibold : TevFontMemo::Weight::medium));
    const QColor ink = blend(macColor(ThemeInkMetaStyle{}.resolve(env)), macColor(ThemeOnBrandStyle{}.resolve(env)));
    painter.setPen(ink);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_letter);
}

// ---- Key catcher ----------------------------------------------------------------------------

namespace {

// The picker's one keyboard target: clear, behind the chips and pills, taking no clicks and
// hidden from assistive technology. Keys it does not handle go on to the picker's owner.
class MacHabitDaysKeyCatcher final : public QWidget {
public:
    explicit MacHabitDaysKeyCatcher(MacHabitDaysPicker* picker) : QWidget(picker), m_picker(picker)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
            || !m_picker->handleKey(event->key(), event->isAutoRepeat()))
            event->ignore();
        else
            event->accept();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        m_picker->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        m_picker->update();
    }

private:
    MacHabitDaysPicker* m_picker;
};

// The weekday row: seven chips of equal share, 6 points apart, `chipHeight` tall.
class MacHabitDaysRow final : public QWidget {
public:
    MacHabitDaysRow(double chipHeight, QWidget* parent) : QWidget(parent), m_height(int(chipHeight))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return m_height; }
    QSize sizeHint() const override { return QSize(7 * m_height + 6 * spacing, m_height); }
    void place()
    {
        const QList<MacHabitDayChip*> chips = findChildren<MacHabitDayChip*>(Qt::FindDirectChildrenOnly);
        std::vector<MacHabitDayChip*> ordered(chips.begin(), chips.end());
        std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->property("dayIndex").toInt() < b->property("dayIndex").toInt(); });
        const double share = (width() - spacing * (int(ordered.size()) - 1)) / std::max<double>(1, ordered.size());
        for (size_t i = 0; i < ordered.size(); ++i) {
            const int left = int(std::lround(i * (share + spacing)));
            const int right = int(std::lround(i * (share + spacing) + share));
            ordered[i]->setGeometry(left, 0, right - left, m_height);
        }
    }
    static constexpr int spacing = 6;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    int m_height;
};

} // namespace

// ---- Picker ---------------------------------------------------------------------------------

std::vector<MacHabitDaysPicker::DayItem> MacHabitDaysPicker::dayItems(int firstWeekday)
{
    const int start = firstWeekday == 2 ? 1 : 0;
    const QStringList letters =
        weekdaysStartingAt(Calendar::current().veryShortStandaloneWeekdaySymbols(), firstWeekday == 2 ? 2 : 1);
    std::vector<DayItem> items;
    for (int i = 0; i < 7; ++i)
        items.push_back({(start + i) % 7 + 1, letters.value(i)});
    return items;
}

MacHabitDaysPicker::MacHabitDaysPicker(Binding binding, Options options, QWidget* parent)
    : QWidget(parent), m_binding(std::move(binding)), m_options(options)
{
    // Room for the keyboard halo (3 points) round the rows; with leading presets the pills'
    // padding hangs 9 points further out.
    const int lead = m_options.picksLead ? int(MacHabitDaysGeometry::presetsLeadOffset) : 0;
    setContentsMargins(lead + 3, 3, 3, 3);
    m_catcher = new MacHabitDaysKeyCatcher(this);
    m_catcher->lower();

    m_presetsRow = new QWidget(this);
    auto* presets = new QHBoxLayout(m_presetsRow);
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(0);
    presets->setSizeConstraint(QLayout::SetFixedSize);
    for (int i = 0; i < int(MacHabitDaysPresets::allCases.size()); ++i) {
        const MacHabitDaysPreset preset = MacHabitDaysPresets::allCases[size_t(i)];
        MacPillWord::Options pill;
        pill.size = 13;
        pill.height = 26;
        pill.horizontalPadding = MacHabitDaysGeometry::presetsLeadOffset;
        pill.reservesChosenWeight = true;
        auto* word = new MacPillWord(MacHabitDaysPresets::trayLabel(preset), pill, m_presetsRow);
        word->setFocusPolicy(Qt::NoFocus);
        connect(word, &QAbstractButton::clicked, this, [this, preset, i] { applyPreset(preset, i); });
        presets->addWidget(word);
        m_pills.push_back(word);
    }
    m_daysRow = new MacHabitDaysRow(m_options.chipHeight, this);

    auto* layout = new MacHabitDaysLayout(m_options.measure, 8, m_options.picksLead, this);
    layout->addWidget(m_presetsRow);
    layout->addWidget(m_daysRow);

    connect(&MacWeekStartSignal::shared(), &MacWeekStartSignal::weekStartChanged, this, [this] { refresh(); });
    refresh();
}

std::set<int> MacHabitDaysPicker::selectedWeekdays() const
{
    return m_binding.read ? m_binding.read() : std::set<int>{};
}

bool MacHabitDaysPicker::isFocused() const { return m_catcher->hasFocus(); }

QString MacHabitDaysPicker::accessibleLabel() const
{
    const std::set<int> chosen = selectedWeekdays();
    if (chosen.empty())
        return ModelText::localized(QStringLiteral("Which days?"));
    return Habit::scheduleSentence(std::vector<int>(chosen.begin(), chosen.end()), m_firstWeekday);
}

void MacHabitDaysPicker::rebuildChips()
{
    for (MacHabitDayChip* chip : m_chips)
        delete chip;
    m_chips.clear();
    const Locale locale = Locale::current();
    const QStringList names = Calendar::current().standaloneWeekdaySymbols();
    int index = 0;
    for (const DayItem& item : dayItems(m_firstWeekday)) {
        const QString name = capitalizingFirstLetter(names.value(item.weekday - 1), locale);
        auto* chip = new MacHabitDayChip(item.weekday, item.letter, name, m_options.chipHeight, m_daysRow);
        connect(chip, &QAbstractButton::clicked, this, [this, index, weekday = item.weekday] {
            moveCursor(index);
            toggle(weekday);
        });
        chip->setProperty("dayIndex", index);
        chip->show();
        m_chips.push_back(chip);
        ++index;
    }
    static_cast<MacHabitDaysRow*>(m_daysRow)->place();
}

void MacHabitDaysPicker::refresh()
{
    const int first = WeekStarts::firstWeekday(WeekStarts::current());
    if (first != m_firstWeekday || m_chips.empty()) {
        m_firstWeekday = first;
        rebuildChips();
    }
    const std::set<int> chosen = selectedWeekdays();
    for (MacHabitDayChip* chip : m_chips)
        chip->setChosen(chosen.count(chip->weekday()) > 0);
    setAccessibleName(accessibleLabel());
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Grouping));
    update();
}

void MacHabitDaysPicker::toggle(int weekday)
{
    std::set<int> chosen = selectedWeekdays();
    if (!chosen.erase(weekday))
        chosen.insert(weekday);
    if (m_binding.write)
        m_binding.write(chosen);
    refresh();
}

void MacHabitDaysPicker::applyPreset(MacHabitDaysPreset preset, int index)
{
    MacHabitDaysCursor moved = m_cursor;
    moved.preset = index;
    setCursor(moved);
    const auto& days = MacHabitDaysPresets::days(preset);
    const std::set<int> wanted(days.begin(), days.end());
    if (wanted == selectedWeekdays())
        return;
    if (m_binding.write)
        m_binding.write(wanted);
    refresh();
}

void MacHabitDaysPicker::moveCursor(int index)
{
    setCursor(MacHabitDaysCursor{std::clamp(index, 0, MacHabitDaysCursor::dayCount - 1), std::nullopt});
}

void MacHabitDaysPicker::setCursor(const MacHabitDaysCursor& cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    update();
    emit cursorChanged();
}

bool MacHabitDaysPicker::handleKey(int key, bool isAutoRepeat)
{
    MacHabitDaysCursor moved = m_cursor;
    switch (key) {
    case Qt::Key_Up: moved.up(); break;
    case Qt::Key_Down: moved.down(); break;
    case Qt::Key_Left: moved.left(); break;
    case Qt::Key_Right: moved.right(); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key != Qt::Key_Space && !m_cursor.preset)
            return false; // Return in the weekday row belongs to the owner
        if (isAutoRepeat)
            return true;
        if (m_cursor.preset) {
            const int index = *m_cursor.preset;
            applyPreset(MacHabitDaysPresets::allCases[size_t(index)], index);
        } else if (!m_chips.empty()) {
            toggle(m_chips[size_t(std::clamp(m_cursor.day, 0, int(m_chips.size()) - 1))]->weekday());
        }
        return true;
    default:
        return false;
    }
    setCursor(moved);
    return true;
}

void MacHabitDaysPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_catcher->setGeometry(rect());
}

void MacHabitDaysPicker::paintEvent(QPaintEvent*)
{
    if (!isFocused())
        return;
    // The cursor's halo, behind the chip or pill it stands on.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_cursor.preset) {
        if (const MacPillWord* pill = m_pills[size_t(*m_cursor.preset)])
            macPaintKeyboardHalo(painter, this, QRectF(pill->mapTo(this, QPoint()), pill->size()), 13);
    } else if (!m_chips.empty()) {
        const MacHabitDayChip* chip = m_chips[size_t(std::clamp(m_cursor.day, 0, int(m_chips.size()) - 1))];
        macPaintKeyboardHalo(painter, this, QRectF(chip->mapTo(this, QPoint()), chip->size()), MacHabitDayChip::cornerRadius);
    }
}

} // namespace tev
