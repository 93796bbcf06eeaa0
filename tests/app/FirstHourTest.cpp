// A new user's first steps through the menus of a shown document window,
// in the editions as they start: File > Website Themes... shows each theme's
// pictures, title and description and makes a site from the one clicked;
// the ruler item says what choosing it does; objects added one after the
// other from Add New never start where another one starts; the title names
// the page shown and its file after Save As, a first save and a tile click;
// Select with no template clicked never leaves the user without a window;
// a PDF project from each template lists its page under a name of its own.
#include "AppTestSupport.h"
#include "EditionCases.h"

#include "app/TemplateLibrary.h"
#include "app/WelcomeEdition.h"
#include "app/WelcomeWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"

#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionTables.h"
#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/ImageResources.h"
#include "platform/FilePanel.h"
#include "window/listing/ZibNSButton.h"
#include "window/page/AddNewPageViewController.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"

#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class FirstHourTest : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        for (SKTWindowController *w : delegate->documentWindows())
            delete w;
        for (const QPointer<SKTWindowController> &w : m_own)
            delete w.data();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        AppTest::TearDown();
    }

    // The edition as the program starts it, over the bundle's own resources.
    void startEdition(const QString &name)
    {
        Bundle::setResourcePath(QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
        Bundle::setDisplayName(name);
        EditionSettings::shared().reset();
        EditionSettings &e = EditionSettings::shared();
        e.tempWorkFolderPath = root + QStringLiteral("/work");
        QDir().mkpath(e.tempWorkFolderPath);
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
    }

    SKTWindowController *shownWindow()
    {
        auto *w = new SKTWindowController;
        m_own.append(w);
        w->resize(1280, 800);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Opens the menus of the window's bar along `path` as the pointer does
    // and answers the last item; null with `why` where the path breaks.
    // With `choose` the item is clicked.
    static QAction *openMenuItem(QMainWindow *w, const QStringList &path, bool choose, QString *why)
    {
        QList<QAction *> actions = w->menuBar()->actions();
        QMenu *menu = nullptr;
        for (int i = 0; i < path.size(); ++i) {
            QAction *found = nullptr;
            for (QAction *a : actions)
                if (a->isVisible() && !a->isSeparator() && a->text() == path.at(i))
                    found = a;
            if (!found) {
                QStringList seen;
                for (QAction *a : actions)
                    if (a->isVisible() && !a->isSeparator())
                        seen << a->text();
                *why = QStringLiteral("no \"%1\" among: %2").arg(path.at(i), seen.join(QStringLiteral(", ")));
                return nullptr;
            }
            if (i == path.size() - 1) {
                if (choose) {
                    if (!found->isEnabled()) {
                        *why = QStringLiteral("\"%1\" is disabled").arg(path.at(i));
                        return nullptr;
                    }
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
                    QCoreApplication::processEvents();
                }
                return found;
            }
            if (!found->menu()) {
                *why = QStringLiteral("\"%1\" opens no menu").arg(path.at(i));
                return nullptr;
            }
            if (!menu) {
                found->menu()->popup(w->menuBar()->mapToGlobal(w->menuBar()->actionGeometry(found).bottomLeft()));
            } else {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(found).center());
            }
            menu = found->menu();
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(5000))) {
                *why = QStringLiteral("\"%1\" never opened").arg(path.at(i));
                return nullptr;
            }
            actions = menu->actions();
        }
        return nullptr;
    }
    static void closeMenus()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    QList<QPointer<SKTWindowController>> m_own;

    QString picture(const QString &name, QColor colour)
    {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = root + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

std::string testName(const ::testing::TestParamInfo<const char *> &info)
{
    std::string name;
    for (const char *c = info.param; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

class ThemesGallery : public FirstHourTest, public ::testing::WithParamInterface<const char *>
{
};

// The share of a region's pixels that are light, in a picture of the window.
double lightShare(const QImage &shot, const QRect &region)
{
    int light = 0, all = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x, ++all)
            if (qGray(shot.pixel(x, y)) > 160)
                ++light;
    return all ? double(light) / all : 0;
}

TEST_P(ThemesGallery, ShowsEachThemeAndMakesASiteFromTheOneClicked)
{
    const QString edition = QString::fromLatin1(GetParam());
    startEdition(edition);
    SKTWindowController *w = shownWindow();
    QString why;
    ASSERT_TRUE(openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Website Themes...")}, true, &why))
        << why.toStdString();
    TemplateWindowController *chooser = delegate->templateWindow();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    QCoreApplication::processEvents();
    const int n = int(delegate->templateSiteArray().size());
    ASSERT_EQ(n, 2) << "the bundle holds two themes";
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Please Choose Template (2 Themes in Collection)"));
    QScrollArea *scroll = chooser->scrollView();
    QWidget *gallery = scroll->widget();
    ASSERT_TRUE(gallery);
    // The rows take the room the window has, 1000 points at most: nothing
    // lies beside the view to scroll to.
    const int room = scroll->viewport()->width();
    EXPECT_EQ(gallery->width(), qMin(1000, room)) << "the gallery view was not laid out in its room";
    EXPECT_EQ(gallery->height(), qRound(1850 * qMin(1.0, room / 1000.0)));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the rows need sideways scrolling";
    apptest::saveShot(chooser, root, QStringLiteral("themes-") + QString::fromLatin1(testName({GetParam(), 0})));

    const QImage shot = scroll->viewport()->grab().toImage();
    for (int i = 0; i < n; ++i) {
        const TemplateWebsite &theme = delegate->templateSiteArray().at(i);
        EXPECT_FALSE(theme.websiteTitle.isEmpty());
        EXPECT_GE(theme.pageIconArray.size(), 1) << "theme " << i << " has no page pictures";
        auto *title = gallery->findChild<QLabel *>(QStringLiteral("themeTitle:%1").arg(i));
        auto *description = gallery->findChild<QLabel *>(QStringLiteral("themeDescription:%1").arg(i));
        ASSERT_TRUE(title && description);
        for (QLabel *label : {title, description}) {
            EXPECT_TRUE(label->isVisibleTo(chooser));
            // Readable: the whole text fits its field, light on the dark view.
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(advance, label->width()) << label->text().toStdString();
            // Centred, it shows whole in the window.
            EXPECT_LE(label->geometry().center().x() + advance / 2, scroll->viewport()->width())
                << label->text().toStdString();
        }
        const QRect titleArea = title->geometry().translated(-scroll->horizontalScrollBar()->value(),
                                                             -scroll->verticalScrollBar()->value());
        if (shot.rect().contains(titleArea)) {
            EXPECT_GT(lightShare(shot, titleArea), 0.01) << "no light text in the title of theme " << i;
            EXPECT_LT(lightShare(shot, titleArea), 0.6) << "the title of theme " << i << " lies on a light ground";
        }
        for (int j = 0; j < theme.pageIconArray.size(); ++j) {
            auto *page = gallery->findChild<QLabel *>(QStringLiteral("themePage:%1:%2").arg(i).arg(j));
            ASSERT_TRUE(page) << "theme " << i << " page " << j;
            EXPECT_FALSE(page->pixmap().isNull());
            EXPECT_TRUE(page->isVisibleTo(chooser));
        }
    }

    // A click on the second theme asks where the site goes; cancelled,
    // Select asks again, and the site made opens with its pages.
    auto *row = gallery->findChild<QPushButton *>(QStringLiteral("theme:1"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(500, 100));
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    const int before = int(delegate->documentWindows().size());
    const QString made = root + QStringLiteral("/From Theme");
    FilePanel::queueAnswer(made);
    QTest::mouseClick(chooser->selectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(delegate->documentWindows().size()) > before; },
                                testsupport::scaledMs(20000)))
        << "no site opened";
    const QString folder = delegate->templateSiteArray().at(1).websiteFolder;
    const QStringList themePages =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/templates/websiteLevel/") + folder)
            .entryList({QStringLiteral("*.") + EditionSettings::shared().pageDocumentExtension}, QDir::Files);
    ASSERT_FALSE(themePages.isEmpty());
    for (const QString &page : themePages)
        EXPECT_TRUE(QFileInfo::exists(made + u'/' + page)) << page.toStdString();
    SKTWindowController *site = delegate->documentWindows().last();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site->pageTiles().size() == themePages.size(); }, testsupport::scaledMs(20000)))
        << site->pageTiles().size();
    ZibNSButton *tile = site->pageTiles().last();
    QTest::mouseClick(tile, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site->document()->graphics().isEmpty(); }, testsupport::scaledMs(10000)))
        << "the page " << tile->pageName().toStdString() << " opened empty";
    EXPECT_TRUE(site->windowTitle().contains(QFileInfo(site->document()->fileURL()).fileName()))
        << site->windowTitle().toStdString();
    for (const Alert::Record &alert : Alert::recorded())
        ADD_FAILURE() << "alert: " << alert.title.toStdString() << ": " << alert.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, ThemesGallery, ::testing::Values("Quova", "HTML Zib Pro"), testName);

