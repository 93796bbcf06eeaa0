#pragma once
// The settings window of the photo and video grid editions: the gallery's
// title, items per page, captions, theme, title alignment and whether the
// media are copied beside the pages. The application keeps one; the
// generators read that one.
#include "media/GalleryGenerator.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedControl;

class PhotoCatalogSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit PhotoCatalogSettingsWindowController(QWidget *parent = nullptr);

    // The application's window, made on first use, told the output folder and shown.
    static PhotoCatalogSettingsWindowController *showShared(const QString &outputFolder);
    // The application's window, or null before the first showing.
    static PhotoCatalogSettingsWindowController *shared();

    // The per-page titles of the edition.
    static QStringList perPageTitles(bool videoEdition);
    int perPage() const;

    QString openWebsiteFolderPath;
    QLineEdit *photoCatalogTitleTextField = nullptr;
    QComboBox *numPerPagePopupButton = nullptr;
    QCheckBox *filenameCheckbox = nullptr;
    QCheckBox *timestampCheckbox = nullptr;
    QCheckBox *filePathCheckbox = nullptr;
    QLabel *openWebsiteFolderPathLabel = nullptr;
    QLabel *supportedFileTypeLabel = nullptr;
    SegmentedControl *duplicateOptionSegmentedControl = nullptr;
    SegmentedControl *themeSegmentedControl = nullptr;
    SegmentedControl *alignmentSegmentedControl = nullptr;
    QPushButton *selectFolderButton = nullptr;

    // Sets the controls up for the running edition.
    void windowDidLoad();
    // The controls' settings, as a generator takes them.
    GalleryGenerator::Settings settings() const;
    // Shows a kept gallery's settings in the controls.
    void showSettings(const GalleryGenerator::Settings &settings);

protected:
    void showEvent(QShowEvent *event) override;

private:
};
