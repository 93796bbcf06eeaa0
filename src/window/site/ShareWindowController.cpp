#include "window/site/ShareWindowController.h"

#include "platform/ImageResources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSize = 100;
constexpr int kGap = 30;
constexpr int kColumns = 4;

const QString kPng = QStringLiteral("saveAsPNGButton");
const QString kJpeg = QStringLiteral("saveAsJPEGButton");
const QString kPdf = QStringLiteral("saveAsPDFButton");
const QString kPdfBook = QStringLiteral("saveAllPDFPagesButton");
const QString kFast = QStringLiteral("saveAllPDFPagesFastButton");
const QString kCopyLink = QStringLiteral("sendToClipBoardButton");
const QString kCopyImage = QStringLiteral("sendImageToClipBoardButton");
const QString kFacebook = QStringLiteral("shareOnFacebookButton");
const QString kTwitter = QStringLiteral("shareOnTwitterButton");
const QString kMessages = QStringLiteral("shareOnMessageButton");
const QString kRate = QStringLiteral("rateAppButton");
const QString kLaunch = QStringLiteral("launchInSafariButton");
const QString kEmail = QStringLiteral("sendToEmailButton");
const QString kAirDrop = QStringLiteral("sendToAirdropButton");
const QString kLike = QStringLiteral("likeOnFacebook");

} // namespace

QList<ShareWindowController::ButtonInfo> ShareWindowController::allButtons()
{
    return {
        {kPng, QStringLiteral("Save As PNG"), QStringLiteral("png_icon"), QStringLiteral("exportPNGPageFromShare")},
        {kJpeg, QStringLiteral("Save As JPEG"), QStringLiteral("jpg_icon"), QStringLiteral("exportJPEGPageFromShare")},
        {kPdf, QStringLiteral("Save As PDF"), QStringLiteral("pdf_icon"), QStringLiteral("exportPDFPageFromShare")},
        {kPdfBook, QStringLiteral("Save As PDF Book"), QStringLiteral("pdf_icon"), QStringLiteral("exportAllPDF")},
        {kFast, QStringLiteral("Fast Export"), QStringLiteral("pdf_icon"), QStringLiteral("exportAllPDFFast")},
        {kCopyLink, QStringLiteral("Copy To Clipboard"), QStringLiteral("clipboard"), QStringLiteral("sendShareLinkToClipboard")},
        {kCopyImage, QStringLiteral("Copy To Clipboard"), QStringLiteral("clipboard"), QStringLiteral("sendShareImageToClipboard")},
        {kFacebook, QStringLiteral("Facebook"), QStringLiteral("facebook"), QStringLiteral("shareOnFacebook")},
        {kTwitter, QStringLiteral("Twitter"), QStringLiteral("twitter"), QStringLiteral("shareOnTwitter")},
        {kMessages, QStringLiteral("Messages"), QStringLiteral("message"), QStringLiteral("shareOnMessages")},
        {kRate, QStringLiteral("Rate App"), QStringLiteral("review"), QStringLiteral("rateApp")},
        {kLaunch, QStringLiteral("Open in Browser"), QStringLiteral("launch_safari"), QStringLiteral("launchInSafari")},
        {kEmail, QStringLiteral("Email"), QStringLiteral("mail_icon"), QStringLiteral("shareByEmail:")},
        {kAirDrop, QStringLiteral("Air Drop"), QStringLiteral("airdrop"), QStringLiteral("shareOnAirDrop")},
        {kLike, QStringLiteral("Like on Facebook"), QStringLiteral("favorite"), QStringLiteral("launchFacebookPage")},
    };
}