TEST_F(FirstHourTest, ThemesAreNotOfferedWhereTheirPagesDoNotOpen)
{
    // The themes are pages of the classic web editions.
    startEdition(QStringLiteral("Brask"));
    SKTWindowController *w = shownWindow();
    QString why;
    EXPECT_FALSE(openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Website Themes...")}, false, &why));
    closeMenus();
}

class RulerItem : public FirstHourTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RulerItem, SaysWhatChoosingItDoes)
{
    startEdition(QString::fromLatin1(GetParam()));
    SKTWindowController *w = shownWindow();
    ASSERT_TRUE(w->scrollView()->rulersVisible());
    QString why;
    QAction *item = openMenuItem(w, {QStringLiteral("View"), QStringLiteral("Hide Ruler")}, true, &why);
    ASSERT_TRUE(item) << "while the rulers show: " << why.toStdString();
    closeMenus();
    EXPECT_FALSE(w->scrollView()->rulersVisible());
    item = openMenuItem(w, {QStringLiteral("View"), QStringLiteral("Show Ruler")}, true, &why);
    ASSERT_TRUE(item) << "while the rulers are hidden: " << why.toStdString();
    closeMenus();
    EXPECT_TRUE(w->scrollView()->rulersVisible());
    ASSERT_TRUE(openMenuItem(w, {QStringLiteral("View"), QStringLiteral("Hide Ruler")}, false, &why)) << why.toStdString();
    closeMenus();
}

