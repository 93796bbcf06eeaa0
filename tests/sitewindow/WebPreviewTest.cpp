// The web preview of a site page in a real web view: the page as staged on
// disk, its picture from the staged folder, links to the site's other
// pages, a fresh copy for every preview, and form pages.
#include "SiteWindowTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PreviewStaging.h"
#include "window/site/WebPreviewWindowController.h"
#include "window/DocumentWindows.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

#ifdef ZIB_HAVE_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

using sitewindowtest::SiteWindowTest;

namespace {

#ifdef ZIB_HAVE_WEBENGINE
// The cast gives null when webView() is anything but a QWebEngineView, and the helpers below use
// the result without a check. Call it on a preview whose web view has been built.
QWebEngineView *viewOf(WebPreviewWindowController *c)
{
    return qobject_cast<QWebEngineView *>(c->webView());
}

// Runs a script in the preview and waits for its answer.
QVariant evaluate(WebPreviewWindowController *c, const QString &script)
{
    // The script's answer comes through a callback run by the event loop, so the function keeps
    // processing events until done is set. After a timeout it records a failure and returns an
    // invalid QVariant, which callers read as an empty string or 0.
    QVariant result;
    bool done = false;
    viewOf(c)->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, testsupport::scaledMs(20000))) << script.toStdString();
    return result;
}

// The spy is looked at before waiting, because a load that has already finished would otherwise
// leave the wait hanging for a second signal. takeFirst() uses the signal up, so the next call
// with the same spy waits for the next load. The result is the signal's own success flag, or false
// after 30 seconds without one.
bool waitForLoad(WebPreviewWindowController *c, QSignalSpy &spy)
{
    if (spy.isEmpty() && !spy.wait(30000))
        return false;
    return spy.takeFirst().at(0).toBool();
}
#endif

WebPreviewWindowController *lastDesktopPreview(SKTWindowController *w)
{
    // The document's slot holds the newest desktop preview, so after a second preview this returns
    // the second window even while the first is still open. It is null when no desktop preview is
    // held.
    return DocumentWindowSlots::of(*w->document()).webPreviewWindowController().get();
}

} // namespace

