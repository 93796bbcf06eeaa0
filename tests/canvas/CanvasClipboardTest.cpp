// Copy, cut, paste and duplicate on a real canvas, through the process's
// clipboard (offscreen: the same process reads what it wrote).
#include "CanvasFixture.h"

#include "insertion/ApplicationClipboard.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Gives the tests a page on disk, an ObjectInserter and known settings on top of CanvasFixture.
// Tests put objects on the page, select them, run copy, cut, paste or duplicate on the editor, and
// find the results by comparing the page with a list taken beforehand. Clipboard, settings,
// recorded alerts and copied tables belong to the process, not to a test object, which is why
// set-up and tear-down touch them.
class CanvasClipboard : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        EditionSettings &e = EditionSettings::shared();
        e.sectionAwarePaste = false;
        e.tablesHoldImages = false;
        // Pictures are expected at this width: one of 1200 by 800 is halved to 600 by 400.
        e.defaultImageWidth = 600;
        e.defaultSectionWidth = 1000;
        e.defaultSectionHeight = 200;
        e.tempWorkFolderPath = folder.filePath(QStringLiteral("work"));
        QDir().mkpath(e.tempWorkFolderPath);
        document.setPagePath(makePageFolder(folder, QStringLiteral("pageA")));
        inserter = std::make_unique<ObjectInserter>(&document);
        // The hooks hold this fixture's address, so the inserter may not outlive it. They tie the
        // inserter to the editor's own selection, so both work on the same selected objects. The
        // last hook reports no page tiles.
        inserter->setHooks({[this] { return editor.selectionIndexes(); },
                            [this](const QList<int> &i) { editor.changeSelectionIndexes(i); },
                            [] { return QList<PageTile>(); }});
        editor.setInserter(inserter.get());
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        // The editor is given a plain pointer and the fixture owns the inserter, so the editor has
        // to let go before reset() destroys it.
        editor.setInserter(nullptr);
        inserter.reset();
        // Copied tables are held statically, beside the clipboard, and would otherwise still be
        // there when the next test pastes.
        ApplicationClipboard::setCopiedTables({}, -1, QString());
        Alert::clearRecorded();
        CanvasFixture::TearDown();
    }

    // Creates the folder "name" and returns the path "name.varudid" beside it. The page file
    // itself is not written. Originals of pictures are later looked for in the folder, for example
    // in pageA for pageA.varudid.
    static QString makePageFolder(const QTemporaryDir &dir, const QString &name)
    {
        QDir().mkpath(dir.filePath(name));
        return dir.filePath(name + QStringLiteral(".varudid"));
    }

    std::shared_ptr<SKTText> addText(const QRectF &bounds, const QString &text = QStringLiteral("Box"))
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), text}});
        t->setBounds(bounds);
        t->setSelectable(true);
        document.addInGraphics(t);
        settle();
        return t;
    }

    // Indexes follow the order of the given list. indexOfGraphic answers -1 for an object that is
    // not on the page, and that is passed on unchecked, so give only objects that are on it.
    void select(const SKTGraphicList &graphics)
    {
        QList<int> indexes;
        for (const SKTGraphicPtr &g : graphics)
            indexes.append(document.indexOfGraphic(g.get()));
        editor.changeSelectionIndexes(indexes);
    }

    // The new graphics of the page since `before`, front-most first.
    SKTGraphicList newGraphics(const SKTGraphicList &before) const
    {
        SKTGraphicList out;
        // Compares the pointers, not the contents: an object that was moved or changed since is
        // not new, while a pasted twin with equal bounds is.
        for (const SKTGraphicPtr &g : document.graphics())
            if (!before.contains(g))
                out.append(g);
        return out;
    }

    // A table with three cell pictures whose originals are in the page folder.
    std::shared_ptr<SKTTable> tableWithPictures(ObjectInserter &into, const QTemporaryDir &dir)
    {
        auto table = into.addTable_drag(QPointF(40, 300));
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            QImage picture(80, 60, QImage::Format_RGB32);
            // Hues 0, 100 and 200 make the three pictures differ from each other.
            picture.fill(QColor::fromHsv(i * 100, 200, 200));
            const QString file = dir.filePath(QStringLiteral("cell%1.png").arg(i));
            picture.save(file);
            files << file;
        }
        // Cells find themselves under a point once the table is laid out (drawn).
        table->layoutCells();
        // The pictures go to the selected table, starting from the last touch point, so both are
        // set before the files are handed over. The centre of cell (0, 0) is well clear of the
        // cell's borders.
        into.assignNewSelectedTable(table);
        into.setLastTouchPoint(table->grabSelectedCellRect(0, 0).center());
        into.proceedsToAddGalleryImagesToTable(files);
        settle();
        return table;
    }

    QTemporaryDir folder;
    std::unique_ptr<ObjectInserter> inserter;
};

