// Text boxes in several fonts, sizes and alignments, saved, the window
// closed and the page opened again: the canvas draws each box's text where
// and as large as before, and the Format tab shows each box's font, size and
// alignment as before.
#include "WindowTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "inspector/InspectorControls.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include "TestSupport.h"


namespace {

using ReopenFidelity = windowtest::EditionWindowTest;

// What one text box is given; the same values are later looked for on the canvas and in the Format
// tab.
struct Box
{
    const char *family;
    int size;
    const char *alignment;
    const char *text;
};

// The order matters: the test takes entry 0 as the centred box and entry 1 as the right-aligned
// one. The texts must differ, because boxesOf finds a box by its text.
const Box kBoxes[] = {
    {"Lato", 24, "center", "Lato centred"},
    {"Oxygen", 18, "right", "Oxygen to the right"},
    {"Cabin", 30, "left", "Cabin large"},
    {"Arvo", 14, "center", "Arvo small centred"},
};

// The box around every pixel inside `area` that differs clearly from the
// area's corner pixel (the page behind the text).
QRect inkExtent(const QImage &image, const QRect &area)
{
    // Clipping to the image keeps the loops from reading pixels outside it.
    const QRect r = area.intersected(image.rect());
    const QColor back = image.pixelColor(r.topLeft());
    // Starts as a null rectangle, so the first differing pixel becomes the whole extent and later
    // ones widen it. It stays empty when nothing is drawn, which the caller tests for.
    QRect ink;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up. Black on white gives 765 and
            // counts; a grey of 215 on white gives exactly 120 and does not, so faint edges of
            // letters are left out.
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) + std::abs(c.blue() - back.blue()) > 120)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// Returns the boxes in the order of kBoxes, not of the document, so index i means the same box
// before and after reopening. A box that is not found shortens the list, which look() checks.
QList<SKTGraphicPtr> boxesOf(const SKTDocument &doc)
{
    QList<SKTGraphicPtr> out;
    for (const Box &b : kBoxes)
        for (const SKTGraphicPtr &g : doc.graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString() == QLatin1String(b.text))
                out << g;
    return out;
}

// Entry i of both lists belongs to entry i of kBoxes. It holds plain values only, so it outlives
// the window it was taken from.
struct Seen
{
    QList<QRect> ink;
    // What the Format tab shows with each box selected alone.
    QStringList format;
};

// Grabs the canvas once for the ink, then clicks through the boxes to read the Format tab. It uses
// EXPECT throughout because googletest's ASSERT cannot be used in a function that returns a value.
// The selection is cleared again at the end.
Seen look(SKTWindowController *w)
{
    Seen s;
    const QList<SKTGraphicPtr> boxes = boxesOf(*w->document());
    EXPECT_EQ(boxes.size(), qsizetype(std::size(kBoxes)));
    // Nothing may be selected during the grab, or what is drawn around a selected box could count
    // as ink.
    w->editor()->changeSelectionIndexes({});
    QCoreApplication::processEvents();
    SKTGraphicView *view = w->graphicView();
    const QImage grab = view->grab().toImage();
    // The inset of 2 pixels keeps the box's edge out of the search and puts the corner pixel,
    // taken as background, inside the box.
    for (const SKTGraphicPtr &g : boxes)
        s.ink << inkExtent(grab, view->widgetRectFromCanvas(g->bounds()).adjusted(2, 2, -2, -2));

    // The user opens the Format tab and clicks each box.
    SegmentedControl *tabs = w->sidebarSwitchSegmentedControl();
    EXPECT_NE(tabs, nullptr);
    if (!tabs)
        return s;
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    for (const SKTGraphicPtr &g : boxes) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetRectFromCanvas(g->bounds()).center());
        QCoreApplication::processEvents();
        // Compares the whole selection, so a click that adds to the previous box instead of
        // replacing it is noticed too.
        EXPECT_EQ(w->editor()->selectedGraphics(), SKTGraphicList{g});
        InspectorControls *c = w->inspectorControls();
        QComboBox *font = c->popUpButton(QStringLiteral("fontPopupButton"));
        QLineEdit *size = c->textField(QStringLiteral("fontSizeTextbox"));
        SegmentedControl *align = c->segmentedControl(QStringLiteral("textAlignmentSegmentedControl"));
        // isVisibleTo asks whether a control would show with the window, so one hidden along with
        // its panel fails here.
        EXPECT_TRUE(font && size && align && font->isVisibleTo(w) && size->isVisibleTo(w) && align->isVisibleTo(w))
            << "the Format tab shows no font, size or alignment";
        // Gives a line such as "Lato 24 " followed by the number of the selected alignment
        // segment. A box with a missing control adds no line, and the caller notices the shorter
        // list.
        if (font && size && align)
            s.format << QStringLiteral("%1 %2 %3").arg(font->currentText(), size->text()).arg(align->selectedSegment());
    }
    w->editor()->changeSelectionIndexes({});
    QCoreApplication::processEvents();
    return s;
}

} // namespace

