#include "TevMac/Kit/MacSentenceText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace tev {

namespace {

// Every way of putting `runs` in order onto exactly `lines` lines, earliest breaks first,
// then sorted by the length of the longest line (stable).
QStringList sentenceGroupings(const QStringList& runs, int lines)
{
    QStringList out;
    const int n = int(runs.size());
    if (lines <= 0 || lines > n)
        return out;
    struct Found {
        QString text;
        qsizetype longest;
    };
    std::vector<Found> found;
    std::vector<int> breaks; // indices after which a line ends
    std::function<void(int, int)> walk = [&](int start, int left) {
        if (left == 1) {
            QStringList rows;
            qsizetype longest = 0;
            int from = 0;
            std::vector<int> ends = breaks;
            ends.push_back(n - 1);
            for (int end : ends) {
                const QString row = runs.mid(from, end - from + 1).join(QLatin1Char(' '));
                longest = std::max(longest, row.size());
                rows << row;
                from = end + 1;
            }
            found.push_back({ rows.join(QLatin1Char('\n')), longest });
            return;
        }
        for (int end = start; end <= n - left; ++end) {
            breaks.push_back(end);
            walk(end + 1, left - 1);
            breaks.pop_back();
        }
    };
    walk(0, lines);
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.longest < b.longest; });
    for (const Found& f : found)
        out << f.text;
    return out;
}

bool sentenceIsBalanced(const QString& candidate)
{
    qsizetype longest = 0;
    qsizetype shortest = std::numeric_limits<qsizetype>::max();
    for (const QString& line : candidate.split(QLatin1Char('\n'))) {
        longest = std::max(longest, line.size());
        if (!line.isEmpty())
            shortest = std::min(shortest, line.size());
    }
    return longest > 0 && shortest * 2 >= longest;
}

} // namespace

QStringList MacSentenceText::sentences(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const QString sentence = text.mid(start, finder.position() - start).trimmed();
        if (!sentence.isEmpty())
            out << sentence;
        start = finder.position();
    }
    return out;
}

QStringList MacSentenceText::candidates(const QString& text, int maxLines, bool clauses)
{
    const QStringList found = sentences(text);
    if (found.size() >= 2 && maxLines >= found.size())
        return { found.join(QLatin1Char('\n')) };
    if (maxLines < found.size())
        return sentenceGroupings(found, maxLines);
    if (!clauses || found.size() != 1 || maxLines < 2)
        return {};
    QStringList parts = text.trimmed().split(QStringLiteral(", "));
    QStringList runs;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString clause = parts[i] + (i + 1 < parts.size() ? QStringLiteral(",") : QString());
        clause = clause.trimmed();
        if (!clause.isEmpty())
            runs << clause;
    }
    if (runs.size() < 2)
        return {};
    const QStringList all = maxLines < runs.size() ? sentenceGroupings(runs, maxLines) : QStringList { runs.join(QLatin1Char('\n')) };
    QStringList balanced;
    for (const QString& c : all)
        if (sentenceIsBalanced(c))
            balanced << c;
    return balanced;
}

MacSentenceText::MacSentenceText(const QString& text, double measure, int maxLines, bool clauses, QWidget* parent)
    : QWidget(parent)
    , m_measure(measure)
    , m_maxLines(maxLines)
    , m_clauses(clauses)
    , m_words(new MacTextView(QString(), this))
    , m_probe(std::make_unique<MacTextView>())
{
    // Not Fixed: a fixed policy caps the height at the one-line hint, cutting off lines that a
    // layout asking for the height at its width would give room to.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(text);
}

void MacSentenceText::setText(const QString& text)
{
    m_text = text;
    m_candidates = candidates(text, m_maxLines, m_clauses);
    configure(*m_words, arrangementFor(width() > 0 ? width() : std::numeric_limits<double>::infinity()));
    updateGeometry();
}

MacSentenceText::Arrangement MacSentenceText::arrangementFor(double width) const
{
    const QFontMetricsF fm(m_words->textFont());
    auto widest = [&](const QString& text) {
        double w = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            w = std::max(w, fm.horizontalAdvance(line));
        return w;
    };
    if (m_candidates.isEmpty())
        return { m_text, true };
    if (widest(m_text) <= width)
        return { m_text, false };
    for (const QString& c : m_candidates)
        if (widest(c) <= width)
            return { c, false };
    return { m_text, true };
}

void MacSentenceText::configure(MacTextView& view, const Arrangement& a) const
{
    if (&view != m_words) {
        view.setFont(m_words->textFont());
        view.setLineSpacing(m_words->lineSpacing());
    }
    view.setText(a.text);
    view.setWraps(a.balanced);
    view.setBalancedMeasure(a.balanced ? std::optional<double>(m_measure) : std::nullopt);
}

double MacSentenceText::naturalWidth() const
{
    const QFontMetricsF fm(m_words->textFont());
    double w = 0;
    for (const QString& line : m_text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return std::ceil(w);
}

QSize MacSentenceText::sizeHint() const
{
    configure(*m_probe, arrangementFor(std::numeric_limits<double>::infinity()));
    return m_probe->sizeHint();
}

QSize MacSentenceText::minimumSizeHint() const
{
    return QSize(0, m_words->minimumSizeHint().height());
}

int MacSentenceText::heightForWidth(int width) const
{
    const Arrangement a = arrangementFor(width);
    // The words already set this way measure themselves, keeping the balanced width they find
    // for the drawing that follows.
    if (a.text == m_words->text() && a.balanced == m_words->wraps())
        return a.balanced ? m_words->heightForWidth(width) : m_words->sizeHint().height();
    configure(*m_probe, a);
    return a.balanced ? m_probe->heightForWidth(width) : m_probe->sizeHint().height();
}

void MacSentenceText::resizeEvent(QResizeEvent*)
{
    configure(*m_words, arrangementFor(width()));
    m_words->setGeometry(rect());
}

} // namespace tev
