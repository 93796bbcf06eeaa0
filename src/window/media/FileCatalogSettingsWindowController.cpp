/*
 * Runs the dialog where the user sets the size limit for a folder catalogue and starts its
 * generation. showForFolder puts a fresh dialog in place of the earlier one, and both buttons hand
 * their work to the application as named commands. The static helpers carry the listing rule: a
 * segment index gives a byte limit, and a folder is listed when its size lies above it.
 * selectedThreshold and selectedSegmentLabel read the same segmented control, so the limit and its
 * label agree.
 */
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/ApplicationOwned.h"

#include "edition/EditionSettings.h"
#include "media/FileSizes.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "window/ApplicationCommands.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FileCatalogSettingsWindowController *FileCatalogSettingsWindowController::showForFolder(const QString &folder,
                                                                                      QWidget *parent)
{
    // `shown` refers to the application's own record, so assigning it below registers the new
    // dialog. close() on a Qt::WA_DeleteOnClose dialog only schedules the deletion, so the old one
    // may live until control returns to the event loop.
    auto &shown = applicationWindow<FileCatalogSettingsWindowController>();
    if (shown)
        shown->close();
    shown = new FileCatalogSettingsWindowController(folder, parent);
    shown->show();
    shown->raise();
    return shown;
}

FileCatalogSettingsWindowController::FileCatalogSettingsWindowController(const QString &folderPath, QWidget *parent)
    : QDialog(parent), openWebsiteFolderPath(folderPath)
{
    setObjectName(QStringLiteral("FileCatalogSettingsWindowController"));
    // Closing frees the dialog, so the chosen segment is not carried over: the next one starts at
    // segment 0 again.
    setAttribute(Qt::WA_DeleteOnClose);
    openWebsiteFolderPathLabel = makeNamed<QLabel>(QStringLiteral("openWebsiteFolderPathLabel"), this);
    openWebsiteFolderPathLabel->setWordWrap(true);
    openWebsiteFolderPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label order has to match the cases in thresholdForSegment; "None" is segment 4 and takes
    // its default branch.
    skipFolderSizeSegmentedControl = new SegmentedControl(
        {localized("1 MB"), localized("5 MB"), localized("10 MB"), localized("20 MB"), localized("None")}, this);
    skipFolderSizeSegmentedControl->setObjectName(QStringLiteral("skipFolderSizeSegmentedControl"));
    skipFolderSizeSegmentedControl->setSelectedSegment(0);
    generateButton = makeNamed<QPushButton>(QStringLiteral("generateButton"), localized("Generate Catalog"), this);
    generateButton->setDefault(true);
    connect(generateButton, &QPushButton::clicked, this, [this] {
        // The catalogue generator belongs to the application.
        if (!ApplicationCommands::perform(QStringLiteral("generateGallery:"), this))
            Alert::run(localized("Catalog not generated"),
                       localized("This edition cannot generate a catalog of this folder."), {localized("OK")});
    });

    selectFolderButton = makeNamed<QPushButton>(QStringLiteral("selectFolderButton"),
                                                localized("Select Folder..."), this);
    connect(selectFolderButton, &QPushButton::clicked, this,
            [this] { ApplicationCommands::perform(QStringLiteral("selectInputPhotoFolder:"), this); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localized("Output folder:"), this));
    layout->addWidget(openWebsiteFolderPathLabel);
    layout->addWidget(new QLabel(localized("Skip folders smaller than:"), this));
    layout->addWidget(skipFolderSizeSegmentedControl, 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(selectFolderButton);
    buttons->addStretch();
    buttons->addWidget(generateButton);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void FileCatalogSettingsWindowController::showEvent(QShowEvent *event)
{
    // Copied when the dialog is shown, so openWebsiteFolderPath can still be changed between
    // construction and show().
    openWebsiteFolderPathLabel->setText(openWebsiteFolderPath);
    setWindowTitle(EditionSettings::shared().editionName());
    QDialog::showEvent(event);
}

qint64 FileCatalogSettingsWindowController::thresholdForSegment(int segment)
{
    // The limits are decimal: "5 MB" is 5000000 bytes, not 5242880. An index outside 0 to 3, such
    // as -1, gives 0.
    switch (segment) {
    case 0:
        return 1000000;
    case 1:
        return 5000000;
    case 2:
        return 10000000;
    case 3:
        return 20000000;
    default:
        return 0;
    }
}

qint64 FileCatalogSettingsWindowController::folderSize(const QString &path)
{
    return qint64(FileSizes::sizeOfFolder(path));
}

bool FileCatalogSettingsWindowController::isListed(qint64 bytes, int segment)
{
    // Strictly greater: with segment 0 a folder of 1000000 bytes is left out and one of 1000001 is
    // listed.
    return bytes > thresholdForSegment(segment);
}

qint64 FileCatalogSettingsWindowController::selectedThreshold() const
{
    return thresholdForSegment(skipFolderSizeSegmentedControl->selectedSegment());
}

QString FileCatalogSettingsWindowController::selectedSegmentLabel() const
{
    // A null button yields an empty label.
    QAbstractButton *segment = skipFolderSizeSegmentedControl->segment(skipFolderSizeSegmentedControl->selectedSegment());
    return segment ? segment->text() : QString();
}
