#include "TevMac/Journal/MacJournalRewindResults.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacLazyRows.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tev {

namespace {

constexpr int rowSidePadding = 10; // the row in the list
constexpr int surfaceReach = 10;   // the surface beyond the words
constexpr int surfacePadding = 7;
constexpr int headingGap = 2;

QFont resultWordsFont() { return TevFontMemo::serif(13.5, TevFontMemo::Weight::regular); }
QFont resultHeadingFont() { return TevFontMemo::system(12, TevFontMemo::Weight::medium); }

int headingHeight() { return int(std::ceil(QFontMetricsF(resultHeadingFont()).height())); }

// The words laid out in `width`: at most three lines, the third cut with an ellipsis when they
// run on; the marks kept on what stays.
MacMarkedTextLayout wordsLayout(const QString& text, const QList<QTextLayout::FormatRange>& formats, double width)
{
    return macMarkedTextLayout(text, formats, resultWordsFont(), width, MacJournalRewindResultRow::maxLines);
}

// The summed advances of a Latin text's letters (no shaping), none for other scripts: close
// enough to the set width to tell, with a margin, the words that surely take one line or fill
// the three shown.
std::optional<double> latinAdvance(const QString& text)
{
    static QHash<char16_t, double> advances;
    static const QFontMetricsF metrics(resultWordsFont());
    double sum = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0x24f || c.unicode() < 0x20)
            return std::nullopt;
        auto it = advances.constFind(c.unicode());
        if (it == advances.constEnd())
            it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
        sum += *it;
    }
    return sum;
}

// The height of the words at `width`, without laying out what surely takes one or three lines.
int wordsHeight(const QString& text, double width)
{
    const QFontMetricsF metrics(resultWordsFont());
    const int oneLine = int(std::ceil(metrics.height()));
    const int threeLines = int(std::ceil(metrics.height() * MacJournalRewindResultRow::maxLines));
    if (const auto advance = latinAdvance(text)) {
        if (*advance <= width * 0.9)
            return oneLine;
        // Words wider than three lines (a break hides one space per line; kerning takes a few
        // percent) always run past the three lines shown.
        const double space = metrics.horizontalAdvance(QLatin1Char(' '));
        if (*advance > width * MacJournalRewindResultRow::maxLines * 1.05 + (MacJournalRewindResultRow::maxLines + 1) * space)
            return threeLines;
    } else if (!text.contains(QChar::LineSeparator) && !text.contains(QLatin1Char('\n'))) {
        const double advance = metrics.horizontalAdvance(text);
        if (advance <= width)
            return oneLine;
        if (advance > width * (MacJournalRewindResultRow::maxLines + 1))
            return threeLines;
    }
    return int(std::ceil(wordsLayout(text, {}, width).height));
}

} // namespace

// ---- Row

class MacJournalRewindResultRow::Face final : public QWidget {
public:
    explicit Face(MacJournalRewindResultRow* row) : m_row(row)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        macSetAccessible(this, MacAccessibleDescription::hidden());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return wordsHeight(m_row->m_snippet, std::max(1, width)); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(ThemeInkStyle {}.resolve(ThemeEnvironmentValues::of(this)).toQColor());
        wordsLayout(m_row->m_snippet, m_row->titleFormats(), std::max(1, width()))
            .layout->draw(&painter, QPointF(0, 0));
    }

private:
    MacJournalRewindResultRow* m_row;
};

MacJournalRewindResultRow::MacJournalRewindResultRow(QWidget* parent) : MacSearchResultRow(ThirdClick::counts, parent)
{
    macInstallPlanAccessibility();
    setObjectName(QStringLiteral("tev.journal.result"));
    m_face = new Face(this);
    auto* surface = new MacRowSurface(m_face, surfacePadding);
    setSurface(surface);
    macSetAccessible(surface, MacAccessibleDescription::hidden());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(rowSidePadding, 0, rowSidePadding, 0);
    layout->setSpacing(0);
    layout->addWidget(surface);
    layout->addStretch(1);
}

