#pragma once

#include <QPointer>
#include <QWidget>

namespace tev {

class MacEditorActionsBox;

// Placed by a host behind the control sharing should seem to come from: while shown in a
// window it is its box's anchor. It never takes the mouse. When it leaves, it clears the
// anchor only if that is still itself: an anchor that registered later stays.
class MacEditorAnchorReader : public QWidget {
    Q_OBJECT
public:
    explicit MacEditorAnchorReader(MacEditorActionsBox* box, QWidget* parent = nullptr);
    ~MacEditorAnchorReader() override;
    MacEditorActionsBox* box() const { return m_box; }
    void setBox(MacEditorActionsBox* box);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void leave();
    QPointer<MacEditorActionsBox> m_box;
};

} // namespace tev
