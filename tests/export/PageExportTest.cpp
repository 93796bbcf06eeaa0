// The page and site exports from the document window, checked with the
// tools a user would open them with (unzip, Chromium, poppler, ImageMagick).
#include "ExportTestSupport.h"

#include "model/SKTRectangle.h"
#include "pagefile/PageFileRead.h"
#include "platform/AlertWindow.h"
#include "publish/PageExport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace exporttest;

namespace {

// Catches what the application asks the desktop to open.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they came in. The test that owns this object reads the list after its
    // export; an empty list means that the desktop was asked for nothing.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this through the meta-object by the name given as the text "open", so
    // a rename here has to be made in that text as well, and it has to stay a slot. Q_OBJECT in a
    // .cpp file is also why the .moc file is included at the end.
    void open(const QUrl &url) { opened.append(url); }
};

// Adds two ways of looking at an export folder as a whole, so that a test can notice files that
// should not be there as well as missing ones.
class PageExportTest : public ExportWindowTest
{
protected:
    // Paths come back relative to the folder and sorted, because QDirIterator promises no order
    // and the lists are compared as wholes. Hidden files count too, so a leftover dot file shows
    // up in the comparison. An empty or absent folder gives an empty list.
    QStringList filesBelow(const QString &folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The cut takes the folder and one slash: "/tmp/out/home.html" below "/tmp/out" becomes
        // "home.html". The folder must therefore be passed without a slash at its end, or the
        // first letter of each name is lost.
        while (it.hasNext())
            out << it.next().mid(folder.size() + 1);
        out.sort();
        return out;
    }
    // Joins each relative name with the hash of that file's content, in the sorted order of
    // filesBelow. Two equal results mean that no file was added, removed, renamed or changed in
    // between; file times and empty sub-folders are not part of it.
    QByteArray fingerprint(const QString &folder) const
    {
        QByteArray all;
        for (const QString &f : filesBelow(folder))
            all += f.toUtf8() + sitetest::sha(folder + u'/' + f);
        return all;
    }
};