int MacJournalRewindResultRow::topPadding(const MacJournalRewindRule::ResultItem& item)
{
    const int above = item.opensList ? 0 : (item.opensDay ? 12 : 2);
    return above + (item.opensDay ? headingHeight() + headingGap : 0);
}

int MacJournalRewindResultRow::heightFor(const MacJournalRewindRule::ResultItem& item, const QString& snippet, int width)
{
    const double words = std::max(1, width - 2 * (rowSidePadding + surfaceReach));
    return topPadding(item) + 2 * surfacePadding + wordsHeight(snippet, words);
}

void MacJournalRewindResultRow::bind(const MacJournalRewindRule::ResultItem& item, const QString& dayText,
                                     const QString& query)
{
    m_item = item;
    m_day = dayText;
    m_query = query;
    m_snippet = MacJournalRewindRule::snippet(item.entry.plainText, query).text;
    setObjectName(item.entry.id.uuidString());
    setAccessibleName(dayText);
    layout()->setContentsMargins(rowSidePadding, topPadding(item), rowSidePadding, 0);
    m_face->updateGeometry();
    m_face->update();
    update();
}

QList<QTextLayout::FormatRange> MacJournalRewindResultRow::titleFormats() const
{
    return macJournalMatchFormats(m_snippet, m_query, macSearchMatchTint(ThemeEnvironmentValues::of(this)));
}

QRect MacJournalRewindResultRow::wordsRect() const
{
    return QRect(m_face->mapTo(this, QPoint(0, 0)), m_face->size());
}

QStringList MacJournalRewindResultRow::planActionNames() const { return {QAccessibleActionInterface::pressAction()}; }

void MacJournalRewindResultRow::planDoAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction() && onGo)
        onGo();
}

void MacJournalRewindResultRow::paintEvent(QPaintEvent*)
{
    if (!m_item.opensDay)
        return;
    QPainter painter(this);
    painter.setFont(resultHeadingFont());
    painter.setPen(ThemeInkMetaStyle {}.resolve(ThemeEnvironmentValues::of(this)).toQColor());
    const int top = m_item.opensList ? 0 : 12;
    const QRect line(rowSidePadding, top, width() - 2 * rowSidePadding, headingHeight());
    painter.drawText(line, Qt::AlignLeading | Qt::AlignVCenter,
                     QFontMetrics(resultHeadingFont()).elidedText(m_day, Qt::ElideRight, line.width()));
}

QRect MacJournalRewindResultRow::clickArea() const { return surface()->geometry(); }

// ---- List

