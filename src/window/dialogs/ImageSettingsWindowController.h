#pragma once
// Where the picture of an image-map e-mail is kept: in the cloud storage
// (starts the sign-in), on the site's web server, or attached to the message.
#include <QDialog>

class QLabel;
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

Q_SIGNALS:
    // "Configure FTP Settings" was chosen after the FTP option.
    void publishingSettingsRequested();

private:
    QPushButton *m_dropbox;
    QPushButton *m_ftp;
    QPushButton *m_attachment;
    QLabel *m_current;
    QPushButton *m_cancel;
};