QStringList ShareWindowController::buttonNamesForEdition(const QString &e)
{
    QStringList names;
    auto in = [&e](std::initializer_list<const char *> list) {
        for (const char *n : list)
            if (e == QLatin1String(n))
                return true;
        return false;
    };
    if (in({"HTML Zib Pro", "Brask", "Brask 2"}))
        names = {kLaunch, kCopyLink, kEmail, kFacebook, kTwitter, kMessages, kRate};
    else if (in({"Drovik Forms Pro", "Drovik Forms Pro 2"}))
        names = {kLaunch, kCopyLink, kFacebook, kTwitter, kMessages, kRate};
    else if (in({"Pelorin Markup", "Pelorin Markup Express", "Pirrow Image Notes", "Pelorin Rivuz Iruda Zur", "Hierra Pro",
                 "Hierra Pro 2"}))
        names = {kPng, kJpeg, kPdf, kCopyImage, kFacebook, kTwitter, kMessages, kEmail, kAirDrop, kRate};
    else if (in({"Pelorin Label Maker"}))
        names = {kPng, kJpeg, kPdf, kCopyImage, kEmail, kAirDrop, kRate};
    else if (in({"Pelorin PDF Author"}))
        names = {kJpeg, kPdf, kFast, kPdfBook, kCopyImage, kFacebook, kTwitter, kMessages, kEmail, kRate};
    else if (in({"Pennoc Ambrel", "Postrel Pro"}))
        names = {kPng, kCopyImage, kMessages, kAirDrop, kRate};
    else if (in({"RI Ruvuzozu Dide Rarovadu"}))
        names = {kEmail, kPng, kJpeg, kPdf, kCopyImage, kMessages, kAirDrop, kRate};
    else if (in({"Tolvane Envelope Designer"}))
        names = {kEmail, kPng, kCopyImage, kRate};
    else if (in({"Tolvane dOrov Uvuvozozi", "Krandel Mails Express"}))
        names = {kPng, kJpeg, kPdf, kCopyImage, kFacebook, kTwitter, kMessages, kAirDrop, kRate};
    else if (in({"Krandel Mails Pro 2"}))
        names = {kPng, kCopyImage, kFacebook, kTwitter, kMessages, kAirDrop, kRate};
    else if (in({"Pelorin Greeting Card Designer"}))
        names = {kPng, kCopyImage, kEmail, kFacebook, kTwitter, kMessages, kAirDrop, kRate};
    else if (in({"Scolan", "Scolan 2"}))
        names = {kPdf, kCopyImage, kMessages, kAirDrop, kRate};
    else if (in({"Ruvanta Viewer"}))
        names = {kPdf, kPng};
    else if (in({"Chronalia"}))
        // A published collection is opened by its address.
        names = {kLaunch, kPng, kJpeg, kPdf, kCopyImage};
    else
        // Share shows in these editions' menus too: an empty panel would be
        // a dead command, so they get the page's own outputs.
        names = {kPng, kJpeg, kPdf, kCopyImage};
    // Messages and AirDrop have no service on this platform.
    names.removeAll(kMessages);
    names.removeAll(kAirDrop);
    return names;
}

ShareWindowController::ShareWindowController(const QString &editionName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShareWindowController"));
    setWindowTitle(QStringLiteral("Share"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("labelTextField"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_mainView = new QWidget(this);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    m_mainView->setFixedSize(kColumns * kButtonSize + (kColumns - 1) * kGap, 3 * kButtonSize + 2 * kGap);
    layout->addWidget(m_mainView, 0, Qt::AlignHCenter);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QPushButton::clicked, this, &ShareWindowController::hidePanel);

    const bool pdfAuthor = editionName == QLatin1String("Pelorin PDF Author");
    const QHash<QString, QString> retitled{
        {kJpeg, QStringLiteral("Save Page As JPG")},  {kPdf, QStringLiteral("Save Page As PDF")},
        {kTwitter, QStringLiteral("Tweet This Page")}, {kFacebook, QStringLiteral("Post Page on FB")},
        {kEmail, QStringLiteral("Email Page")},        {kMessages, QStringLiteral("Message Page")},
        {kCopyImage, QStringLiteral("Copy Page")}};
    for (const ButtonInfo &info : allButtons()) {
        auto *b = new QToolButton(m_mainView);
        b->setObjectName(info.name);
        b->setText(pdfAuthor && retitled.contains(info.name) ? retitled.value(info.name) : info.title);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(kButtonSize, kButtonSize);
        b->setIconSize(QSize(70, 70));
        // A long title takes a smaller size rather than losing its ends.
        QFont f = b->font();
        f.setPointSize(10);
        while (f.pointSize() > 7 && QFontMetrics(f).horizontalAdvance(b->text()) > kButtonSize - 8)
            f.setPointSize(f.pointSize() - 1);
        b->setFont(f);
        const QImage icon = ImageResources::named(info.image);
        if (!icon.isNull())
            b->setIcon(QIcon(QPixmap::fromImage(icon)));
        b->hide();
        const QString action = info.action;
        connect(b, &QToolButton::clicked, this, [this, action] { run(action); });
        m_buttons.insert(info.name, b);
    }
    m_shown = buttonNamesForEdition(editionName);
    layoutButtons();
}

void ShareWindowController::layoutButtons()
{
    for (QToolButton *b : m_buttons)
        b->hide();
    for (int i = 0; i < m_shown.size(); ++i) {
        QToolButton *b = m_buttons.value(m_shown.at(i));
        const int c = i % kColumns;
        const int r = i / kColumns;
        b->setGeometry(c * (b->width() + kGap), r * (b->height() + kGap), b->width(), b->height());
        b->show();
    }
}

QList<QToolButton *> ShareWindowController::shareButtonArray() const
{
    QList<QToolButton *> out;
    for (const QString &name : m_shown)
        out << m_buttons.value(name);
    return out;
}

void ShareWindowController::showPanel()
{
    layoutButtons();
    if (QWidget *w = parentWidget()) {
        w->window()->raise();
        w->window()->activateWindow();
    }
    open();
}

void ShareWindowController::hidePanel()
{
    done(1);
}

void ShareWindowController::run(const QString &action)
{
    const auto it = m_actions.constFind(action);
    if (it != m_actions.constEnd() && *it)
        (*it)();
}
