/*
 * Runs a page import from the address field to an open document window. syncPage gathers the
 * address, encoding and target window on the main thread, a detached thread does the fetch, and
 * the result is queued back to finishImport, which opens the page or shows an alert and then emits
 * importFinished. Statics hold the shared panel and the document window last in focus, from which
 * the target is picked. Windows can be closed while a fetch runs, so they are held across it by
 * QPointer. m_importing stays set from syncPage to finishImport and bars a second import
 * meanwhile.
 */
#include "app/ImportPageWindowController.h"

#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedWidget.h"
#include "window/ApplicationCommands.h"
#include "window/SKTWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/listing/ZibNSButton.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <thread>

namespace {

// Answers null for a null widget and for one in another kind of window, so callers need not test
// the sender first.
SKTWindowController *documentWindowOf(QWidget *widget)
{
    return qobject_cast<SKTWindowController *>(widget ? widget->window() : nullptr);
}

} // namespace

ImportPageWindowController::ImportPageWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImportPageWindowController"));
    setWindowTitle(localized("Import Page"));

    m_urlTextField = makeNamed<QLineEdit>(QStringLiteral("urlTextField"), this);
    m_urlTextField->setPlaceholderText(QStringLiteral("http://www.example.com/index.html"));
    m_urlTextField->setMinimumWidth(380);
    // The order of the titles carries meaning: the selected index is passed on as the encoding,
    // and PageImport::Utf8 serves as an index below. Moving a title would read pages in a
    // different encoding.
    m_encodingControl = new SegmentedControl({localized("UTF-8"), localized("UTF-16"), localized("Cyrillic (Windows-1251)"),
                                              localized("Chinese (GB 18030)"), localized("ASCII")},
                                             this);
    m_encodingControl->setObjectName(QStringLiteral("encodingControl"));
    m_encodingControl->setSelectedSegment(PageImport::Utf8);
    m_importButton = makeNamed<QPushButton>(QStringLiteral("importButton"), localized("Import"), this);
    m_importButton->setDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, &ImportPageWindowController::syncPage);
    // A default button answers Return inside a QDialog; this window is a plain widget, so the
    // field's Return is connected on its own.
    connect(m_urlTextField, &QLineEdit::returnPressed, this, &ImportPageWindowController::syncPage);

    auto *note = new QLabel(localized("The web address of a page published with this program, with its file name."), this);
    note->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(localized("Web Address:"), m_urlTextField);
    form->addRow(localized("Encoding:"), m_encodingControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_importButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // At least 560 wide, with the height the layout asks for: a hint of 420 by 180 gives 560 by
    // 180.
    resize(sizeHint().expandedTo(QSize(560, 0)));

    // Escape and Close put the window away, as its close button does;
    // nothing is imported.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Closing hides the window without deleting it, so the address is still there at the next
        // showing.
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

ImportPageWindowController::~ImportPageWindowController() = default;

// A QPointer turns null when its window is destroyed: showPageImport then makes a new panel, and a
// destroyed document window is not offered as a target.
QPointer<ImportPageWindowController> ImportPageWindowController::s_shared;
QPointer<SKTWindowController> ImportPageWindowController::s_lastDocumentWindow;
bool ImportPageWindowController::s_following = false;

void ImportPageWindowController::followActiveDocumentWindow()
{
    // Without an application object nothing is connected and the flag stays false, so a later call
    // can still connect.
    if (s_following || !qApp)
        return;
    s_following = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
        // Focus moving to another kind of window, or to none, leaves the last document window in
        // place. It is therefore still known while the import panel itself has the focus.
        if (auto *window = qobject_cast<SKTWindowController *>(now ? now->window() : nullptr))
            s_lastDocumentWindow = window;
    });
}

ImportPageWindowController *ImportPageWindowController::shared()
{
    return s_shared;
}

