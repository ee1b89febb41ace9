#include "TevMac/Kit/MacSpellingMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextLayout>

namespace tev {

namespace {

// The layer over the viewport that the underlines are painted on: it sees no mouse and
// paints after the text.
class MacSpellingMarksLayer : public QWidget {
public:
    MacSpellingMarksLayer(MacSpellingMarks& marks, QWidget* viewport) : QWidget(viewport), m_marks(marks)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(viewport->rect());
        viewport->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_marks.paint(painter, event->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

private:
    MacSpellingMarks& m_marks;
};

void paintSpellingWave(QPainter& painter, double x1, double x2, double y)
{
    constexpr double step = 2.0;
    constexpr double amplitude = 1.25;
    QPainterPath path(QPointF(x1, y));
    bool up = true;
    for (double x = x1 + step; x < x2 + step; x += step) {
        path.lineTo(std::min(x, x2), y + (up ? -amplitude : amplitude));
        up = !up;
    }
    painter.drawPath(path);
}

bool markOverlapsRange(const MisspeltWord& a, const MisspeltWord& b)
{
    return a.location < b.location + b.length && b.location < a.location + a.length;
}

} // namespace

MacSpellingMarks::MacSpellingMarks(QTextEdit* view, SpellChecker* checker)
    : QObject(view), m_view(view), m_checker(checker), m_usesSharedChecker(!checker)
{
    m_layer = new MacSpellingMarksLayer(*this, view->viewport());
    m_layer->setVisible(false);
    // Block numbers shift when lines come or go: the cache is keyed by number.
    connect(view->document(), &QTextDocument::blockCountChanged, this, [this] { m_cache.clear(); });
}

MacSpellingMarks::~MacSpellingMarks() = default;

bool MacSpellingMarks::setSetting(bool& field, bool on)
{
    if (field == on)
        return false;
    field = on;
    ++m_settingChanges;
    checkingTouched();
    return true;
}

void MacSpellingMarks::checkingTouched()
{
    m_layer->setVisible(m_checking.spelling);
    m_layer->raise();
    m_layer->update();
    emit checkingChanged();
}

void MacSpellingMarks::setSpellingEnabled(bool on) { setSetting(m_checking.spelling, on); }
void MacSpellingMarks::setGrammarEnabled(bool on) { setSetting(m_checking.grammar, on); }
void MacSpellingMarks::setSpellingCorrectionEnabled(bool on) { setSetting(m_checking.spellingCorrection, on); }
void MacSpellingMarks::setQuoteSubstitutionEnabled(bool on) { setSetting(m_checking.quoteSubstitution, on); }
void MacSpellingMarks::setTextReplacementEnabled(bool on) { setSetting(m_checking.textReplacement, on); }

void MacSpellingMarks::setUnmarkedRanges(UnmarkedRanges ranges)
{
    m_unmarked = std::move(ranges);
    m_cache.clear();
    m_layer->update();
}

SpellChecker* MacSpellingMarks::checker()
{
    // The shared dictionary is opened when words are first checked, not with every editor.
    if (m_usesSharedChecker) {
        m_usesSharedChecker = false;
        m_checker = sharedSpellChecker();
    }
    return m_checker;
}

void MacSpellingMarks::setChecker(SpellChecker* checker)
{
    m_usesSharedChecker = false;
    m_checker = checker;
    m_cache.clear();
    m_layer->update();
}

QList<MisspeltWord> MacSpellingMarks::marksFor(const QTextBlock& block)
{
    if (!block.isValid() || !checker())
        return {};
    const QString text = block.text();
    Cached& cached = m_cache[block.blockNumber()];
    if (cached.revision == block.revision() && cached.text == text)
        return cached.marks;
    ++m_blocksChecked;
    QList<MisspeltWord> marks = m_checker->misspeltWords(text);
    if (m_unmarked) {
        const QList<MisspeltWord> kept = m_unmarked(block);
        marks.removeIf([&](const MisspeltWord& word) {
            return std::any_of(kept.begin(), kept.end(), [&](const MisspeltWord& r) { return markOverlapsRange(word, r); });
        });
    }
    cached = {block.revision(), text, marks};
    return marks;
}

void MacSpellingMarks::paint(QPainter& painter, const QRect& area)
{
    if (!m_view || !m_checking.spelling || !checker())
        return;
    QTextDocument* document = m_view->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QPointF offset(-m_view->horizontalScrollBar()->value(), -m_view->verticalScrollBar()->value());
    const double bottom = area.bottom() + 1;
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(229, 57, 53));
    pen.setWidthF(1.2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // The first block reaching into the area, by halving over block numbers (lines lie in
    // order down the page).
    int low = 0;
    int high = std::max(0, document->blockCount() - 1);
    while (low < high) {
        const int middle = (low + high) / 2;
        if (layout->blockBoundingRect(document->findBlockByNumber(middle)).translated(offset).bottom() < area.top())
            low = middle + 1;
        else
            high = middle;
    }
    for (QTextBlock block = document->findBlockByNumber(low); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block).translated(offset);
        if (box.top() > bottom)
            break;
        if (box.bottom() < area.top() || !block.isVisible())
            continue;
        const QList<MisspeltWord> marks = marksFor(block);
        if (marks.isEmpty())
            continue;
        const QTextLayout* lines = block.layout();
        for (const MisspeltWord& word : marks) {
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const int from = std::max(word.location, line.textStart());
                const int to = std::min(word.location + word.length, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                const double x1 = line.cursorToX(from) + box.left();
                const double x2 = line.cursorToX(to) + box.left();
                const double y = box.top() + line.y() + line.ascent() + 2.5;
                paintSpellingWave(painter, std::min(x1, x2), std::max(x1, x2), y);
            }
        }
    }
}

} // namespace tev
