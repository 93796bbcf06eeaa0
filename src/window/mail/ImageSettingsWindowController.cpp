/*
 * Lets the user choose where the pictures of e-mails are kept and enter the app key for the cloud
 * option. The dialog holds no settings of its own: the option is in the user defaults and the key
 * is reached through MailCommands. The handlers write there and call setupButtons, which reads
 * both back and brings the buttons, the label and the hint into line. Choosing FTP or attachments
 * also signs out of the cloud. One sheet serves the whole application and is refreshed each time
 * it is launched.
 */
#include "window/mail/ImageSettingsWindowController.h"
#include "window/ApplicationOwned.h"

#include "mail/MailImageHosting.h"
#include "mail/MailSettings.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/mail/MailCommands.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ImageSettingsWindowController::ImageSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImageSettingsWindowController"));
    setWindowTitle(localized("Image Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    // The title is translated but the object name is not, so finding a button by name works in any
    // language.
    auto button = [this, row](const char *title, const char *name) {
        auto *b = new QPushButton(localized(title), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(48);
        // Return in the key field finishes the key; it chooses no option.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_dropbox = button("Cloud Storage", "dropboxButton");
    m_ftp = button("FTP", "ftpButton");
    m_attachment = button("Attachment", "attachmentButton");
    layout->addLayout(row);
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("currentOptionTextField"));
    layout->addWidget(m_current);
    auto *keyRow = new QHBoxLayout;
    auto *keyLabel = new QLabel(localized("Cloud storage app key:"), this);
    keyRow->addWidget(keyLabel);
    m_appKey = new QLineEdit(this);
    m_appKey->setObjectName(QStringLiteral("cloudStorageAppKeyField"));
    m_appKey->setPlaceholderText(localized("From the app console of the cloud storage service"));
    keyLabel->setBuddy(m_appKey);
    keyRow->addWidget(m_appKey, 1);
    layout->addLayout(keyRow);
    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("cloudStorageMissingLabel"));
    m_missing->setWordWrap(true);
    m_missing->setText(
        localized("The cloud storage option needs the app key of your own app at the cloud storage service; "
                  "give the app the redirect address zibmail://cloud-signin."));
    layout->addWidget(m_missing);
    // Emitted on Return as well as when the field loses the focus, so the key is stored without a
    // separate save button.
    connect(m_appKey, &QLineEdit::editingFinished, this, [this] {
        MailCommands::setCloudAppKey(m_appKey->text());
        setupButtons();
    });
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_cancel = new QPushButton(localized("Close"), this);
    m_cancel->setAutoDefault(false);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    connect(m_dropbox, &QPushButton::clicked, this, &ImageSettingsWindowController::linkDropbox);
    connect(m_ftp, &QPushButton::clicked, this, &ImageSettingsWindowController::selectedImageStorageFTPOption);
    connect(m_attachment, &QPushButton::clicked, this, &ImageSettingsWindowController::selectedAttachmentOption);
    // Choices are stored as they are made, so closing has nothing to undo. The result is 1 here
    // and after "Configure FTP Settings" alike, and does not tell which option was chosen.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(1); });
    setupButtons();
}

ImageSettingsWindowController *ImageSettingsWindowController::launchImageSettingsModalSheet(QWidget *parent)
{
    // Taken by reference, so the assignment below stores the new sheet where the next call finds
    // it.
    auto &sheet = applicationWindow<ImageSettingsWindowController>();
    if (!sheet)
        sheet = new ImageSettingsWindowController(parent);
    else if (parent && sheet->parentWidget() != parent)
        sheet->setParent(parent, sheet->windowFlags());
    // The option or the key may have changed since the sheet was last shown.
    sheet->setupButtons();
    sheet->open();
    sheet->raise();
    return sheet;
}

void ImageSettingsWindowController::setupButtons()
{
    const MailImageHosting::Option current = MailImageHosting::option(UserDefaults::standard());
    const std::pair<QPushButton *, MailImageHosting::Option> buttons[] = {
        {m_dropbox, MailImageHosting::Option::Cloud},
        {m_ftp, MailImageHosting::Option::Ftp},
        {m_attachment, MailImageHosting::Option::Attachment}};
    // Every button is set on each pass, so the earlier choice loses its mark: with FTP stored,
    // that button turns green and the other two grey. The property lets the state be read without
    // looking at the style sheet.
    for (const auto &[b, option] : buttons) {
        const bool chosen = option == current;
        b->setProperty("chosen", chosen);
        b->setStyleSheet(chosen ? QStringLiteral("QPushButton { color: white; background: #30B34F; }")
                                : QStringLiteral("QPushButton { color: white; background: #505050; }"));
    }
    m_current->setText(MailImageHosting::optionSheetLabel(current));
    const QString key = MailCommands::cloudAppKey();
    // A field with the focus keeps the user's text and cursor; otherwise it shows the stored key.
    if (!m_appKey->hasFocus())
        m_appKey->setText(key);
    m_missing->setVisible(key.isEmpty());
}

// A click on the button need not take the focus from the key field, so editingFinished may not
// have run yet and a changed key is stored here first. The comparison trims the text, so spaces
// around an unchanged key do not count as a change.
void ImageSettingsWindowController::linkDropbox()
{
    // Without an app key there is no sign-in to start: the option stays.
    if (m_appKey->text().trimmed() != MailCommands::cloudAppKey())
        MailCommands::setCloudAppKey(m_appKey->text());
    if (MailCommands::cloudAppKey().isEmpty()) {
        MailCommands::beginCloudSignIn();
        setupButtons();
        return;
    }
    // The option is stored and marked before the sign-in begins, and nothing here waits for its
    // outcome.
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Cloud), MailKeys::uploadOption);
    setupButtons();
    MailCommands::beginCloudSignIn();
}

void ImageSettingsWindowController::selectedImageStorageFTPOption()
{
    MailCommands::signOutOfCloud();
    // Stored before the question is asked, so both answers leave FTP chosen.
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Ftp), MailKeys::uploadOption);
    setupButtons();
    if (Alert::run(localized("FTP Selected"), localized("Image option updated to FTP"),
                   {localized("Configure FTP Settings"), localized("OK")})
        == Alert::FirstButton) {
        // The sheet closes before the signal goes out, so it is no longer open when a receiver
        // shows the publishing settings.
        done(1);
        Q_EMIT publishingSettingsRequested();
    }
}

// Unlike the FTP option this asks nothing further: the sheet stays open with the new choice
// marked.
void ImageSettingsWindowController::selectedAttachmentOption()
{
    MailCommands::signOutOfCloud();
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Attachment),
                                       MailKeys::uploadOption);
    setupButtons();
}
