#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QTextBlock>
#include <QUuid>
#include <functional>
#include <optional>

class QPainter;

namespace tev {

// The drawing facts of a checklist or list paragraph, read from its first characters when
// its fragment is made.
struct TevLayoutFragmentProfile {
    std::optional<QUuid> checkboxBlockId;
    bool checkboxCheckedState = false;
    QFont firstCharacterFont = defaultFont();
    double firstLineHeadIndent = 16;
    double headIndent = 16;
    bool listIsBullet = false;
    std::optional<QString> listMarkerText;
    int listIndentLevel = 0;
    bool concealed = false;

    static TevLayoutFragmentProfile fromParagraph(const QTextBlock& paragraph);
    // Checklist and list items draw a mark; concealment alone does not call for one.
    bool needsCustomFragment() const { return checkboxBlockId || listIsBullet || listMarkerText; }
    static QFont defaultFont();
};

// Draws the mark of a checklist or list paragraph into its gutter: the checkbox, the bullet
// or the number, over the paragraph's transparent placeholder. The text itself is drawn
// by the text layout; a concealed paragraph draws no mark.
class TevTextLayoutFragment {
public:
    // Draws a checkbox mark for a square (the canvas marks' checkbox).
    using CheckboxPainter = std::function<void(QPainter&, bool checked, const QRectF& square)>;

    TevTextLayoutFragment(QTextBlock paragraph, TevLayoutFragmentProfile profile);

    const TevLayoutFragmentProfile& profile() const { return m_profile; }
    const QTextBlock& paragraph() const { return m_paragraph; }

    // Where the marks go, for the paragraph's layout drawn at `point`.
    struct MarkerAnchor {
        double x = 0;        // the placeholder's left edge
        double baseline = 0; // of the first line
        double gutter = 34;
        double glyphMiddle = 0;
        double markerRight = 0; // right edge of the number column
    };
    MarkerAnchor markerAnchor(QPointF point) const;
    // The checkbox square (also the target of checkbox clicks); none without a line.
    std::optional<QRectF> checkboxRect(QPointF point) const;

    void drawMarks(QPainter& painter, QPointF point, const QColor& ink, const CheckboxPainter& checkbox) const;
    void drawBullet(QPainter& painter, const MarkerAnchor& anchor, const QColor& ink) const;
    void drawNumber(QPainter& painter, const QString& text, const MarkerAnchor& anchor, const QColor& ink) const;
    // The paragraph's bounds grown left over its gutter, relative to its layout.
    QRectF renderingSurfaceBounds() const;

private:
    QTextBlock m_paragraph;
    TevLayoutFragmentProfile m_profile;
};

// Hands out a mark-drawing fragment for each checklist or list paragraph; other
// paragraphs keep the plain layout.
class TevTextLayoutDelegate {
public:
    std::optional<TevTextLayoutFragment> fragment(const QTextBlock& paragraph) const;
    // Draws the marks of the paragraphs that meet `dirty` (painter coordinates), with the
    // document's (0, 0) at `documentOrigin`.
    void drawMarks(QPainter& painter, const QTextDocument& text, QPointF documentOrigin, const QRectF& dirty,
                   const QColor& ink, const TevTextLayoutFragment::CheckboxPainter& checkbox) const;
};

} // namespace tev