INSTANTIATE_TEST_SUITE_P(Editions, RulerItem, ::testing::Values("Quova", "Korvash Recipe Manager", "HTML Zib Pro", "Pelorin Markup"),
                         testName);

class NewObjectsApart : public FirstHourTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(NewObjectsApart, NoTwoObjectsAddedFromTheMenuShareAFrame)
{
    startEdition(QString::fromLatin1(GetParam()));
    SKTWindowController *w = shownWindow();
    SKTDocument *doc = w->document();
    // Each command of Add New that places objects at once, one after the other.
    const QList<QStringList> commands = {
        {QStringLiteral("Text Box")},
        {QStringLiteral("Photo...")},
        {QStringLiteral("Rectangle")},
        {QStringLiteral("Solid Line")},
        {QStringLiteral("Photo...")},
        {QStringLiteral("Snippet")},
        {QStringLiteral("Tables"), QStringLiteral("Table")},
        {QStringLiteral("Slideshow")},
        {QStringLiteral("Text Box")},
    };
    QList<std::pair<QString, QRectF>> placed;
    int photos = 0;
    for (const QStringList &command : commands) {
        if (command.first() == QLatin1String("Photo..."))
        {
            ++photos;
            FilePanel::queueAnswer(picture(QStringLiteral("photo%1").arg(photos), QColor(40 * photos, 90, 120)));
        }
        const SKTGraphicList old = doc->graphics();
        QString why;
        QAction *item = openMenuItem(w, QStringList{QStringLiteral("Add New")} + command, true, &why);
        closeMenus();
        if (!item) {
            // An edition without the command: it shows none.
            EXPECT_NE(command.first(), QStringLiteral("Text Box")) << why.toStdString();
            EXPECT_NE(command.first(), QStringLiteral("Photo...")) << why.toStdString();
            continue;
        }
        for (const SKTGraphicPtr &g : doc->graphics()) {
            if (old.contains(g) || g->isSectionOrTemplate())
                continue;
            for (const auto &[earlier, frame] : placed)
                EXPECT_FALSE(std::abs(frame.x() - g->bounds().x()) < 5 && std::abs(frame.y() - g->bounds().y()) < 5)
                    << command.join(u'>').toStdString() << " placed at (" << g->bounds().x() << ", " << g->bounds().y()
                    << ") over the " << earlier.toStdString() << " at (" << frame.x() << ", " << frame.y() << ")";
        }
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!old.contains(g) && !g->isSectionOrTemplate())
                placed.append({command.join(u'>'), g->bounds()});
    }
    EXPECT_GE(placed.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Editions, NewObjectsApart, ::testing::Values("Quova", "Korvash Recipe Manager", "HTML Zib Pro", "Brask"),
                         testName);

