#pragma once

#include <QWidget>

namespace tev {

// The main window's content until the root view takes its place: the program's name and one
// quiet line, centred on the paper.
class MacMainPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit MacMainPlaceholder(QWidget* parent = nullptr);
};

} // namespace tev
