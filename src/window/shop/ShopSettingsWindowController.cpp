#include "window/shop/ShopSettingsWindowController.h"

#include "platform/Alert.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"
#include "publish/TransferSettings.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPages.h"
#include "window/dialogs/ConnectionLogWindowController.h"
#include "window/site/PreferenceWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/site/WebPreviewWindowController.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One server's shop: the same files there whatever else changes.
QString serverIdentity(const TransferSettings &s)
{
    QStringList parts;
    for (const QString &key : {TransferKeys::connectiontype, TransferKeys::server, TransferKeys::portnumber,
                               TransferKeys::username, TransferKeys::remotepath})
        parts << s.value(key).trimmed();
    return parts.join(u'\n');
}

} // namespace

ShopSettingsWindowController::ShopSettingsWindowController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ShopSettingsWindowController"));
    setWindowTitle(localized("Shop"));
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(12);
    auto make = [&](QPushButton *&button, const char *outlet, const char *title, const char *selector, int row,
                    int column) {
        button = new QPushButton(localized(title), central);
        button->setObjectName(QLatin1String(outlet));
        button->setMinimumSize(180, 48);
        grid->addWidget(button, row, column);
        if (selector) {
            const QString s = QLatin1String(selector);
            connect(button, &QPushButton::clicked, this, [this, s] { Q_EMIT actionRequested(s); });
        }
    };
    make(showProfileButton, "showProfileButton", "Shop Profile", "showShopProfile:", 0, 0);
    make(productsButton, "productsButton", "Products", "showProductListings:", 0, 1);
    make(categoriesButton, "categoriesButton", "Categories", "showCategoryListings:", 1, 0);
    make(addProductButton, "addProductButton", "Add Product", "showAddProduct:", 1, 1);
    make(addCategoryButton, "addCategoryButton", "Add Category", "showAddCategory:", 2, 0);
    make(publishShopButton, "publishShopButton", "Publish Shop", nullptr, 2, 1);
    make(publishingSettingsButton, "publishingSettingsButton", "Publishing Settings...", nullptr, 3, 1);
    connect(publishShopButton, &QPushButton::clicked, this, [this] { publishShop(); });
    connect(publishingSettingsButton, &QPushButton::clicked, this, [this] { showPublishingSettings(); });
    setCentralWidget(central);

    connect(&m_run, &UploadRun::reported, this, [this](int index, bool, const QString &details) {
        m_log = details;
        if (m_progress)
            m_progress->setUploadStep(localized("Please wait: %1/%2 completed").arg(index + 1).arg(m_run.itemCount()), QString(),
                                      index + 1);
    });
    connect(&m_run, &UploadRun::finished, this,
            [this](bool success, int, const QString &details) { uploadFinished(success, details); });
}

ShopSettingsWindowController::~ShopSettingsWindowController()
{
    if (m_progress)
        m_progress->deleteLater();
}

PreferenceWindowController *ShopSettingsWindowController::preferencesWindow() const
{
    return m_preferences;
}

WebPreviewWindowController *ShopSettingsWindowController::previewWindow() const
{
    return m_preview;
}

void ShopSettingsWindowController::showPublishingSettings()
{
    if (!m_preferences)
        m_preferences = new PreferenceWindowController(this);
    m_preferences->showPreferencesPanel();
}