// Pictures other programs open insert from Add New > Photo... in a fixed, a
// print and a mail edition: a 16-bit PNG of 6000 x 4000 (192 MB decoded) and
// a JPEG of 100 million pixels, each held at what its box shows while its
// full picture stays in its file; a file that holds no picture is told at
// once, with the reason.
class LargePictures : public FirstHourTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(LargePictures, SixteenBitAndHundredMegapixelPicturesInsertFromAddNewPhoto)
{
    const QString deep = root + QStringLiteral("/deep.png"), huge = root + QStringLiteral("/huge.jpg"),
                  broken = root + QStringLiteral("/broken.jpg");
    {
        QImage picture(6000, 4000, QImage::Format_RGBX64);
        QPainter p(&picture);
        QLinearGradient g(0, 0, 0, picture.height());
        g.setColorAt(0, Qt::red);
        g.setColorAt(1, Qt::blue);
        p.fillRect(picture.rect(), g);
        p.end();
        ASSERT_TRUE(QImageWriter(deep).write(picture));
    }
    {
        QImage picture(10000, 10000, QImage::Format_RGB888);
        QPainter p(&picture);
        QLinearGradient g(0, 0, picture.width(), picture.height());
        g.setColorAt(0, Qt::green);
        g.setColorAt(1, Qt::blue);
        p.fillRect(picture.rect(), g);
        p.end();
        ASSERT_TRUE(picture.save(huge, "JPG", 80));
    }
    // A JPEG's header with nothing after it.
    ASSERT_TRUE(testsupport::writeFile(broken, QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000")));
    startEdition(QString::fromLatin1(GetParam()));
    SKTWindowController *w = shownWindow();
    SKTDocument *doc = w->document();
    struct Case
    {
        QString path;
        QSize full;
        QColor middle;
    };
    for (const Case &c : {Case{deep, QSize(6000, 4000), QColor(128, 0, 128)}, Case{huge, QSize(10000, 10000), QColor(0, 128, 128)}}) {
        SCOPED_TRACE(c.path.toStdString());
        Alert::clearRecorded();
        const SKTGraphicList old = doc->graphics();
        FilePanel::queueAnswer(c.path);
        QString why;
        ASSERT_TRUE(openMenuItem(w, {QStringLiteral("Add New"), QStringLiteral("Photo...")}, true, &why)) << why.toStdString();
        closeMenus();
        EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
        std::shared_ptr<SKTImage> image;
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!old.contains(g))
                image = std::dynamic_pointer_cast<SKTImage>(g);
        ASSERT_TRUE(image) << "the picture was not inserted";
        const QSizeF box = image->bounds().size();
        EXPECT_EQ(box, QSizeF(600, c.full.height() * 600 / c.full.width()));
        // Held at what the box shows, not decoded whole.
        const QImage held = image->contents();
        ASSERT_FALSE(held.isNull());
        EXPECT_LE(held.width(), int(box.width()) + 1);
        EXPECT_LE(held.depth(), 32);
        EXPECT_EQ(image->fullPictureSize(), c.full);
        const QColor middle = held.pixelColor(held.width() / 2, held.height() / 2);
        EXPECT_NEAR(middle.red(), c.middle.red(), 12);
        EXPECT_NEAR(middle.green(), c.middle.green(), 12);
        EXPECT_NEAR(middle.blue(), c.middle.blue(), 12);
    }
    // No picture: said at once, with why.
    Alert::clearRecorded();
    FilePanel::queueAnswer(broken);
    QElapsedTimer t;
    t.start();
    QString why;
    ASSERT_TRUE(openMenuItem(w, {QStringLiteral("Add New"), QStringLiteral("Photo...")}, true, &why)) << why.toStdString();
    closeMenus();
    EXPECT_LT(t.elapsed(), 2000);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Image Not Read"));
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("broken.jpg could not be read: ")))
        << Alert::recorded().first().text.toStdString();
    EXPECT_FALSE(Alert::recorded().first().text.endsWith(QStringLiteral(": "))) << "no reason given";
}

INSTANTIATE_TEST_SUITE_P(Editions, LargePictures,
                         ::testing::Values("HTML Zib Pro", "Pelorin Label Maker", "Krandel Mails Pro 2"), testName);

class WindowTitle : public FirstHourTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // The title names the page shown and the file it is in, as
    // "name (file)": the name is the page's title, or where it has none the
    // file's name without its extension; a page without a file goes by its
    // name alone.
    static std::string namesPageAndFile(SKTWindowController *w)
    {
        SKTDocument *doc = w->document();
        QString file = QFileInfo(doc->fileURL()).fileName();
        file.replace(QStringLiteral("%20"), QStringLiteral(" "));
        QString name = doc->pageOfficialName();
        name.replace(QStringLiteral("%20"), QStringLiteral(" "));
        name = name.trimmed();
        if (name.isEmpty())
            name = QFileInfo(file).completeBaseName();
        const QString expected = file.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, file);
        if (w->windowTitle() == expected)
            return {};
        return QStringLiteral("the title \"%1\" is not \"%2\"").arg(w->windowTitle(), expected).toStdString();
    }

    // Triggers the window's command `selector` where the edition has it.
    static bool perform(SKTWindowController *w, const char *selector)
    {
        QAction *a = w->actionForSelector(QString::fromLatin1(selector));
        if (!a)
            return false;
        w->validateActions();
        if (!a->isEnabled())
            return false;
        a->trigger();
        QCoreApplication::processEvents();
        return true;
    }
};

