// The fixed-layout road of "HTML Zib Pro": a site from a template, a page
// with text, a picture and a line, saved, regenerated, previewed, published
// to a loopback FTP server, and found again after a restart.
#include "window/WindowColors.h"
#include "RoadTest.h"
#include "ChromiumPages.h"
#include "PublishedPages.h"
#include "ZibBuildPaths.h"
#include "../export/ExportTestSupport.h"
#include <QRegularExpression>

#include "inspector/ColorChoice.h"
#include "inspector/InspectorControls.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTText.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTTextEditingView.h"
#include "canvas/SKTCanvasEditor.h"
#include "publish/TransferSettings.h"
#include "window/page/AddNewPageViewController.h"
#include "window/choosers/ColorSelectorPopover.h"
#include "widgets/SegmentedControl.h"
#include "window/site/WebPreviewWindowController.h"
#include "window/DocumentWindows.h"

#include <QComboBox>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>

#ifdef ZIB_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

using namespace e2e;

namespace {

const QString kFont = QStringLiteral("Lobster Two");
const QString kLines = QStringLiteral("Fresh bread every morning\nCinnamon buns at noon");

template <class G> std::shared_ptr<G> only(SKTDocument *doc)
{
    std::shared_ptr<G> found;
    for (const auto &g : doc->graphics())
        if (auto typed = std::dynamic_pointer_cast<G>(g)) {
            EXPECT_FALSE(found) << "more than one " << typeid(G).name();
            found = typed;
        }
    return found;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QByteArray sha(const QString &path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

} // namespace

class FixedSiteRoad : public RoadTest
{
protected:
    // File > Save when the window has it; else leaving the page for `other`
    // and coming back, which saves it as the page listing does.
    void save(SKTWindowController *w, const QString &other)
    {
        const QString page = QFileInfo(w->document()->fileURL()).fileName();
        if (Road::menuItem(w, QStringLiteral("File"), QStringLiteral("Save"))) {
            choose(w, QStringLiteral("File"), QStringLiteral("Save"));
            return;
        }
        for (const QString &name : {other, page}) {
            Road::click(tile(w, name));
            ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == name; }))
                << name.toStdString();
        }
    }

    // The stored page names no missing value.
    void expectSavedPage(const QString &package)
    {
        const auto html = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, QStringLiteral("*.html")});
        ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
        EXPECT_FALSE(html.out.contains("<title>(null)</title>")) << html.out.left(600).toStdString();
        EXPECT_FALSE(html.out.contains("charset=(null)")) << html.out.left(600).toStdString();
    }

    // The preview window of the page shows `text`.
    void previewShows(Road &road, SKTWindowController *w, const QString &text)
    {
        ASSERT_TRUE(Road::waitFor([w] { return DocumentWindowSlots::of(*w->document()).webPreviewWindowController() != nullptr; }, 20000))
            << alertTitles().join(u';').toStdString();
        WebPreviewWindowController *preview = DocumentWindowSlots::of(*w->document()).webPreviewWindowController().get();
#ifdef ZIB_HAVE_WEBENGINE
        auto *view = qobject_cast<QWebEngineView *>(preview->webView());
        ASSERT_NE(view, nullptr);
        QString shown;
        ASSERT_TRUE(Road::waitFor([&] {
            bool done = false;
            view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                        [&](const QVariant &v) { shown = v.toString(); done = true; });
            Road::waitFor([&] { return done; }, 10000);
            return shown.contains(text);
        }, 30000)) << shown.toStdString();
        // The web view draws a moment after its script answers: until then
        // its picture is of one colour. (A fixed point of the page may stay
        // white, so any pixel unlike the corner counts.)
        Road::waitFor([view] {
            const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (shown.isNull())
                return false;
            const QRgb corner = shown.pixel(0, 0);
            for (int y = 0; y < shown.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
                if (std::any_of(line, line + shown.width(), [corner](QRgb p) { return p != corner; }))
                    return true;
            }
            return false;
        }, 5000);
        road.shot(preview, QStringLiteral("preview"));
#else
        GTEST_SKIP() << "no web engine for the preview window";
