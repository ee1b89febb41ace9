#include "TevMac/App/MacWindowControls.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/RichText/RichTextCopier.h"
#include "TevMac/RichText/RichTextExporter.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QWidget>

namespace tev {

std::optional<ColorScheme> macAppearanceScheme(const AppTheme& theme) { return theme.colorScheme(); }

void macPresentationBackground(QWidget* content, const AppTheme& theme)
{
    AppThemeKey::set(content, theme);
    MacEnvironment::set<MacEnv::RowRegister>(content, MacRowRegister::standard);
}

void macConfigurePrinter(QPrinter& printer, bool usesLetter)
{
    const QPageSize size = usesLetter ? QPageSize(QSizeF(612, 792), QPageSize::Point, QString(), QPageSize::ExactMatch)
                                      : QPageSize(QSizeF(595.2756, 841.8898), QPageSize::Point, QString(),
                                                  QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    printer.setFullPage(true);
}

MacPrintOperation::MacPrintOperation(std::unique_ptr<QTextDocument> printable, QString jobTitle, bool usesLetter)
    : m_printable(std::move(printable)), m_jobTitle(std::move(jobTitle)), m_usesLetter(usesLetter)
{
}

MacPrintOperation::~MacPrintOperation() = default;
MacPrintOperation::MacPrintOperation(MacPrintOperation&&) noexcept = default;
MacPrintOperation& MacPrintOperation::operator=(MacPrintOperation&&) noexcept = default;

bool MacPrintOperation::print(QPrinter& printer) const
{
    macConfigurePrinter(printer, m_usesLetter);
    printer.setDocName(m_jobTitle);
    // Laid out on a copy so the caller's document keeps its own page size.
    std::unique_ptr<QTextDocument> doc(m_printable->clone());
    const QRectF page = printer.pageLayout().fullRectPoints();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const qreal scale = printer.resolution() / 72.0;
    doc->setPageSize(page.size());
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end() && pages > 0;
}

void MacPrintOperation::run(QWidget* window, std::function<void(bool)> done) const
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    macConfigurePrinter(*printer, m_usesLetter);
    printer->setDocName(m_jobTitle);
    auto* dialog = new QPrintDialog(printer, window);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog may outlive this operation: it prints from its own copy.
    auto copy = std::make_shared<MacPrintOperation>(std::unique_ptr<QTextDocument>(m_printable->clone()), m_jobTitle,
                                                    m_usesLetter);
    QObject::connect(dialog, &QDialog::finished, dialog, [copy, printer, done](int result) {
        const bool printed = result == QDialog::Accepted && copy->print(*printer);
        delete printer;
        if (done)
            done(printed);
    });
    dialog->open();
}

std::optional<MacPrintOperation> macPrintOperation(const QString& title, const QList<Block>& document,
                                                   bool usesLetter)
{
    std::unique_ptr<QTextDocument> printable = RichTextCopier::printableText(title, document);
    if (!printable || printable->isEmpty())
        return std::nullopt;
    return MacPrintOperation(std::move(printable), noteExportName(title), usesLetter);
}

} // namespace tev