TEST_P(WindowTitle, NamesTheNewFileAfterAFirstSaveAndSaveAs)
{
    startEdition(QString::fromStdString(GetParam()));
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    // An untitled page, saved under a name where the edition saves pages.
    SKTWindowController *w = shownWindow();
    QString why;
    const bool saves = openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}, false, &why);
    closeMenus();
    if (saves) {
        FilePanel::queueAnswer(root + QStringLiteral("/First Notes.") + ext);
        ASSERT_TRUE(openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save")}, true, &why)) << why.toStdString();
        closeMenus();
        ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), QStringLiteral("First Notes.") + ext);
        EXPECT_EQ(namesPageAndFile(w), std::string()) << "after the first save";
    }

    // A site's starter page saved as another file, where the menu offers it.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Site")));
    w = delegate->launchSelectedWebsite(root + QStringLiteral("/Site"), true);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->document()->fileURL().isEmpty(); }, testsupport::scaledMs(10000)));
    EXPECT_EQ(namesPageAndFile(w), std::string()) << "after open";
    const QString pageExt = QFileInfo(w->document()->fileURL()).suffix();
    FilePanel::queueAnswer(root + QStringLiteral("/Mine.") + ext);
    if (!openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save As...")}, true, &why)) {
        closeMenus();
        return;
    }
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/Mine.") + ext));
    // The panel adds the page extension to a name typed without one.
    ASSERT_FALSE(FilePanel::recorded().isEmpty());
    EXPECT_EQ(FilePanel::recorded().last().extensions, QStringList{pageExt}) << "the Save As panel";
    EXPECT_EQ(QFileInfo(w->document()->fileURL()).fileName(), QStringLiteral("Mine.") + ext);
    EXPECT_EQ(namesPageAndFile(w), std::string()) << "after Save As";
}

// The editions whose pages are listed as tiles: all but the viewer of single
// pages, which has no starter pages to make a site of.
class WindowTitleOfTiles : public WindowTitle
{
};

std::vector<std::string> editionsWithTiles()
{
    std::vector<std::string> names = testsupport::editionNames();
    std::erase(names, std::string("Vovudad Ori Duruve Doverero Zivadi"));
    return names;
}

TEST_P(WindowTitleOfTiles, NamesThePageOfTheTileClicked)
{
    startEdition(QString::fromStdString(GetParam()));
    ASSERT_FALSE(EditionSettings::shared().starterPageFiles.isEmpty()) << "an edition of single pages has no tiles";
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Site")));
    SKTWindowController *w = delegate->launchSelectedWebsite(root + QStringLiteral("/Site"), true);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->pageTiles().isEmpty(); }, testsupport::scaledMs(10000)));
    // A page with a title of its own, a form page and a blank page without
    // one, where the edition makes them: each adds its tile.
    // (The mail editions' "Add Page..." writes a page of their older type,
    // which their listing does not show: no tile to click there.)
    int tiles = int(w->pageTiles().size());
    const QStringList listed{QStringLiteral("*.") + EditionSettings::shared().pageDocumentExtension,
                             QStringLiteral("*.") + PagePackage::kFormsDocumentExtension};
    int pages = int(QDir(root + QStringLiteral("/Site")).entryList(listed, QDir::Files).size());
    auto added = [&](const char *kind) {
        const int nowPages = int(QDir(root + QStringLiteral("/Site")).entryList(listed, QDir::Files).size());
        const bool grew = QTest::qWaitFor([&] { return int(w->pageTiles().size()) > tiles; },
                                          testsupport::scaledMs(nowPages > pages ? 10000 : 1000));
        EXPECT_TRUE(grew || nowPages == pages) << "the " << kind << " page added no tile";
        tiles = int(w->pageTiles().size());
        pages = nowPages;
    };
    if (perform(w, "showAddNewPageWindow:")) {
        AddNewPageViewController *d = w->addNewPageViewController();
        ASSERT_TRUE(d && d->isVisible());
        d->pageTitleTextField()->clear();
        QTest::keyClicks(d->pageTitleTextField(), QStringLiteral("Opening Hours"));
        QTest::mouseClick(d->addNewPageButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        added("titled");
    }
    if (perform(w, "showAddNewFormWindow:")) {
        AddNewPageViewController *d = w->addNewPageViewController();
        ASSERT_TRUE(d && d->isVisible());
        QTest::mouseClick(d->addNewPageButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        added("form");
    }
    if (perform(w, "directlyAddBlankPage:"))
        added("blank");
    ASSERT_GE(w->pageTiles().size(), 2);
    QStringList titles;
    // What each tile is named under, in each round: a click (which saves
    // the page left) renames no tile.
    QList<QStringList> tileNames(2);
    for (int round = 0; round < 2; ++round) {
        for (ZibNSButton *tile : w->pageTiles()) {
            QTest::mouseClick(tile, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == tile->pageName(); },
                                        testsupport::scaledMs(10000)))
                << tile->pageName().toStdString() << " did not open: " << w->document()->fileURL().toStdString();
            EXPECT_EQ(namesPageAndFile(w), std::string()) << "after a click on " << tile->pageName().toStdString();
            titles << w->windowTitle();
            // An edit saved, the first time round.
            if (round == 0) {
                auto box = std::make_shared<SKTText>();
                box->setTextString(QStringLiteral("An edit"));
                box->setBounds(QRectF(40, 40, 200, 40));
                w->document()->insertGraphic(box, 0);
                EXPECT_TRUE(w->pageSave().askPageToSaveItself());
                QCoreApplication::processEvents();
                EXPECT_EQ(namesPageAndFile(w), std::string()) << "after a save of " << tile->pageName().toStdString();
            }
        }
        for (ZibNSButton *tile : w->pageTiles())
            tileNames[round] << tile->pageName() + u'=' + tile->labelText(ZibNSButton::TitleLabel);
    }
    EXPECT_EQ(tileNames[1], tileNames[0]);
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), w->pageTiles().size()) << titles.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowTitle, ::testing::ValuesIn(testsupport::editionNames()),
                         testsupport::EditionCaseName());
