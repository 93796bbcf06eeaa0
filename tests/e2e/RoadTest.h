#pragma once
// The application as `zib` starts it (edition, start-up data, emptied
// received pages, the application delegate and its welcome window), in a
// private home, with alerts and file panels answered by script; quitting
// closes every window and ends the delegate, and starting again makes a new
// one, as a second run would.
#include "Road.h"
#include "TestSupport.h"
#include "CupsPeer.h"

#include <QPrinter>
#include "../publish/PublishPeers.h"

#include "app/SKTAppDelegate.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/Printer.h"
#include "edition/PrintGeometry.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "site/SiteSession.h"
#include "window/DragIconView.h"
#include "window/site/PublishCommands.h"
#include "window/SKTWindowController.h"
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/page/AddNewPageViewController.h"
#include "app/TemplateChooser.h"
#include "app/ImportPageWindowController.h"
#include "app/WelcomeWindowController.h"
#include "window/SKTCanvasContextMenu.h"
#include "canvas/SKTZoomingScrollView.h"
#include "window/listing/ListingIconView.h"
#include "window/listing/ZibNSButton.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QDrag>
#include <QScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <memory>

// Readable strings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace e2e {

// A print road's print panel script is dropped when the road ends.
class FreshPrintState
{
public:
    FreshPrintState() = default;
    ~FreshPrintState() { Printer::setPanelResponder({}); }
    FreshPrintState(const FreshPrintState &) = delete;
    FreshPrintState &operator=(const FreshPrintState &) = delete;

private:
};
// Right-clicks `at` on the canvas and chooses `title` in its context menu.
inline void contextMenuItem(SKTWindowController *w, QPoint at, const QString &title)
{
    QWidget *view = w->graphicView();
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    QMenu *menu = w->canvasMenu()->menu();
    ASSERT_TRUE(Road::waitFor([menu] { return menu->isVisible(); }, 5000)) << "no context menu";
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == title)
            item = a;
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << title.toStdString();
    bool triggered = false;
    QObject::connect(item, &QAction::triggered, menu, [&triggered] { triggered = true; }, Qt::SingleShotConnection);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    Road::settle();
    EXPECT_TRUE(triggered) << title.toStdString();
}

// The two web editions with their starter template, for roads that run in
// both: the fixed-layout one and the responsive one.
struct WebEditionCase
{
    const char *edition;
    const char *templateFile;
};
inline auto webEditionCases()
{
    return ::testing::Values(WebEditionCase{"HTML Zib Pro", "Starter.varudid"}, WebEditionCase{"Brask", "Starter.qmt"});
}
inline std::string webEditionCaseName(const ::testing::TestParamInfo<WebEditionCase> &info)
{
    QString name = QString::fromUtf8(info.param.edition);
    name.remove(u' ');
    return name.toStdString();
}

class RoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        root = m_temp.path();
        m_home.use(root + QStringLiteral("/home"));
        m_savedDefaults = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(root + QStringLiteral("/home/config/defaults.json"));
        SecretStore::standard().setStoragePath(root + QStringLiteral("/home/secrets/secrets.json"));
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
        FilePanel::setResponder(FilePanel::defaultTestResponder());
        FilePanel::clearRecorded();
    }
    void TearDown() override
    {
        quitApplication();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        EditionSettings::shared() = m_saved;
        // Later tests of this process keep their own home and stores.
        m_home.restore();
        UserDefaults::standard().setStoragePath(m_savedDefaults);
        SecretStore::standard().setStoragePath(SecretStore::defaultStoragePath());
    }

    // Starts as `zib --edition <edition>` does, up to the welcome window.
    WelcomeWindowController *startApplication(const QString &edition)
    {
        Bundle::setDisplayName(edition);
        EditionSettings::shared().reset();
        SiteSession::emptyReceivedPagesFolder();
        delegate = std::make_unique<SKTAppDelegate>();
        // The edition's data and its merged menu bar, as main() does.
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        // Some editions show no welcome window.
        WelcomeWindowController *welcome = delegate->showWelcomeWindow();
        if (welcome) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(welcome));
        }
        return welcome;
    }

    // Starts the shop edition as `zib --edition Thrisk` does, through the
    // end of launching; its shop window.
    ShopSettingsWindowController *startShop()
    {
        Bundle::setDisplayName(QStringLiteral("Thrisk"));
        EditionSettings::shared().reset();
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        delegate->applicationDidFinishLaunching();
        ShopSettingsWindowController *shop = delegate->shopSettingsWindowController();
        EXPECT_NE(shop, nullptr) << "no shop window at start";
        if (shop) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shop));
        }
        return shop;
    }

    // The window laid out at 1280 x 800: the side bar's search field keeps
    // room for its text, every tile's title, name and date fits its label
    // (in the size the label draws it), and the record badge stands inside
    // the canvas's visible area. A picture of it goes with the road.
    void expectSideBarFitsAt1280x800(Road &road, SKTWindowController *w)
    {
        w->resize(1280, 800);
        Road::settle();
        QCoreApplication::processEvents();
        road.shot(w, QStringLiteral("at-1280x800"));
        QLineEdit *search = w->searchField();
        if (search && search->isVisible()) {
            // Its word, its frame and its margins.
            EXPECT_GE(search->width(), search->fontMetrics().horizontalAdvance(search->placeholderText()) + 24)
                << "the search field is squashed to " << search->width();
            EXPECT_LE(search->geometry().right(), search->parentWidget()->width()) << "the search field is cut";
        }
        int checked = 0;
        for (ZibNSButton *tile : w->pageTiles()) {
            if (!tile->isVisible())
                continue;
            for (QLabel *label : {tile->pageTitleLabel(), tile->pageNameLabel(), tile->fileTimeLabel()}) {
                if (!label || label->text().isEmpty() || !label->isVisible())
                    continue;
                ++checked;
                const QFont drawn = ListingIconView::fittedFont(label->font(), label->text(), label->width());
                EXPECT_LE(QFontMetricsF(drawn).horizontalAdvance(label->text()), label->width() - 2)
                    << "cut: \"" << label->text().toStdString() << "\" in " << label->width() << " px";
                EXPECT_GE(drawn.pointSizeF(), 7.0);
            }
        }
        EXPECT_GT(checked, 0) << "no tile label shown";
        if (QWidget *badge = w->profilePopover(); badge && badge->isVisible()) {
            const QRect area = w->scrollView()->viewport()->geometry();
            EXPECT_TRUE(area.contains(badge->geometry()))
                << "the badge at " << badge->x() << "," << badge->y() << " " << badge->width() << "x" << badge->height()
                << " leaves the visible area " << area.right();
        }
    }

    // Every window closes (a changed page asks first) and the delegate ends.
    void quitApplication()
    {
        if (!delegate)
            return;
        for (SKTWindowController *w : delegate->documentWindows())
            w->close();
        Road::settle();
        delegate.reset();
        Road::settle();
    }

    // From the welcome window's first button through the template chooser
    // (the template whose file name is `templateFile`, else the first one
    // shown) to a new site `siteName` in the test's folder; its window.
    SKTWindowController *makeSite(Road &road, const QString &edition, const QString &siteName,
                                  const QString &templateFile = QString())
    {
        WelcomeWindowController *welcome = startApplication(edition);
        road.shot(welcome, QStringLiteral("welcome"));
        Road::click(welcome->addNewWebsiteButton());
        EXPECT_TRUE(Road::waitFor([this] {
            return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                   && !delegate->isPreparingTemplates();
        }));
        TemplateWindowController *chooser = delegate->templateWindow();
        if (!chooser || !chooseTemplate(road, chooser, templateFile))
            return nullptr;
        FilePanel::queueAnswer(root + u'/' + siteName);
        return selectTemplate(chooser);
    }

    // The welcome window's first button and the edition's first template
    // (or that of `templateCategory`) where it shows the chooser; a new site
    // (not a single design, as the edition or `singleDocument` says) goes
    // into the test's folder as "Site".
    SKTWindowController *newDesign(Road &road, const QString &edition, const QString &templateCategory = QString(),
                                   std::optional<bool> singleDocument = std::nullopt)
    {
        WelcomeWindowController *welcome = startApplication(edition);
        Road::click(welcome->addNewWebsiteButton());
        EXPECT_TRUE(Road::waitFor([this] {
            return documentWindow()
                   || (delegate->templateWindow() && delegate->templateWindow()->isVisible()
                       && !delegate->isPreparingTemplates());
        }));
        TemplateWindowController *chooser = delegate->templateWindow();
        if (!documentWindow() && chooser) {
            if (!singleDocument.value_or(EditionSettings::shared().singleDocumentMode))
                FilePanel::queueAnswer(root + QStringLiteral("/Site"));
            return chooseTemplate(road, chooser, QString(), templateCategory) ? selectTemplate(chooser) : nullptr;
        }
        return exposedDocumentWindow();
    }

    // The chooser's Select button; the document window it opens, shown.
    SKTWindowController *selectTemplate(TemplateWindowController *chooser)
    {
        Road::click(chooser->selectButton());
        EXPECT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
        return exposedDocumentWindow();
    }

    // The document window the application opened last, once it is on screen.
    SKTWindowController *exposedDocumentWindow() const
    {
        SKTWindowController *w = documentWindow();
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }

    // Clicks the chooser's template whose file name is `templateFile`, else
    // the first one shown, of the category folder named `category` when
    // given; false (with a failure) when there is none.
    bool chooseTemplate(Road &road, TemplateWindowController *chooser, const QString &templateFile = QString(),
                        const QString &category = QString())
    {
        road.shot(chooser, QStringLiteral("template-chooser"));
        TemplateIconButton *icon = nullptr;
        for (TemplateIconButton *i : delegate->siteIconArray()) {
            if (icon || (!category.isEmpty() && QFileInfo(i->categoryFolder()).fileName() != category))
                continue;
            if (templateFile.isEmpty() ? (!category.isEmpty() || i->isVisibleTo(chooser)) : i->fileName() == templateFile)
                icon = i;
        }
        EXPECT_NE(icon, nullptr) << "the chooser shows no template " << templateFile.toStdString() << " "
                                 << category.toStdString();
        if (!icon)
            return false;
        if (!icon->isVisibleTo(chooser)) {
            // Its category first.
            QPushButton *category = chooser->findChild<QPushButton *>(QStringLiteral("category:") + icon->categoryFolder());
            EXPECT_NE(category, nullptr) << icon->categoryFolder().toStdString();
            Road::click(category);
        }
        Road::click(icon);
        road.shot(chooser, QStringLiteral("template-chosen"));
        return true;
    }

    // Publish > Publishing Settings..., the fields typed and saved.
    struct Server
    {
        int type = 0; // FTP, SFTP, FTPS
        QString host = QStringLiteral("127.0.0.1");
        int port = 0;
        QString user;
        QString password;
        QString remotePath;
        QString baseUrl;
    };
    void enterPublishingSettings(Road &road, SKTWindowController *w, const Server &s)
    {
        choose(w, QStringLiteral("Publish"), QStringLiteral("Publishing Settings..."));
        QWidget *sheet = w->findChild<QWidget *>(QStringLiteral("Preferences"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(Road::waitFor([sheet] { return sheet->isVisible(); }, 5000));
        Road::click(Road::control<QAbstractButton>(QStringLiteral("FTPTypeSegment%1").arg(s.type), sheet));
        const QList<std::pair<const char *, QString>> fields = {
            {"FTPServer", s.host}, {"FTPUsername", s.user}, {"FTPPassword", s.password},
            {"FTPRemotePath", s.remotePath}, {"FTPWebsiteBaseURL", s.baseUrl},
            {"FTPServerPortNumber", QString::number(s.port)}};
        for (const auto &[name, value] : fields) {
            auto *field = Road::control<QLineEdit>(QString::fromLatin1(name), sheet);
            ASSERT_NE(field, nullptr) << name;
            Road::type(field, value);
        }
        auto *passive = Road::control<QAbstractButton>(QStringLiteral("FTPPassiveModeCheckbox"), sheet);
        if (passive && passive->isVisible() && !passive->isChecked())
            Road::click(passive);
        road.shot(sheet, QStringLiteral("publishing-settings"));
        Road::click(Road::control<QAbstractButton>(QStringLiteral("saveAndCloseButton"), sheet));
        EXPECT_FALSE(sheet->isVisible());
    }

    // File > Add Page > Add Form Page..., titled `title`; waits until the
    // window shows the new page.
    void addFormPage(SKTWindowController *w, const QString &title)
    {
        choose(w, QStringLiteral("File"), QStringLiteral("Add Form Page..."));
        auto *addPage = w->findChild<AddNewPageViewController *>(QStringLiteral("AddNewPageViewController"));
        ASSERT_NE(addPage, nullptr);
        ASSERT_TRUE(Road::waitFor([addPage] { return addPage->isVisible(); }, 5000));
        Road::type(addPage->pageTitleTextField(), title);
        Road::click(addPage->addNewPageButton());
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).completeBaseName() == title; }))
            << alertTitles().join(u';').toStdString();
    }

    // A new site "Clinic" of the edition's template `templateFile` with a
    // form page "Contact" added (and shown); `firstPage` is the file name
    // of the page the site opened with. Null (with a failure) when not made.
    SKTWindowController *makeSiteWithContactForm(Road &road, const QString &edition, const QString &templateFile,
                                                 QString *firstPage)
    {
        SKTWindowController *w = makeSite(road, edition, QStringLiteral("Clinic"), templateFile);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        *firstPage = QFileInfo(w->document()->fileURL()).fileName();
        addFormPage(w, QStringLiteral("Contact"));
        return ::testing::Test::HasFatalFailure() ? nullptr : w;
    }

    // The Form menu's `items` in turn; each lands where the last did, so
    // the user drags it below the one before.
    static void addFormFields(SKTWindowController *w, const QStringList &items)
    {
        int down = 0;
        for (const QString &item : items) {
            const SKTGraphicList before = w->document()->graphics();
            choose(w, QStringLiteral("Form"), item);
            QRectF added;
            for (const SKTGraphicPtr &g : w->document()->graphics())
                if (!before.contains(g))
                    added |= g->bounds();
            ASSERT_FALSE(added.isEmpty()) << item.toStdString();
            const QPoint grip = w->graphicView()->widgetRectFromCanvas(QRectF(added.center(), QSizeF(1, 1))).topLeft();
            Road::drag(w->graphicView(), grip, grip + QPoint(0, down));
            down += int(added.height()) + 30;
        }
    }

    static QWidget *canvas(SKTWindowController *w) { return w->graphicView(); }
    // Where a graphic's centre is on the canvas widget.
    static QPoint centreOf(SKTWindowController *w, const SKTGraphic &g)
    {
        return w->graphicView()->widgetRectFromCanvas(g.bounds()).center();
    }
    static SKTGraphicList selected(SKTWindowController *w)
    {
        SKTGraphicList out;
        for (int i : w->selection()->indexes())
            out.append(w->document()->graphics().at(i));
        return out;
    }

    // The document window the application opened last.
    SKTWindowController *documentWindow() const
    {
        if (!delegate || delegate->documentWindows().isEmpty())
            return nullptr;
        return delegate->documentWindows().last();
    }

    ZibNSButton *tile(SKTWindowController *w, const QString &pageName) const
    {
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName() == pageName)
                return t;
        return nullptr;
    }

    QStringList tileNames(SKTWindowController *w) const
    {
        QStringList out;
        for (ZibNSButton *t : w->pageTiles())
            out << t->pageName();
        out.sort();
        return out;
    }

    // Drops files from the file manager onto the canvas at `at` (widget
    // coordinates); whether the canvas took them.
    static bool dropFiles(QWidget *canvas, const QStringList &paths, QPoint at)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drop);
        Road::settle();
        return drop.isAccepted();
    }

    // Drags the Objects tab's entry `dragName` onto the canvas at `at`
    // (canvas widget coordinates): a press and a move past the drag distance
    // on the entry start the drag, and its data is delivered to the canvas
    // as the platform's drag loop does. Whether the canvas took it.
    static bool dragFromPalette(SKTWindowController *w, const QString &dragName, QPoint at)
    {
        DragIconView *entry = nullptr;
        for (DragIconView *e : w->sideBarEntries().dragIconViews())
            if (e->dragAndDropCodeName == dragName && !entry)
                entry = e;
        EXPECT_NE(entry, nullptr) << "no palette entry " << dragName.toStdString();
        if (!entry)
            return false;
        bool dropped = false;
        QWidget *canvas = w->graphicView();
        DragIconView::setDragRunner([&](QDrag *drag) {
            QMimeData data;
            for (const QString &f : drag->mimeData()->formats())
                data.setData(f, drag->mimeData()->data(f));
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &enter);
            if (!enter.isAccepted())
                return Qt::IgnoreAction;
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &drop);
            dropped = drop.isAccepted();
            return dropped ? Qt::CopyAction : Qt::IgnoreAction;
        });
        for (QWidget *p = entry->parentWidget(); p; p = p->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
                scroll->ensureWidgetVisible(entry);
                break;
            }
        Road::drag(entry, entry->rect().center(), entry->rect().center() + QPoint(40, 10));
        DragIconView::setDragRunner({});
        Road::settle();
        return dropped;
    }

    // Chooses the Publish menu's `item` and waits for the end of the run it
    // starts (watched from before the click, so a quick run is not missed);
    // false when no run ended in time.
    static bool publish(SKTWindowController *w, const QString &item, bool *success, int timeoutMs = 120000)
    {
        bool ended = false;
        auto c = QObject::connect(w->publishCommands(), &PublishCommands::uploadEnded, [&](bool ok) {
            ended = true;
            *success = ok;
        });
        QString why;
        const bool chosen = Road::chooseMenuItem(w, QStringLiteral("Publish"), item, &why);
        EXPECT_TRUE(chosen) << why.toStdString();
        if (chosen)
            Road::waitFor([&] { return ended; }, timeoutMs);
        QObject::disconnect(c);
        return ended;
    }

    // Photos > Select Photos Folder... on `folder`, the summary's Next and
    // the Add Photo Settings window's add button; `preview` answers the
    // builder's closing offer.
    void addPhotosFrom(Road &road, SKTWindowController *w, const QString &folder, bool preview)
    {
        Alert::clearRecorded();
        FilePanel::queueAnswer(folder);
        Alert::queueResponse(Alert::FirstButton); // Summary: Next
        choose(w, QStringLiteral("Photos"), QStringLiteral("Select Photos Folder..."));
        ASSERT_TRUE(Road::waitFor([] {
            return AddPhotoSettingsWindowController::shared() && AddPhotoSettingsWindowController::shared()->isVisible();
        }, 20000)) << alertTitles().join(u';').toStdString();
        road.shot(AddPhotoSettingsWindowController::shared(), QStringLiteral("add-photo-settings"));
        // Photos Added To Collection: Proceed to the preview, or Not right now.
        Alert::queueResponse(preview ? Alert::FirstButton : Alert::SecondButton);
        Road::click(AddPhotoSettingsWindowController::shared()->addButton);
    }
    // Until the builder's closing alert has come and gone; false at the time-out.
    static bool waitForPhotosAdded(int timeoutMs)
    {
        const bool added = Road::waitFor(
            [] { return alertTitles().contains(QStringLiteral("Photos Added To Collection")); }, timeoutMs);
        Road::settle();
        return added;
    }
    // The page `fileName` of the site, opened by a click on its tile.
    void openFromTile(SKTWindowController *w, const QString &fileName)
    {
        Road::click(tile(w, fileName));
        const QString base = QFileInfo(fileName).completeBaseName();
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).completeBaseName() == base; }));
    }

    // File > Export > Export Page to Folder..., then the whole site through
    // `siteItem` of the File menu (run on a worker), each into a folder of
    // its own: the page's folder and the site copy's.
    void exportCopies(SKTWindowController *w, const QString &siteItem, QString *pageFolder, QString *siteFolder)
    {
        *pageFolder = root + QStringLiteral("/page export");
        QDir().mkpath(*pageFolder);
        FilePanel::queueAnswer(*pageFolder);
        Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
        choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
        ASSERT_TRUE(alertTitles().contains(QStringLiteral("Export Complete"))) << alertTitles().join(u';').toStdString();

        const QString sourceFolder = root + QStringLiteral("/source export");
        QDir().mkpath(sourceFolder);
        bool ended = false, exported = false;
        auto watch = QObject::connect(w->publishCommands(), &PublishCommands::siteExportEnded, [&](bool ok) {
            ended = true;
            exported = ok;
        });
        FilePanel::queueAnswer(sourceFolder);
        Alert::queueResponse(Alert::SecondButton);
        choose(w, QStringLiteral("File"), siteItem);
        ASSERT_TRUE(Road::waitFor([&] { return ended; }, 60000));
        QObject::disconnect(watch);
        ASSERT_TRUE(exported) << alertTitles().join(u';').toStdString();
        const QStringList sourceFolders = QDir(sourceFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(sourceFolders.size(), 1);
        *siteFolder = sourceFolder + u'/' + sourceFolders.first();
    }

    static QStringList alertTitles()
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }

    // Fails the test with the road's reason when a menu item cannot be chosen.
    static void choose(QMainWindow *w, const QString &menu, const QString &item)
    {
        QString why;
        ASSERT_TRUE(Road::chooseMenuItem(w, menu, item, &why)) << why.toStdString();
    }

    // File > Save of a new design, as `Designs/<name>` where the edition asks
    // for a file: the file it was saved in, or empty when nothing was written.
    QString saveDesignFirst(SKTWindowController *w, const QString &name)
    {
        QString saved = w->document()->fileURL();
        if (saved.isEmpty()) {
            saved = root + QStringLiteral("/Designs/") + name + u'.' + EditionSettings::shared().pageDocumentExtension;
            QDir().mkpath(QFileInfo(saved).path());
            FilePanel::queueAnswer(saved);
        }
        QString why;
        if (!Road::chooseMenuItem(w, QStringLiteral("File"), QStringLiteral("Save"), &why)
            || !Road::waitFor([&] { return QFile::exists(saved); }, 10000))
            return {};
        return w->document()->fileURL();
    }

    // File > Print..., its panel answered with the suite's CUPS queue: the
    // job it sent, or empty when none came.
    QString printThroughFileMenu(QMainWindow *w)
    {
        Printer::setPanelResponder([](QPrinter &printer) {
            printer.setPrinterName(testpeer::suitePeer()->queue());
            return true;
        });
        testpeer::CupsPeer *cups = testpeer::suitePeer();
        const int jobs = int(cups->jobDocuments().size());
        Alert::clearRecorded();
        choose(w, QStringLiteral("File"), QStringLiteral("Print..."));
        if (::testing::Test::HasFatalFailure())
            return {};
        return cups->waitForJob(jobs + 1);
    }

    // Every file below `folder`, relative, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList out;
        QDir base(folder);
        std::function<void(const QString &)> walk = [&](const QString &dir) {
            for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (fi.isDir())
                    walk(fi.filePath());
                else
                    out << base.relativeFilePath(fi.filePath());
            }
        };
        walk(folder);
        out.sort();
        return out;
    }

    QString root;
    std::unique_ptr<SKTAppDelegate> delegate;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
    testsupport::TemporaryHome m_home;
    QString m_savedDefaults;
};

} // namespace e2e