// Both pages go into one folder, one export after the other, so the second finds the shared
// scripts already there. Then the same page is exported again to meet the conflict alert, and once
// more into a new folder under another extension.
TEST_F(PageExportTest, FolderExportWritesEachPageOnceAndTheScriptsOnce)
{
    picturePage(QStringLiteral("home"), QStringLiteral("Home"), 1);
    picturePage(QStringLiteral("about"), QStringLiteral("About"), 2);
    openWindow();
    const QString out = root + QStringLiteral("/out");
    QDir().mkpath(out);
    // Which of the two pages the window opens first is not assumed. The test asks for it and takes
    // the other one as the second.
    const QString first = window->document()->pageName();
    const QString second = first == QLatin1String("home") ? QStringLiteral("about") : QStringLiteral("home");
    // A file of another kind and a sub-folder are not media of the page.
    const QString work = window->siteSession().openWebsiteFolderTempPath;
    // Both decoys lie in the working folder of the page about to be exported. Neither name begins
    // with the page's "/image1", so if either were copied, the comparison of the whole listing
    // would fail.
    sitetest::put(work + u'/' + first + QStringLiteral("/notes.txt"), "x");
    sitetest::put(work + u'/' + first + QStringLiteral("/sub/deep.PNG"), "x");

    // The panel and the alert are answered from queues inside trigger, so the answers have to be
    // in place before it. The records are read straight after the call, which means that the
    // export has ended by then.
    Alert::clearRecorded();
    FilePanel::queueAnswer(out);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    trigger("exportFileTo:");
    ASSERT_EQ(FilePanel::recorded().last().title, QStringLiteral("Select location for export"));
    ASSERT_EQ(Alert::recorded().last().title, QStringLiteral("Export Complete")) << Alert::recorded().last().text.toStdString();
    // Return closes the news without opening the folder.
    const Alert::Record &done = Alert::recorded().last();
    // value() gives an empty string for an index out of range, so a missing default button fails
    // the comparison and does not stop the test program.
    EXPECT_EQ(done.buttons.value(done.defaultButton), QStringLiteral("OK"));
    // The second page goes to the same folder with a single answer queued, meant for the final
    // news. Were the shared scripts to raise the conflict alert, that answer would be its Cancel
    // and the second page would be absent from the listing.
    click(tile(second + QStringLiteral(".varudid")));
    ASSERT_EQ(window->document()->pageName(), second);
    FilePanel::queueAnswer(out);
    Alert::queueResponse(Alert::SecondButton);
    trigger("exportFileTo:");

    const QStringList got = filesBelow(out);
    QStringList expected = PageExport::kTemplateScripts + PageExport::kResourceScripts;
    // The style sheet's icon font, found beside the copy.
    expected << QStringLiteral("webfonts/glyphicons-halflings-regular.woff")
             << QStringLiteral("webfonts/glyphicons-halflings-regular.woff2");
    for (const QString &page : {first, second})
        expected << page + QStringLiteral(".html");
    // The names of the picture copies are taken from the listing itself, so the comparison below
    // accepts however many sizes were written. It cannot notice pictures that are missing
    // altogether; the lower bound after it is there for that.
    for (const QString &f : got)
        if (f.startsWith(first + QStringLiteral("/image1")) || f.startsWith(second + QStringLiteral("/image1")))
            expected << f; // the picture's copies
    expected.sort();
    EXPECT_EQ(got, expected);
    EXPECT_GE(expected.size(), 9 + 2) << "each page's picture goes with it";
    EXPECT_FALSE(got.contains(first + QStringLiteral("/notes.txt")));

    // Again: the conflict alert, and Cancel leaves everything as it was.
    const QByteArray before = fingerprint(out);
    // The page shown is still the second one, whose file lies in this folder already. The second
    // button is now Cancel in the conflict alert, and the fingerprint taken before shows whether
    // anything was touched.
    FilePanel::queueAnswer(out);
    Alert::queueResponse(Alert::SecondButton);
    trigger("exportFileTo:");
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("File Name Conflict"));
    EXPECT_EQ(Alert::recorded().last().buttons.first(), QStringLiteral("Replace"));
    EXPECT_EQ(fingerprint(out), before);

    // A page published as php is exported under that name.
    window->document()->setPublishExt(QStringLiteral("php"));
    // A folder of its own keeps the conflict alert out of this step, and makes the absence of the
    // .html file mean something, since the first folder holds one from before.
    const QString out2 = root + QStringLiteral("/out2");
    QDir().mkpath(out2);
    FilePanel::queueAnswer(out2);
    Alert::queueResponse(Alert::SecondButton);
    trigger("exportFileTo:");
    EXPECT_TRUE(QFileInfo::exists(out2 + u'/' + second + QStringLiteral(".php")));
    EXPECT_FALSE(QFileInfo::exists(out2 + u'/' + second + QStringLiteral(".html")));
}

// The application's own message box: Return on "Export Complete" closes it
// and leaves the folder unopened.
TEST_F(PageExportTest, ReturnOnExportCompleteClosesItWithoutOpeningTheFolder)
{
    // Here the alert is a real message box and not a queued answer, so the key press, the default
    // button and the signal of the box are all part of what is tested.
    picturePage(QStringLiteral("home"), QStringLiteral("Home"), 1);
    openWindow();
    const QString out = root + QStringLiteral("/out");
    QDir().mkpath(out);
    OpenedFiles files;
    // The handler receives file addresses in place of the desktop. It points at a local object, so
    // it is taken off again before the function ends.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
    AlertWindow::install();
    QStringList shown, pressed;
    // The export does not return while its box is open, so the key has to come from inside the
    // box's own event loop. A timer that ticks every 20 ms does that.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The cast gives null when no modal window is open or when it is of another kind. A box is
        // counted in shown when Return is sent and in pressed when a button answers, so at 1 to 0
        // the ticks wait, and at 1 to 1 the next box may be handled.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shown.size() > pressed.size())
            return;
        shown << box->text();
        // Connected before the key is sent, because the key can close the box within that very
        // call and the click would then go unrecorded.
        QObject::connect(box, &QMessageBox::buttonClicked, [&pressed](QAbstractButton *b) { pressed << b->text(); });
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();
    FilePanel::queueAnswer(out);
    trigger("exportFileTo:");
    answer.stop();
    Alert::setResponder(Alert::defaultTestResponder());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Joining the lists checks number and text in one go: a second box would add a semicolon and
    // its own title.
    EXPECT_EQ(shown.join(u';').toStdString(), "Export Complete");
    EXPECT_EQ(pressed.join(u';').toStdString(), "OK");
    EXPECT_TRUE(files.opened.isEmpty()) << files.opened.value(0).toString().toStdString();
    // Shows that the export really wrote the page, so the unopened folder is not merely the result
    // of an export that did nothing.
    EXPECT_TRUE(QFileInfo::exists(out + u'/' + window->document()->pageName() + QStringLiteral(".html")));
}

