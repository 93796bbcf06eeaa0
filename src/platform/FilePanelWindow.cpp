/*
 * Answers panel requests with a modal QFileDialog built from the request's fields, which blocks
 * the asking thread until the user closes it. Installing replaces the responder set before.
 */
#include "platform/FilePanelWindow.h"

#include "platform/FilePanel.h"

#include <QApplication>
#include <QFileDialog>

void FilePanelWindow::install()
{
    FilePanel::setResponder([](const FilePanel::Request &r) {
        QFileDialog dialog(QApplication::activeWindow(), r.title, r.directory);
        QStringList patterns;
        for (const QString &ext : r.extensions)
            patterns << QStringLiteral("*.") + ext;
        // The extensions jpg and png give the single filter "*.jpg *.png"; without extensions no
        // filter is set.
        if (!patterns.isEmpty())
            dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
        switch (r.mode) {
        case FilePanel::OpenFile:
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FilePanel::OpenFiles:
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case FilePanel::OpenFolder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
        case FilePanel::SaveFile:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.selectFile(r.suggestedName);
            // Completes a name typed without an extension: with txt first in the list, notes
            // becomes notes.txt.
            if (!r.extensions.isEmpty())
                dialog.setDefaultSuffix(r.extensions.first());
            break;
        }
        if (!r.prompt.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, r.prompt);
        // A cancel gives an empty list, which the single-path helpers turn into a null string.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    });
}