INSTANTIATE_TEST_SUITE_P(Editions, WindowTitleOfTiles, ::testing::ValuesIn(editionsWithTiles()),
                         testsupport::EditionCaseName());

// Every edition whose welcome window's New leads to the template chooser.
std::vector<std::string> chooserEditions()
{
    std::vector<std::string> names;
    for (const QString &name : DataCentre::editionDisplayNames())
        if (name != QLatin1String("Thrisk")
            && WelcomeEdition::mainButtonsFor(EditionTables::editionForName(name)).newButton.action
                   == QLatin1String("showTemplateWebsite:"))
            names.push_back(name.toStdString());
    return names;
}

std::string editionCaseName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name;
    for (char c : info.param)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// The program's windows a user can reach: shown, not a menu, a tip or the
// progress window.
QList<QWidget *> reachableWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && !qobject_cast<QMenu *>(w)
            && !qobject_cast<ProgressIndicatorWindowController *>(w) && w->windowType() != Qt::ToolTip
            && w->windowType() != Qt::Popup)
            out << w;
    return out;
}

class SelectWithNothingClicked : public FirstHourTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void TearDown() override
    {
        if (PhotoCatalogSettingsWindowController *w = PhotoCatalogSettingsWindowController::shared())
            w->close();
        FirstHourTest::TearDown();
    }

    // Welcome > New, then Select (clicked, or Return typed) before any tile
    // is clicked.
    void selectWithNothingClicked(bool byReturn)
    {
        startEdition(QString::fromStdString(GetParam()));
        const QString site = root + QStringLiteral("/New Design");
        FilePanel::setResponder([site](const FilePanel::Request &r) {
            return r.mode == FilePanel::SaveFile ? QStringList{site} : QStringList{};
        });
        WelcomeWindowController *welcome = delegate->showWelcomeWindow();
        ASSERT_NE(welcome, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome));
        QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
        QTest::mouseClick(welcome->addNewWebsiteButton(), Qt::LeftButton);
        ASSERT_TRUE(shown.wait(testsupport::scaledMs(30000)));
        TemplateWindowController *chooser = delegate->templateWindow();
        ASSERT_TRUE(chooser && chooser->isVisible());
        ASSERT_FALSE(delegate->chosenTemplate().has_value());
        Alert::clearRecorded();
        QSignalSpy selected(chooser->selectButton(), &QPushButton::clicked);
        if (byReturn) {
            // Return where the chooser's focus is, as the keyboard types it.
            chooser->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(chooser, testsupport::scaledMs(5000)));
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == chooser ? focus : chooser, Qt::Key_Return);
            EXPECT_EQ(selected.size(), 1) << "Return did not press Select";
        } else {
            QTest::mouseClick(chooser->selectButton(), Qt::LeftButton);
        }
        QCoreApplication::processEvents();

        const QList<QWidget *> windows = reachableWindows();
        ASSERT_FALSE(windows.isEmpty()) << "no window left; alerts: " << alertTitles().join(u';').toStdString();
        QStringList names;
        for (QWidget *w : windows)
            names << w->objectName() + u'/' + w->metaObject()->className();
        const QList<SKTWindowController *> pages = delegate->documentWindows();
        bool pageShown = false;
        for (SKTWindowController *w : pages)
            pageShown = pageShown || w->isVisible();
        if (pageShown) {
            EXPECT_FALSE(chooser->isVisible()) << "the chooser stays over the new page";
            EXPECT_FALSE(welcome->isVisible()) << "the welcome window stays over the new page";
            apptest::saveShot(pages.last(), root, QStringLiteral("select-nothing-page"));
        } else {
            // Nothing opened: the chooser is still there to choose from.
            EXPECT_TRUE(chooser->isVisible()) << names.join(u';').toStdString() << "; alerts: "
                                              << alertTitles().join(u';').toStdString();
            apptest::saveShot(chooser, root, QStringLiteral("select-nothing-chooser"));
        }
    }
};

