// New objects as a new user makes them in a new design of the print and
// markup editions: a text box from Add New grows to show a word typed into
// it that is wider than the box, on the canvas, in the page saved and in the
// job of a private CUPS raw queue; the palette's text
// boxes show their own placeholders whole; and a table whose cell is typed
// into stays where it was set, on the canvas and in the page saved.
#include "RoadTest.h"
#include "CupsPeer.h"
#include "PickerRoad.h"

#include "canvas/SKTTableCellEditingView.h"
#include "canvas/SKTTextEditingView.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "pagefile/PageFileRead.h"
#include "platform/Printer.h"
#include "platform/UndoManager.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>

using namespace e2e;

namespace {

struct NewBoxCase
{
    const char *edition;
    // The job is taken from the queue and read (else the canvas alone).
    bool printed;
};

void PrintTo(const NewBoxCase &c, std::ostream *os)
{
    *os << c.edition;
}

std::string caseName(const char *edition)
{
    return QString::fromLatin1(edition).remove(u' ').toStdString();
}

// The graphics of `w`'s page that `before` does not hold.
SKTGraphicList added(SKTWindowController *w, const SKTGraphicList &before)
{
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (!before.contains(g))
            out << g;
    return out;
}

// A press and a release (two of each for a double click) of a pointer that
// stays on one point of the screen: what lies under it may move between
// the press and the release, as the window lays itself out again.
void clickOnScreen(QWidget *w, const QPoint &global, bool twice = false)
{
    QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    Road::settle();
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    Road::settle();
    if (!twice)
        return;
    QTest::mousePress(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    QTest::mouseDClick(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    Road::settle();
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(global));
    Road::settle();
}

} // namespace

class NewObjectsRoad : public RoadTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }

    // File > Save; a single design is saved as `name` in a folder of its own.
    void save(SKTWindowController *w, const QString &name)
    {
        QString saved;
        if (EditionSettings::shared().singleDocumentMode && w->document()->fileURL().isEmpty()) {
            saved = root + QStringLiteral("/Designs/") + name + u'.' + EditionSettings::shared().pageDocumentExtension;
            QDir().mkpath(QFileInfo(saved).path());
            FilePanel::queueAnswer(saved);
        }
        choose(w, QStringLiteral("File"), QStringLiteral("Save"));
        Road::settle();
        if (!saved.isEmpty()) {
            EXPECT_TRUE(Road::waitFor([&] { return QFile::exists(saved); }, 10000)) << "Save wrote nothing";
        }
    }

    // The private queue and the reader of its jobs, when the case prints:
    // false when either is missing (the test is skipped) or failed.
    bool printPeersReady(bool printed)
    {
        if (printed)
            requirePrintPeers();
        return !IsSkipped() && !HasFatalFailure();
    }
    void requirePrintPeers()
    {
        ZIB_REQUIRE_CUPS();
        ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    }

    // File > Print, the job read back: its text with the white space taken
    // out, so that a word broken over two lines reads whole. Empty when no
    // job came.
    QString printedLetters(SKTWindowController *w)
    {
        const QString job = printThroughFileMenu(w);
        if (HasFatalFailure())
            return {};
        EXPECT_FALSE(job.isEmpty()) << "no job; alerts " << alertTitles().join(u';').toStdString();
        if (job.isEmpty())
            return {};
        EXPECT_FALSE(alertTitles().contains(QStringLiteral("Text does not fit"))) << alertTitles().join(u';').toStdString();
        return withoutSpace(QString::fromUtf8(
            testsupport::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), job, QStringLiteral("-")}).out));
    }

    static QString withoutSpace(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

    // The editor lays out all it holds and lies within the box it edits,
    // so that what it shows is what the box prints.
    static void expectEditorInsideItsBox(SKTWindowController *w, SKTTextEditingView &editing, const SKTText &box)
    {
        EXPECT_GE(editing.height() + 1, editing.document()->size().height()) << "the editor hides lines";
        const QRect boxOnScreen = w->graphicView()->widgetRectFromCanvas(box.bounds());
        EXPECT_LE(editing.geometry().bottom(), boxOnScreen.bottom() + 1)
            << "the editor reaches past the box's foot: " << editing.geometry().bottom() << " > " << boxOnScreen.bottom();
    }
};

class NewTextBoxRoad : public NewObjectsRoad, public ::testing::WithParamInterface<NewBoxCase>
{
};

