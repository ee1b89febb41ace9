#pragma once

#include "TevMac/Calendar/CalendarAccessPrompt.h"

#include <QPointer>

class QWidget;

namespace tev {

// The access question as a window-modal choice over `window`: read the proposed folder of
// calendars, pick another one, or refuse.
class CalendarAccessDialog final : public CalendarAccessPrompt {
public:
    explicit CalendarAccessDialog(QWidget* window) : m_window(window) {}
    std::optional<QString> askForCalendarFolder(const QString& proposedFolder) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace tev
