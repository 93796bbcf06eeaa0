// A three-page site whose text boxes use web fonts, in a fixed-layout and
// in a responsive edition, each page added through the edition's own File
// menu, previewed, exported as a page folder and as the site's source
// files through the menus, and each copy loaded by Chromium with every host
// unreachable: every style sheet, script and font loads, the text is drawn
// in its own font, and its lines break where the canvas breaks them.
#include "RoadTest.h"
#include "ChromiumPages.h"
#include "UrlRecorder.h"
#include "../peers/HttpPeer.h"

#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "platform/FontActivation.h"
#include "window/page/AddNewPageViewController.h"
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/site/ShareWindowController.h"
#include "window/site/WebPreviewWindowController.h"
#include "window/DocumentWindows.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QToolButton>
#include <QTextDocument>
#include <QTextLayout>

using namespace e2e;

namespace {

struct OfflineCase
{
    const char *edition;
    const char *templateFile; // empty: the chooser's first
    // The File menu's item that adds a page, and whether its dialog goes
    // on through the template chooser (to `templateFile`) or its Add button.
    const char *addPageItem;
    bool addsFromTemplate;
};

// The words of each line the canvas draws the box's text in.
QStringList canvasLines(const SKTText &text)
{
    const SKTTextLayout::Laid laid = SKTTextLayout::laidOutText(text, 1.0, text.textLayoutRect().size());
    QStringList lines;
    for (QTextBlock b = laid.document->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString words = b.text().mid(line.textStart(), line.textLength()).simplified();
            if (!words.isEmpty())
                lines << words;
        }
    }
    return lines;
}

// The least room, in pixels, by which each line of the canvas's layout
// misses its break: space left after its last word, and how much the next
// word would overrun. A browser measuring a hair differently breaks the
// same way while this stays above a few pixels.
double leastRoom(const SKTText &text)
{
    const double width = text.textLayoutRect().width();
    const SKTTextLayout::Laid laid = SKTTextLayout::laidOutText(text, 1.0, text.textLayoutRect().size());
    const QFontMetricsF metrics(SKTTextLayout::fontForText(text));
    double least = width;
    for (QTextBlock b = laid.document->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const double left = width - layout->lineAt(i).naturalTextWidth();
            least = std::min(least, left);
            if (i + 1 < layout->lineCount()) {
                const QTextLine next = layout->lineAt(i + 1);
                const QString word = b.text().mid(next.textStart(), next.textLength()).section(u' ', 0, 0);
                least = std::min(least, metrics.horizontalAdvance(u' ' + word) - left);
            }
        }
    }
    return least;
}

} // namespace

class OfflineCopies : public RoadTest
{
protected:
    // Two photos of one day added through Photos > Select Photos Folder...
    // and the Add Photo Settings window; `preview` answers the builder's
    // closing offer.
    void addDayPhotos(Road &road, SKTWindowController *w, bool preview)
    {
        const QString photos = root + QStringLiteral("/photos");
        QDir().mkpath(photos);
        for (int i = 0; i < 2; ++i) {
            const QString path = photos + QStringLiteral("/IMG_%1.jpg").arg(i);
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            ASSERT_TRUE(image.save(path, "JPG"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 5, 7), QTime(10, i)), QFileDevice::FileModificationTime));
        }
        addPhotosFrom(road, w, photos, preview);
    }
};

class OfflineRoad : public OfflineCopies, public ::testing::WithParamInterface<OfflineCase>
{
};