// Add New > Text Box in an edition whose new text is large: the box shows
// its first line at once; a word wider than the box typed over it breaks
// where it reaches the side and the box grows to show it whole, as one
// undoable step; the saved design holds that box and prints that word.
TEST_P(NewTextBoxRoad, ShowsAndPrintsTheWordTypedIntoIt)
{
    const NewBoxCase c = GetParam();
    if (!printPeersReady(c.printed))
        return;
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("new-text-box-") + QString::fromStdString(caseName(c.edition)));
    SKTWindowController *w = newDesign(road, QString::fromLatin1(c.edition));
    ASSERT_NE(w, nullptr);
    ASSERT_GE(EditionSettings::shared().defaultFontSize, 80) << "not an edition of large type";

    const SKTGraphicList before = w->document()->graphics();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
    if (HasFatalFailure())
        return;
    const SKTGraphicList made = added(w, before);
    ASSERT_EQ(made.size(), 1);
    const auto box = std::dynamic_pointer_cast<SKTText>(made.first());
    ASSERT_TRUE(box) << "no text box was added";
    EXPECT_EQ(box->fontSize(), EditionSettings::shared().defaultFontSize);
    // A face of pictograms shows no letters where a reader has it.
    for (const char *symbols : {"Marlett", "Webdings", "Wingdings"})
        EXPECT_NE(box->fontFamily(), QLatin1String(symbols));
    EXPECT_EQ(box->bounds().width(), 600) << "the box is as wide as the preset makes it";
    EXPECT_FALSE(box->textOverflows()) << "a new box shows none of \"" << box->textString().toStdString() << "\" in "
                                       << box->bounds().width() << " x " << box->bounds().height();
    EXPECT_TRUE(QRectF(QPointF(0, 0), w->graphicView()->canvasSize()).contains(box->bounds()));

    const QString preset = box->textString();
    const QRectF placed = box->bounds();
    Road::doubleClick(canvas(w), centreOf(w, *box));
    auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_TRUE(editing && editing->isVisible()) << "the box did not open for typing";
    editing->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editing, Qt::Key_A, Qt::ControlModifier);
    // The first of these words wider than the box at the edition's size.
    QString word;
    for (const char *candidate : {"Harbourlight", "Harbourlightkeeper", "Harbourlightkeeperscottage"}) {
        word = QString::fromLatin1(candidate);
        if (QFontMetricsF(SKTTextLayout::fontForText(*box)).horizontalAdvance(word) > box->textLayoutRect().width())
            break;
    }
    ASSERT_GT(QFontMetricsF(SKTTextLayout::fontForText(*box)).horizontalAdvance(word), box->textLayoutRect().width());
    QTest::keyClicks(editing, word);
    Road::settle();
    // Every letter shows as it is typed: the box has grown under the editor.
    EXPECT_FALSE(box->textOverflows()) << "while typing, the word is not shown whole in " << box->bounds().width()
                                       << " x " << box->bounds().height();
    expectEditorInsideItsBox(w, *editing, *box);
    Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
    Road::settle();
    ASSERT_EQ(box->textString(), word);
    EXPECT_FALSE(box->textOverflows()) << "the word typed is not shown whole in " << box->bounds().width() << " x "
                                       << box->bounds().height();
    const QRectF typed = box->bounds();
    EXPECT_EQ(typed.topLeft(), placed.topLeft());
    EXPECT_EQ(typed.width(), placed.width()) << "the box grows downward only";

    // One Undo takes back the word and the growth; Redo gives both again.
    EXPECT_EQ(w->document()->undoManager()->undoMenuItemTitle().toStdString(), "Undo Typing");
    choose(w, QStringLiteral("Edit"), QStringLiteral("Undo"));
    EXPECT_EQ(box->textString(), preset);
    EXPECT_EQ(box->bounds(), placed);
    choose(w, QStringLiteral("Edit"), QStringLiteral("Redo"));
    EXPECT_EQ(box->textString(), word);
    EXPECT_EQ(box->bounds(), typed);

    save(w, QStringLiteral("Harbour"));
    road.shot(w, QStringLiteral("typed"));
    QFile pageFile(w->document()->pagePath());
    ASSERT_TRUE(pageFile.open(QIODevice::ReadOnly)) << w->document()->pagePath().toStdString();
    EXPECT_FALSE(pageFile.readAll().contains("Marlett")) << "the page names a face of pictograms";
    // The page saved holds the box as the canvas shows it.
    QString error;
    ASSERT_TRUE(PageFileRead(*w->document()).refreshDocument(&error)) << error.toStdString();
    std::shared_ptr<SKTText> reread;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString() == word)
            reread = t;
    ASSERT_TRUE(reread) << "the saved page lost the word";
    EXPECT_EQ(reread->bounds(), typed);
    EXPECT_FALSE(reread->textOverflows());
    if (!c.printed)
        return;

    const QString words = printedLetters(w);
    EXPECT_TRUE(words.contains(word)) << words.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, NewTextBoxRoad,
                         ::testing::Values(NewBoxCase{"Pelorin Markup", true}, NewBoxCase{"Pirrow Image Notes", true},
                                           NewBoxCase{"Pelorin Label Maker", false},
                                           NewBoxCase{"Pelorin Greeting Card Designer", false},
                                           NewBoxCase{"Pelorin Rivuz Iruda Zur", false}),
                         [](const ::testing::TestParamInfo<NewBoxCase> &info) { return caseName(info.param.edition); });