TEST_F(ReopenFidelity, TextBoxesDrawAndShowTheSameAfterReopening)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    int y = 120;
    for (const Box &b : kBoxes) {
        TextBoxRequest r;
        r.text = QString::fromLatin1(b.text);
        r.frame = QRectF(120, y, 520, 70);
        r.font = FontSpec{QString::fromLatin1(b.family), double(b.size)};
        r.alignment = QString::fromLatin1(b.alignment);
        ASSERT_TRUE(w->inserter()->addTextBox(r));
        // The boxes start at 120, 230, 340 and 450 and are 70 high, so 40 units lie between them
        // and neither the ink nor the clicks of one reach another.
        y += 110;
    }
    const Seen before = look(w);
    // Two empty extents would compare as equal after reopening, so each box must be shown to draw
    // something first.
    for (const QRect &ink : before.ink)
        ASSERT_FALSE(ink.isEmpty()) << "a box draws no text";
    // The centred box's ink sits in the middle of its box, the right one's
    // to the right: the look checked below is the look asked for.
    const QList<SKTGraphicPtr> boxes = boxesOf(*w->document());
    const QRect centred = w->graphicView()->widgetRectFromCanvas(boxes.at(0)->bounds());
    EXPECT_LE(std::abs(before.ink.at(0).center().x() - centred.center().x()), 3);
    // The middle of box 0 serves for box 1 as well, since all boxes have the same left edge and
    // width.
    EXPECT_GT(before.ink.at(1).right(), centred.center().x());
    // The Format tab shows what each box was given.
    ASSERT_EQ(before.format.size(), qsizetype(std::size(kBoxes)));
    for (qsizetype i = 0; i < before.format.size(); ++i) {
        const Box &b = kBoxes[i];
        const QString shown = before.format.at(i);
        // The space after the size is part of the prefix, so a size of 24 is not satisfied by 240.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("%1 %2 ").arg(QLatin1String(b.family)).arg(b.size))) << shown.toStdString();
    }
    EXPECT_NE(before.format.at(0), before.format.at(1)) << "centred and right-aligned boxes show the same alignment";

    const QString path = docs + QStringLiteral("/fonts.") + EditionSettings::shared().pageDocumentExtension;
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    // `w` must not be used after this. What follows needs only `before` and `path`, which do not
    // depend on the window.
    windows.clear();

    SKTWindowController *again = makeWindow();
    ASSERT_TRUE(again->openPage(path, &error)) << error.toStdString();
    QCoreApplication::processEvents();
    const Seen after = look(again);
    ASSERT_EQ(after.ink.size(), before.ink.size());
    for (qsizetype i = 0; i < before.ink.size(); ++i) {
        const QRect a = before.ink.at(i), b = after.ink.at(i);
        // Each edge may move by one pixel: a left edge going from 100 to 101 passes, 102 fails.
        // All four are checked, so text that changes its size is caught as well as text that
        // moves.
        EXPECT_TRUE(std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
                    && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1)
            << kBoxes[i].text << ": ink before " << a.x() << "," << a.y() << " " << a.width() << "x" << a.height()
            << ", after " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
    }
    EXPECT_EQ(after.format, before.format);
}