// Checks the archive from outside: unzip lists and unpacks it, then Chromium loads the unpacked
// page from disk and reports the width of each picture it could read.
TEST_F(PageExportTest, MarketingArchiveUnpacksIntoAPageWhosePicturesLoad)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    picturePage(QStringLiteral("home"), QStringLiteral("Home"), 5);
    openWindow();
    QDir().mkpath(root + QStringLiteral("/mc"));
    // The name is given without an extension and the archive is looked for as news.zip, so the
    // export has to add it.
    FilePanel::queueAnswer(root + QStringLiteral("/mc/news"));
    Alert::clearRecorded();
    trigger("exportZip:");
    EXPECT_EQ(FilePanel::recorded().last().suggestedName, QStringLiteral("home_MailChimpExport"));
    EXPECT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().text.toStdString();
    const QString archive = root + QStringLiteral("/mc/news.zip");
    const auto list = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The blank before and the line end after tie the match to the whole name at the top of the
    // archive; a page inside a folder would have a slash where the blank is.
    EXPECT_TRUE(list.out.contains(" home.html\n"));
    EXPECT_TRUE(list.out.contains(" home/image1")) << list.out.toStdString();
    const QString unpacked = root + QStringLiteral("/mc/unpacked");
    ASSERT_EQ(testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), unpacked}).exitCode, 0);

    // The picture sizes Chromium reads once the page has loaded.
    QByteArray page = testsupport::readFile(unpacked + QStringLiteral("/home.html"));
    // The load event comes after each picture has loaded or failed, and a failed one has a natural
    // width of 0. The probe is written beside home.html, so that relative picture addresses lead
    // to the same files.
    page += "<script>addEventListener('load', function () { document.body.setAttribute('data-widths', "
            "[].map.call(document.images, function (i) { return i.naturalWidth; }).join(',')); });</script>";
    sitetest::put(unpacked + QStringLiteral("/probe.html"), page);
    const auto dom = chromiumDom(QStringLiteral("file://") + unpacked + QStringLiteral("/probe.html"), root);
    // The pattern also accepts an empty list, so a page without pictures is told apart from a
    // script that never ran: it matches, leaves no values, and fails at the check for emptiness.
    const QRegularExpression widths(QStringLiteral("data-widths=\"([0-9,]*)\""));
    const auto m = widths.match(QString::fromUtf8(dom.out));
    ASSERT_TRUE(m.hasMatch()) << dom.out.left(3000).toStdString();
    const QStringList values = m.captured(1).split(u',', Qt::SkipEmptyParts);
    ASSERT_FALSE(values.isEmpty());
    for (const QString &v : values)
        EXPECT_GT(v.toInt(), 0) << m.captured(1).toStdString();
}

TEST_F(PageExportTest, DesignFileIsAZipThatOpensAsAPage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    picturePage(QStringLiteral("home"), QStringLiteral("Home"), 6);
    openWindow();
    FilePanel::queueAnswer(root + QStringLiteral("/design"));
    trigger("exportDesignFile:");
    const QString path = root + QStringLiteral("/design.varudid");
    // The -t option makes unzip read each entry and compare its checksum, so this tests the
    // archive as such. Reading it back into a new document then tests the content, by the number
    // of graphics.
    const auto test = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    ASSERT_EQ(test.exitCode, 0) << test.out.toStdString();
    SKTDocument reopened;
    QString error;
    ASSERT_TRUE(PageFileRead(reopened).readFromURL(path, &error)) << error.toStdString();
    EXPECT_EQ(reopened.graphics().size(), window->document()->graphics().size());
}

