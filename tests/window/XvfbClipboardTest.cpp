// The clipboard shared with other programs: a real X server of the test's
// own (Xvfb picks a free display and holds it), this test program run again
// on it with the xcb platform, and xclip as the other program.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"
#include "window/SKTWindowController.h"

#include "TestSupport.h"
#include "XvfbChild.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Runs a program to its end while this program keeps serving the clipboard.
testsupport::ProcessResult serving(const QString &program, const QStringList &args)
{
    testsupport::ProcessResult r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(testsupport::scaledMs(10000))) {
        r.err = (program + QStringLiteral(" did not start: ") + p.errorString()).toUtf8();
        return r;
    }
    r.started = true;
    // Gives the program end of input at once, so one that reads its standard input does not wait
    // for more.
    p.closeWriteChannel();
    const int limit = testsupport::scaledMs(30000);
    // qWaitFor keeps the event loop running. A blocking waitForFinished would deadlock with xclip:
    // it asks this process for the clipboard's contents, and nobody would answer until the time
    // ran out.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, limit)) {
        p.kill();
        // Lets the killed process end before the QProcess is destroyed on return.
        p.waitForFinished(testsupport::scaledMs(2000));
        r.err = QStringLiteral("%1 did not end within %2 s").arg(program).arg(limit / 1000).toUtf8();
        return r;
    }
    // A crash has no exit code of its own; -1 makes it fail every comparison with 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray clipboardAs(const QString &type)
{
    const testsupport::ProcessResult r = serving(
        QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                  QStringLiteral("-t"), type});
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets whatever was printed.
    EXPECT_EQ(r.exitCode, 0) << type.toStdString() << ": " << r.err.toStdString();
    return r.out;
}

// Another program takes the clipboard (`shellInput` is piped into xclip);
// waits until this program has seen the change.
void otherProgramOffers(const QString &type, const QString &shellInput)
{
    // Read before the other program starts. Read later, the count might already include the
    // change, and the wait below would never see it move.
    const qint64 before = Pasteboard::general().changeCount();
    // xclip stays in the background to serve the selection, so its output is sent away and it
    // holds none of this process's pipes. Passing both texts to one arg() call replaces them in a
    // single pass, so a "%2" inside `shellInput` stays as it is.
    const QString command = QStringLiteral("%1 | xclip -selection clipboard -t %2 -i >/dev/null 2>&1").arg(shellInput, type);
    const testsupport::ProcessResult r = serving(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // The exit code of a pipeline is that of its last command, here xclip.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The shell's end does not mean that the change has arrived here. The X server's notice comes
    // through the event loop, which this wait keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pasteboard::general().changeCount() != before; }, testsupport::scaledMs(10000))) << "waited for: Pasteboard::general().changeCount() != before";
}

QString quoted(const QString &s)
{
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. QString(s) makes a copy, as
    // replace() changes its object in place.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Holds one document window in the child process, under settings spelled out in SetUp so that the
// results do not hang on earlier values. The window is closed before the settings are restored.
class XvfbClipboardChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = EditionSettings::shared();
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = false;
        e.templateViewerMode = false;
        e.sectionAwarePaste = false;
        e.sectionConstrainedEditing = false;
        e.defaultImageWidth = 0;
        e.currentZoomFactor = 1.0f;
        e.defaultCanvasWidth = 800;
        e.defaultCanvasHeight = 600;
        window = std::make_unique<SKTWindowController>();
        window->show();
        // Qt's own wait is five seconds, short for a busy X server.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::scaledMs(20000)))
            << "the document window was never exposed";
        // Gives the document a page path inside the temporary folder, which goes away with the
        // fixture.
        QDir().mkpath(work.filePath(QStringLiteral("page")));
        window->document()->setPagePath(work.filePath(QStringLiteral("page.varudid")));
    }
    void TearDown() override
    {
        window.reset();
        EditionSettings::shared() = saved;
    }
    // Makes a graphic, lets `setUp` configure it and only then sets the bounds, so the bounds
    // passed in have the last word. The history is emptied afterwards, which leaves the insertion
    // out of reach of undo.
    template <class T> std::shared_ptr<T> add(const QRectF &bounds, const std::function<void(T &)> &setUp = {})
    {
        auto g = std::make_shared<T>();
        if (setUp)
            setUp(*g);
        g->setBounds(bounds);
        g->setSelectable(true);
        window->document()->addInGraphics(g);
        window->document()->undoManager()->closeEventGroup();
        window->document()->undoManager()->removeAllActions();
        return g;
    }
    void menu(const char *title)
    {
        QAction *a = window->action(QString::fromLatin1(title));
        ASSERT_NE(a, nullptr) << title;
        // The selection may have changed since the last validation, so the item is brought up to
        // date before it is checked and triggered.
        window->validateActions();
        ASSERT_TRUE(a->isEnabled()) << title;
        a->trigger();
    }

    EditionSettings saved;
    QTemporaryDir work;
    std::unique_ptr<SKTWindowController> window;
};

} // namespace