ImportPageWindowController *ImportPageWindowController::showPageImport(QWidget *sender)
{
    followActiveDocumentWindow();
    QPointer<ImportPageWindowController> &window = s_shared;
    if (!window) {
        window = new ImportPageWindowController;
        // An open import panel does not keep the program running once the last other window has
        // closed.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->restoreFrame();
    }
    // A sender outside a document window leaves the earlier choice of main window as it was.
    if (SKTWindowController *main = documentWindowOf(sender))
        window->setMainDocumentWindow(main);
    window->setWindowTitle(localized("Import Page"));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ImportPageWindowController::installApplicationCommand()
{
    // Following starts when the command is installed, so the document window in use is already
    // known when the panel first opens.
    followActiveDocumentWindow();
    ApplicationCommands::addCommand({localized("Import Page..."), QString::fromLatin1(kSelector)},
                                    [](QWidget *sender) { showPageImport(sender); });
}

void ImportPageWindowController::setMainDocumentWindow(SKTWindowController *window)
{
    m_mainWindow = window;
    // Also counts as the window last worked in; otherwise one focused earlier would come before it
    // in mainDocumentWindow.
    s_lastDocumentWindow = window;
}

// The first visible candidate wins: the active window, then the one last in focus, then the one
// set for this panel. With the panel in front, the first is null and the second usually decides.
SKTWindowController *ImportPageWindowController::mainDocumentWindow() const
{
    for (SKTWindowController *window : {documentWindowOf(QApplication::activeWindow()), s_lastDocumentWindow.data(),
                                        m_mainWindow.data()})
        if (window && window->isVisible())
            return window;
    return nullptr;
}

void ImportPageWindowController::restoreFrame()
{
    const QVariantList frame = UserDefaults::standard().arrayForKey(QString::fromLatin1(kFrameAutosaveName));
    // The stored frame is x, y, width and height. A list of another length, or a frame without
    // area, leaves the size set by the constructor.
    if (frame.size() == 4) {
        const QRect g(frame.at(0).toInt(), frame.at(1).toInt(), frame.at(2).toInt(), frame.at(3).toInt());
        if (g.width() > 0 && g.height() > 0)
            setGeometry(g);
    }
    // Set even when nothing was stored, as it is what lets hideEvent save the frame. A window made
    // without showPageImport does not store one.
    m_frameRestored = true;
}

// Closing and hiding both end here, so the frame is saved either way. geometry() leaves out the
// window's border, matching the setGeometry call that restores it.
void ImportPageWindowController::hideEvent(QHideEvent *event)
{
    if (m_frameRestored) {
        const QRect g = geometry();
        UserDefaults::standard().setObject(QVariantList{g.x(), g.y(), g.width(), g.height()},
                                           QString::fromLatin1(kFrameAutosaveName));
    }
    QWidget::hideEvent(event);
}

void ImportPageWindowController::syncPage()
{
    // One import at a time.
    if (m_importing)
        return;
    const QString address = PageImport::completeAddress(m_urlTextField->text());
    // The completed address goes back into the field, so the user sees what is being fetched.
    m_urlTextField->setText(address);
    m_importing = true;
    m_importButton->setEnabled(false);

    // A copy, so the encoding and folder of this import do not end up in the base options.
    PageImport::Options options = m_options;
    options.encodingSegment = m_encodingControl->selectedSegment();
    if (options.encodingSegment < 0)
        options.encodingSegment = PageImport::Ascii;
    // The target is settled before the fetch starts; a change of focus meanwhile does not redirect
    // the page. Without a target the website folder is empty.
    QPointer<SKTWindowController> main = mainDocumentWindow();
    options.websiteFolder = main ? main->openWebsiteFolder() : QString();

    DataCentre::showProgressIndicator();
    QPointer<ImportPageWindowController> self(this);
    QObject *mainThread = QCoreApplication::instance();
    // The thread works on copies and touches no widget; it merely carries the two QPointers along,
    // and they are tested back on the main thread.
    std::thread([address, options, self, main, mainThread]() {
        PageImport::Result result = PageImport::importPage(address, options);
        QMetaObject::invokeMethod(
            mainThread,
            [self, result, main]() {
                if (self)
                    self->finishImport(result, main);
                else
                    DataCentre::dismissProgressIndicator();
            },
            Qt::QueuedConnection);
    }).detach();
}

// Hiding goes through hideEvent and so stores the frame. A running fetch is not stopped, and
// m_importing is left alone.
void ImportPageWindowController::cancelImportView()
{
    if (isVisible())
        hide();
    DataCentre::dismissProgressIndicator();
}

// Takes the result by value because a page that cannot be opened turns it into a failure, which
// the alert and the signal then report.
void ImportPageWindowController::finishImport(PageImport::Result result, QPointer<SKTWindowController> main)
{
    m_importing = false;
    m_importButton->setEnabled(true);
    m_importPage = result.pageText;
    SKTWindowController *opened = nullptr;
    if (result.ok) {
        // The panel goes away after a successful fetch; after a failed one it stays, so that the
        // address can be corrected.
        cancelImportView();
        QString error;
        opened = openImportedPage(result, main, &error);
        if (!opened) {
            result.ok = false;
            result.error = error;
            // The document was written by this import under a free name: a
            // page that cannot be opened is not left among the site's pages.
            if (!result.documentPath.isEmpty() && QFile::remove(result.documentPath) && result.intoWebsite) {
                NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), nullptr);
                if (main)
                    main->refreshWebsite();
            }
        }
    } else {
        DataCentre::dismissProgressIndicator();
    }
    if (!result.ok) {
        qCWarning(lcPlatform).noquote() << "page import failed:" << result.error;
        Alert::run(StringTables::localized(QStringLiteral("Not able to import")),
                   PageImport::notAbleToSyncText(result.error), {StringTables::localized(QStringLiteral("OK"))});
    } else if (!result.missingImages.isEmpty()) {
        // The page shows what came; the user learns what did not.
        Alert::run(StringTables::localized(QStringLiteral("Some pictures could not be imported")),
                   StringTables::localized(QStringLiteral("The page was imported without these pictures, which could "
                                                          "not be fetched from the web address:\n\n%1"))
                       .arg(result.missingImages.join(QStringLiteral(", "))),
                   {StringTables::localized(QStringLiteral("OK"))});
    }
    // Comes after the alert has been run; `opened` is null when the import failed.
    Q_EMIT importFinished(result, opened);
}