#endif
        preview->close();
        Road::settle();
    }

    // In Chromium, the text box and the picture have their model's sizes
    // and stand apart as in the model (the page may be centred), and the
    // picture is drawn.
    static void placesAsInTheModel(const QJsonObject &boxes, const QRectF &text, const QRectF &picture)
    {
        const std::string shown = QJsonDocument(boxes).toJson(QJsonDocument::Compact).toStdString();
        auto find = [](const QJsonArray &list, const QSizeF &size) {
            for (const QJsonValue &v : list) {
                const QJsonArray b = v.toArray();
                const QRectF box(b.at(0).toDouble(), b.at(1).toDouble(), b.at(2).toDouble(), b.at(3).toDouble());
                if (qAbs(box.width() - size.width()) <= 2 && qAbs(box.height() - size.height()) <= 2)
                    return box;
            }
            return QRectF();
        };
        const QRectF pictureBox = find(boxes.value(QStringLiteral("#content img")).toArray(), picture.size());
        ASSERT_FALSE(pictureBox.isNull()) << "no picture of the model's size: " << shown;
        // The text box's own box adds its padding to the model's size.
        const QPointF textAt = pictureBox.topLeft() - (picture.topLeft() - text.topLeft());
        bool placed = false;
        for (const QJsonValue &v : boxes.value(QStringLiteral("#content div")).toArray()) {
            const QJsonArray b = v.toArray();
            const QRectF box(b.at(0).toDouble(), b.at(1).toDouble(), b.at(2).toDouble(), b.at(3).toDouble());
            placed = placed
                     || (qAbs(box.x() - textAt.x()) <= 2 && qAbs(box.y() - textAt.y()) <= 2
                         && box.width() >= text.width() - 2 && box.height() >= text.height() - 2);
        }
        EXPECT_TRUE(placed) << "no text box at " << textAt.x() << "," << textAt.y() << ": " << shown;
    }

    // Each published page as php serves it, with every public host
    // refused: nothing fails to load, no script fails, the markup nests
    // validly, the pages link; on "Menu.html" the text box stands where the
    // model put it and the picture shows. One browser start for all of it.
    void publishedPageChecks(testsupport::PublishedSite &served, const QString &firstHtml, const QRectF &text,
                             const QRectF &picture)
    {
        const QStringList names{firstHtml, QStringLiteral("Menu.html")};
        QList<testsupport::PublishedPage> pages;
        for (const QString &page : names) {
            testsupport::PublishedPage p{page, served.folder() + u'/' + page, served.url(page), false};
            p.dom = true;
            if (page == QLatin1String("Menu.html"))
                p.selectors = {QStringLiteral("#content div"), QStringLiteral("#content img")};
            pages << p;
        }
        QList<testsupport::ChromiumPageResult> loaded;
        testsupport::expectPagesFitAndNestValidly(pages, &loaded);
        ASSERT_EQ(loaded.size(), pages.size());
        for (int i = 0; i < int(names.size()); ++i) {
            const QString &page = names.at(i);
            SCOPED_TRACE(page.toStdString());
            EXPECT_TRUE(loaded.at(i).dom.contains(page == firstHtml ? QStringLiteral("Menu.html") : firstHtml))
                << "no link to the other page";
            // No missing title, keywords or description shows as "(null)".
            const QString text = QString::fromUtf8(testsupport::readFile(pages.at(i).file));
            static const QRegularExpression missing(QStringLiteral("<title>\\(null\\)|content=\"\\(null\\)\""));
            EXPECT_FALSE(text.contains(missing)) << text.left(800).toStdString();
        }
        const QString log = served.log();
        EXPECT_FALSE(log.contains(QLatin1String("[404]"))) << log.toStdString();
        placesAsInTheModel(loaded.at(1).boxes, text, picture);
    }
};