QString ShopSettingsWindowController::publishShop()
{
    if (m_run.isRunning()) {
        Alert::run(localized("Upload In Progress"), localized("Please wait until the current upload has finished."));
        return {};
    }
    const ShopPages::Result r = ShopPages::publishShop();
    m_lastHome = r.homePagePath;
    if (!r.messages.isEmpty())
        Alert::run(localized("Publish Shop"), r.messages.join(u'\n'));
    if (r.homePagePath.isEmpty())
        return {};
    const QString folder = ShopFolder::customizedFolder();
    const TransferSettings settings;
    if (settings.value(TransferKeys::server).trimmed().isEmpty()) {
        const int choice = Alert::inform(
            localized("Shop Published"),
            localized("The shop's pages are in the folder:\n\n%1\n\nTo put the shop on your web server, enter the server "
                "under Publishing Settings... and publish again.")
                .arg(folder),
            {localized("Open Home Page"), localized("OK")});
        if (choice == Alert::FirstButton)
            Workspace::openFile(r.homePagePath);
        return r.homePagePath;
    }
    // The shop's files with their folders, so each product keeps its own
    // photos; then what the server holds from earlier publishes that is no
    // longer the shop's (a deleted product's page and photos) is removed.
    auto item = [&](const QString &rel) {
        const QFileInfo info(rel);
        const QString dir = info.path() == QStringLiteral(".") ? QString() : info.path();
        return UploadItem::with(folder + u'/' + rel, QLatin1String(kRemoteFolder) + (dir.isEmpty() ? QString() : u'/' + dir),
                                info.fileName());
    };
    QList<UploadItem> items;
    for (const QString &rel : r.files)
        items << item(rel);
    m_server = serverIdentity(settings);
    // Without a list of its own for this server, everything the folder
    // holds may be there: earlier versions sent the whole folder.
    const QStringList earlier = ShopFolder::readSentList(m_server).value_or(ShopPages::publishedFiles(folder));
    QList<UploadItem> removals;
    QStringList held = earlier;
    for (const QString &rel : earlier)
        if (!r.files.contains(rel))
            removals << item(rel);
    // Until the run has ended, the server may hold both.
    for (const QString &rel : r.files)
        if (!held.contains(rel))
            held << rel;
    ShopFolder::writeSentList(m_server, held);
    m_sent = r.files;
    if (!m_progress) {
        m_progress = new ProgressIndicatorWindowController;
        connect(m_progress, &ProgressIndicatorWindowController::cancelRequested, this, [this] { m_run.cancel(); });
    }
    m_progress->showUpload(int(items.size() + removals.size()));
    m_log.clear();
    if (m_run.start(items, QLatin1String(kRemoteFolder), settings, {}, removals))
        m_progress->setCancellable(true);
    return r.homePagePath;
}

void ShopSettingsWindowController::uploadFinished(bool success, const QString &log)
{
    m_log = log;
    if (m_progress)
        m_progress->orderOut();
    const QString folder = ShopFolder::customizedFolder();
    if (!success) {
        // What the server holds, told as Publish Website tells it.
        if (Alert::run(m_run.notSentTitle(),
                       m_run.notSentText() + QStringLiteral("\n\n")
                           + localized("The shop's pages are in the folder:\n\n%1").arg(folder),
                       {localized("View Connection Log"), localized("OK")})
            == Alert::FirstButton) {
            auto *logWindow = new ConnectionLogWindowController;
            logWindow->setAttribute(Qt::WA_DeleteOnClose);
            logWindow->setWindowTitle(localized("Connection log"));
            logWindow->showConnectionLog(m_log);
        }
        Q_EMIT uploadEnded(false);
        return;
    }
    // The server now holds the shop's files and nothing else of it.
    ShopFolder::writeSentList(m_server, m_sent);
    const TransferSettings settings;
    QString base = settings.value(TransferKeys::baseurl).trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString page = QFileInfo(m_lastHome).fileName();
    const QString address = base.isEmpty() ? QString()
                                           : base + u'/' + QLatin1String(kRemoteFolder) + u'/'
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(page));
    QString text = address.isEmpty()
                       ? localized("The shop is in the folder \"%1\" of the server's remote path.").arg(QLatin1String(kRemoteFolder))
                       : localized("The shop is published:\n\n%1").arg(address);
    text += QStringLiteral("\n\n") + localized("Its pages are also in the folder:\n\n%1").arg(folder);
    const QStringList buttons = address.isEmpty() ? QStringList{localized("OK")} : QStringList{localized("Open Shop"), localized("OK")};
    if (Alert::inform(localized("Upload Complete!"), text, buttons) == Alert::FirstButton && !address.isEmpty())
        Workspace::openURL(QUrl(address));
    Q_EMIT uploadEnded(true);
}

WebPreviewWindowController *ShopSettingsWindowController::previewShop()
{
    const ShopPages::Result r = ShopPages::publishShop();
    m_lastHome = r.homePagePath;
    if (!r.messages.isEmpty())
        Alert::run(localized("Preview Shop"), r.messages.join(u'\n'));
    if (r.homePagePath.isEmpty())
        return nullptr;
    if (!m_preview) {
        m_preview = new ZibWebPreviewWindowController;
        m_preview->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preview->setWindowTitle(localized("Preview Shop"));
    m_preview->setWebURLString(r.homePagePath);
    m_preview->loadPage();
    if (!WebPreviewWindowController::hasWebEngine()) {
        m_preview->deleteLater(); // the browser shows the page
        return nullptr;
    }
    m_preview->show();
    m_preview->raise();
    return m_preview;
}
