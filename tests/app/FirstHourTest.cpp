// A new user's first steps through the menus of a shown document window,
// in the editions as they start: File > Website Themes... shows each theme's
// pictures, title and description and makes a site from the one clicked;
// the ruler item says what choosing it does; objects added one after the
// other from Add New never start where another one starts; the title names
// the page shown and its file after Save As, a first save and a tile click.
#include "AppTestSupport.h"
#include "EditionCases.h"

#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "window/listing/ZibNSButton.h"
#include "window/page/AddNewPageViewController.h"
#include "pagefile/PagePackage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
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
    EXPECT_EQ(gallery->size(), QSize(1000, 1850)) << "the gallery view was laid out again";
    // The window takes the rows' width where the screen has room; the rest
    // is in reach.
    EXPECT_TRUE(scroll->viewport()->width() >= 1000 || scroll->horizontalScrollBar()->isVisible())
        << "the rows are cut on the right";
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

class WindowTitle : public FirstHourTest, public ::testing::WithParamInterface<std::string>
{
protected:
    // The title names the page shown, by the name its tile shows (or its
    // own title where it has no tile), and the file it is in.
    static std::string namesPageAndFile(SKTWindowController *w)
    {
        SKTDocument *doc = w->document();
        QString file = QFileInfo(doc->fileURL()).fileName();
        file.replace(QStringLiteral("%20"), QStringLiteral(" "));
        QString name = doc->pageOfficialName().trimmed();
        const EditionSettings &e = EditionSettings::shared();
        for (ZibNSButton *tile : w->pageTiles())
            if (!file.isEmpty() && tile->pageName() == QFileInfo(doc->fileURL()).fileName()) {
                name = e.hidePageIconTitle ? QString() : tile->labelText(ZibNSButton::TitleLabel).trimmed();
                if (name.isEmpty() && !e.customPageIconNames)
                    name = tile->labelText(ZibNSButton::NameLabel).trimmed();
            }
        const QString title = w->windowTitle();
        if (!title.trimmed().isEmpty() && (name.isEmpty() || title.contains(name)) && (file.isEmpty() || title.contains(file)))
            return {};
        return QStringLiteral("the title \"%1\" does not name the page \"%2\" of %3").arg(title, name, file).toStdString();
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
    FilePanel::queueAnswer(root + QStringLiteral("/Mine.") + ext);
    if (!openMenuItem(w, {QStringLiteral("File"), QStringLiteral("Save As...")}, true, &why)) {
        closeMenus();
        return;
    }
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/Mine.") + ext));
    EXPECT_EQ(QFileInfo(w->document()->fileURL()).fileName(), QStringLiteral("Mine.") + ext);
    EXPECT_EQ(namesPageAndFile(w), std::string()) << "after Save As";
}

TEST_P(WindowTitle, NamesThePageOfTheTileClicked)
{
    startEdition(QString::fromStdString(GetParam()));
    if (EditionSettings::shared().starterPageFiles.isEmpty())
        GTEST_SKIP() << "an edition of single pages";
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
    for (int round = 0; round < 2; ++round) {
        for (ZibNSButton *tile : w->pageTiles()) {
            QTest::mouseClick(tile, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == tile->pageName(); },
                                        testsupport::scaledMs(10000)))
                << tile->pageName().toStdString() << " did not open: " << w->document()->fileURL().toStdString();
            EXPECT_EQ(namesPageAndFile(w), std::string()) << "after a click on " << tile->pageName().toStdString();
            titles << w->windowTitle();
        }
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), w->pageTiles().size()) << titles.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowTitle, ::testing::ValuesIn(testsupport::editionNames()),
                         testsupport::EditionCaseName());

} // namespace