TEST_P(OfflineRoad, PreviewAndExportsLoadTheirFontsAndLibrariesWithoutTheInternet)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const OfflineCase c = GetParam();
    Road road(QStringLiteral("offline"));
    SKTWindowController *w = makeSite(road, QString::fromUtf8(c.edition), QStringLiteral("Tea Room"),
                                      QString::fromUtf8(c.templateFile));
    ASSERT_NE(w, nullptr);

    // Two pages more; each page gets a text box in its own web font.
    const QStringList fonts{QStringLiteral("Poiret One"), QStringLiteral("Lobster Two"), QStringLiteral("Raleway")};
    const QString words = QStringLiteral("Loose leaf teas brewed slowly in warm pots, served with scones and cream "
                                         "every afternoon");
    std::shared_ptr<SKTText> lastText;
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            choose(w, QStringLiteral("File"), QString::fromUtf8(c.addPageItem));
            auto *addPage = w->findChild<AddNewPageViewController *>(QStringLiteral("AddNewPageViewController"));
            ASSERT_NE(addPage, nullptr);
            ASSERT_TRUE(Road::waitFor([addPage] { return addPage->isVisible(); }, 5000));
            const QString name = QStringLiteral("Room%1").arg(page);
            Road::type(addPage->pageTitleTextField(), name);
            if (c.addsFromTemplate) {
                ASSERT_FALSE(addPage->addNewPageButton()->isVisible());
                Road::click(addPage->chooseTemplateButton());
                ASSERT_TRUE(Road::waitFor([this] {
                    return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                           && !delegate->isPreparingTemplates();
                }));
                TemplateIconButton *icon = nullptr;
                for (TemplateIconButton *i : delegate->siteIconArray())
                    if (i->fileName() == QString::fromUtf8(c.templateFile))
                        icon = i;
                ASSERT_NE(icon, nullptr) << c.templateFile;
                Road::click(icon);
                Road::click(delegate->templateWindow()->selectButton());
            } else {
                Road::click(addPage->addNewPageButton());
            }
            ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).completeBaseName() == name; }))
                << w->document()->fileURL().toStdString() << " alerts: " << alertTitles().join(u';').toStdString();
        }
        const SKTGraphicList before = w->document()->graphics();
        choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
        std::shared_ptr<SKTText> text;
        for (const auto &g : w->document()->graphics())
            if (!before.contains(g))
                text = std::dynamic_pointer_cast<SKTText>(g);
        ASSERT_TRUE(text) << "no new text box";
        text->setTextString(words + QStringLiteral(" (%1)").arg(page + 1));
        text->setFontFamily(fonts.at(page));
        text->setFontSize(22);
        // A width whose breaks are clear-cut, as most are.
        for (int width = 240; width < 400; width += 3) {
            text->setBounds(QRectF(text->bounds().topLeft(), QSizeF(width, 200)));
            if (leastRoom(*text) >= 4)
                break;
        }
        ASSERT_GE(leastRoom(*text), 4);
        w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
        lastText = text;
        choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    }
    ASSERT_EQ(tileNames(w).size(), 3) << tileNames(w).join(u',').toStdString();
    const QStringList lines = canvasLines(*lastText);
    // A responsive page gives a text box outside sections a row of its own
    // as wide as the window: a window of the box's width on the canvas
    // breaks its lines alike.
    const int probeWindowWidth =
        EditionSettings::shared().responsiveMode ? int(std::lround(lastText->textLayoutRect().width())) : 1280;
    ASSERT_GE(lines.size(), 3) << "the text should wrap: " << lines.join(u'|').toStdString();

    // The toolbar's Preview: a copy of the site in a folder of its own.
    Alert::clearRecorded();
    QToolButton *previewButton = nullptr;
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("showWebPreview") && b->isVisible())
            previewButton = b;
    ASSERT_NE(previewButton, nullptr) << "no preview button on the toolbar";
    ASSERT_TRUE(previewButton->isEnabled());
    Road::click(previewButton);
    ASSERT_TRUE(Road::waitFor([w] { return DocumentWindowSlots::of(*w->document()).webPreviewWindowController() != nullptr; }, 20000))
        << alertTitles().join(u';').toStdString();
    const QString previewed = DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->webURLString();
    DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->close();
    Road::settle();

    // Both exports.
    QString pageFolder, siteFolder;
    ASSERT_NO_FATAL_FAILURE(exportCopies(w, QStringLiteral("Export Website Source Files..."), &pageFolder, &siteFolder));

    // Every page of each copy, with the last page's text box probed.
    const QString lastPage = QFileInfo(w->document()->fileURL()).completeBaseName();
    QList<testsupport::ChromiumPage> loads;
    QStringList names;
    const QStringList folders{QFileInfo(previewed).absolutePath(), pageFolder, siteFolder};
    for (const QString &folder : folders) {
        const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        EXPECT_EQ(pages.size(), folder == pageFolder ? 1 : 3) << folder.toStdString() << ": " << pages.join(u',').toStdString();
        for (const QString &page : pages) {
            const bool probesText = QFileInfo(page).completeBaseName() == lastPage;
            testsupport::ChromiumPage load(folder + u'/' + page, probesText ? probeWindowWidth : 1280, 900);
            if (probesText) {
                load.linesOf = words.left(30);
                load.fontsOf = QStringLiteral("[data-zib-probe]");
            }
            loads << load;
            names << load.file;
        }
    }
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(loads, &why);
    ASSERT_EQ(loaded.size(), loads.size()) << why.toStdString();
    int probed = 0;
    for (int i = 0; i < int(loads.size()); ++i) {
        SCOPED_TRACE(names.at(i).toStdString());
        EXPECT_TRUE(loaded.at(i).loaded);
        QStringList failed;
        for (const QString &error : loaded.at(i).errors)
            if (error.startsWith(QLatin1String("failed")))
                failed << error;
        EXPECT_EQ(failed, QStringList());
        if (loads.at(i).linesOf.isEmpty())
            continue;
        ++probed;
        // The face's own name may carry its weight ("Raleway Thin").
        EXPECT_EQ(FontActivation::plainFamily(loaded.at(i).fonts.value(0)), lastText->fontFamily())
            << loaded.at(i).fonts.join(u',').toStdString();
        EXPECT_EQ(loaded.at(i).lines, lines);
    }
    EXPECT_EQ(probed, 3);
}

