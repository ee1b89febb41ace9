#pragma once

#include "TevMac/Day/MacKeptCardWords.h"
#include "TevMac/Kit/MacSheet.h"

#include <optional>

namespace tev {

// The frame of every pop-up card: a fixed width, the card's rows in a body that grows up to
// the host's height less 60 and then scrolls (fading its last 24 points), the foot below, the
// theme's paper behind. It reports whether the card holds unsaved words, and hands its kept
// words to the lock only while it does.
class MacEditorSheet : public MacSheet {
    Q_OBJECT
public:
    MacEditorSheet(double width, QWidget* content, QWidget* foot, QWidget* parent = nullptr);

    // The card rebuilds these (and the sheet's unsaved words) from its state on every change.
    void setKeptAcrossLock(std::optional<MacKeptCardWords> kept);
    // None while nothing is unsaved, whatever the card passed.
    std::optional<MacKeptCardWords> keptWords() const;

    bool contentOverflows() const;
    // A body whose content is more than half a point taller than its room overflows.
    static bool contentOverflows(double contentHeight, double containerHeight);

    QSize sizeHint() const override;

    // The foot's acts answer first: Escape its cancel act, Return its default confirm.
    bool answerKey(QKeyEvent* event) override;

private:
    QWidget* m_foot;
    std::optional<MacKeptCardWords> m_kept;
};

} // namespace tev