TEST(PreviewStaging, EveryPreviewGetsAFolderOfItsOwnAndFailuresAreReported)
{
    QTemporaryDir temp;
    const QString source = temp.path() + "/site";
    sitetest::put(source + "/index.html", "<p>first</p>");
    sitetest::put(source + "/index/image1.png", "png");
    const QString tempFiles = temp.path() + "/tempFiles";
    const QString one = PreviewStaging::stage(source, tempFiles);
    const QString two = PreviewStaging::stage(source, tempFiles);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    // The two calls run back to back, so a folder name made from the time in whole seconds would
    // come out the same for both and fail here.
    EXPECT_NE(one, two);
    // A copy lies directly inside tempFiles, which is why the folder counts below can stand for
    // the number of copies.
    EXPECT_EQ(QFileInfo(one).absolutePath(), tempFiles);
    EXPECT_EQ(testsupport::readFile(one + "/index/image1.png"), QByteArray("png"));

    // A missing source is an error with a reason, not an empty folder.
    QString error;
    EXPECT_TRUE(PreviewStaging::stage(temp.path() + "/none", tempFiles, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // An unreadable file fails the copy and leaves nothing behind.
    if (::geteuid() != 0) {
        // This part is left out for root, who can read a file whatever its permission bits say.
        // For another user the write-only file makes the copy fail partway, after the source
        // folder itself was found.
        sitetest::put(source + "/secret.txt", "x");
        QFile::setPermissions(source + "/secret.txt", QFileDevice::WriteOwner);
        error.clear();
        EXPECT_TRUE(PreviewStaging::stage(source, tempFiles, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        // The two folders are the successful copies from above; a third would be the half-made
        // copy of the failed call.
        EXPECT_EQ(QDir(tempFiles).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }
    // What quitting runs: the copies go, the page's own folder stays.
    PreviewStaging::removeStagedCopies();
    EXPECT_TRUE(QDir(tempFiles).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(source + "/index/image1.png"));
}

TEST_F(SiteWindowTest, PreviewShowsTheStagedPageWithItsPictureAndLinks)
{
#ifndef ZIB_HAVE_WEBENGINE
    // On a build server a missing web engine fails the test instead of skipping it, so the whole
    // preview test cannot drop out unnoticed.
    if (qEnvironmentVariableIsSet("CI"))
        FAIL() << "built without Qt WebEngine";
    GTEST_SKIP() << "built without Qt WebEngine";
#else
    savedPackage("about", "About");
    savedPackage("index", "Home");
    settle();
    SKTWindowController *w = openWindow();
    // The site has two pages, so index is chosen by a click and does not depend on which page the
    // window opens with.
    click(tile("index.varudid"));
    ASSERT_EQ(openPage(), QStringLiteral("index.varudid"));

    // A picture and a link to another page of the site, added in the window.
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ImageRequest request;
    request.image = picture;
    request.frame = QRectF(20, 120, 60, 40);
    request.point = QPointF(20, 120);
    request.pixelSize = QSizeF(60, 40);
    request.displaySize = QSizeF(60, 40);
    ASSERT_NE(w->inserter()->addImageIntoArray(request), nullptr);
    // The link address is relative, so the browser resolves it beside the staged index.html. It
    // works only if the preview staged the site's other pages as well.
    w->addGraphicViewTextBox(QStringLiteral("Go to about"), QStringLiteral("about.html"), -99, QRectF(20, 200, 200, 30));
    // The additions are counted as a change by hand, so the preview starts from a document with
    // unsaved edits and must show them all the same.
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);

    QAction *preview = w->previewToolbarItem();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isEnabled());
    preview->trigger();
    // The preview window is read straight after the trigger, with no events processed in between,
    // so the command has to create it before returning.
    WebPreviewWindowController *first = lastDesktopPreview(w);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Preview"));
    EXPECT_EQ(first->width(), 1200);
    const QString tempFiles = PagePackage::tempWorkFolder() + "/tempFiles";
    EXPECT_TRUE(first->webURLString().startsWith(tempFiles + "/"));
    EXPECT_TRUE(first->webURLString().endsWith("/index.html"));
    // The spy is attached before events are processed again, so the end of the load, reported from
    // the event loop, is not missed.
    QSignalSpy loaded(first, &WebPreviewWindowController::loadFinished);
    ASSERT_TRUE(waitForLoad(first, loaded));

    EXPECT_TRUE(evaluate(first, "document.body.innerText").toString().contains("Hello index"));
    EXPECT_TRUE(evaluate(first, "document.body.innerText").toString().contains("Go to about"));
    const QString staged = QFileInfo(first->webURLString()).absolutePath();
    // A picture can be complete and still have failed to load; a natural width above 0 is what
    // shows that pixels arrived. The check is repeated because the picture may be decoded a little
    // later than the page.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return evaluate(first, "Array.from(document.images).filter(i => i.complete && i.naturalWidth > 0).length")
                   .toInt() >= 1;
    }, testsupport::scaledMs(20000))) << "waited for: evaluate(first, \"Array.from(document.images).filter(i => i.complete && i.naturalWidth >...";
    // The src property gives the resolved address, not the text of the attribute, so it can be
    // compared with the staged folder to show that the picture is not taken from the site or the
    // working copy.
    const QString src = evaluate(first, "Array.from(document.images).find(i => i.naturalWidth > 0).src").toString();
    EXPECT_TRUE(QUrl(src).toLocalFile().startsWith(staged + "/")) << src.toStdString();
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        first->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + "/preview.png");

    // The link leads to the other page of the site.
    evaluate(first, "Array.from(document.links).find(a => a.textContent.includes('Go to about')).click(); 1");
    // The first load was taken out of the spy above, so this waits for the navigation started by
    // the click on the link.
    ASSERT_TRUE(waitForLoad(first, loaded));
    EXPECT_TRUE(viewOf(first)->url().toLocalFile().endsWith("/about.html"));
    EXPECT_TRUE(evaluate(first, "document.body.innerText").toString().contains("Hello about"));

    // An edit and a second preview within the same second: a window of its
    // own with the edit.
    w->addGraphicViewTextBox(QStringLiteral("Second edit"), QString(), -99, QRectF(20, 260, 200, 30));
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    preview->trigger();
    WebPreviewWindowController *second = lastDesktopPreview(w);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // A folder of its own keeps the page in the first window as it was: staging the second preview
    // does not overwrite the files the first one shows.
    EXPECT_NE(QFileInfo(second->webURLString()).absolutePath(), staged);
    QSignalSpy loaded2(second, &WebPreviewWindowController::loadFinished);
    ASSERT_TRUE(waitForLoad(second, loaded2));
    EXPECT_TRUE(evaluate(second, "document.body.innerText").toString().contains("Second edit"));
    // The slot now holds the second preview, yet the first window must survive being replaced
    // there.
    EXPECT_TRUE(first->isVisible());

    // The mobile preview: a window of its own size and title.
    w->action(QStringLiteral("Mobile Preview"))->trigger();
    // The mobile preview is kept in a slot of its own, so opening it does not displace the desktop
    // preview.
    WebPreviewWindowController *mobile = DocumentWindowSlots::of(*w->document()).mobileWebPreviewWindowController().get();
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->windowTitle(), QStringLiteral("Mobile Preview"));
    EXPECT_LT(mobile->width(), 1200);
    QSignalSpy loaded3(mobile, &WebPreviewWindowController::loadFinished);
    EXPECT_TRUE(waitForLoad(mobile, loaded3));
    for (WebPreviewWindowController *c : {first, second, mobile})
        c->close();
    // Work that the closes put off to the event loop is done here, before the slot is checked for
    // being empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(DocumentWindowSlots::of(*w->document()).webPreviewWindowController(), nullptr);
