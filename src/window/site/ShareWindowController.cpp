/*
 * Builds the share panel, a window-modal dialog whose buttons depend on the edition. The
 * constructor creates a hidden button for every entry of allButtons, and buttonNamesForEdition
 * then picks which ones appear and in what order. layoutButtons places that selection in a grid,
 * and showPanel repeats the placement before opening the dialog. A click passes the button's
 * action string to run, which looks up the handler in m_actions; the panel itself knows nothing
 * about what an action does.
 */
#include "window/site/ShareWindowController.h"

#include "edition/EditionFamily.h"
#include "edition/EditionTables.h"
#include "platform/ImageResources.h"
#include "widgets/NamedWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// Sizes in pixels. They fix the area of the grid: 4 * 100 + 3 * 30 = 490 wide and, for three rows,
// 3 * 100 + 2 * 30 = 360 high.
constexpr int kButtonSize = 100;
constexpr int kGap = 30;
constexpr int kColumns = 4;

// Each name serves as the widget's object name, as its key in m_buttons and as its entry in the
// edition rows. A name used in a row also needs an entry in allButtons, because layoutButtons uses
// the looked-up button without a null check.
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

// Each entry gives name, title, image and action, in that order. Titles are not unique, as both
// copy buttons read the same, so buttons are told apart by name. The action must equal its key in
// m_actions exactly, including the trailing colon of the e-mail one.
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

// Returns the names in display order, filled left to right and then downwards. For the E34 row
// that means PDF first and PNG second.
QStringList ShareWindowController::buttonNamesForEdition(int edition)
{
    struct Row
    {
        const char *editions; // edition numbers, as the edition table counts them
        QStringList names;
    };
    const Row rows[] = {
        {"E00-E01, E04", {kLaunch, kCopyLink, kEmail, kFacebook, kTwitter, kMessages, kRate}},
        {"E16, E31", {kLaunch, kCopyLink, kFacebook, kTwitter, kMessages, kRate}},
        {"E08-E09, E20, E22-E24",
         {kPng, kJpeg, kPdf, kCopyImage, kFacebook, kTwitter, kMessages, kEmail, kAirDrop, kRate}},
        {"E19", {kPng, kJpeg, kPdf, kCopyImage, kEmail, kAirDrop, kRate}},
        {"E25", {kJpeg, kPdf, kFast, kPdfBook, kCopyImage, kFacebook, kTwitter, kMessages, kEmail, kRate}},
        {"E17-E18", {kPng, kCopyImage, kMessages, kAirDrop, kRate}},
        {"E40", {kEmail, kPng, kJpeg, kPdf, kCopyImage, kMessages, kAirDrop, kRate}},
        {"E42", {kEmail, kPng, kCopyImage, kRate}},
        {"E07, E41",
         {kPng, kJpeg, kPdf, kCopyImage, kFacebook, kTwitter, kMessages, kAirDrop, kRate}},
        {"E06", {kPng, kCopyImage, kFacebook, kTwitter, kMessages, kAirDrop, kRate}},
        {"E21", {kPng, kCopyImage, kEmail, kFacebook, kTwitter, kMessages, kAirDrop, kRate}},
        {"E37-E38", {kPdf, kCopyImage, kMessages, kAirDrop, kRate}},
        {"E34", {kPdf, kPng}},
        // A published collection is opened by its address.
        {"E11", {kLaunch, kPng, kJpeg, kPdf, kCopyImage}},
    };
    // Share shows in the other editions' menus too: an empty panel would be
    // a dead command, so they get the page's own outputs.
    QStringList names{kPng, kJpeg, kPdf, kCopyImage};
    // The first matching row wins, so an edition listed in two rows would get only the earlier
    // one. A match replaces the default names rather than adding to them.
    for (const Row &row : rows)
        if (EditionTables::editionInSet(edition, row.editions)) {
            names = row.names;
            break;
        }
    // Messages and AirDrop have no service on this platform.
    names.removeAll(kMessages);
    // Filtering after the choice covers every row at once, so the rows may keep these names. Later
    // buttons move up and leave no gap: the E17-E18 row shrinks from five names to three.
    names.removeAll(kAirDrop);
    return names;
}

ShareWindowController::ShareWindowController(int edition, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShareWindowController"));
    setWindowTitle(QStringLiteral("Share"));
    // Blocks input to the parent window only; other windows of the application stay usable.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    m_label = makeNamed<QLabel>(QStringLiteral("labelTextField"), this);
    // Characters that look like markup are shown as they are instead of being interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_mainView = makeNamed<QWidget>(QStringLiteral("mainView"), this);
    // Room for twelve buttons. The longest row, E25, has nine left once Messages is removed, so it
    // fits in three lines; a row with more than twelve would need a taller view.
    m_mainView->setFixedSize(kColumns * kButtonSize + (kColumns - 1) * kGap, 3 * kButtonSize + 2 * kGap);
    layout->addWidget(m_mainView, 0, Qt::AlignHCenter);
    m_close = makeNamed<QPushButton>(QStringLiteral("closeButton"), tr("Close"), this);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QPushButton::clicked, this, &ShareWindowController::hidePanel);

    const bool pdfAuthor = EditionFamily::is(EditionFamily::Family::PdfAuthor, edition);
    // Replacement titles for the PdfAuthor family only, keyed by button name. Buttons without an
    // entry here keep their title from allButtons.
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
        // Leaves 8 pixels of the width free, so the text must fit in 92. The size drops one point
        // at a time from 10 and stops at 7 even if the title is still too wide.
        while (f.pointSize() > 7 && QFontMetrics(f).horizontalAdvance(b->text()) > kButtonSize - 8)
            f.setPointSize(f.pointSize() - 1);
        b->setFont(f);
        const QImage icon = ImageResources::named(info.image);
        // Without an image the button still works and shows its title alone.
        if (!icon.isNull())
            b->setIcon(QIcon(QPixmap::fromImage(icon)));
        b->hide();
        const QString action = info.action;
        // The lambda holds its own copy of the action string, since info does not outlive the
        // loop.
        connect(b, &QToolButton::clicked, this, [this, action] { run(action); });
        m_buttons.insert(info.name, b);
    }
    m_shown = buttonNamesForEdition(edition);
    layoutButtons();
}

// Hides everything first, so a button that is no longer in m_shown cannot stay visible. Positions
// come from the index: number 5 falls in column 1 of row 1 and so sits at x 130, y 130. The view
// has no layout of its own that would override these positions.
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

// Returns only the buttons chosen for the edition, in grid order, not all that were created.
QList<QToolButton *> ShareWindowController::shareButtonArray() const
{
    QList<QToolButton *> out;
    for (const QString &name : m_shown)
        out << m_buttons.value(name);
    return out;
}

// Brings the parent's top-level window to the front before the dialog opens on it. open() returns
// at once, so the caller does not wait for the panel to close.
void ShareWindowController::showPanel()
{
    layoutButtons();
    if (QWidget *w = parentWidget()) {
        w->window()->raise();
        w->window()->activateWindow();
    }
    open();
}

// Closes with result 1, which is QDialog::Accepted, while Escape rejects the dialog with 0.
void ShareWindowController::hidePanel()
{
    done(1);
}

// An action with no entry, or with an empty one, does nothing. The panel is not closed here, so it
// stays open after a click unless the handler closes it.
void ShareWindowController::run(const QString &action)
{
    const auto it = m_actions.constFind(action);
    if (it != m_actions.constEnd() && *it)
        (*it)();
}
