#pragma once
// Chronalia's Add Photo Settings window: what each photo of a scan brings
// to its day page (the picture, its path, its date). Made once and kept.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;

class AddPhotoSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit AddPhotoSettingsWindowController(QWidget *parent = nullptr);

    // The application's window, made on first use and shown.
    static AddPhotoSettingsWindowController *showShared();
    static AddPhotoSettingsWindowController *shared();

    QCheckBox *thumbnailCheckbox = nullptr;
    QCheckBox *filenameCheckbox = nullptr;
    QCheckBox *filepathCheckbox = nullptr;
    QCheckBox *timestampCheckbox = nullptr;
    QPushButton *addButton = nullptr;

Q_SIGNALS:
    // The add button: the builder starts on the document window.
    void generatePhotoPages();
};
