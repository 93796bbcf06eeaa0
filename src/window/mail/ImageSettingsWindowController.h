#pragma once
// Where the picture of an image-map e-mail is kept: in the cloud storage
// (starts the sign-in), on the site's web server, or attached to the message.
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class ImageSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit ImageSettingsWindowController(QWidget *parent = nullptr);

    // The application's one sheet, made on first use and kept.
    static ImageSettingsWindowController *launchImageSettingsModalSheet(QWidget *parent);

    void linkDropbox();
    void selectedImageStorageFTPOption();
    void selectedAttachmentOption();
    // Marks the current option and shows it in the label.
    void setupButtons();

    QPushButton *dropboxButton() const { return m_dropbox; }
    QPushButton *ftpButton() const { return m_ftp; }
    QPushButton *attachmentButton() const { return m_attachment; }
    QLabel *currentOptionTextField() const { return m_current; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The key of the user's own app at the cloud-storage service, and the
    // line that says what the cloud option still needs.
    QLineEdit *cloudStorageAppKeyField() const { return m_appKey; }
    QLabel *cloudStorageMissingLabel() const { return m_missing; }

Q_SIGNALS:
    // "Configure FTP Settings" was chosen after the FTP option.
    void publishingSettingsRequested();

private:
    QPushButton *m_dropbox;
    QPushButton *m_ftp;
    QPushButton *m_attachment;
    QLabel *m_current;
    QLineEdit *m_appKey;
    QLabel *m_missing;
    QPushButton *m_cancel;
};
