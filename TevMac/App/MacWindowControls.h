#pragma once

#include "TevMac/RichText/RichTextDocument.h"
#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ColorScheme.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QTextDocument;
class QWidget;

namespace tev {

// The scheme a window outside the main scenes takes from the theme: the theme's forced scheme,
// none when the theme follows the desktop.
std::optional<ColorScheme> macAppearanceScheme(const AppTheme& theme);

// Gives presented content (a sheet card, a popover) the theme's background and resets the row
// register to standard, so rows inside do not take the page register of the presenter.
void macPresentationBackground(QWidget* content, const AppTheme& theme);

// Prepares a printer for a document: US Letter (612 × 792 pt) or A4 (595.2756 × 841.8898 pt),
// portrait, no margins, full page; no header or footer is added.
void macConfigurePrinter(QPrinter& printer, bool usesLetter);

// A print job for a rich-text document: its printable text laid out on the printer's pages.
class MacPrintOperation {
public:
    MacPrintOperation(std::unique_ptr<QTextDocument> printable, QString jobTitle, bool usesLetter);
    ~MacPrintOperation();
    MacPrintOperation(MacPrintOperation&&) noexcept;
    MacPrintOperation& operator=(MacPrintOperation&&) noexcept;

    const QString& jobTitle() const { return m_jobTitle; }
    bool usesLetter() const { return m_usesLetter; }
    const QTextDocument& printable() const { return *m_printable; }

    // Prints to a prepared printer (configured here); false when nothing could be drawn.
    bool print(QPrinter& printer) const;
    // Asks with a print dialog, window-modal over `window` (application-modal without one),
    // then prints; `done` hears whether it printed.
    void run(QWidget* window, std::function<void(bool)> done = {}) const;

private:
    std::unique_ptr<QTextDocument> m_printable;
    QString m_jobTitle;
    bool m_usesLetter = false;
};

// The print job of a note or list; none when its printable text has no pages.
std::optional<MacPrintOperation> macPrintOperation(const QString& title, const QList<Block>& document,
                                                   bool usesLetter);

} // namespace tev
