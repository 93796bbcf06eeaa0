/*
 * Collects the options for a photo or video gallery and converts them to and from
 * GalleryGenerator::Settings. The constructor builds the controls and ends with windowDidLoad,
 * which adapts them to the edition. showShared keeps a single window alive for the application,
 * and shared hands out that same window, so the state of the controls is itself the store of the
 * settings. settings() reads the controls and showSettings() writes them back; the output folder
 * is held apart in openWebsiteFolderPath, which only settings() touches of the two.
 */
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "window/ApplicationOwned.h"

#include "edition/EditionSettings.h"
#include "platform/StringTables.h"
#include "widgets/SegmentedControl.h"
#include "window/ApplicationCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PhotoCatalogSettingsWindowController::PhotoCatalogSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PhotoCatalogSettingsWindowController"));
    photoCatalogTitleTextField = new QLineEdit(localized("My Gallery"), this);
    photoCatalogTitleTextField->setObjectName(QStringLiteral("photoCatalogTitleTextField"));
    numPerPagePopupButton = new QComboBox(this);
    numPerPagePopupButton->setObjectName(QStringLiteral("numPerPagePopupButton"));
    filenameCheckbox = new QCheckBox(localized("Show file name"), this);
    filenameCheckbox->setObjectName(QStringLiteral("filenameCheckbox"));
    timestampCheckbox = new QCheckBox(localized("Show date"), this);
    timestampCheckbox->setObjectName(QStringLiteral("timestampCheckbox"));
    filePathCheckbox = new QCheckBox(localized("Show \"Path\" button"), this);
    filePathCheckbox->setObjectName(QStringLiteral("filePathCheckbox"));
    openWebsiteFolderPathLabel = new QLabel(this);
    openWebsiteFolderPathLabel->setObjectName(QStringLiteral("openWebsiteFolderPathLabel"));
    openWebsiteFolderPathLabel->setWordWrap(true);
    openWebsiteFolderPathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    supportedFileTypeLabel = new QLabel(this);
    supportedFileTypeLabel->setObjectName(QStringLiteral("supportedFileTypeLabel"));
    supportedFileTypeLabel->setWordWrap(true);
    // Segment 1 means copying; settings() and showSettings() both rely on this order.
    duplicateOptionSegmentedControl =
        new SegmentedControl({localized("Link media in place"), localized("Copy media to output folder")}, this);
    duplicateOptionSegmentedControl->setObjectName(QStringLiteral("duplicateOptionSegmentedControl"));
    duplicateOptionSegmentedControl->setSelectedSegment(0);
    // Theme and alignment are passed on as bare segment indexes, here 0 for Light, 1 for Dark and
    // 2 for Blue. Reordering the labels would change the meaning of the numbers in a kept
    // gallery's settings.
    themeSegmentedControl = new SegmentedControl({localized("Light"), localized("Dark"), localized("Blue")}, this);
    themeSegmentedControl->setObjectName(QStringLiteral("themeSegmentedControl"));
    themeSegmentedControl->setSelectedSegment(0);
    alignmentSegmentedControl = new SegmentedControl({localized("Left"), localized("Centre")}, this);
    alignmentSegmentedControl->setObjectName(QStringLiteral("alignmentSegmentedControl"));
    alignmentSegmentedControl->setSelectedSegment(0);
    selectFolderButton = new QPushButton(localized("Select Folder..."), this);
    selectFolderButton->setObjectName(QStringLiteral("selectFolderButton"));
    selectFolderButton->setDefault(true);
    // The command goes out by name with this dialog as its sender argument; the dialog does not
    // choose the folder itself.
    connect(selectFolderButton, &QPushButton::clicked, this,
            [this] { ApplicationCommands::perform(QStringLiteral("selectInputPhotoFolder:"), this); });

    auto *form = new QFormLayout;
    form->addRow(localized("Title:"), photoCatalogTitleTextField);
    form->addRow(localized("Per page:"), numPerPagePopupButton);
    form->addRow(localized("Captions:"), filenameCheckbox);
    form->addRow(QString(), timestampCheckbox);
    form->addRow(QString(), filePathCheckbox);
    form->addRow(localized("Theme:"), themeSegmentedControl);
    form->addRow(localized("Title alignment:"), alignmentSegmentedControl);
    form->addRow(localized("Media:"), duplicateOptionSegmentedControl);
    form->addRow(localized("Output folder:"), openWebsiteFolderPathLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(supportedFileTypeLabel);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(selectFolderButton);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    // Has to come last: it writes to the file type label, the path checkbox and the per-page list,
    // which must exist by then.
    windowDidLoad();
}

