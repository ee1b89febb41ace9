#pragma once

#include <QString>

namespace tev::DesktopFileManager {

// Opens a folder in the file manager.
bool openFolder(const QString& folder);
// Shows the item selected in the file manager (org.freedesktop.FileManager1.ShowItems),
// else opens the folder holding it.
bool showItem(const QString& path);

} // namespace tev::DesktopFileManager
