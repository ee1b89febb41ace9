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

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> m_closed;
};

} // namespace tev