// Disabled on purpose: XvfbClipboard below runs it in a process of its own,
// on its own X server (ctest lists it as not run).
TEST_F(XvfbClipboardChild, DISABLED_CopyOffersOurTypesAPdfAndBitmaps)
{
    auto box = add<SKTText>(QRectF(40, 40, 100, 50), [](SKTText &t) {
        t.initWithProperties({{QStringLiteral("textString"), QStringLiteral("Shared words")}});
    });
    // (90, 65) is the middle of the box, which spans 40 to 140 across and 40 to 90 down.
    QTest::mouseClick(window->graphicView(), Qt::LeftButton, {}, QPoint(90, 65));
    ASSERT_EQ(window->selection()->count(), 1);
    menu("Copy");

    // TARGETS is the X11 request that lists the types the clipboard's owner offers.
    const QString targets = QString::fromUtf8(clipboardAs(QStringLiteral("TARGETS")));
    for (const char *type : {"application/x-zib-apple-sketch-2-pasteboard-type", "application/x-zib-quillane-text-box",
                             "application/pdf", "image/png", "image/tiff"})
        EXPECT_TRUE(targets.contains(QString::fromLatin1(type))) << type << " not in " << targets.toStdString();

    const QString pdf = work.filePath(QStringLiteral("copy.pdf"));
    ASSERT_TRUE(testsupport::writeFile(pdf, clipboardAs(QStringLiteral("application/pdf"))));
    const testsupport::ProcessResult info = testsupport::run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(QString::fromUtf8(info.out));
    ASSERT_TRUE(size.hasMatch()) << info.out.toStdString() << info.err.toStdString();
    // The PDF page must be exactly the area the box draws at no zoom, without a paper size or
    // margin around it.
    EXPECT_EQ(QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()), box->drawingBounds(SKTGraphic::kUnzoomed).size());
    // At 72 dots per inch one pixel is one point. With -singlefile the output is named copy.png,
    // without a page number.
    const testsupport::ProcessResult render = testsupport::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                     QStringLiteral("-singlefile"), pdf, work.filePath(QStringLiteral("copy"))});
    ASSERT_EQ(render.exitCode, 0) << render.err.toStdString();
    const QImage page(work.filePath(QStringLiteral("copy.png")));
    ASSERT_FALSE(page.isNull());
    // The PDF is rendered on white paper, while the bitmap below must be transparent at the same
    // corner: the background is not part of the copy.
    EXPECT_EQ(page.pixelColor(1, 1), QColor(Qt::white));

    const QImage png = QImage::fromData(clipboardAs(QStringLiteral("image/png")), "png");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), box->drawingBounds(SKTGraphic::kUnzoomed).size().toSize());
    EXPECT_EQ(png.pixelColor(1, 1).alpha(), 0);

    // Two overlapping graphics: the front-most (index 0) is on top.
    auto back = add<SKTRectangle>(QRectF(300, 300, 100, 100), [](SKTRectangle &r) {
        r.setDrawingFill(true);
        r.setFillColor(Qt::blue);
        r.setDrawingStroke(false);
    });
    auto front = add<SKTRectangle>(QRectF(350, 350, 100, 100), [](SKTRectangle &r) {
        r.setDrawingFill(true);
        r.setFillColor(Qt::red);
        r.setDrawingStroke(false);
    });
    // Taken out and put back at index 0, so the stacking order is set here and does not depend on
    // where add() placed it. `front` keeps the graphic alive in between.
    window->document()->removeGraphicAtIndex(window->document()->indexOfGraphic(front.get()));
    window->document()->insertGraphic(front, 0);
    window->editor()->changeSelectionIndexes({window->document()->indexOfGraphic(front.get()),
                                              window->document()->indexOfGraphic(back.get())});
    menu("Copy");
    const QImage both = QImage::fromData(clipboardAs(QStringLiteral("image/png")), "png");
    ASSERT_FALSE(both.isNull());
    // Pixel (0, 0) of the picture is the top-left corner of both drawing areas together, so canvas
    // points are shifted by it. (375, 375) lies in both squares and must show the front one's red;
    // (320, 320) lies only in the back one and must be blue.
    const QPointF origin = SKTGraphic::drawingBoundsOfGraphics({front, back}).topLeft();
    EXPECT_EQ(both.pixelColor((QPointF(375, 375) - origin).toPoint()), QColor(Qt::red));
    EXPECT_EQ(both.pixelColor((QPointF(320, 320) - origin).toPoint()), QColor(Qt::blue));
}