// Skips the first five characters and reads the rest as a number, so "abcde12" gives 12. toInt()
// gives 0 when the rest is empty or not purely digits; two such names in a row would fail the
// check for rising numbers.
int imageNumber(const QString &name)
{
    return name.mid(5).toInt();
}

} // namespace

TEST_F(CanvasClipboard, RepeatedPastesCascadeAndNewContentsStartInPlace)
{
    auto box = addText(QRectF(100, 100, 120, 40));
    select({box});
    ASSERT_TRUE(editor.copy());
    // Copy sets the number to 1, so even the first paste is shifted: by 10 points each way, from
    // (100, 100) to (110, 110). The next one lands at (120, 120).
    EXPECT_EQ(editor.pasteCascadeNumber(), 1);
    const QStringList offered = Pasteboard::general().types();
    for (const QString &type : {QStringLiteral("Apple Sketch 2 pasteboard type"), QStringLiteral("Quillane Text Box"),
                                Pasteboard::PDFType, Pasteboard::PNGType, Pasteboard::TIFFType})
        EXPECT_TRUE(offered.contains(type)) << type.toStdString();

    SKTGraphicList before = document.graphics();
    editor.paste();
    SKTGraphicList added = newGraphics(before);
    // Stops the test here if nothing was added, since first() may not be called on an empty list.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->bounds().topLeft(), QPointF(110, 110));
    // The pasted object replaces the box as the selection.
    EXPECT_EQ(editor.selectedGraphics(), added);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Paste"));

    before = document.graphics();
    editor.paste();
    added = newGraphics(before);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->bounds().topLeft(), QPointF(120, 120));

    // The same graphics put there anew (as another program of ours would)
    // are new contents: pasted where they were copied.
    auto *again = new QMimeData;
    // The clipboard owns this object and drops it when new data is set, so all formats are copied
    // out before setMimeData() below, which also takes ownership of the new object.
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    for (const QString &f : now->formats())
        again->setData(f, now->data(f));
    QGuiApplication::clipboard()->setMimeData(again);
    before = document.graphics();
    editor.paste();
    added = newGraphics(before);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->bounds().topLeft(), QPointF(100, 100));

    // Undo takes a paste back as one step.
    document.undoManager()->undo();
    // The list was taken just before the third paste, so one undo has to bring back exactly that
    // count, with the two earlier pastes still on the page.
    EXPECT_EQ(document.graphics().size(), before.size());
}

TEST_F(CanvasClipboard, NoCascadeWhereEditingKeepsToSections)
{
    // With this setting each paste keeps the copied position. Under the cascade the two rounds
    // would land at (110, 110) and (120, 120) instead.
    EditionSettings::shared().sectionConstrainedEditing = true;
    auto box = addText(QRectF(100, 100, 120, 40));
    select({box});
    ASSERT_TRUE(editor.copy());
    for (int i = 0; i < 2; ++i) {
        const SKTGraphicList before = document.graphics();
        editor.paste();
        const SKTGraphicList added = newGraphics(before);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first()->bounds().topLeft(), QPointF(100, 100));
    }
}

