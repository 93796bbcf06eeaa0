// What Add New places is what the Format tab then edits: with a photo
// selected, Add New › Oval selects the oval alone, and X and Y typed in the
// Format tab move the oval; the photo keeps its place, on the canvas and in
// the saved page.
#include "WindowTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "inspector/InspectorControls.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLineEdit>

#include "TestSupport.h"

namespace {

// Drives a page window from an empty page to a reopened one, once per edition name. The page is
// saved first, then a photo is placed from a file and selected by a click, an oval is added
// through its action, and a position is typed into the inspector fields. The page is saved again
// to the same path and read into a second window, so the move is checked both on the canvas and
// after a round trip through the file.
class InsertionSelects : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<const char *>
{
};

// The old content is selected first so that the typed digits replace it, and Return makes the
// field commit them. Events run last, so queued work is done before the caller reads the canvas.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

TEST_P(InsertionSelects, AnOvalAddedBesideASelectedPhotoIsWhatTheFormatTabMoves)
{
    // The edition comes before the window and the path, because the path takes its extension from
    // the shared settings.
    useEdition(QString::fromLatin1(GetParam()));
    SKTWindowController *w = makeWindow();
    SKTDocument *doc = w->document();
    const QString path = docs + QStringLiteral("/page.") + EditionSettings::shared().pageDocumentExtension;
    QString error;
    ASSERT_TRUE(PageFileSave(*doc).saveThisPage(path, false, &error)) << error.toStdString();

    QImage picture(240, 160, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = temp.path() + QStringLiteral("/photo.png");
    ASSERT_TRUE(picture.save(file));
    ASSERT_TRUE(w->inserter()->makeNewImageFromContentsOfFile(file, QPointF(60, 60)));
    auto photo = std::dynamic_pointer_cast<SKTImage>(doc->graphics().first());
    ASSERT_TRUE(photo);
    // A copy taken before anything else happens; both the canvas and the saved page are compared
    // with it.
    const QRectF photoBounds = photo->bounds();

    SKTGraphicView *view = w->graphicView();
    // Mouse events need widget coordinates, so the photo's canvas bounds are converted first.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetRectFromCanvas(photoBounds).center());
    ASSERT_EQ(w->editor()->selectedGraphics(), SKTGraphicList{photo});

    QAction *oval = w->action(QStringLiteral("Oval"));
    ASSERT_NE(oval, nullptr);
    // Triggering a disabled QAction does nothing, so the enabled state is refreshed and checked
    // before the trigger.
    w->validateActions();
    ASSERT_TRUE(oval->isEnabled());
    oval->trigger();
    QCoreApplication::processEvents();
    // A new graphic is expected at the front of the list; if none was added, first() is still the
    // photo.
    auto added = doc->graphics().first();
    ASSERT_NE(added, photo) << "Add New › Oval added nothing";
    EXPECT_EQ(w->editor()->selectedGraphics(), SKTGraphicList{added}) << "the new oval is not the selection";

    SegmentedControl *tabs = w->sidebarSwitchSegmentedControl();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    QLineEdit *x = w->inspectorControls()->textField(QStringLiteral("originXTextField"));
    QLineEdit *y = w->inspectorControls()->textField(QStringLiteral("originYTextField"));
    ASSERT_TRUE(x && y && x->isVisibleTo(w) && y->isVisibleTo(w)) << "the Format tab shows no X and Y";
    typeInto(x, QStringLiteral("420"));
    typeInto(y, QStringLiteral("330"));
    EXPECT_EQ(added->bounds().topLeft(), QPointF(420, 330));
    EXPECT_EQ(photo->bounds(), photoBounds);

    ASSERT_TRUE(PageFileSave(*doc).saveThisPage(path, false, &error)) << error.toStdString();
    // The page is now read from the file into a new window; w, doc and view belong to the first
    // one and are not used past here.
    windows.clear();
    SKTWindowController *again = makeWindow();
    ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
    int photos = 0, moved = 0;
    for (const SKTGraphicPtr &g : again->document()->graphics()) {
        if (std::dynamic_pointer_cast<SKTImage>(g)) {
            ++photos;
            EXPECT_EQ(g->bounds(), photoBounds) << "the saved photo moved";
        } else if (g->bounds().topLeft() == QPointF(420, 330)) {
            ++moved;
        }
    }
    EXPECT_EQ(photos, 1);
    EXPECT_EQ(moved, 1) << "the saved page has no oval at the typed place";
}

INSTANTIATE_TEST_SUITE_P(Editions, InsertionSelects, ::testing::Values("Pelorin Label Maker", "Pelorin Markup"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // GoogleTest names take no spaces, so "Pelorin Markup" becomes
                             // PelorinMarkup. The cast matters because isalnum is undefined for
                             // negative char values.
                             std::string name;
                             for (const char *c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