TEST_F(PageExportTest, PageImagesAreReadableByTheirTools)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("identify"));
    // The window is made directly, without a site, which gives the untitled empty page that the
    // suggested file name below depends on. The steps that follow build on this one document, so
    // their order matters.
    window = std::make_unique<SKTWindowController>();
    window->show();
    const QString dir = root + QStringLiteral("/img");
    QDir().mkpath(dir);

    // An empty page: 200 by 50 points of extent plus 50 each way.
    FilePanel::queueAnswer(dir + QStringLiteral("/empty"));
    trigger("exportPDFPage:");
    EXPECT_EQ(FilePanel::recorded().last().suggestedName, QStringLiteral("untitled"));
    const auto info = testsupport::run(QStringLiteral("pdfinfo"), {dir + QStringLiteral("/empty.PDF")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("Pages:           1")) << info.out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QRegularExpression(QStringLiteral("Page size:\\s+250 x 100 pts"))))
        << info.out.toStdString();

    // A red box comes out red.
    auto box = std::make_shared<SKTRectangle>();
    // The box ends at 10 + 100 = 110 across and 10 + 40 = 50 down. With 50 points added each way
    // the page is 160 by 100, the size expected of the PDF and the JPEG alike.
    box->setBounds(QRectF(10, 10, 100, 40));
    box->setDrawingFill(true);
    box->setFillColor(QColor(Qt::red));
    window->document()->insertGraphic(box, 0);
    FilePanel::queueAnswer(dir + QStringLiteral("/box.PDF"));
    trigger("exportPDFPage:");
    // At 72 dots per inch one point becomes one pixel, so page coordinates can be used on the
    // picture. With -singlefile the output is box.png, with no page number in its name.
    ASSERT_EQ(testsupport::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                            QStringLiteral("-singlefile"), dir + QStringLiteral("/box.PDF"),
                                                            dir + QStringLiteral("/box")})
                  .exitCode,
              0);
    const QImage rendered(dir + QStringLiteral("/box.png"));
    ASSERT_FALSE(rendered.isNull());
    EXPECT_EQ(rendered.size(), QSize(160, 100));
    // The pixel (50, 30) lies well inside the box, away from its edges. The limits leave room for
    // small colour shifts on the way through PDF.
    const QColor inside = rendered.pixelColor(50, 30);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);

    FilePanel::queueAnswer(dir + QStringLiteral("/photo"));
    trigger("exportJPEGPage:");
    const auto id = testsupport::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                                                                  dir + QStringLiteral("/photo.JPG")});
    EXPECT_EQ(QString::fromUtf8(id.out).trimmed(), QStringLiteral("JPEG 160 100")) << id.err.toStdString();

    // A clear page gives a transparent picture and stays clear.
    SKTDocument &doc = *window->document();
    doc.setPageColorHexString(QStringLiteral("CLEAR0"));
    FilePanel::queueAnswer(dir + QStringLiteral("/clear"));
    trigger("exportPNGPage:");
    const QImage clear(dir + QStringLiteral("/clear.PNG"));
    ASSERT_FALSE(clear.isNull());
    // The last pixel lies outside the box and must be clear, while the one inside it must be
    // opaque. Together they rule out a picture that is transparent all over.
    EXPECT_EQ(clear.pixelColor(clear.width() - 1, clear.height() - 1).alpha(), 0);
    EXPECT_EQ(clear.pixelColor(50, 30).alpha(), 255);
    EXPECT_EQ(doc.pageColorHexString(), QStringLiteral("CLEAR0"));

    // Where the edition allows it, a transparent rendering of a white page
    // leaves the page white afterwards.
    EditionSettings::shared().selectEdition(QStringLiteral("Krandel Mails Pro 2"));
    EditionSettings::shared().allowTransparentExport = true;
    doc.setPageColorHexString(QStringLiteral("FFFFFF"));
    doc.setPageColor(Qt::white);
    // The transparent rendering is asked for by argument while the page itself is white. Colour
    // text and colour value are both compared afterwards, and the second rendering must have a
    // white corner again.
    const QImage mail = PageExport::generatePNG(doc, true);
    ASSERT_FALSE(mail.isNull());
    EXPECT_EQ(mail.pixelColor(0, mail.height() - 1).alpha(), 0);
    EXPECT_EQ(doc.pageColorHexString(), QStringLiteral("FFFFFF"));
    EXPECT_EQ(doc.pageColor(), QColor(Qt::white));
    EXPECT_EQ(PageExport::generatePNG(doc, false).pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(PageExportTest, SiteSourceExportUsesPublishNamesAndReportsFailure)
{
    const QString shop = root + QStringLiteral("/Shop");
    QDir().mkpath(shop);
    // One page publishes as php and the other keeps the default, so a single export shows both
    // extensions.
    classicPackage(QStringLiteral("home.varudid"), QStringLiteral("home"), QStringLiteral("Home"), Qt::red, shop, {}, 0,
                   QStringLiteral("php"));
    classicPackage(QStringLiteral("about.varudid"), QStringLiteral("about"), QStringLiteral("About"), Qt::blue, shop);
    openWindow(shop);
    const QString work = window->siteSession().openWebsiteFolderTempPath;
    sitetest::put(work + QStringLiteral("/home/home_body.txt"), "part");
    const QString chosen = root + QStringLiteral("/exports");
    QDir().mkpath(chosen);

    // Runs one site export to its end and returns its outcome. The answers are used in the order
    // given, one for each alert expected; with no signal within 60 seconds the result stays false.
    auto exportTo = [&](const QString &folder, QList<int> answers) {
        FilePanel::queueAnswer(folder);
        for (int a : answers)
            Alert::queueResponse(a);
        bool result = false;
        bool ended = false;
        QEventLoop loop;
        auto c = QObject::connect(commands(), &PublishCommands::siteExportEnded, &loop, [&](bool ok) {
            result = ok;
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        trigger("exportAllFileTo:");
        // The end may be signalled inside trigger already. A quit sent before exec has no effect,
        // so entering the loop then would wait out the full minute; an export that never started
        // is not waited for either.
        if (!ended && commands()->isExportingSite())
            loop.exec();
        QObject::disconnect(c);
        return result;
    };

    Alert::clearRecorded();
    ASSERT_TRUE(exportTo(chosen, {Alert::SecondButton}));
    const QString out = chosen + QStringLiteral("/Shop_SourceFiles");
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Export Complete"));
    const QStringList files = filesBelow(out);
    EXPECT_TRUE(files.contains(QStringLiteral("home.php"))) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("about.html")));
    EXPECT_FALSE(files.contains(QStringLiteral("home.html")));
    EXPECT_TRUE(files.contains(QStringLiteral("home/image1.PNG")));
    for (const QString &f : files)
        EXPECT_FALSE(f.endsWith(QLatin1String("_body.txt"))) << f.toStdString();

    // Replace removes the earlier export whole.
    sitetest::put(out + QStringLiteral("/stale.txt"), "old");
    // Two alerts are expected this time, first the conflict answered with Replace, then the news
    // answered with OK. That is why the conflict is looked for as the last record but one.
    ASSERT_TRUE(exportTo(chosen, {Alert::FirstButton, Alert::SecondButton}));
    EXPECT_EQ(Alert::recorded().at(Alert::recorded().size() - 2).title, QStringLiteral("File Name Conflict"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/stale.txt")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/home.php")));

    // A target that cannot be written is reported, never completed.
    sitetest::put(root + QStringLiteral("/not-a-folder"), "file");
    // Cleared so that the loop at the end sees the alerts of this run alone; the earlier runs did
    // complete and said so. A plain file stands where the folder should be, so nothing can be
    // created below it.
    Alert::clearRecorded();
    EXPECT_FALSE(exportTo(root + QStringLiteral("/not-a-folder"), {}));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Export Failed"));
    for (const Alert::Record &r : Alert::recorded())
        EXPECT_NE(r.title, QStringLiteral("Export Complete"));
}

} // namespace

#include "PageExportTest.moc"