// Welcome > New, then Select before any tile is clicked: a page opens (the
// edition's starter page, or a new site of its starter pages), or the
// chooser stays; the program is never left without a window.
TEST_P(SelectWithNothingClicked, OpensAPageOrKeepsTheChooser)
{
    selectWithNothingClicked(false);
}

// Return in the chooser presses its default button, Select, with no tile
// clicked and the focus where the chooser put it.
TEST_P(SelectWithNothingClicked, ReturnDoesWhatSelectDoes)
{
    selectWithNothingClicked(true);
}

INSTANTIATE_TEST_SUITE_P(Editions, SelectWithNothingClicked, ::testing::ValuesIn(chooserEditions()), editionCaseName);

} // namespace

namespace {

// Pelorin PDF Author: a project made from each of its templates lists the
// chosen page under a name of its own beside the base template, and shows
// it again when the folder is opened; the tiles and the Open button say
// what they are.
TEST_F(FirstHourTest, APdfProjectFromEachTemplateListsItsPageAndShowsItAgain)
{
    startEdition(QStringLiteral("Pelorin PDF Author"));
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
    delegate->showTemplateWebsite();
    ASSERT_TRUE(shown.wait(testsupport::scaledMs(30000)));
    TemplateWindowController *chooser = delegate->templateWindow();
    EXPECT_EQ(chooser->openButton()->text(), QStringLiteral("Open Project..."));
    QStringList files;
    for (TemplateIconButton *i : delegate->siteIconArray())
        files << i->categoryFolder() + u'/' + i->fileName();
    ASSERT_TRUE(files.contains(QStringLiteral("blank/1.") + ext)) << files.join(u' ').toStdString();
    struct Caption { const char *file, *caption; };
    for (const Caption &c : {Caption{"1", "Page 1"}, Caption{"3", "Page 3"}, Caption{"basetemplate", "Base Template"},
                             Caption{"Blank", "Blank"}}) {
        auto *label = chooser->findChild<QLabel *>(QStringLiteral("templateName:blank/%1.%2").arg(QLatin1String(c.file), ext));
        ASSERT_NE(label, nullptr) << c.file;
        EXPECT_EQ(label->text(), QLatin1String(c.caption));
    }
    apptest::saveShot(chooser, root, QStringLiteral("pdf-author-chooser"));

    int n = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString project = root + QStringLiteral("/Project %1").arg(++n);
        if (!chooser->isVisible()) {
            delegate->showTemplateWebsite();
            ASSERT_TRUE(shown.wait(testsupport::scaledMs(30000)));
        }
        TemplateIconButton *tile = icon(QFileInfo(file).fileName());
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        FilePanel::queueAnswer(project);
        QTest::mouseClick(chooser->selectButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        const QStringList onDisk = QDir(project).entryList({QStringLiteral("*.") + ext}, QDir::Files | QDir::Hidden);
        for (const QString &name : onDisk)
            EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString() << " is hidden";
        ASSERT_TRUE(onDisk.contains(QStringLiteral("1.") + ext)) << onDisk.join(u' ').toStdString();
        EXPECT_EQ(testsupport::readFile(project + QStringLiteral("/1.") + ext),
                  testsupport::readFile(TemplateLibrary::resourceTemplateFolder() + u'/' + file));
        ASSERT_FALSE(delegate->documentWindows().isEmpty());
        SKTWindowController *w = delegate->documentWindows().last();
        auto tileNames = [](SKTWindowController *window) {
            QStringList names;
            for (ZibNSButton *t : window->pageTiles())
                names << t->pageName();
            return names;
        };
        EXPECT_TRUE(tileNames(w).contains(QStringLiteral("1.") + ext)) << tileNames(w).join(u' ').toStdString();
        // The page opens showing its whole width, not its top left corner.
        SKTZoomingScrollView *scroll = w->scrollView();
        const auto wholeWidth = [&] {
            return w->graphicView()->canvasSize().width() * scroll->factor() <= scroll->viewport()->width();
        };
        EXPECT_TRUE(QTest::qWaitFor(wholeWidth, testsupport::scaledMs(5000)))
            << "a page " << w->graphicView()->canvasSize().width() << " wide at " << scroll->factor() * 100
            << " % in a view " << scroll->viewport()->width() << " wide";
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), scroll->horizontalScrollBar()->minimum());
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->minimum());
        if (n == 1)
            apptest::saveShot(w, root, QStringLiteral("pdf-author-project"));
        w->close();
        // Opened again from its folder, the page is there.
        FilePanel::queueAnswer(project);
        delegate->openWebsite();
        ASSERT_FALSE(delegate->documentWindows().isEmpty());
        w = delegate->documentWindows().last();
        EXPECT_TRUE(tileNames(w).contains(QStringLiteral("1.") + ext)) << tileNames(w).join(u' ').toStdString();
        w->close();
    }
}

} // namespace

