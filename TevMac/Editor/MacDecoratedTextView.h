#pragma once

#include "TevMac/Editor/TevTextLayoutFragment.h"
#include "TevMac/Theme/ColorScheme.h"

#include <QTextEdit>

namespace tev {

// A text view that draws the editor's decorations: code backgrounds, quote bars, divider
// rules and chips under the text, checkboxes and list marks over the placeholders.
class MacDecoratedTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit MacDecoratedTextView(QWidget* parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    // Repaints in the given appearance (the theme may force its own scheme).
    void setColorScheme(ColorScheme scheme);
    // Where the document's (0, 0) lies in viewport coordinates.
    QPointF documentOrigin() const;

    // Keeps one delegate for the life of the view.
    TevTextLayoutDelegate layoutDelegate;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorScheme m_colorScheme = ColorScheme::light;
};

} // namespace tev