#endif
}

TEST_F(SiteWindowTest, FormPagesDisableTheToolbarPreviewAndWarnInPreview)
{
    savedPackage("index", "Home");
    {
        // The block ends the document's life before the window opens the saved file, so the window
        // can get the form from disk alone.
        SKTDocument doc;
        sitetest::fillPage(doc, "form1", "Form", "Your name", 0, "php");
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(site + "/form1.drovikforms", false, &error)) << error.toStdString();
    }
    SKTWindowController *w = openWindow();
    // The form page comes first in the folder.
    ASSERT_EQ(openPage(), QStringLiteral("form1.drovikforms"));
    EXPECT_TRUE(w->showAddFormObjects());
    EXPECT_FALSE(w->previewToolbarItem()->isEnabled());
    click(tile("index.varudid"));
    ASSERT_EQ(openPage(), QStringLiteral("index.varudid"));
    EXPECT_FALSE(w->showAddFormObjects());
    EXPECT_TRUE(w->previewToolbarItem()->isEnabled());
    click(tile("form1.drovikforms"));
    ASSERT_EQ(openPage(), QStringLiteral("form1.drovikforms"));
    EXPECT_FALSE(w->previewToolbarItem()->isEnabled());
    // The action's enabled state is brought up to date by validateActions(), called directly here
    // because the test opens no menu that could prompt it.
    w->validateActions();
    EXPECT_TRUE(w->action(QStringLiteral("Form Settings…"))->isEnabled());

    // The menu command still previews, and says why the form does not work.
    Alert::clearRecorded();
    w->action(QStringLiteral("Preview"))->trigger();
    // The alert may come after the trigger has returned, so the record is polled. Other alerts may
    // be recorded too, which is why both loops pick this one by its title.
    EXPECT_TRUE(QTest::qWaitFor([] {
        for (const Alert::Record &r : Alert::recorded())
            if (r.title == QLatin1String("Web Forms Do Not Show In Preview"))
                return true;
        return false;
    }, testsupport::scaledMs(20000))) << "waited for: true";
    for (const Alert::Record &r : Alert::recorded()) {
        if (r.title != QLatin1String("Web Forms Do Not Show In Preview"))
            continue;
        EXPECT_EQ(r.text, QStringLiteral("Web forms need to be published to a web host with PHP support in order to "
                                             "load properly.\nWhen previewed locally, only the raw source code will be "
                                             "visible."));
    }
    // The check is about the alert, not the window, so a preview is closed if there is one and its
    // absence is no failure.
    if (WebPreviewWindowController *c = lastDesktopPreview(w))
        c->close();

    // Back on an ordinary page, the toolbar item works again.
    click(tile("index.varudid"));
    EXPECT_TRUE(w->previewToolbarItem()->isEnabled());
    w->validateActions();
    EXPECT_FALSE(w->action(QStringLiteral("Form Settings…"))->isEnabled());
}