SKTWindowController *ImportPageWindowController::openImportedPage(const PageImport::Result &result,
                                                                  SKTWindowController *main, QString *error)
{
    // If the main window was closed during the fetch, a page meant for its website opens in a new
    // window below.
    if (result.intoWebsite && main) {
        // Every window lists its site again; the main window shows the page.
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), nullptr);
        const QString fileName = QFileInfo(result.documentPath).fileName();
        ZibNSButton *tile = main->grabZibButtonWithPageName(fileName);
        // The listing may not have the new page yet, so it is refreshed and searched a second
        // time.
        if (!tile)
            main->refreshWebsite();
        tile = main->grabZibButtonWithPageName(fileName);
        bool opened = tile && main->launchSelected(tile);
        // Without a tile, or when launching it fails, the page is opened by its path; that call is
        // also the one that fills `error`.
        if (!opened) {
                    opened = main->openPage(result.documentPath, error);
        }
        if (!opened)
            return nullptr;
        main->raise();
        main->activateWindow();
        return main;
    }
    // A new untitled page: its first save asks for a name and a place.
    auto *window = new SKTWindowController;
    // Set before the page is opened, so that the close() on failure also deletes the window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1200, 800);
    if (!window->openPage(result.documentPath, error)) {
        window->close();
        return nullptr;
    }
    SKTDocument *document = window->document();
    // Cleared after loading, which needed the path, and before the title is updated, so that the
    // title no longer follows the imported file.
    document->setFileURL(QString());
    document->updateWindowTitle();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
