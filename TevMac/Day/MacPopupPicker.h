#pragma once

#include <QWidget>
#include <functional>

namespace tev {

// A picker shown as a popup (a click elsewhere closes it) around one content widget; reports
// once when it goes, however it goes. Deletes itself on close.
class MacPopupPicker final : public QWidget {
    Q_OBJECT
public:
    MacPopupPicker(QWidget* content, std::function<void()> closed, QWidget* parent = nullptr, int margin = 6);

    // Shows the picker at `wanted` (global), kept on the screen of `anchor` (the global frame of
    // what it belongs to): a picker placed beside the anchor that would leave the screen goes to
    // its other side, one placed under it goes above it, and what still sticks out is pushed in.
    void showFitted(QPoint wanted, const QRect& anchor);
    // Where `showFitted` puts a picker of `size` on a screen whose free room is `room`.
    static QPoint fittedPosition(QPoint wanted, QSize size, const QRect& anchor, const QRect& room);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> m_closed;
};

} // namespace tev