TEST_F(CanvasClipboard, CutWithASlideshowAlertsAndChangesNothing)
{
    auto box = addText(QRectF(100, 100, 120, 40));
    auto show = inserter->addSlideshow_drag(QPointF(300, 100));
    settle();
    Alert::clearRecorded();
    // A good copy goes on the clipboard first, so that there is something the refused cut could
    // damage. Both the change count and the bytes are kept: the count would also show a rewrite
    // with equal data.
    select({box});
    ASSERT_TRUE(editor.copy());
    const qint64 count = Pasteboard::general().changeCount();
    const QByteArray data = Pasteboard::general().dataForType(QStringLiteral("Apple Sketch 2 pasteboard type"));
    const int graphics = int(document.graphics().size());

    // One slideshow in the selection refuses the whole cut; the box beside it is neither copied
    // nor removed.
    select({box, show});
    EXPECT_FALSE(editor.cut());
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Slideshows do not support copy"));
    EXPECT_EQ(Alert::recorded().first().text,
              QStringLiteral("Sorry slideshows can not be copied, please de-select slideshows and try copying the "
                             "other objects again"));
    EXPECT_EQ(int(document.graphics().size()), graphics);
    EXPECT_EQ(Pasteboard::general().changeCount(), count);
    EXPECT_EQ(Pasteboard::general().dataForType(QStringLiteral("Apple Sketch 2 pasteboard type")), data);

    // A cut that Copy accepts removes the selection as one "Cut" step.
    select({box});
    EXPECT_TRUE(editor.cut());
    // The index is -1 once the box has left the page. After undo the same object is back, not a
    // copy of it; its place in the order is not checked.
    EXPECT_EQ(document.indexOfGraphic(box.get()), -1);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Cut"));
    document.undoManager()->undo();
    EXPECT_GE(document.indexOfGraphic(box.get()), 0);
}

TEST_F(CanvasClipboard, CopiedTablesArePastedOnlyWithTheirOwnCopy)
{
    auto table = inserter->addTable_drag(QPointF(50, 50));
    auto show = inserter->addSlideshow_drag(QPointF(300, 400));
    settle();
    select({table});
    ASSERT_TRUE(editor.copy());
    // A refused Copy leaves the copied table and the clipboard alone.
    select({show});
    EXPECT_FALSE(editor.copy());
    SKTGraphicList before = document.graphics();
    editor.paste();
    SKTGraphicList added = newGraphics(before);
    ASSERT_EQ(added.size(), 1);
    ASSERT_TRUE(std::dynamic_pointer_cast<SKTTable>(added.first()));
    // The refused copy did not disturb the cascade either: this is still the first paste of the
    // table, shifted by (10, 10).
    EXPECT_EQ(added.first()->bounds().topLeft(), table->bounds().topLeft() + QPointF(10, 10));

    // Another program's text on the clipboard: nothing is pasted at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    before = document.graphics();
    editor.paste();
    // Compares the whole list, so the same objects must be there in the same order.
    EXPECT_EQ(document.graphics(), before);
}

TEST_F(CanvasClipboard, PastingFilesAndPicturesFromOtherPrograms)
{
    QImage big(1200, 800, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    const QString one = folder.filePath(QStringLiteral("one.png"));
    const QString two = folder.filePath(QStringLiteral("two.png"));
    big.save(one);
    big.save(two);
    // Offers files as local file URLs, the way a file manager does. The clipboard takes ownership
    // of the data object.
    auto offerFiles = [](const QStringList &files) {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    // Two files at once are not pasted, not even the first of them; a single file is.
    offerFiles({one, two});
    editor.paste();
    EXPECT_TRUE(document.graphics().isEmpty());
    offerFiles({one});
    editor.paste();
    ASSERT_EQ(document.graphics().size(), 1);
    EXPECT_EQ(document.graphics().first()->bounds(), QRectF(50, 50, 600, 400));

    // Image data without a file goes in as PNG. It gets the same bounds as the picture before it,
    // so pastes from other programs do not cascade here.
    QGuiApplication::clipboard()->setImage(big);
    editor.paste();
    ASSERT_EQ(document.graphics().size(), 2);
    auto image = std::dynamic_pointer_cast<SKTImage>(document.graphics().first());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bounds(), QRectF(50, 50, 600, 400));
    EXPECT_EQ(image->imageType(), QStringLiteral("PNG"));
}

TEST_F(CanvasClipboard, DuplicatingATableRenamesItsPicturesAndWritesTheirOriginals)
{
    QTemporaryDir pictures;
    auto table = tableWithPictures(*inserter, pictures);
    ASSERT_EQ(table->imageArray().size(), 3);
    // The names are noted before duplicating, to show afterwards that the copy got new ones and
    // the source kept its own.
    QStringList oldNames;
    for (const TransformViewPtr &v : table->imageArray())
        oldNames << v->imageName();
    select({table});
    editor.duplicate();
    auto copy = std::dynamic_pointer_cast<SKTTable>(document.graphics().first());
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, table);
    // A duplicate lies exactly on its source, without the shift a paste gets.
    EXPECT_EQ(copy->bounds(), table->bounds());
    EXPECT_EQ(copy->borderStyle(), QStringLiteral("dashed"));
    ASSERT_EQ(copy->imageArray().size(), 3);
    // Starting below zero lets the first picture have number 0. After that each number must be
    // greater than the one before, which also proves the new names distinct.
    int last = -1;
    for (const TransformViewPtr &v : copy->imageArray()) {
        EXPECT_FALSE(oldNames.contains(v->imageName())) << v->imageName().toStdString();
        EXPECT_GT(imageNumber(v->imageName()), last);
        last = imageNumber(v->imageName());
        const QString original = QDir(folder.filePath(QStringLiteral("pageA")))
                                     .filePath(v->imageName() + QStringLiteral("o.") + v->imageType());
        EXPECT_EQ(v->originalImagePath(), original);
        // A QImage is null when its file is missing or cannot be decoded, so this checks for a
        // readable picture and not just for a path.
        EXPECT_FALSE(QImage(original).isNull()) << original.toStdString();
    }
    // The source keeps its own pictures.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table->imageArray().at(i)->imageName(), oldNames.at(i));
}