// The greeting card's palette text boxes, dragged onto the card, show their
// placeholders whole: the first print has nothing to warn about.
TEST_F(NewObjectsRoad, GreetingCardPaletteTextBoxesShowTheirPlaceholders)
{
    Road road(QStringLiteral("card-palette-text"));
    SKTWindowController *w = newDesign(road, QStringLiteral("Pelorin Greeting Card Designer"));
    ASSERT_NE(w, nullptr);
    for (const char *item : {"zib_textbox_title", "zib_textbox_subtitle", "zib_textbox_body", "zib_textbox_footnote"}) {
        SCOPED_TRACE(item);
        const SKTGraphicList before = w->document()->graphics();
        ASSERT_TRUE(dragFromPalette(w, QString::fromLatin1(item), QPoint(60, 60)));
        const SKTGraphicList made = added(w, before);
        ASSERT_EQ(made.size(), 1);
        const auto box = std::dynamic_pointer_cast<SKTText>(made.first());
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->textOverflows()) << box->fontSize() << " points in " << box->bounds().width() << " x "
                                           << box->bounds().height();
        w->document()->removeGraphicAtIndex(int(w->document()->graphics().indexOf(box)));
    }
}

class CellTypingRoad : public NewObjectsRoad, public ::testing::WithParamInterface<const char *>
{
};

// Add New > Table, the table set low on the canvas, then a cell typed into
// twice as a user does it (a double click, the keys, a click beside) with
// a pointer that stays where it was pressed: the table's frame is what it
// was, after each edit and in the page saved and read again.
TEST_P(CellTypingRoad, LeavesTheTableWhereItWasSet)
{
    Road road(QStringLiteral("cell-typing-") + QString::fromStdString(caseName(GetParam())));
    SKTWindowController *w = newDesign(road, QString::fromLatin1(GetParam()));
    ASSERT_NE(w, nullptr);
    QAction *tableItem = barItem(w, QStringLiteral("addNewTableMenuItem"));
    ASSERT_NE(tableItem, nullptr) << "no Add New > Tables > Table";
    const SKTGraphicList before = w->document()->graphics();
    tableItem->trigger();
    Road::settle();
    std::shared_ptr<SKTTable> table;
    for (const SKTGraphicPtr &g : added(w, before))
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
            table = t;
    ASSERT_TRUE(table) << "no table was added";
    const QSizeF page = w->graphicView()->canvasSize();
    const QRectF b = table->bounds();
    table->setBounds(QRectF(40, std::min(420.0, std::floor(page.height() - b.height() - 20)), b.width(), b.height()));
    Road::settle();
    const QRectF frame = table->bounds();
    // An empty place of the canvas, below and right of the table.
    const QPointF beside(std::min(page.width() - 5, frame.right() + 20), page.height() - 5);

    for (const QString &typed : {QStringLiteral("Ada"), QStringLiteral("Ada Lovelace")}) {
        SCOPED_TRACE(typed.toStdString());
        QRectF cell = table->grabSelectedCellRect(0, 0);
        if (!table->bounds().contains(cell.center()))
            cell.translate(table->bounds().topLeft());
        clickOnScreen(canvas(w), canvas(w)->mapToGlobal(w->graphicView()->widgetRectFromCanvas(cell).center()), true);
        SKTTableCellEditingView *editor = w->graphicView()->cellEditingView();
        ASSERT_NE(editor, nullptr) << "the cell did not open for typing";
        QTest::keyClicks(editor, typed);
        clickOnScreen(canvas(w),
                      canvas(w)->mapToGlobal(w->graphicView()->widgetRectFromCanvas(QRectF(beside, QSizeF(1, 1))).topLeft()));
        ASSERT_EQ(w->graphicView()->editingGraphic(), nullptr);
        ASSERT_EQ(table->grabSelectedTableCellHelper(0, 0)->text(), typed);
        EXPECT_EQ(table->bounds(), frame);
    }
    road.shot(w, QStringLiteral("typed"));
    save(w, QStringLiteral("Cell"));
    QString error;
    ASSERT_TRUE(PageFileRead(*w->document(), w->pageReadOptions()).refreshDocument(&error)) << error.toStdString();
    std::shared_ptr<SKTTable> reread;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->gridType() == table->gridType())
            reread = t;
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->grabSelectedTableCellHelper(0, 0)->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(reread->bounds(), frame);
}