INSTANTIATE_TEST_SUITE_P(Editions, OfflineRoad,
                         ::testing::Values(OfflineCase{"HTML Zib Pro", "Starter.varudid", "Add Page...", false},
                                           OfflineCase{"Brask", "Starter.qmt", "New Page", true}),
                         [](const ::testing::TestParamInfo<OfflineCase> &info) {
                             QString name = QString::fromUtf8(info.param.edition);
                             name.remove(u' ');
                             return name.toStdString();
                         });

// Chronalia's collection: photos of a day added through the Photos menu, the
// preview the builder offers at the end and the page and collection exports,
// loaded by Chromium with every host unreachable.
using OfflinePreview = OfflineCopies;

TEST_F(OfflinePreview, APhotoCollectionsPreviewLoadsItsFontAndLibrariesWithoutTheInternet)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    Road road(QStringLiteral("offline-collection"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Chronalia"), QStringLiteral("Trip"),
                                      QStringLiteral("Blank.varudid"));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(addDayPhotos(road, w, true));
    ASSERT_TRUE(Road::waitFor([w] { return DocumentWindowSlots::of(*w->document()).webPreviewWindowController() != nullptr; }, 60000))
        << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Photos Added To Collection"))) << alertTitles().join(u';').toStdString();
    const QString previewed = DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->webURLString();
    DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->close();
    Road::settle();
    // The collection's side bar at the size of a small laptop screen.
    expectSideBarFitsAt1280x800(road, w);

    // The page and the whole collection exported.
    QString pageFolder, collectionFolder;
    ASSERT_NO_FATAL_FAILURE(exportCopies(w, QStringLiteral("Export Entire Collection"), &pageFolder, &collectionFolder));

    // Every page of each copy; the previewed page's title bar in its own face.
    const QString previewedName = QFileInfo(previewed).fileName();
    QList<testsupport::ChromiumPage> loads;
    for (const QString &folder : {QFileInfo(previewed).absolutePath(), pageFolder, collectionFolder}) {
        const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        // The first page, the day of the photos and the index; the page alone.
        EXPECT_EQ(pages.size(), folder == pageFolder ? 1 : 3) << folder.toStdString() << ": " << pages.join(u',').toStdString();
        for (const QString &name : pages) {
            testsupport::ChromiumPage load(folder + u'/' + name, 1280, 800);
            if (name == previewedName) {
                load.linesOf = QStringLiteral("Summary");
                load.fontsOf = QStringLiteral("[data-zib-probe]");
            }
            loads << load;
        }
    }
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(loads, &why);
    ASSERT_EQ(loaded.size(), loads.size()) << why.toStdString();
    int probed = 0;
    for (int i = 0; i < int(loads.size()); ++i) {
        SCOPED_TRACE(loads.at(i).file.toStdString());
        EXPECT_TRUE(loaded.at(i).loaded);
        EXPECT_EQ(loaded.at(i).errors, QStringList());
        if (loads.at(i).fontsOf.isEmpty())
            continue;
        ++probed;
        EXPECT_EQ(loaded.at(i).fonts.value(0), QStringLiteral("Cabin")) << loaded.at(i).fonts.join(u',').toStdString();
    }
    EXPECT_EQ(probed, 3);
}

