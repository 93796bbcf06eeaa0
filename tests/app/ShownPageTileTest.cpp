// The tile of the page a window shows draws the page as the canvas shows
// it from the window's first paint (the label maker's address box, put on
// a new page without a save, included) and follows each edit, without the
// page being saved for it.
#include "AppTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTextEditingView.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "pagefile/PageFileSave.h"
#include "platform/UndoManager.h"
#include "window/listing/ZibNSButton.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

struct TileRow
{
    const char *edition;
    bool placeholder; // a new page of the edition starts with its address box
    friend void PrintTo(const TileRow &r, std::ostream *os) { *os << r.edition; }
};

std::string tileRowName(const ::testing::TestParamInfo<TileRow> &info)
{
    std::string out;
    for (const char *c = info.param.edition; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            out += *c;
    return out;
}

// How many pixels of `image` are mostly `channel` (0 red, 2 blue) or, with
// -1, dark.
int tilePixelsOf(const QImage &image, int channel)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (channel < 0 ? (c[0] < 120 && c[1] < 120 && c[2] < 120)
                            : (c[channel] > 150 && c[(channel + 1) % 3] < 110 && c[(channel + 2) % 3] < 110))
                ++n;
        }
    return n;
}

class ShownPageTileBase : public apptest::AppTest, public ::testing::WithParamInterface<TileRow>
{
protected:
    // The row's edition started on a site of one empty page, the page's
    // bytes as written, and its tile once the listing has drawn it.
    void openSiteOfAnEmptyPage(const QString &name)
    {
        launchEdition(QString::fromLatin1(GetParam().edition));
        const EditionSettings &e = EditionSettings::shared();
        ASSERT_TRUE(e.refreshPageIconAfterSave);
        const QString folder = root + u'/' + name;
        QDir().mkpath(folder);
        page = folder + QStringLiteral("/label.") + e.pageDocumentExtension;
        {
            SKTDocument doc;
            doc.setPageName(QStringLiteral("label"));
            QString error;
            ASSERT_TRUE(PageFileSave(doc).saveThisPage(page, false, &error)) << error.toStdString();
        }
        bytes = testsupport::readFile(page);
        w = delegate->launchSelectedWebsite(folder, false);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                tile = w->findCurrentlySelectedZibButton(QFileInfo(page).fileName());
                return tile && !tile->tileInfo().pending && !tile->image().isNull();
            },
            testsupport::scaledMs(10000)));
        ASSERT_EQ(tile->pageName(), QFileInfo(page).fileName());
    }

    QString page;
    QByteArray bytes;
    QPointer<SKTWindowController> w;
    ZibNSButton *tile = nullptr;
};

class ShownPageTile : public ShownPageTileBase
{
};

} // namespace

TEST_P(ShownPageTile, DrawsThePageFromTheFirstPaintAndFollowsEachEdit)
{
    const TileRow row = GetParam();
    // A site of one empty page: its thumbnail shows an empty page.
    openSiteOfAnEmptyPage(QStringLiteral("tiles"));
    if (HasFatalFailure())
        return;

    if (row.placeholder) {
        ASSERT_FALSE(w->document()->graphics().empty()) << "the new label has no address box";
        // The address box's letters, drawn before any save.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), -1) > 0; }, testsupport::scaledMs(5000)))
            << "the tile shows an empty label";
    }

    // A red box over the whole page, put on in one step.
    auto box = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(QPointF(0, 0), w->document()->canvasSize()));
    box->setColor(QColor(0xD0, 0x20, 0x20));
    UndoManager *undo = w->document()->undoManager();
    undo->beginUndoGrouping();
    w->document()->insertGraphic(box, 0);
    undo->endUndoGrouping();
    const int whole = tile->image().width() * tile->image().height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 0) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not show the inserted box";

    // Its colour changed as one step, then that step undone.
    undo->beginUndoGrouping();
    box->setColor(QColor(0x20, 0x20, 0xD0));
    undo->endUndoGrouping();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 2) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not follow the edit";
    undo->undo();
    ASSERT_EQ(box->fillColor(), QColor(0xD0, 0x20, 0x20)) << "the colour change was not undone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 0) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not follow Undo";

    // The tile was drawn, the page was not written for it.
    EXPECT_EQ(testsupport::readFile(page), bytes);
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, ShownPageTile,
                         ::testing::Values(TileRow{"Pelorin Label Maker", true}, TileRow{"Tolvane Envelope Designer", false},
                                           TileRow{"Pelorin Greeting Card Designer", false},
                                           TileRow{"Pelorin Markup", false}),
                         tileRowName);

