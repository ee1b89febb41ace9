#pragma once

#include "TevMac/Store/CalendarAccessPrompt.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace tev {

// The access question as a window-modal choice over `window`: read the proposed folder of
// calendars, pick another one, or refuse.
class CalendarAccessDialog final : public CalendarAccessPrompt {
public:
    explicit CalendarAccessDialog(QWidget* window) : m_window(window) {}
    // Over whichever window `window` answers when asked (the main window is made later).
    explicit CalendarAccessDialog(std::function<QWidget*()> window) : m_windowOf(std::move(window)) {}
    std::optional<QString> askForCalendarFolder(const QString& proposedFolder) override;

private:
    QPointer<QWidget> m_window;
    std::function<QWidget*()> m_windowOf;
};

} // namespace tev