// The canvas of a window, nothing selected.
QImage canvasPicture(SKTWindowController *window)
{
    window->editor()->changeSelectionIndexes({});
    QCoreApplication::processEvents();
    // Both pictures of the comparison are brought to one format, because QImage takes images of
    // different formats as unequal.
    return window->graphicView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Disabled on purpose: the test below runs it in a program of its own, as
// a user opens a page after quitting. Opens the page ZIB_REOPEN_PAGE and
// keeps its canvas in ZIB_REOPEN_PICTURE.
TEST_F(ReopenFidelity, DISABLED_OpenAndPictureInAProgramOfItsOwn)
{
    const QString page = qEnvironmentVariable("ZIB_REOPEN_PAGE");
    const QString picture = qEnvironmentVariable("ZIB_REOPEN_PICTURE");
    // Run by hand without its variables, the test fails here instead of going on with empty paths.
    ASSERT_FALSE(page.isEmpty() || picture.isEmpty());
    // Has to be the edition the page was saved in, which is why the starting test passes it along.
    useEdition(qEnvironmentVariable("ZIB_REOPEN_EDITION"));
    SKTWindowController *w = makeWindow();
    QString error;
    ASSERT_TRUE(w->openPage(page, &error)) << error.toStdString();
    QCoreApplication::processEvents();
    // A failure here or above makes the program end with a code other than 0, which the starting
    // test checks.
    ASSERT_TRUE(canvasPicture(w).save(picture));
}

// A text box given its look in the Format tab, as a user does: a script
// face, justified, in the middle of its box. Saved, and
// opened by the program started again (fonts, layouts and settings all
// made anew), the canvas draws it exactly as before.
TEST_F(ReopenFidelity, JustifiedScriptTextInTheMiddleDrawsAsBeforeTheSave)
{
    const QString edition = QStringLiteral("Brask");
    useEdition(edition);
    SKTWindowController *w = makeWindow();
    // Taken before the action runs, so the check below proves that exactly one object was added.
    // The new box is then expected at the front of the list.
    const int count = int(w->document()->graphics().size());
    QAction *textBox = w->action(QStringLiteral("Text Box"));
    ASSERT_NE(textBox, nullptr);
    // Brings the actions' enabled state up to date before it is asked for.
    w->validateActions();
    ASSERT_TRUE(textBox->isEnabled());
    textBox->trigger();
    ASSERT_EQ(int(w->document()->graphics().size()), count + 1);
    auto box = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().first());
    ASSERT_TRUE(box);
    box->setTextString(QStringLiteral("Our little bakery opens early every morning with warm bread, sweet rolls "
                                      "and coffee for everyone who walks by the square."));
    // At a width of 240 the long sentence wraps, and justified text differs from left-aligned text
    // only where lines wrap. The clicks that follow use these new bounds.
    box->setBounds(QRectF(box->bounds().topLeft(), QSizeF(240, 200)));
    SKTGraphicView *view = w->graphicView();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->widgetRectFromCanvas(box->bounds()).center());
    ASSERT_EQ(w->editor()->selectedGraphics(), SKTGraphicList{box});
    SegmentedControl *tabs = w->sidebarSwitchSegmentedControl();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    InspectorControls *c = w->inspectorControls();
    QComboBox *font = c->popUpButton(QStringLiteral("fontPopupButton"));
    QLineEdit *size = c->textField(QStringLiteral("fontSizeTextbox"));
    SegmentedControl *align = c->segmentedControl(QStringLiteral("textAlignmentSegmentedControl"));
    SegmentedControl *middle = c->segmentedControl(QStringLiteral("verticalAlignmentSegmentedControl"));
    ASSERT_TRUE(font && size && align && middle);
    // Typed on the closed menu, the name picks the font.
    font->setFocus();
    QTest::keyClicks(font, QStringLiteral("Pacifico"));
    ASSERT_EQ(font->currentText(), QStringLiteral("Pacifico"));
    size->setFocus();
    // With the old size selected, the typed digits replace it instead of being added to it; Return
    // then enters the value.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("18"));
    QTest::keyClick(size, Qt::Key_Return);
    QTest::mouseClick(align->segment(3), Qt::LeftButton);
    QTest::mouseClick(middle->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The model must have taken all four settings before the picture is made; otherwise the
    // comparison would be of some other look.
    ASSERT_EQ(box->fontFamily(), QStringLiteral("Pacifico"));
    ASSERT_EQ(box->fontSize(), 18);
    ASSERT_EQ(box->fontAlignment(), 3);
    ASSERT_EQ(box->verticalAlignment(), 1);

    // Taken before the save and before the window goes, as there is nothing to grab afterwards.
    const QImage before = canvasPicture(w);
    const QString path = docs + QStringLiteral("/script.") + EditionSettings::shared().pageDocumentExtension;
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    windows.clear();

    const QString picture = temp.path() + QStringLiteral("/reopened.png");
    // Starting from this program's own environment lets the second one run under the same
    // conditions, such as the chosen Qt platform; only the three variables are added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZIB_REOPEN_PAGE"), path);
    env.insert(QStringLiteral("ZIB_REOPEN_PICTURE"), picture);
    env.insert(QStringLiteral("ZIB_REOPEN_EDITION"), edition);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again. Both arguments are needed, because googletest skips a
    // DISABLED_ test even when the filter names it. The filter must follow any renaming of that
    // test.
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=ReopenFidelity.DISABLED_OpenAndPictureInAProgramOfItsOwn")});
    ASSERT_TRUE(program.waitForFinished(testsupport::scaledMs(120000))) << "the second program did not end";
    const QByteArray output = program.readAll();
    ASSERT_EQ(program.exitCode(), 0) << output.toStdString();
    // A picture that was never written loads as a null image of size 0x0, so the size check below
    // stops the test.
    const QImage after = QImage(picture).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(after.size(), before.size()) << output.toStdString();
    // The two pictures are kept in the current folder only when they differ, so they can be looked
    // at side by side.
    if (after != before) {
        before.save(QDir::current().filePath(QStringLiteral("reopen-script-before.png")));
        after.save(QDir::current().filePath(QStringLiteral("reopen-script-after.png")));
    }
    // No tolerance here, unlike the one pixel allowed for the ink in the test above: every pixel
    // must match.
    EXPECT_TRUE(after == before) << "the reopened page is drawn otherwise (reopen-script-*.png in "
                                 << QDir::currentPath().toStdString() << ")";
}
