#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <optional>

class QWidget;

namespace tev {

// Gives a text field on an ink surface an ink-coloured caret and selection while it has focus:
// the caret and selected text in the colour that stands on ink, the selection behind it the
// current theme's accent at half strength. On focus out, leaving ink or its window, the field's
// own colours come back.
class MacInkCaret : public QObject {
    Q_OBJECT
public:
    // `field` is a QLineEdit, QTextEdit or QPlainTextEdit.
    explicit MacInkCaret(QWidget* field);

    bool isColoured() const { return m_saved.has_value(); }
    // Re-reads the environment (the field moved on or off ink).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void restore();

    QPointer<QWidget> m_field;
    std::optional<QPalette> m_saved;
};

} // namespace tev
