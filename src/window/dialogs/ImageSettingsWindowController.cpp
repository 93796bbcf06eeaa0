#include "window/dialogs/ImageSettingsWindowController.h"

#include "mail/MailImageHosting.h"
#include "mail/MailSettings.h"
#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/MailCommands.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString localized(const char *text)
{
    return StringTables::localized(QString::fromUtf8(text));
}

QPointer<ImageSettingsWindowController> g_sheet;

} // namespace

ImageSettingsWindowController::ImageSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImageSettingsWindowController"));
    setWindowTitle(localized("Image Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto button = [this, row](const char *title, const char *name) {
        auto *b = new QPushButton(localized(title), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(48);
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
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_cancel = new QPushButton(localized("Close"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    connect(m_dropbox, &QPushButton::clicked, this, &ImageSettingsWindowController::linkDropbox);
    connect(m_ftp, &QPushButton::clicked, this, &ImageSettingsWindowController::selectedImageStorageFTPOption);
    connect(m_attachment, &QPushButton::clicked, this, &ImageSettingsWindowController::selectedAttachmentOption);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(1); });
    setupButtons();
}

ImageSettingsWindowController *ImageSettingsWindowController::launchImageSettingsModalSheet(QWidget *parent)
{
    if (!g_sheet)
        g_sheet = new ImageSettingsWindowController(parent);
    else if (parent && g_sheet->parentWidget() != parent)
        g_sheet->setParent(parent, g_sheet->windowFlags());
    g_sheet->setupButtons();
    g_sheet->open();
    g_sheet->raise();
    return g_sheet;
}

void ImageSettingsWindowController::setupButtons()
{
    const MailImageHosting::Option current = MailImageHosting::option(UserDefaults::standard());
    const std::pair<QPushButton *, MailImageHosting::Option> buttons[] = {
        {m_dropbox, MailImageHosting::Option::Cloud},
        {m_ftp, MailImageHosting::Option::Ftp},
        {m_attachment, MailImageHosting::Option::Attachment}};
    for (const auto &[b, option] : buttons) {
        const bool chosen = option == current;
        b->setProperty("chosen", chosen);
        b->setStyleSheet(chosen ? QStringLiteral("QPushButton { color: white; background: #30B34F; }")
                                : QStringLiteral("QPushButton { color: white; background: #505050; }"));
    }
    m_current->setText(MailImageHosting::optionSheetLabel(current));
}

void ImageSettingsWindowController::linkDropbox()
{
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Cloud), MailKeys::uploadOption);
    setupButtons();
    MailCommands::beginCloudSignIn();
}

void ImageSettingsWindowController::selectedImageStorageFTPOption()
{
    MailCommands::signOutOfCloud();
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Ftp), MailKeys::uploadOption);
    setupButtons();
    if (Alert::run(localized("FTP Selected"), localized("Image option updated to FTP"),
                   {localized("Configure FTP Settings"), localized("OK")})
        == Alert::FirstButton) {
        done(1);
        Q_EMIT publishingSettingsRequested();
    }
}

void ImageSettingsWindowController::selectedAttachmentOption()
{
    MailCommands::signOutOfCloud();
    UserDefaults::standard().setString(MailImageHosting::valueFor(MailImageHosting::Option::Attachment),
                                       MailKeys::uploadOption);
    setupButtons();
}