PhotoCatalogSettingsWindowController *PhotoCatalogSettingsWindowController::showShared(const QString &outputFolder)
{
    QPointer<PhotoCatalogSettingsWindowController> &shown = applicationWindow<PhotoCatalogSettingsWindowController>();
    // The window has no parent and does not set Qt::WA_DeleteOnClose, so closing only hides it and
    // the controls keep their values. It is built again only when the pointer is null.
    if (!shown)
        shown = new PhotoCatalogSettingsWindowController;
    // Set ahead of show(), because the show event of a hidden window copies this path into the
    // label.
    shown->openWebsiteFolderPath = outputFolder;
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

PhotoCatalogSettingsWindowController *PhotoCatalogSettingsWindowController::shared()
{
    // Creates nothing, so callers have to check for null.
    return applicationWindow<PhotoCatalogSettingsWindowController>();
}

QStringList PhotoCatalogSettingsWindowController::perPageTitles(bool videoEdition)
{
    // Titles are plain decimal numbers because perPage() parses the chosen one and showSettings()
    // searches for the number's text. The first entry is the starting choice: 3 for video, 5
    // otherwise.
    if (videoEdition)
        return {"3", "4", "5", "6", "7", "8", "9", "10", "15", "20", "30", "40", "50", "75", "100", "150", "200"};
    return {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "60",
            "70", "80", "90", "100", "150", "200", "300", "400", "500"};
}

int PhotoCatalogSettingsWindowController::perPage() const
{
    // An empty list or unreadable text converts to 0, which is raised to 1, so the count is never
    // below one item per page.
    return std::max(1, numPerPagePopupButton->currentText().toInt());
}

GalleryGenerator::Settings PhotoCatalogSettingsWindowController::settings() const
{
    // Built afresh from the controls on each call, so the result is a snapshot that later changes
    // in the window do not alter.
    GalleryGenerator::Settings s;
    s.outputFolder = openWebsiteFolderPath;
    s.title = photoCatalogTitleTextField->text();
    s.perPage = perPage();
    s.filename = filenameCheckbox->isChecked();
    s.timestamp = timestampCheckbox->isChecked();
    s.filePath = filePathCheckbox->isChecked();
    s.theme = themeSegmentedControl->selectedSegment();
    s.alignment = alignmentSegmentedControl->selectedSegment();
    s.copyMedia = duplicateOptionSegmentedControl->selectedSegment() == 1;
    return s;
}

void PhotoCatalogSettingsWindowController::showSettings(const GalleryGenerator::Settings &s)
{
    // s.outputFolder is not taken over here; the folder stays the one given to showShared.
    photoCatalogTitleTextField->setText(s.title);
    // A count this edition does not offer leaves the first one chosen.
    const int item = numPerPagePopupButton->findText(QString::number(s.perPage));
    // findText returns -1 for a missing title and max turns it into index 0. With the video list,
    // a kept count of 25 is absent and the choice becomes 3, while 20 is found and kept.
    numPerPagePopupButton->setCurrentIndex(std::max(0, item));
    filenameCheckbox->setChecked(s.filename);
    timestampCheckbox->setChecked(s.timestamp);
    filePathCheckbox->setChecked(s.filePath);
    themeSegmentedControl->setSelectedSegment(s.theme);
    alignmentSegmentedControl->setSelectedSegment(s.alignment);
    duplicateOptionSegmentedControl->setSelectedSegment(s.copyMedia ? 1 : 0);
}

void PhotoCatalogSettingsWindowController::windowDidLoad()
{
    const EditionSettings &e = EditionSettings::shared();
    // True only for an edition with the video flag and without the photo flag; it selects the file
    // type text and shows the path checkbox.
    const bool video = e.videoGalleryEdition && !e.photoGalleryEdition;
    supportedFileTypeLabel->setText(
        video ? localized("App will search through selected folder for all supported file types.  Accepted file "
                          "formats are MP4, MOV, AVI, OGG and WEBM.")
              : localized("App will search through selected folder for all supported file types.  Accepted file "
                          "formats are JPEG, PNG and GIF."));
    // Hiding does not clear the box: settings() still reports its checked state.
    filePathCheckbox->setVisible(video);
    // Cleared first so that a second call does not list the titles twice. Any call also returns
    // the choice to the first title.
    numPerPagePopupButton->clear();
    numPerPagePopupButton->addItems(perPageTitles(e.videoGalleryEdition));
    numPerPagePopupButton->setCurrentIndex(0);
}

void PhotoCatalogSettingsWindowController::showEvent(QShowEvent *event)
{
    // The label and the title are refreshed before the base class handles the event.
    openWebsiteFolderPathLabel->setText(openWebsiteFolderPath);
    setWindowTitle(EditionSettings::shared().editionName());
    QDialog::showEvent(event);
}
