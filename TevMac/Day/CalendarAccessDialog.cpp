#include "TevMac/Day/CalendarAccessDialog.h"

#include "TevMac/Models/ModelText.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tev {

std::optional<QString> CalendarAccessDialog::askForCalendarFolder(const QString& proposedFolder)
{
    if (m_windowOf)
        m_window = m_windowOf();
    for (;;) {
        QMessageBox box(m_window);
        box.setWindowModality(Qt::WindowModal);
        box.setIcon(QMessageBox::Question);
        box.setText(ModelText::localized(QStringLiteral("Allow Tev to use your calendars?")));
        box.setInformativeText(ModelText::format(
            QStringLiteral("Tev shows and edits the events kept in the calendar folders under %@. You can pick "
                           "another folder, such as one kept in step with a calendar server."),
            {proposedFolder}));
        QPushButton* allow = box.addButton(ModelText::localized(QStringLiteral("Allow")), QMessageBox::AcceptRole);
        QPushButton* choose =
            box.addButton(ModelText::localized(QStringLiteral("Choose Folder…")), QMessageBox::ActionRole);
        QPushButton* refuse =
            box.addButton(ModelText::localized(QStringLiteral("Don’t Allow")), QMessageBox::RejectRole);
        box.setDefaultButton(allow);
        box.setEscapeButton(refuse);
        box.exec();
        if (box.clickedButton() == allow)
            return proposedFolder;
        if (box.clickedButton() != choose)
            return std::nullopt;
        const QString picked = QFileDialog::getExistingDirectory(
            m_window, ModelText::localized(QStringLiteral("Choose the Folder of Your Calendars")), proposedFolder);
        if (!picked.isEmpty())
            return picked;
    }
}

} // namespace tev