TEST_F(FixedSiteRoad, FromATemplateToAPublishedSiteAndBack)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    Road road(QStringLiteral("fixed-site"));
    SKTWindowController *w = makeSite(road, QStringLiteral("HTML Zib Pro"), QStringLiteral("Harbour Bakery"), QStringLiteral("Starter.varudid"));
    ASSERT_NE(w, nullptr);
    const QString site = root + QStringLiteral("/Harbour Bakery");
    EXPECT_EQ(w->openWebsiteFolder(), site);
    const QStringList firstPages = tileNames(w);
    ASSERT_EQ(firstPages.size(), 1) << firstPages.join(u',').toStdString();
    road.shot(w, QStringLiteral("site-opened"));

    // File > Add Page...: the page "Menu".
    choose(w, QStringLiteral("File"), QStringLiteral("Add Page..."));
    auto *addPage = w->findChild<AddNewPageViewController *>(QStringLiteral("AddNewPageViewController"));
    ASSERT_NE(addPage, nullptr);
    ASSERT_TRUE(Road::waitFor([addPage] { return addPage->isVisible(); }, 5000));
    Road::type(addPage->pageTitleTextField(), QStringLiteral("Menu"));
    road.shot(addPage, QStringLiteral("add-page"));
    Road::click(addPage->addNewPageButton());
    ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == QLatin1String("Menu.varudid"); }))
        << w->document()->fileURL().toStdString() << " alerts: " << alertTitles().join(u';').toStdString();
    const QStringList bothPages = sorted({firstPages.first(), QStringLiteral("Menu.varudid")});
    EXPECT_EQ(tileNames(w), bothPages);
    road.shot(w, QStringLiteral("menu-page"));

    // Add New > Text Box, then two lines typed into it.
    const SKTGraphicList before = w->document()->graphics();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
    std::shared_ptr<SKTText> text;
    for (const auto &g : w->document()->graphics())
        if (!before.contains(g))
            text = std::dynamic_pointer_cast<SKTText>(g);
    ASSERT_TRUE(text) << "no new text box";
    Road::doubleClick(canvas(w), centreOf(w, *text));
    SKTTextEditingView *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->isVisible());
    Road::type(editing, kLines);
    road.shot(w, QStringLiteral("typing"));
    // A click on the empty page ends the editing.
    Road::click(canvas(w), QPoint(canvas(w)->width() - 20, canvas(w)->height() - 20));
    EXPECT_EQ(text->textString(), kLines);

    // Font, size and colour through the inspector.
    Road::click(canvas(w), centreOf(w, *text));
    ASSERT_EQ(selected(w), SKTGraphicList{SKTGraphicPtr(text)});
    QComboBox *font = w->inspectorControls()->popUpButton(QStringLiteral("fontPopupButton"));
    ASSERT_NE(font, nullptr);
    if (!font->isVisibleTo(w))
        choose(w, QStringLiteral("View"), QStringLiteral("Toggle Inspector"));
    road.shot(w, QStringLiteral("inspector"));
    ASSERT_TRUE(font->isVisibleTo(w)) << "the font pop-up is not shown";
    // Chosen by its name: where it sits depends on the machine's fonts.
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(font, kFont, &why)) << why.toStdString();
    EXPECT_EQ(text->fontFamily(), kFont);
    QLineEdit *size = w->inspectorControls()->textField(QStringLiteral("fontSizeTextbox"));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(size->isVisibleTo(w));
    Road::type(size, QStringLiteral("24"));
    QTest::keyClick(size, Qt::Key_Return);
    Road::settle();
    EXPECT_EQ(int(text->fontSize()), 24);
    // The Color tab of the panel.
    auto *tabs = w->inspectorControls()->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl"));
    ASSERT_NE(tabs, nullptr);
    Road::click(tabs->segment(1));
    auto *colour = w->findChild<ColorButton *>(ColorChoice::buttonName(ColorChoice::Text));
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(colour->isVisibleTo(w));
    Road::click(colour);
    ColorSelectorPopover *swatches = w->colors().colorSelectorPopover();
    ASSERT_NE(swatches, nullptr);
    road.shot(swatches, QStringLiteral("text-colour"));
    const QString chosenHex = swatches->swatches().at(5)->buttonColorString();
    Road::click(swatches->swatches().at(5));
    swatches->close();
    Road::settle();
    EXPECT_EQ(text->textHexColorString(), chosenHex);
    road.shot(w, QStringLiteral("text-styled"));

    // A picture dropped from the file manager, and a line (this edition
    // offers the dashed and dotted ones).
    const QString png = root + QStringLiteral("/Pictures/loaves.png");
    QDir().mkpath(QFileInfo(png).path());
    QImage loaves(240, 160, QImage::Format_RGB32);
    loaves.fill(QColor(0xC0, 0x80, 0x30));
    ASSERT_TRUE(loaves.save(png));
    ASSERT_TRUE(dropFiles(canvas(w), {png}, QPoint(420, 320)));
    std::shared_ptr<SKTImage> picture = only<SKTImage>(w->document());
    ASSERT_TRUE(picture);
    choose(w, QStringLiteral("Add New"), QStringLiteral("Dashed Line"));
    ASSERT_TRUE(only<SKTLine>(w->document()));
    road.shot(w, QStringLiteral("picture-and-line"));

    // The picture dragged 80 right and 40 down; undo and redo the move.
    Road::click(canvas(w), QPoint(canvas(w)->width() - 20, canvas(w)->height() - 20));
    const QRectF placed = picture->bounds();
    const QPoint grip = centreOf(w, *picture);
    Road::drag(canvas(w), grip, grip + QPoint(80, 40));
    const QRectF moved = picture->bounds();
    EXPECT_EQ(moved.topLeft() - placed.topLeft(), QPointF(80, 40));
    choose(w, QStringLiteral("Edit"), QStringLiteral("Undo"));
    EXPECT_EQ(picture->bounds(), placed);
    choose(w, QStringLiteral("Edit"), QStringLiteral("Redo"));
    EXPECT_EQ(picture->bounds(), moved);
    road.shot(w, QStringLiteral("moved"));

    // A site map on the first page leads to the new one; leaving each page
    // for the other saves it.
    const QString menuPage = site + QStringLiteral("/Menu.varudid");
    Road::click(tile(w, firstPages.first()));
    ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == firstPages.first(); }));
    choose(w, QStringLiteral("Add New"), QStringLiteral("Sitemap (Horizontal)"));
    road.shot(w, QStringLiteral("sitemap"));
    save(w, QStringLiteral("Menu.varudid"));
    Road::click(tile(w, QStringLiteral("Menu.varudid")));
    ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == QLatin1String("Menu.varudid"); }));
    choose(w, QStringLiteral("Add New"), QStringLiteral("Sitemap (Horizontal)"));
    save(w, firstPages.first());
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    const auto listing = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), menuPage});
    EXPECT_TRUE(listing.out.contains("loaves") || listing.out.contains("image")) << listing.out.toStdString();

    // Website > Regenerate Website, then the preview.
    choose(w, QStringLiteral("Website"), QStringLiteral("Regenerate Website"));
    road.shotAll(QStringLiteral("regenerated"));
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    expectSavedPage(menuPage);

    choose(w, QStringLiteral("Website"), QStringLiteral("Preview"));
    previewShows(road, w, QStringLiteral("Fresh bread every morning"));

    // Publishing settings for a loopback FTP server storing into the
    // folder php serves, then the website.
    testsupport::PublishedSite served(root + QStringLiteral("/served"));
    ASSERT_TRUE(served.running(&why)) << why.toStdString();
    Server server;
    server.port = served.ftpPort();
    server.user = served.user();
    server.password = served.password();
    server.baseUrl = served.url(QString());
    enterPublishingSettings(road, w, server);
    // The password went to the secret store, not into the settings file.
    EXPECT_FALSE(testsupport::readFile(UserDefaults::standard().storagePath()).contains(served.password().toUtf8()));
    EXPECT_EQ(TransferSettings().password(), server.password);

    Alert::clearRecorded();
    bool published = false;
    ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published));
    road.shotAll(QStringLiteral("published"));
    EXPECT_TRUE(published) << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Confirm Upload"))) << alertTitles().join(u';').toStdString();
    const QString www = served.folder();
    const QStringList pages = QDir(www).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    const QString firstHtml = QFileInfo(firstPages.first()).completeBaseName() + QStringLiteral(".html");
    QStringList expected{QStringLiteral("Menu.html"), firstHtml};
    expected.sort();
    EXPECT_EQ(pages, expected) << filesBelow(www).join(u',').toStdString();

    // Every page loads from php with all it asks for, no public host
    // reachable; the text stands where the model put it; the picture shows;
    // the pages link each other.
    publishedPageChecks(served, firstHtml, text->bounds(), picture->bounds());

    // Quit, start again and open the site: everything as it was left.
    const QByteArray menuBefore = sha(menuPage);
    const QRectF textBounds = text->bounds();
    const QRectF pictureBounds = picture->bounds();
    quitApplication();
    Alert::clearRecorded();
    WelcomeWindowController *welcome = startApplication(QStringLiteral("HTML Zib Pro"));
    road.shot(welcome, QStringLiteral("welcome-again"));
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(tileNames(w), bothPages);
    if (QFileInfo(w->document()->fileURL()).fileName() != QLatin1String("Menu.varudid")) {
        Road::click(tile(w, QStringLiteral("Menu.varudid")));
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == QLatin1String("Menu.varudid"); }));
    }
    road.shot(w, QStringLiteral("reopened"));
    auto again = only<SKTText>(w->document());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->textString(), kLines);
    EXPECT_EQ(again->fontFamily(), kFont);
    EXPECT_EQ(int(again->fontSize()), 24);
    EXPECT_EQ(again->textHexColorString(), chosenHex);
    EXPECT_EQ(again->bounds(), textBounds);
    auto pictureAgain = only<SKTImage>(w->document());
    ASSERT_TRUE(pictureAgain);
    EXPECT_EQ(pictureAgain->bounds(), pictureBounds);
    EXPECT_TRUE(only<SKTLine>(w->document()));
    const TransferSettings kept;
    EXPECT_EQ(kept.value(TransferKeys::server), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(kept.value(TransferKeys::portnumber), QString::number(served.ftpPort()));
    EXPECT_EQ(kept.password(), server.password);

    // Saving without a change writes nothing.
    save(w, firstPages.first());
    EXPECT_EQ(sha(menuPage), menuBefore);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
}
