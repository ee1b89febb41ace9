#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

// A colour resolved from a widget's theme environment at draw time.
using MacInkStyle = std::function<ThemeRGBA(const ThemeEnvironmentValues&)>;
MacInkStyle macInk(double opacity = 1);
MacInkStyle macReadInk();
MacInkStyle macMetaInk();

// Text drawn in the kit's ink styles: one line or wrapping, with extra line spacing, a line
// limit with an ellipsis, and optionally set balanced (lines of even length within a measure).
class MacTextView : public QWidget {
    Q_OBJECT
public:
    explicit MacTextView(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setFont(const QFont& font);
    // The font the words are set in (not the widget's own font).
    QFont textFont() const { return m_font; }
    void setInk(MacInkStyle ink);
    void setAlignment(Qt::Alignment alignment);
    void setWraps(bool wraps);
    bool wraps() const { return m_wraps; }
    void setMaxLines(int lines); // 0: unlimited
    void setLineSpacing(double spacing);
    double lineSpacing() const { return m_lineSpacing; }
    void setElideMode(Qt::TextElideMode mode);
    // Balanced setting within `measure` (none: no balancing). Only wrapping text balances.
    void setBalancedMeasure(std::optional<double> measure);
    // Shrinks the font down to `factor` of its size before the text is cut.
    void setMinimumScaleFactor(double factor);
    // Room kept above and below the words.
    void setVerticalInsets(double top, double bottom);

    // Layout figures, in points.
    double naturalWidth() const;
    double heightAt(double width) const;
    int lineCountAt(double width) const;
    // The width the text takes when offered `width` (balanced when a measure is set).
    double widthFor(double offered) const;
    // The first baseline from the top.
    double firstBaseline() const;
    double effectiveFontScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // Draws the words with the ink at `opacity` times its own.
    void drawText(QPainter& painter, double opacity = 1) const;

private:
    struct Lines;
    Lines layOut(double width, const QFont& font) const;
    QFont fittedFont(double width) const;

    QString m_text;
    QFont m_font;
    MacInkStyle m_ink;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignTop;
    bool m_wraps = false;
    int m_maxLines = 0;
    double m_lineSpacing = 0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    std::optional<double> m_measure;
    double m_minScale = 1;
    // The balanced width found for the last width offered; layout and painting ask in turn.
    mutable double m_balancedFor = -1;
    mutable double m_balanced = 0;
    double m_topInset = 0;
    double m_bottomInset = 0;
};

} // namespace tev