// Disabled on purpose: XvfbClipboard below runs it in a process of its own,
// on its own X server (ctest lists it as not run).
TEST_F(XvfbClipboardChild, DISABLED_PasteTakesWhatOtherProgramsOffer)
{
    SKTDocument *doc = window->document();
    auto section = window->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
    doc->undoManager()->closeEventGroup();
    window->editor()->changeSelectionIndexes({doc->indexOfGraphic(section.get())});
    menu("Copy");
    // Counted after the section is in and copied, so each later check measures only what a paste
    // added.
    const int count = int(doc->graphics().size());

    // Text from another program: nothing pasted, not even the copied section.
    otherProgramOffers(QStringLiteral("text/plain"), QStringLiteral("printf 'just words'"));
    menu("Paste");
    // If Paste fell back on the section copied earlier, the count would grow here.
    EXPECT_EQ(int(doc->graphics().size()), count);

    // A picture: fitted to 600 points wide at (50, 50), kept as PNG.
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString png = work.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(picture.save(png));
    // The path goes through a shell, hence the quoting.
    otherProgramOffers(QStringLiteral("image/png"), QStringLiteral("cat ") + quoted(png));
    menu("Paste");
    ASSERT_EQ(int(doc->graphics().size()), count + 1);
    // A pasted graphic goes to the front, which is index 0, so first() is the newest one.
    auto image = std::dynamic_pointer_cast<SKTImage>(doc->graphics().first());
    ASSERT_TRUE(image);
    // 1200 by 800 is halved to 600 by 400, which keeps its proportions.
    EXPECT_EQ(image->bounds(), QRectF(50, 50, 600, 400));
    EXPECT_EQ(image->imageType(), QStringLiteral("PNG"));

    // One file pastes as an image; two files paste nothing.
    const QString other = work.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(picture.scaled(300, 200).save(other));
    const QString one = QUrl::fromLocalFile(other).toString();
    // Entries of a text/uri-list end with a carriage return and a line feed; the shell's printf
    // turns the escapes into those bytes.
    otherProgramOffers(QStringLiteral("text/uri-list"), QStringLiteral("printf '%s\\r\\n' ") + quoted(one));
    menu("Paste");
    ASSERT_EQ(int(doc->graphics().size()), count + 2);
    // 300 points is already within the 600 point limit, so the picture keeps its size and is not
    // enlarged.
    EXPECT_EQ(doc->graphics().first()->bounds(), QRectF(50, 50, 300, 200));
    // The same file is named twice: it is the number of entries that stops the paste, not a
    // difference between them.
    otherProgramOffers(QStringLiteral("text/uri-list"),
                       QStringLiteral("printf '%s\\r\\n%s\\r\\n' ") + quoted(one) + QLatin1Char(' ') + quoted(one));
    menu("Paste");
    EXPECT_EQ(int(doc->graphics().size()), count + 2);
}

// Runs both disabled tests above in one child process and judges them by its exit code and output,
// which is printed on failure.
TEST(XvfbClipboard, OtherProgramsSeeAndFeedTheClipboard)
{
    for (const char *program : {"Xvfb", "xclip", "pdfinfo", "pdftoppm"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("XvfbClipboardChild.DISABLED_*"), QStringLiteral("1280x1024x24"), 180000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // An exit code of 0 is also possible when the filter matches no test, so the number that
    // passed is checked too. It has to change when a test is added to or removed from the child
    // fixture.
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << r.output.toStdString();
}