INSTANTIATE_TEST_SUITE_P(Editions, CellTypingRoad,
                         ::testing::Values("Pelorin Label Maker", "Tolvane Envelope Designer",
                                           "Pelorin Greeting Card Designer", "RI Ruvuzozu Dide Rarovadu"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return caseName(info.param); });

class MenuTableRoad : public NewObjectsRoad, public ::testing::WithParamInterface<const char *>
{
};

// Add New > Table on the edition's new design, whose starter objects leave
// little room: the table lies whole on the canvas.
TEST_P(MenuTableRoad, LandsWholeOnTheCanvas)
{
    Road road(QStringLiteral("menu-table-") + QString::fromStdString(caseName(GetParam())));
    SKTWindowController *w = newDesign(road, QString::fromLatin1(GetParam()));
    ASSERT_NE(w, nullptr);
    QAction *tableItem = barItem(w, QStringLiteral("addNewTableMenuItem"));
    ASSERT_NE(tableItem, nullptr) << "no Add New > Tables > Table";
    const QRectF page(QPointF(0, 0), w->graphicView()->canvasSize());
    // Twice: the second finds the first in its way too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SKTGraphicList before = w->document()->graphics();
        tableItem->trigger();
        Road::settle();
        std::shared_ptr<SKTTable> table;
        for (const SKTGraphicPtr &g : added(w, before))
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
                table = t;
        ASSERT_TRUE(table) << "no table was added";
        const QRectF b = table->bounds();
        EXPECT_TRUE(page.contains(b)) << "the table at " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height()
                                      << " on a canvas of " << page.width() << "x" << page.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuTableRoad,
                         ::testing::Values("Tolvane Envelope Designer", "Pelorin Label Maker",
                                           "Pelorin Greeting Card Designer", "Pelorin Markup"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return caseName(info.param); });

class GrowingHeadingRoad : public NewObjectsRoad, public ::testing::WithParamInterface<NewBoxCase>
{
};

