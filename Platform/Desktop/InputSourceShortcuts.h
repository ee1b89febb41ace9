#pragma once

#include <QStringList>

namespace tev {

// The desktop's own shortcuts for switching keyboard input sources: GNOME's
// "switch-input-source" and "switch-input-source-backward" key bindings (GSettings schema
// "org.gnome.desktop.wm.keybindings"), as accelerator texts. Empty when the schema is not
// installed. Read only, never written.
struct InputSourceShortcuts {
    QStringList forward;
    QStringList backward;

    static InputSourceShortcuts read();
};

} // namespace tev
