/*
 * Asks which details of each photo go onto its day page and signals when the user wants the pages
 * made. The window does no page work itself: its check boxes are public, and whoever receives
 * generatePhotoPages reads them. One window is kept for the application, so the ticks last from
 * one showing to the next.
 */
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/ApplicationOwned.h"

#include "platform/StringTables.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AddPhotoSettingsWindowController::AddPhotoSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddPhotoSettingsWindowController"));
    setWindowTitle(localized("Add Photo Settings"));
    thumbnailCheckbox = new QCheckBox(localized("Place the photo"), this);
    thumbnailCheckbox->setObjectName(QStringLiteral("thumbnailCheckbox"));
    thumbnailCheckbox->setChecked(true);
    filenameCheckbox = new QCheckBox(localized("File name"), this);
    filenameCheckbox->setObjectName(QStringLiteral("filenameCheckbox"));
    filepathCheckbox = new QCheckBox(localized("File path in caption"), this);
    filepathCheckbox->setObjectName(QStringLiteral("filepathCheckbox"));
    timestampCheckbox = new QCheckBox(localized("Date in caption"), this);
    timestampCheckbox->setObjectName(QStringLiteral("timestampCheckbox"));
    timestampCheckbox->setChecked(true);
    addButton = new QPushButton(localized("Add Photos"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, [this] {
        // Hides first, because directly connected slots run inside the emit and the window would
        // stay on screen until they finish. It is only hidden, so the check boxes can still be
        // read.
        hide();
        Q_EMIT generatePhotoPages();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localized("Each photo is added to the page of its day:"), this));
    layout->addWidget(thumbnailCheckbox);
    layout->addWidget(filenameCheckbox);
    layout->addWidget(filepathCheckbox);
    layout->addWidget(timestampCheckbox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

AddPhotoSettingsWindowController *AddPhotoSettingsWindowController::showShared()
{
    QPointer<AddPhotoSettingsWindowController> &shown = applicationWindow<AddPhotoSettingsWindowController>();
    // The pointer is null before the first use and again if the window was destroyed; both cases
    // make a new one with the default ticks.
    if (!shown)
        shown = new AddPhotoSettingsWindowController;
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

// Returns null when the window has not been made, and does not bring it to the front.
AddPhotoSettingsWindowController *AddPhotoSettingsWindowController::shared()
{
    return applicationWindow<AddPhotoSettingsWindowController>();
}