// The new design's top text box typed into until it needs more room than
// lies above the text box below it: the box grows to show every letter and
// what lay below moves out of its way, so nothing is covered on the canvas,
// in the page saved or on paper, and the job's text is what the paper shows.
TEST_P(GrowingHeadingRoad, PushesTheBoxBelowInsteadOfCoveringIt)
{
    const NewBoxCase c = GetParam();
    if (!printPeersReady(c.printed))
        return;
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("growing-heading-") + QString::fromStdString(caseName(c.edition)));
    SKTWindowController *w = newDesign(road, QString::fromLatin1(c.edition));
    ASSERT_NE(w, nullptr);
    // The topmost text box with another wholly below it, across from it.
    std::shared_ptr<SKTText> heading, below;
    for (const SKTGraphicPtr &g : w->document()->graphics()) {
        const auto t = std::dynamic_pointer_cast<SKTText>(g);
        if (!t || t->textType() != QLatin1String("Text") || SKTTextLayout::isBlankText(t->textString()))
            continue;
        for (const SKTGraphicPtr &o : w->document()->graphics()) {
            const auto u = std::dynamic_pointer_cast<SKTText>(o);
            if (!u || u == t || SKTTextLayout::isBlankText(u->textString()) || u->bounds().top() < t->bounds().bottom()
                || std::min(u->bounds().right(), t->bounds().right()) <= std::max(u->bounds().left(), t->bounds().left()))
                continue;
            if (!heading || t->bounds().top() < heading->bounds().top()
                || (t == heading && u->bounds().top() < below->bounds().top())) {
                heading = t;
                below = u;
            }
        }
    }
    ASSERT_TRUE(heading && below) << "the new design has no text box above another";
    ASSERT_FALSE(below->textOverflows());
    const QString belowText = below->textString();
    const QRectF belowWas = below->bounds();
    // Which objects overlap before: those may, no others after.
    QSet<std::pair<const SKTGraphic *, const SKTGraphic *>> overlapping;
    const SKTGraphicList all = w->document()->graphics();
    for (const SKTGraphicPtr &a : all)
        for (const SKTGraphicPtr &b : all)
            if (a != b && a->bounds().intersects(b->bounds()))
                overlapping.insert(std::make_pair(a.get(), b.get()));

    // Words enough for lines reaching a line past the box below's top.
    const QFont font = SKTTextLayout::fontForText(*heading);
    const double width = heading->textLayoutRect().width();
    const double needed = belowWas.top() - heading->bounds().top() + QFontMetricsF(font).lineSpacing();
    QString typed;
    while (QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, heading->textString() + typed).height()
           < needed)
        typed += QStringLiteral(" Harbour Lane");
    const QString whole = heading->textString() + typed;

    Road::doubleClick(canvas(w), centreOf(w, *heading));
    auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_TRUE(editing && editing->isVisible()) << "the box did not open for typing";
    editing->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editing, Qt::Key_End, Qt::ControlModifier);
    // Letter by letter, as a user types: the box grows and pushes as it goes.
    for (const QChar letter : typed) {
        QTest::keyClicks(editing, QString(letter));
        if (heading->bounds().bottom() > below->bounds().top()) {
            ADD_FAILURE() << "while typing, the box covers the one below at " << heading->textString().size()
                          << " letters";
            break;
        }
    }
    Road::settle();
    EXPECT_FALSE(heading->textOverflows()) << "while typing, the words are not shown whole";
    EXPECT_GT(below->bounds().top(), belowWas.top()) << "while typing, the box below was not pushed";
    expectEditorInsideItsBox(w, *editing, *heading);
    Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
    Road::settle();
    ASSERT_EQ(heading->textString(), whole);

    auto expectNothingCovered = [&overlapping](const SKTGraphicList &graphics, const char *where) {
        SCOPED_TRACE(where);
        for (const SKTGraphicPtr &a : graphics)
            for (const SKTGraphicPtr &b : graphics)
                if (a != b && a->bounds().intersects(b->bounds()) && !overlapping.contains(std::make_pair(a.get(), b.get()))) {
                    const auto ta = std::dynamic_pointer_cast<SKTText>(a), tb = std::dynamic_pointer_cast<SKTText>(b);
                    ADD_FAILURE() << "\"" << (ta ? ta->textString().left(20).toStdString() : std::string("?"))
                                  << "\" covers \"" << (tb ? tb->textString().left(20).toStdString() : std::string("?"))
                                  << "\"";
                }
    };
    EXPECT_FALSE(heading->textOverflows()) << "the words typed are not shown whole";
    EXPECT_FALSE(below->textOverflows());
    EXPECT_EQ(below->bounds().size(), belowWas.size());
    EXPECT_GE(below->bounds().top(), heading->bounds().bottom());
    EXPECT_TRUE(QRectF(QPointF(0, 0), w->graphicView()->canvasSize()).contains(below->bounds()));
    expectNothingCovered(w->document()->graphics(), "on the canvas");

    // One Undo takes the words and the push back.
    choose(w, QStringLiteral("Edit"), QStringLiteral("Undo"));
    EXPECT_EQ(below->bounds(), belowWas);
    choose(w, QStringLiteral("Edit"), QStringLiteral("Redo"));
    EXPECT_EQ(heading->textString(), whole);
    EXPECT_GE(below->bounds().top(), heading->bounds().bottom());

    save(w, QStringLiteral("Heading"));
    road.shot(w, QStringLiteral("typed"));
    if (!c.printed)
        return;
    const QString words = printedLetters(w);
    EXPECT_TRUE(words.contains(withoutSpace(whole))) << words.toStdString();
    EXPECT_TRUE(words.contains(withoutSpace(belowText))) << words.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, GrowingHeadingRoad,
                         ::testing::Values(NewBoxCase{"Tolvane Envelope Designer", true},
                                           NewBoxCase{"Pelorin Greeting Card Designer", false}),
                         [](const ::testing::TestParamInfo<NewBoxCase> &info) { return caseName(info.param.edition); });
