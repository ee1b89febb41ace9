#pragma once

#include "TevMac/Kit/MacTextView.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace tev {

// A text set by its sentences: the whole text on one line when it fits; else the first
// arrangement of its sentences (or, for one sentence, its clauses) on at most `maxLines`
// lines that fits, most even first; else the whole text balanced within `measure`.
class MacSentenceText : public QWidget {
    Q_OBJECT
public:
    MacSentenceText(const QString& text, double measure, int maxLines, bool clauses, QWidget* parent = nullptr);

    // The text's sentences as the locale's sentence breaks find them, trimmed, empties dropped.
    static QStringList sentences(const QString& text);
    // The candidate arrangements, each with its lines joined by "\n".
    static QStringList candidates(const QString& text, int maxLines, bool clauses);

    // What is shown at a width: the text set, and whether it is balanced (wrapping).
    struct Arrangement {
        QString text;
        bool balanced = false;
        bool operator==(const Arrangement&) const = default;
    };
    Arrangement arrangementFor(double width) const;

    // The widest line of the text set on one line (its ideal width); no balancing involved.
    double naturalWidth() const;

    void setText(const QString& text);
    QString text() const { return m_text; }
    MacTextView* words() const { return m_words; }
    double firstBaseline() const { return m_words->firstBaseline(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void configure(MacTextView& view, const Arrangement& arrangement) const;

    QString m_text;
    double m_measure;
    int m_maxLines;
    bool m_clauses;
    QStringList m_candidates;
    MacTextView* m_words;
    std::unique_ptr<MacTextView> m_probe;
};

} // namespace tev