TEST_F(CanvasClipboard, TablesWithPicturesPasteIntoAnotherPage)
{
    QTemporaryDir pictures;
    auto table = tableWithPictures(*inserter, pictures);
    select({table});
    ASSERT_TRUE(editor.copy());

    // A second page with its own canvas and folder.
    SKTDocument other;
    other.setPagePath(makePageFolder(folder, QStringLiteral("pageB")));
    SKTSelection otherSelection;
    SKTCanvasEditor otherEditor;
    otherEditor.setSelection(&otherSelection);
    otherEditor.setDocument(&other);
    ObjectInserter otherInserter(&other);
    otherEditor.setInserter(&otherInserter);
    // The copy was made in the first editor; the second one gets it through the process's shared
    // clipboard.
    otherEditor.paste();
    ASSERT_EQ(other.graphics().size(), 1);
    auto pasted = std::dynamic_pointer_cast<SKTTable>(other.graphics().first());
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->imageArray().size(), 3);
    for (const TransformViewPtr &v : pasted->imageArray()) {
        // The originals must be in pageB. Finding them in pageA would leave the pasted table
        // depending on another page's folder.
        const QString original = QDir(folder.filePath(QStringLiteral("pageB")))
                                     .filePath(v->imageName() + QStringLiteral("o.") + v->imageType());
        EXPECT_FALSE(QImage(original).isNull()) << original.toStdString();
    }
    // Detaches the page while the document, the selection and the inserter are all still alive.
    otherEditor.setDocument(nullptr);
}