namespace {

class ChooserLogo : public FirstHourTest, public ::testing::WithParamInterface<const char *>
{
};

// The editions whose pages show their logo as their picture share one
// template folder: each one's chooser shows its own logo on the tiles,
// never the logo of the edition the folder was made with.
TEST_P(ChooserLogo, TilesShowTheRunningEditionsOwnLogo)
{
    startEdition(QString::fromLatin1(GetParam()));
    const EditionSettings &e = EditionSettings::shared();
    ASSERT_TRUE(e.logoAsPageThumbnail);
    QSignalSpy shown(delegate.get(), &SKTAppDelegate::templatesDisplayed);
    delegate->showTemplateWebsite();
    ASSERT_TRUE(shown.wait(testsupport::scaledMs(30000)));
    ASSERT_FALSE(delegate->siteIconArray().isEmpty());
    const QImage logo = ImageResources::named2x(e.editionLogoImage);
    ASSERT_FALSE(logo.isNull());
    const QColor own = logo.pixelColor(logo.width() / 4, logo.height() / 2);
    for (TemplateIconButton *tile : delegate->siteIconArray()) {
        const QImage image = tile->image();
        ASSERT_FALSE(image.isNull()) << tile->fileName().toStdString();
        const QColor seen = image.pixelColor(image.width() / 4, image.height() / 2);
        EXPECT_LE(std::abs(seen.red() - own.red()) + std::abs(seen.green() - own.green()) + std::abs(seen.blue() - own.blue()), 30)
            << tile->fileName().toStdString() << " shows " << seen.name().toStdString() << ", the logo is "
            << own.name().toStdString();
    }
    apptest::saveShot(delegate->templateWindow(), root, QStringLiteral("chooser-logo"));
}

INSTANTIATE_TEST_SUITE_P(Editions, ChooserLogo, ::testing::Values("Tessel Photo", "Dirvana", "Chronalia"), testName);

} // namespace

namespace {

// Scolan's side bar at 1280 x 800 with more records than it shows at once:
// the listing's scroll bar comes beside the tiles, so every name and date
// has the edition's whole room and the search field is not squeezed; the
// records are listed as people count (2 before 10).
TEST_F(FirstHourTest, ASideBarOfManyRecordsKeepsItsRoomForNamesAndListsThemAsPeopleCount)
{
    startEdition(QStringLiteral("Scolan"));
    const EditionSettings &e = EditionSettings::shared();
    const QString site = root + QStringLiteral("/Students");
    QDir().mkpath(site);
    const QString templates = TemplateLibrary::resourceTemplateFolder();
    ASSERT_TRUE(QFile::copy(templates + QStringLiteral("/basetemplate.") + e.pageDocumentExtension,
                            site + QStringLiteral("/basetemplate.") + e.pageDocumentExtension));
    const QStringList records{QStringLiteral("Marla Quenby 123"), QStringLiteral("student10"),
                              QStringLiteral("student2"), QStringLiteral("student"), QStringLiteral("student100")};
    for (const QString &name : records)
        ASSERT_TRUE(QFile::copy(templates + QStringLiteral("/blank/Blank.") + e.pageDocumentExtension,
                                site + u'/' + name + u'.' + e.pageDocumentExtension));
    SKTWindowController *w = delegate->launchSelectedWebsite(site, false);
    ASSERT_TRUE(w);
    w->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitFor([w, &records] { return w->pageTiles().size() == records.size() + 1; },
                                testsupport::scaledMs(10000)));
    QStringList order;
    for (ZibNSButton *tile : w->pageTiles())
        order << QFileInfo(tile->pageName()).completeBaseName();
    EXPECT_EQ(order, (QStringList{QStringLiteral("basetemplate"), QStringLiteral("Marla Quenby 123"),
                                  QStringLiteral("student"), QStringLiteral("student2"), QStringLiteral("student10"),
                                  QStringLiteral("student100")}));

    auto *listing = w->findChild<QScrollArea *>(QStringLiteral("pageListingView"));
    ASSERT_NE(listing, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([listing] { return listing->verticalScrollBar()->isVisible(); },
                                testsupport::scaledMs(5000)))
        << "six records need the scroll bar";
    EXPECT_GE(listing->viewport()->width(), e.sidebarWidth);
    auto *search = w->findChild<QLineEdit *>(QStringLiteral("searchField"));
    ASSERT_NE(search, nullptr);
    EXPECT_GE(search->width(), search->fontMetrics().horizontalAdvance(QStringLiteral("Search")) + 16)
        << "the search field is " << search->width() << " wide";
    apptest::saveShot(w, root, QStringLiteral("scolan-side-bar"));
}

} // namespace