MacJournalRewindResults::MacJournalRewindResults(QWidget* parent) : MacRewindResultsScroll(parent)
{
    setObjectName(QStringLiteral("mac.journal.results"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate("MacJournalPane", "Search results"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // The results stand where the figures stood, below the field.
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(0);
    m_none = new MacEmptyLine(QCoreApplication::translate("MacJournalPane", "No results"), MacEmptyLine::Size::column, content);
    m_none->setContentsMargins(10, 0, 10, 0);
    m_none->hide();
    layout->addWidget(m_none);

    MacLazyRows::Source source;
    source.make = [this](QWidget* parent, int) {
        auto* row = new MacJournalRewindResultRow(parent);
        QPointer<MacJournalRewindResultRow> held(row);
        // A row reads the answer it shows when it runs (it is bound again as the list scrolls).
        row->onShow = [this, held] {
            if (held && onShow)
                onShow(held->item().entry);
        };
        row->onGo = [this, held] {
            if (held && onGo)
                onGo(held->item().entry);
        };
        return row;
    };
    source.bind = [this](QWidget* widget, int index) {
        auto* row = static_cast<MacJournalRewindResultRow*>(widget);
        const auto& item = m_items[size_t(index)];
        row->bind(item, dayTextAt(index), m_query);
        row->setChosen(m_chosen == item.entry.id);
        row->setListHasKeyboard(hasFocus());
    };
    source.measureKey = [this](int index) {
        const auto& item = m_items[size_t(index)];
        return QString::number(item.opensList ? 2 : item.opensDay ? 1 : 0) + QChar(0x1f) + m_snippets[size_t(index)];
    };
    source.measure = [this](int index, int width) {
        return MacJournalRewindResultRow::heightFor(m_items[size_t(index)], m_snippets[size_t(index)], width);
    };
    m_rows = new MacLazyRows(std::move(source), this, content);
    layout->addWidget(m_rows);
    layout->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false);
}

void MacJournalRewindResults::setResults(const std::vector<MacJournalRewindRule::ResultItem>& items, const QString& query,
                                         const std::function<QString(Date)>& dayText)
{
    m_items = items;
    m_query = query;
    m_dayText = dayText;
    m_days.clear();
    m_snippets.clear();
    m_snippets.reserve(items.size());
    std::vector<QString> keys;
    keys.reserve(items.size());
    const Locale locale = Locale::current();
    for (const auto& item : items) {
        m_snippets.push_back(MacJournalRewindRule::snippet(item.entry.plainText, query, locale).text);
        keys.push_back(item.entry.id.uuidString());
    }
    m_none->setVisible(items.empty() && !query.trimmed().isEmpty());
    // The same keys bind again: the words marked may have changed with the query.
    m_rows->setItems({});
    m_rows->invalidateHeights();
    m_rows->setItems(std::move(keys));
    keepChosenInView();
}

QString MacJournalRewindResults::dayTextAt(int index)
{
    const Date day = m_items[size_t(index)].day;
    auto it = m_days.find(day);
    if (it == m_days.end())
        it = m_days.emplace(day, m_dayText ? m_dayText(day) : QString()).first;
    return it->second;
}

void MacJournalRewindResults::setChosenEntry(const std::optional<Uuid>& id)
{
    m_chosen = id;
    refreshRowStates();
    setChosen(id ? std::optional<QString>(id->uuidString()) : std::nullopt);
    keepChosenInView();
}

void MacJournalRewindResults::keepChosenInView()
{
    if (!m_chosen)
        return;
    const int index = m_rows->indexOf(m_chosen->uuidString());
    if (index < 0)
        return;
    widget()->layout()->activate();
    const QRect frame = m_rows->itemRect(index).translated(m_rows->pos());
    ensureVisible(0, frame.center().y(), 0, frame.height() / 2 + 20);
}

QList<MacJournalRewindResultRow*> MacJournalRewindResults::rows() const
{
    QList<MacJournalRewindResultRow*> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = qobject_cast<MacJournalRewindResultRow*>(m_rows->rowAt(i)))
            out.append(row);
    return out;
}

MacJournalRewindResultRow* MacJournalRewindResults::rowFor(const Uuid& id) const
{
    const int index = m_rows->indexOf(id.uuidString());
    return index < 0 ? nullptr : qobject_cast<MacJournalRewindResultRow*>(m_rows->rowAt(index));
}

bool MacJournalRewindResults::showsNoResults() const { return !m_none->isHidden(); }

void MacJournalRewindResults::refreshRowStates()
{
    const bool keys = hasFocus();
    for (MacJournalRewindResultRow* row : rows()) {
        row->setChosen(m_chosen == row->item().entry.id);
        row->setListHasKeyboard(keys);
    }
}

void MacJournalRewindResults::keyPressEvent(QKeyEvent* event)
{
    if (onKey && onKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

void MacJournalRewindResults::focusInEvent(QFocusEvent* event)
{
    MacRewindResultsScroll::focusInEvent(event);
    refreshRowStates();
}

void MacJournalRewindResults::focusOutEvent(QFocusEvent* event)
{
    MacRewindResultsScroll::focusOutEvent(event);
    refreshRowStates();
}

} // namespace tev
