#include "MacPageHeader.h"

#include "MacEnvironment.h"
#include "MacKitAccessible.h"
#include "MacKitPainting.h"
#include "MacSearchField.h"
#include "MacWordsCrossFade.h"
#include "TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace tev {

namespace {

QFont macHeadTitleFont(const QWidget*)
{
    QFont f = TevFontMemo::serif(32, TevFontMemo::Weight::bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return f;
}

QFont macHeadLineFont(const QWidget*)
{
    return TevFontMemo::system(14, TevFontMemo::Weight::regular);
}

// The title, as wide as the widest of it and the titles the page may also show.
class MacHeadTitleStack : public QWidget {
public:
    MacHeadTitleStack(QString title, QList<QString> reserves) : m_title(this, title), m_reserves(std::move(reserves))
    {
        setAccessibleName(title);
        macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Heading, QStringLiteral("1")));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    const MacWordsCrossFade& words() const { return m_title; }
    void setTitle(const QString& title, const QList<QString>& reserves, const std::optional<MacWordsChange>& change)
    {
        if (title == m_title.words() && reserves == m_reserves)
            return;
        m_title.set(title, change);
        m_reserves = reserves;
        setAccessibleName(title);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(macHeadTitleFont(this));
        int w = fm.horizontalAdvance(m_title.words());
        for (const QString& r : m_reserves)
            w = std::max(w, fm.horizontalAdvance(r));
        return {w + 1, fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(macHeadTitleFont(this));
        p.setPen(macColor(ThemeInkStyle{}.resolve(ThemeEnvironmentValues::of(this))));
        m_title.paint(p, QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    }

private:
    MacWordsCrossFade m_title;
    QList<QString> m_reserves;
};

// Plain head words in a style of the theme; `placeholder` takes a line's room and draws nothing.
class MacHeadWords : public QWidget {
public:
    enum class Ink { read, meta, none };
    MacHeadWords(QString text, Ink ink) : m_text(this, text), m_ink(ink)
    {
        setFont(macHeadLineFont(this));
        if (ink == Ink::none)
            macSetAccessible(this, MacAccessibleDescription::hidden());
        else
            setAccessibleName(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool isPlaceholder() const { return m_ink == Ink::none; }
    void setText(const QString& text, const std::optional<MacWordsChange>& change)
    {
        if (!m_text.set(text, change))
            return;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(m_text.words()) + 1, fm.height()};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_ink == Ink::none)
            return;
        const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
        QPainter p(this);
        p.setFont(font());
        p.setPen(macColor(m_ink == Ink::read ? ThemeInkReadStyle{}.resolve(env) : ThemeInkMetaStyle{}.resolve(env)));
        const QFontMetrics metrics(font());
        const int room = width();
        m_text.paint(p, QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     [&metrics, room](const QString& words) { return metrics.elidedText(words, Qt::ElideRight, room); });
    }

private:
    MacWordsCrossFade m_text;
    Ink m_ink;
};

// "· note", shown whole or not at all.
class MacHeadLineNote : public QWidget {
public:
    explicit MacHeadLineNote(QString note) : m_note(std::move(note))
    {
        setFont(macHeadLineFont(this));
        setAccessibleName(m_note);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setNote(const QString& note)
    {
        if (note == m_note)
            return;
        m_note = note;
        setAccessibleName(m_note);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        return {int(std::ceil(6 + fm.horizontalAdvance(QStringLiteral("·")) + 6 + fm.horizontalAdvance(m_note))) + 1,
            int(std::ceil(fm.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    bool fits() const { return width() >= sizeHint().width(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!fits())
            return;
        QPainter p(this);
        p.setFont(font());
        p.setPen(macColor(ThemeInkMetaStyle{}.resolve(ThemeEnvironmentValues::of(this))));
        const QString dot = QStringLiteral("·");
        const double noteX = 6 + QFontMetricsF(font()).horizontalAdvance(dot) + 6;
        p.drawText(QRectF(rect()).adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, dot);
        p.drawText(QRectF(rect()).adjusted(noteX, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_note);
    }

private:
    QString m_note;
};

QBoxLayout* macHeadBox(QWidget* owner, QBoxLayout::Direction direction, int spacing)
{
    auto* box = new QBoxLayout(direction, owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

void macHeadFlex(QBoxLayout* box, int minimum)
{
    box->addSpacerItem(new QSpacerItem(minimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Words changed inside a built arrangement: every cached size in it is measured again.
void macHeadRemeasure(QWidget* root)
{
    const QList<QWidget*> inside = root->findChildren<QWidget*>();
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        (*it)->updateGeometry();
        if (QLayout* layout = (*it)->layout())
            layout->invalidate();
    }
    if (QLayout* layout = root->layout())
        layout->invalidate();
    root->updateGeometry();
}

} // namespace

MacPageHeader::MacPageHeader(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    build();
}

MacPageHeader::Shape MacPageHeader::shape() const
{
    return {hasLine(), hasLineNote(), m_config.dateLine.has_value(), hasTabs(), m_config.reservesActions,
        m_config.reservesLine, m_config.tabsShareLineRow, m_config.showsSearch, m_config.horizontalPadding};
}

void MacPageHeader::reconfigure(Config config, const std::optional<MacWordsChange>& wordsChange)
{
    const Shape before = shape();
    const bool sameTabs = config.tabs == m_config.tabs;
    const QString titleBefore = m_config.title;
    const QString lineBefore = m_config.line.value_or(QString());
    m_config = std::move(config);
    if (!(shape() == before) || !sameTabs) {
        build();
        // The pieces built anew start from the words shown before, so a change still moves.
        if (wordsChange) {
            setWords(titleBefore, lineBefore, std::nullopt);
            setWords(m_config.title, m_config.line.value_or(QString()), wordsChange);
        }
        return;
    }
    setWords(m_config.title, m_config.line.value_or(QString()), wordsChange);
    for (const QPointer<QWidget>& w : std::as_const(m_notes))
        if (auto* note = static_cast<MacHeadLineNote*>(w.data()))
            note->setNote(m_config.lineNote.value_or(QString()));
    for (const Candidate& c : m_offered)
        macHeadRemeasure(c.widget);
    m_shown = -1;
    pick();
    updateGeometry();
}

void MacPageHeader::setWords(const QString& title, const QString& line, const std::optional<MacWordsChange>& change)
{
    for (const QPointer<QWidget>& w : std::as_const(m_titles))
        if (auto* stack = static_cast<MacHeadTitleStack*>(w.data()))
            stack->setTitle(title, m_config.reservesTitles, change);
    for (const QPointer<QWidget>& w : std::as_const(m_lines)) {
        if (auto* button = qobject_cast<MacPageDateLineButton*>(w.data()))
            button->setLine(line, *m_config.dateLine, m_config.datePopover, change);
        else if (auto* words = static_cast<MacHeadWords*>(w.data()); words && !words->isPlaceholder())
            words->setText(line, change);
    }
}

std::optional<QString> MacPageHeader::leavingTitle() const
{
    const MacWordsCrossFade* words = titleWords();
    return words ? words->leaving() : std::nullopt;
}

const MacWordsCrossFade* MacPageHeader::titleWords() const
{
    QWidget* shown = shownArrangement();
    for (const QPointer<QWidget>& w : m_titles)
        if (w && shown && shown->isAncestorOf(w))
            return &static_cast<const MacHeadTitleStack*>(w.data())->words();
    return nullptr;
}

void MacPageHeader::build()
{
    // A head built again (what it holds changed): the old arrangements leave at once, out of
    // sight and of the accessibility tree, even when a press inside one is still running.
    for (const Candidate& c : m_offered) {
        c.widget->hide();
        c.widget->deleteLater();
    }
    m_offered.clear();
    m_titles.clear();
    m_lines.clear();
    m_notes.clear();
    m_shown = -1;
    const auto offer = [this](int number, QWidget* w) {
        w->setParent(this);
        w->hide();
        m_offered.push_back({number, w});
    };
    // 1: one row with the note; 2: the same without it.
    offer(1, titleRow(titleBlock(true, false), true));
    if (hasLineNote())
        offer(2, titleRow(titleBlock(false, false), true));
    // 3: tabs at the trailing end of the line row.
    if (hasTabs() && (keepsLineRow() || m_config.tabsShareLineRow)) {
        auto* w = new QWidget;
        auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 6);
        box->addWidget(titleRow(titleStack(), false));
        box->addWidget(lineRow(false, true, true));
        offer(3, w);
    }
    // 4: the tabs under the title row.
    {
        auto* w = new QWidget;
        auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 18);
        box->addWidget(titleRow(titleBlock(false, true), false));
        if (hasTabs())
            box->addWidget(tabsRow(), 0, Qt::AlignLeft);
        offer(4, w);
    }
    // 5: search row, then tabs and the paging and actions on one line.
    {
        auto* w = new QWidget;
        auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 18);
        box->addWidget(searchRow());
        auto* line = new QWidget;
        auto* lb = macHeadBox(line, QBoxLayout::LeftToRight, 0);
        if (hasTabs())
            lb->addWidget(tabsRow(), 0, Qt::AlignVCenter);
        macHeadFlex(lb, 16);
        lb->addWidget(controls(false, false, true, 0), 0, Qt::AlignVCenter);
        box->addWidget(line);
        offer(5, w);
    }
    // 6: search row, tabs row, then paging and actions.
    if (hasTabs()) {
        auto* w = new QWidget;
        auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 18);
        box->addWidget(searchRow());
        box->addWidget(tabsRow(), 0, Qt::AlignLeft);
        auto* line = new QWidget;
        auto* lb = macHeadBox(line, QBoxLayout::LeftToRight, 0);
        macHeadFlex(lb, 0);
        lb->addWidget(controls(false, false, true, 0), 0, Qt::AlignVCenter);
        box->addWidget(line);
        offer(6, w);
    }
    // 7: the title alone, then search beside the tabs, then paging and actions.
    if (m_config.showsSearch) {
        auto* w = new QWidget;
        auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 18);
        box->addWidget(titleBlock(false, true));
        if (hasTabs()) {
            auto* mid = new QWidget;
            auto* mb = macHeadBox(mid, QBoxLayout::LeftToRight, 8);
            mb->addWidget(macPageHeadSearch(m_config.hooks), 0, Qt::AlignVCenter);
            mb->addWidget(tabsRow(), 0, Qt::AlignVCenter);
            mb->addStretch(1);
            box->addWidget(mid);
        }
        auto* line = new QWidget;
        auto* lb = macHeadBox(line, QBoxLayout::LeftToRight, 0);
        macHeadFlex(lb, 0);
        lb->addWidget(controls(!hasTabs(), false, true, 0), 0, Qt::AlignVCenter);
        box->addWidget(line);
        offer(7, w);
    }
    pick();
    updateGeometry();
}

std::vector<int> MacPageHeader::offered() const
{
    std::vector<int> numbers;
    for (const Candidate& c : m_offered)
        numbers.push_back(c.number);
    return numbers;
}

QWidget* MacPageHeader::shownArrangement() const
{
    return m_shown < 0 ? nullptr : m_offered[size_t(m_shown)].widget;
}

double MacPageHeader::padding() const
{
    return m_config.horizontalPadding.value_or(36.0);
}

namespace {
int macHeadTopInset(const QWidget* w)
{
    return int(MacEnvironment::read<MacEnv::PageTopInset>(w));
}
} // namespace

QSize MacPageHeader::sizeHint() const
{
    const QWidget* shown = shownArrangement();
    const QSize inner = shown ? shown->sizeHint() : QSize();
    return {inner.width() + int(2 * padding()), inner.height() + macHeadTopInset(this) + 26};
}

QSize MacPageHeader::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void MacPageHeader::resizeEvent(QResizeEvent*)
{
    pick();
}

void MacPageHeader::pick()
{
    const double available = width() - 2 * padding();
    int chosen = int(m_offered.size()) - 1;
    for (int i = 0; i < int(m_offered.size()); ++i)
        if (m_offered[size_t(i)].widget->sizeHint().width() <= available) {
            chosen = i;
            break;
        }
    if (chosen != m_shown) {
        m_shown = chosen;
        updateGeometry();
    }
    // Exactly one arrangement shows: every other one is hidden, whatever showed before.
    for (int i = 0; i < int(m_offered.size()); ++i)
        if (i != m_shown && !m_offered[size_t(i)].widget->isHidden())
            m_offered[size_t(i)].widget->hide();
    QWidget* shown = shownArrangement();
    const int top = macHeadTopInset(this);
    const int h = shown->sizeHint().height();
    shown->setGeometry(int(padding()), top, std::max(0, int(available)), h);
    shown->show();
}

// ---- pieces

QWidget* MacPageHeader::titleStack()
{
    auto* stack = new MacHeadTitleStack(m_config.title, m_config.reservesTitles);
    m_titles.append(stack);
    return stack;
}

QWidget* MacPageHeader::titleBlock(bool showsNote, bool keepsLineForTabs)
{
    QWidget* row = lineRow(showsNote, false, keepsLineForTabs);
    if (!row)
        return titleStack();
    auto* w = new QWidget;
    auto* box = macHeadBox(w, QBoxLayout::TopToBottom, 6);
    box->addWidget(titleStack(), 0, Qt::AlignLeft);
    box->addWidget(row);
    return w;
}

QWidget* MacPageHeader::lineRow(bool showsNote, bool tabsOnLine, bool keepsLineForTabs)
{
    const bool placeholder = !hasLine() && (m_config.reservesLine || (keepsLineForTabs && m_config.tabsShareLineRow));
    if (!hasLine() && !placeholder)
        return nullptr;
    auto* w = new QWidget;
    auto* box = macHeadBox(w, QBoxLayout::LeftToRight, 0);
    if (placeholder) {
        box->addWidget(new MacHeadWords(QStringLiteral("0"), MacHeadWords::Ink::none));
    } else if (m_config.dateLine) {
        auto* button = new MacPageDateLineButton(*m_config.line, *m_config.dateLine, m_config.datePopover, nullptr, 14);
        m_lines.append(button);
        box->addWidget(button);
    } else {
        // The line takes its room before the note, which shows whole or not at all.
        auto* words = new MacHeadWords(*m_config.line, MacHeadWords::Ink::read);
        words->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_lines.append(words);
        box->addWidget(words);
    }
    if (!placeholder && showsNote && hasLineNote()) {
        auto* note = new MacHeadLineNote(*m_config.lineNote);
        m_notes.append(note);
        box->addWidget(note, 0);
    }
    if (tabsOnLine) {
        macHeadFlex(box, 16);
        box->addWidget(tabsRow(), 0, Qt::AlignVCenter);
    } else {
        box->addStretch(1);
    }
    return w;
}

QWidget* MacPageHeader::tabsRow()
{
    if (!m_config.tabs)
        return nullptr;
    return new MacPageTabs(*m_config.tabs, m_config.tabsNav, m_config.tabDrop);
}

QWidget* MacPageHeader::controls(bool search, bool tabs, bool pagingAndActions, int topPadding)
{
    namespace Rule = MacPageHeadControlsRule;
    const QList<QWidget*> paging = pagingAndActions && m_config.paging ? m_config.paging() : QList<QWidget*>{};
    const QList<QWidget*> actions = pagingAndActions && m_config.actions ? m_config.actions() : QList<QWidget*>{};
    auto* w = new QWidget;
    auto* box = macHeadBox(w, QBoxLayout::LeftToRight, 0);
    box->setContentsMargins(0, topPadding, 0, 0);
    const auto group = [](const QList<QWidget*>& views, const std::vector<int>& order, bool reserved) {
        auto* g = new QWidget;
        auto* gb = macHeadBox(g, QBoxLayout::LeftToRight, 10);
        for (int i : order)
            gb->addWidget(views[i], 0, Qt::AlignVCenter);
        macPageHeadReserve(g, reserved);
        return g;
    };
    for (const Rule::Placed& placed : Rule::placed(search && m_config.showsSearch, tabs && hasTabs(), !paging.isEmpty(),
             !actions.isEmpty())) {
        box->addSpacing(int(placed.leading));
        switch (placed.piece) {
        case Rule::Piece::search: box->addWidget(macPageHeadSearch(m_config.hooks), 0, Qt::AlignVCenter); break;
        case Rule::Piece::tabs: box->addWidget(tabsRow(), 0, Qt::AlignVCenter); break;
        case Rule::Piece::paging: {
            std::vector<int> order(size_t(paging.size()));
            std::iota(order.begin(), order.end(), 0);
            box->addWidget(group(paging, order, m_config.reservesActions), 0, Qt::AlignVCenter);
            break;
        }
        case Rule::Piece::actions: {
            std::vector<bool> primary;
            for (QWidget* a : actions)
                primary.push_back(macPageActionIsPrimary(a));
            box->addWidget(group(actions, Rule::actionOrder(primary), m_config.reservesActions), 0, Qt::AlignVCenter);
            break;
        }
        }
    }
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return w;
}

QWidget* MacPageHeader::titleRow(QWidget* leading, bool tabsAllowed)
{
    auto* w = new QWidget;
    auto* box = macHeadBox(w, QBoxLayout::LeftToRight, 0);
    box->addWidget(leading, 0, Qt::AlignTop);
    macHeadFlex(box, m_config.showsSearch ? 16 : 56);
    box->addWidget(controls(true, tabsAllowed, true, 4), 0, Qt::AlignTop);
    return w;
}

QWidget* MacPageHeader::searchRow()
{
    if (!m_config.showsSearch)
        return titleBlock(false, true);
    auto* w = new QWidget;
    auto* box = macHeadBox(w, QBoxLayout::LeftToRight, 0);
    box->addWidget(titleBlock(false, true), 0, Qt::AlignTop);
    macHeadFlex(box, 16);
    box->addWidget(controls(true, false, false, 4), 0, Qt::AlignTop);
    return w;
}

} // namespace tev