// A collection published to a loopback FTP server, with a day page open as
// the user left it: the address the publish reports and the page its panel
// opens are the collection's index, which loads from the server with every
// other host unreachable and leads to the day.
TEST_F(OfflinePreview, APublishedCollectionIsReportedAndOpenedByItsIndex)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    Road road(QStringLiteral("published-collection"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Chronalia"), QStringLiteral("Trip"),
                                      QStringLiteral("Blank.varudid"));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(addDayPhotos(road, w, false));
    ASSERT_TRUE(waitForPhotosAdded(60000)) << alertTitles().join(u';').toStdString();
    const QString day = QStringLiteral("20240507");
    ASSERT_NO_FATAL_FAILURE(openFromTile(w, day + QStringLiteral(".varudid")));

    const QString ftpRoot = root + QStringLiteral("/ftproot");
    QDir().mkpath(ftpRoot + QStringLiteral("/www"));
    testpeer::HttpPeer http(ftpRoot);
    ASSERT_TRUE(http.running());
    publishpeer::PyFtpPeer ftp(ftpRoot, QStringLiteral("walker"), QStringLiteral("hills 4"));
    ASSERT_TRUE(ftp.running()) << ftp.errorOutput().toStdString();
    Server server;
    server.port = ftp.port();
    server.user = QStringLiteral("walker");
    server.password = QStringLiteral("hills 4");
    server.remotePath = QStringLiteral("www");
    server.baseUrl = http.url(QStringLiteral("www"));
    enterPublishingSettings(road, w, server);
    Alert::clearRecorded();
    bool published = false;
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published));
    ASSERT_TRUE(published) << alertTitles().join(u';').toStdString();
    const QString index = http.url(QStringLiteral("www/index.html"));
    ShareWindowController *panel = w->publishCommands()->shareWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Road::waitFor([panel] { return panel->isVisible(); }));
    road.shot(panel, QStringLiteral("published"));
    EXPECT_EQ(panel->labelTextField()->text(), QStringLiteral("Successfully published!\n\n") + index);
    testsupport::UrlRecorder opened({QStringLiteral("http")});
    Road::click(panel->button(QStringLiteral("launchInSafariButton")));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(index)});
    panel->hidePanel();

    testsupport::ChromiumPage page;
    page.url = index;
    page.dom = true;
    page.selectors = {QStringLiteral("a[href*=\"%1\"]").arg(day), QStringLiteral("img")};
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium({page}, &why);
    ASSERT_EQ(loaded.size(), 1) << why.toStdString();
    EXPECT_TRUE(loaded.first().loaded);
    // Its own files all come from the server; only public hosts fail.
    EXPECT_TRUE(loaded.first().errors.filter(QStringLiteral("127.0.0.1")).isEmpty())
        << loaded.first().errors.join(u'\n').toStdString();
    EXPECT_TRUE(loaded.first().dom.contains(QStringLiteral("Summary")));
    EXPECT_FALSE(loaded.first().boxes.value(QStringLiteral("a[href*=\"%1\"]").arg(day)).toArray().isEmpty())
        << "no link to the day page";
    EXPECT_FALSE(http.log().contains("\" 404 ")) << http.log().toStdString();
}
