#pragma once
// The file catalogue window of the folder-size catalogue edition: the
// folder to catalogue and the size under which a folder is left out.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class SegmentedControl;

class FileCatalogSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit FileCatalogSettingsWindowController(const QString &folderPath, QWidget *parent = nullptr);
    // Shows a new window for `folder` in place of the one shown before.
    static FileCatalogSettingsWindowController *showForFolder(const QString &folder, QWidget *parent);

    // The size in bytes a folder must exceed to be listed, by segment.
    static qint64 thresholdForSegment(int segment);
    // The bytes of the folder's direct entries, as the catalogue lists them.
    static qint64 folderSize(const QString &path);
    // Whether a folder of `bytes` is listed with `segment` selected.
    static bool isListed(qint64 bytes, int segment);

    qint64 selectedThreshold() const;
    // The selected segment's label, quoted in the catalogue's summary.
    QString selectedSegmentLabel() const;

    QString openWebsiteFolderPath;
    QLabel *openWebsiteFolderPathLabel = nullptr;
    SegmentedControl *skipFolderSizeSegmentedControl = nullptr;
    QPushButton *generateButton = nullptr;
    // Chooses another folder to catalog; the pages still go to openWebsiteFolderPath.
    QPushButton *selectFolderButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

};