TEST_F(CanvasClipboard, SectionAwarePasteStacksSectionsAndLaysBoxesIntoTheColumn)
{
    EditionSettings &e = EditionSettings::shared();
    e.sectionAwarePaste = true;
    e.sectionConstrainedEditing = true;
    // Each string is a column: the upper section has one, the lower one has two, so that the
    // second half of the test can aim at a particular column.
    auto upper = inserter->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
    auto lower = inserter->addSection({QStringLiteral("6"), QStringLiteral("6")}, 2, QPointF(0, 400));
    settle();
    auto member = addText(QRectF(upper->bounds().x() + 40, upper->bounds().y() + 30, 200, 40));
    // The box joins the section found at its top left corner. Realigning may move it, so the
    // checks below read its bounds again instead of using the numbers given here.
    inserter->sections().applySection(member->bounds().topLeft(), member);
    inserter->sections().reAlignSectionObjects(*upper);
    ASSERT_EQ(member->sectionNumber(), upper->sectionNumber());

    select({upper, lower, member});
    ASSERT_TRUE(editor.copy());
    editor.setLastTouchPoint(QPointF(20, 1000));
    const SKTGraphicList before = document.graphics();
    editor.paste();
    SKTGraphicList sections, boxes;
    for (const SKTGraphicPtr &g : newGraphics(before))
        (std::dynamic_pointer_cast<SKTTable>(g) ? sections : boxes).append(g);
    ASSERT_EQ(sections.size(), 2);
    ASSERT_EQ(boxes.size(), 1);
    // New graphics come front-most first, which says nothing about their place on the page, so
    // they are sorted from top to bottom.
    std::sort(sections.begin(), sections.end(),
              [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) { return a->bounds().y() < b->bounds().y(); });
    EXPECT_EQ(sections.at(0)->bounds().y(), 1000);
    // The upper section starts at the touch point and the next follows 50 points below its end:
    // with a height of 200 that is 1250. The original distance between the two is not kept.
    EXPECT_EQ(sections.at(1)->bounds().y(), 1000 + upper->bounds().height() + 50);
    // The member moved by the distance its section moved, keeping its x.
    EXPECT_EQ(boxes.first()->bounds().y(), member->bounds().y() + (1000 - upper->bounds().y()));
    EXPECT_EQ(boxes.first()->bounds().x(), member->bounds().x());

    // Boxes without sections go into the column under the touch point, top
    // first, keeping their gaps.
    ApplicationClipboard::setCopiedTables({}, -1, QString());
    auto a = addText(QRectF(30, 1500, 100, 40), QStringLiteral("A"));
    auto b = addText(QRectF(30, 1600, 100, 40), QStringLiteral("B"));
    select({a, b});
    ASSERT_TRUE(editor.copy());
    // Row 0, column 1: the right-hand column of the lower section. The touch point below lies 10
    // points under its top edge, and that is where the upper box has to start.
    const QRect column = std::static_pointer_cast<SKTTable>(lower)->grabSelectedCellRect(0, 1);
    editor.setLastTouchPoint(QPointF(column.x() + 20, column.y() + 10));
    const SKTGraphicList beforeBoxes = document.graphics();
    editor.paste();
    SKTGraphicList laid = newGraphics(beforeBoxes);
    ASSERT_EQ(laid.size(), 2);
    std::sort(laid.begin(), laid.end(),
              [](const SKTGraphicPtr &l, const SKTGraphicPtr &r) { return l->bounds().y() < r->bounds().y(); });
    EXPECT_EQ(laid.at(0)->bounds().y(), column.y() + 10);
    // The boxes were copied with their tops at 1500 and 1600, so they stay 100 apart.
    EXPECT_EQ(laid.at(1)->bounds().y() - laid.at(0)->bounds().y(), 100);
    for (const SKTGraphicPtr &g : laid) {
        EXPECT_GE(g->bounds().x(), column.x());
        EXPECT_LT(g->bounds().x(), column.right());
        EXPECT_EQ(g->sectionNumber(), lower->sectionNumber());
    }
}

TEST_F(CanvasClipboard, ADuplicatedSectionPushesTheSectionsBelowDown)
{
    EditionSettings &e = EditionSettings::shared();
    e.responsiveMode = true;
    e.sectionAwarePaste = true;
    e.sectionConstrainedEditing = true;
    auto first = inserter->addSection({QStringLiteral("12")}, 1, QPointF(0, 0));
    auto second = inserter->addSection({QStringLiteral("12")}, 1, QPointF(0, 300));
    settle();
    // The tops are noted first because duplicating moves both sections.
    const double firstTop = first->bounds().y();
    const double secondTop = second->bounds().y();
    select({second});
    editor.duplicate();
    auto copy = std::dynamic_pointer_cast<SKTTable>(document.graphics().first());
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, second);
    EXPECT_TRUE(copy->isSection());
    // The copy goes to the top of the page, although its source was the lower section. Both
    // existing sections then have to give way, and the first may not start above the copy's bottom
    // edge.
    EXPECT_EQ(copy->bounds().y(), 0);
    // A number of its own keeps the copy's members apart from those of the source.
    EXPECT_NE(copy->sectionNumber(), second->sectionNumber());
    EXPECT_GT(first->bounds().y(), firstTop);
    EXPECT_GT(second->bounds().y(), secondTop);
    EXPECT_GE(first->bounds().y(), copy->bounds().bottom());
}
