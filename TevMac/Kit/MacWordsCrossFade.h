#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace tev {

// How words that change in place move: cross-faded with `animation`, and when `rises` also
// risen, the new words coming up from below as the old ones rise away (as a number counting up
// turns over).
struct MacWordsChange {
    MacAnimation animation;
    bool rises = false;
    MacWordsChange(MacAnimation animation, bool rises = false) : animation(animation), rises(rises) {}
    bool operator==(const MacWordsChange&) const = default;
};

// Words drawn by a widget that change in place: asked to, the old words fade out while the new
// ones fade in (a cross-fade); otherwise the new words stand at once.
class MacWordsCrossFade {
public:
    MacWordsCrossFade(QWidget* widget, QString words);

    const QString& words() const { return m_words; }
    // The words fading out, while they do.
    std::optional<QString> leaving() const;
    // How far the new words have come in: 1 at rest.
    double progress() const { return m_progress.value(); }
    // The last change rose rather than only faded.
    bool rises() const { return m_rises; }
    // How far below their place the new words are drawn (negative: above, the old words), in
    // parts of the line's height; 0 at rest and for a plain cross-fade.
    double riseOffset(bool leavingWords) const;

    // Takes new words, moved by `change` when one is given; false when they are the words
    // already shown.
    bool set(const QString& words, const std::optional<MacWordsChange>& change);

    // Draws the words in `rect` with `flags` (Qt::AlignmentFlag and Qt::TextFlag) in the
    // painter's pen and font: the new words at the progress, the old ones at what is left of
    // it. `shown` may shorten the words to the room they get.
    void paint(QPainter& painter, const QRectF& rect, int flags,
               const std::function<QString(const QString&)>& shown = {}) const;

private:
    QString m_words;
    QString m_leaving;
    MacAnimatedValue m_progress;
    bool m_rises = false;
};

} // namespace tev