namespace {

class ShownPageTileTyping : public ShownPageTileBase
{
};

} // namespace

// Typed into through the real editor, the shown page's tile shows the words
// while the box is still being edited; the typing keeps pace with the keys,
// the page's file is not written for the tile, and closing asks about the
// words typed.
TEST_P(ShownPageTileTyping, FollowsTheWordsWhileTheBoxIsEdited)
{
    openSiteOfAnEmptyPage(QStringLiteral("typing"));
    if (HasFatalFailure())
        return;
    // The label maker's empty page shows its address box; the other page
    // gets a box, saved.
    if (w->document()->graphics().empty()) {
        auto text = std::make_shared<SKTText>();
        text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("A")},
                                  {QStringLiteral("fontSize"), 40},
                                  {QStringLiteral("textHexColorString"), QStringLiteral("000000")}});
        text->setBounds(QRectF(6, 6, 270, 120));
        UndoManager *undo = w->document()->undoManager();
        undo->beginUndoGrouping();
        w->document()->insertGraphic(text, 0);
        undo->endUndoGrouping();
        ASSERT_TRUE(PageFileSave(*w->document()).askPageToSaveItself());
    }
    ASSERT_EQ(w->document()->graphics().size(), 1);
    ASSERT_FALSE(w->document()->isDocumentEdited());
    bytes = testsupport::readFile(page);
    const QDateTime written = QFileInfo(page).lastModified();
    auto box = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().first());
    ASSERT_TRUE(box);
    const QString start = box->textString();
    SKTGraphicView *view = w->graphicView();
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetRectFromCanvas(box->bounds()).center());
    QCoreApplication::processEvents();
    QPointer<SKTTextEditingView> editor = view->editingView();
    ASSERT_TRUE(editor);
    editor->moveCursor(QTextCursor::End);
    // The tile as it stands once editing started.
    QTest::qWait(400);
    const QImage before = tile->image();

    // Forty letters, 40 ms apart, queued as a keyboard queues them.
    const QString letters = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    int posted = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastKey = -1;
    qint64 tileChanged = -1;
    QTimer keys;
    keys.setInterval(40);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (posted == letters.size() || !editor) {
            keys.stop();
            return;
        }
        const QString c = letters.mid(posted, 1);
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_M, Qt::ShiftModifier, c));
        QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_M, Qt::ShiftModifier, c));
        if (++posted == letters.size())
            lastKey = clock.elapsed();
    });
    keys.start();
    const QString all = start + letters;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (tileChanged < 0 && view->editingView() && tile->image() != before)
                tileChanged = clock.elapsed();
            return lastKey >= 0 && box->textString() == all;
        },
        testsupport::scaledMs(5000)))
        << "the box holds \"" << box->textString().toStdString() << "\"";
    const qint64 allShown = clock.elapsed() - lastKey;
    RecordProperty("lastLetterShownAfterMs", int(allShown));
    EXPECT_LE(allShown, testsupport::scaledMs(200)) << "the last letters came " << allShown << " ms after the last key";
    ASSERT_TRUE(view->editingView()) << "the editing ended";
    if (tileChanged < 0 && QTest::qWaitFor([&] { return tile->image() != before; }, testsupport::scaledMs(1500))
        && view->editingView())
        tileChanged = clock.elapsed();
    ASSERT_GE(tileChanged, 0) << "the tile did not follow the typing";
    RecordProperty("tileFollowedAfterMs", int(tileChanged));
    EXPECT_LE(tileChanged, testsupport::scaledMs(1200)) << "the tile followed the first letters only after "
                                                       << tileChanged << " ms";

    // Nothing was written for the tile, and closing asks about the words.
    EXPECT_EQ(testsupport::readFile(page), bytes);
    EXPECT_EQ(QFileInfo(page).lastModified(), written);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::ThirdButton);
    QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w && w->isVisible()) << "the window closed without asking";
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "This file has changed");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(box->textString(), all);
    Alert::queueResponse(Alert::SecondButton);
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, ShownPageTileTyping,
                         ::testing::Values(TileRow{"Pelorin Label Maker", false}, TileRow{"HTML Zib Pro", false}),
                         tileRowName);
