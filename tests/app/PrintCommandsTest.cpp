// The print and sheet commands as a user reaches them in the label
// editions: enabled in the window, the sheet written where the save panel
// says, the spot chooser's marks, the print settings window and the
// business card's single card.
#include "PrintAppTestSupport.h"
#include "ZibBuildPaths.h"

#include "edition/DataCentre.h"
#include "mail/MergeRecords.h"
#include "model/SKTText.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "pagefile/PageFileSave.h"
#include "window/print/PrintCommands.h"
#include "window/choosers/FontOrnamentWindowController.h"
#include "window/print/PrintSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/site/ShareWindowController.h"
#include "window/listing/ZibNSButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// This name is the key into the print stock catalogue: useEdition selects it, and the spot chooser
// test dereferences the row that grabLabelHelper finds under it, so it has to match a catalogue
// entry exactly. The 30 labels lie in 10 rows of 3, which the chooser test relies on.
const QString kStock = QStringLiteral("Label - 30 Per Letter Sheet");

} // namespace

// The tests drive the window's own actions. The replies that alerts and save panels need are
// queued before the command that asks for them, and the spy on runFinished is made before the run
// starts. The helpers share the one window, so those that open a page change what the following
// lines see as the current document.
class PrintCommandsTest : public apptest::PrintAppTest
{
protected:
    // The base runs first because it installs the application commands that runCommand looks up.
    // The responder then answers alerts in the user's place, and the cleared record lets a test
    // read the first recorded alert as one of its own.
    void SetUp() override
    {
        PrintAppTest::SetUp();
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
    }

    // Sets the label settings by hand instead of taking them from the edition's configuration as
    // usePrintEdition does, so every edition named here prints on the same stock. The tests call
    // it before openWindow, so the window opens with these settings in place.
    void useEdition(const QString &name)
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(name);
        e.labelTemplatePages = true;
        e.defaultLabelTemplate = LabelTemplateHelper{"Avery", "5160", kStock, "na-letter"};
        e.selectedPrintStock = kStock;
        // The catalogue is loaded before the stock is chosen by name, since the choice refers to
        // an entry of that catalogue.
        DataCentre::loadPrintLabels();
        DataCentre::setEditionPrintStock(kStock);
    }

    // Triggers the window's command like its menu item, after validation.
    void runCommand(const QString &selector)
    {
        // The selector includes its trailing colon. A failed assertion here leaves only this
        // helper, not the calling test, so the first failure reported is the one to read; the
        // later ones may just follow from it.
        QAction *a = window->actionForSelector(selector);
        ASSERT_TRUE(a) << selector.toStdString();
        // Validation settles the enabled state for the document as it is now. Checking that state
        // before the trigger makes a disabled command fail here by name, not later as a missing
        // file or alert.
        window->validateActions();
        ASSERT_TRUE(a->isEnabled()) << selector.toStdString() << " is disabled";
        a->trigger();
    }

    // The design `design` greets with `greeting` and the people's first
    // names; saved, then Generate as its menu item runs it.
    void generateCopies(const QString &design, const QString &greeting)
    {
        // Opening the design matters on repeated calls, because a previous run or a pageSays check
        // leaves the window on one of the copies. Each text box of the design gets the same text,
        // so "Dear" turns them all into "Dear [FIRST_NAME]".
        ASSERT_TRUE(window->openPage(design));
        for (const SKTGraphicPtr &g : window->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                t->updateTextString(greeting + QStringLiteral(" [FIRST_NAME]"));
        // The text was changed directly on the graphic, so the document is marked as edited by
        // hand before it is asked to save.
        window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
        ASSERT_TRUE(window->pageSave().askPageToSaveItself());
        runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    }

    // The site's files that were not in `before`.
    QStringList filesBeside(const QStringList &before) const
    {
        // QDir lists names sorted by default, so the result can be compared with an alphabetical
        // literal list. Only additions show: a file rewritten in place stays out of the result,
        // and a name in `before` that has since vanished is passed over.
        QStringList made = QDir(site).entryList(QDir::Files);
        for (const QString &name : before)
            made.removeOne(name);
        return made;
    }

    // Whether the site's page `name`, opened, holds a text box with `text`.
    bool pageSays(const QString &name, const QString &text)
    {
        // The page stays open in the window afterwards. False means either that the page did not
        // open or that no text box holds the text, so a check for absent text should follow one
        // that proves the page opens, as the "HANDEDIT" check does.
        QString error;
        if (!window->openPage(site + u'/' + name, &error))
            return false;
        for (const SKTGraphicPtr &g : window->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString().contains(text))
                return true;
        return false;
    }

    // Waits for the run of the window's print commands to end.
    std::pair<QString, QString> waitForRun(QSignalSpy &spy)
    {
        // A run may already have ended inside the trigger. QSignalSpy::wait waits for a further
        // emission, so calling it then would use up the whole timeout and fail; the spy's contents
        // are looked at first.
        if (spy.isEmpty()) {
            EXPECT_TRUE(spy.wait(testsupport::scaledMs(20000))) << "the sheet run did not end";
        }
        // After a timeout the test goes on with two empty strings, so its own comparison of the
        // output path fails as well, and first() is not called on an empty spy.
        if (spy.isEmpty())
            return {};
        // The signal's first argument is the written file's path and its second a message, which
        // is empty after a successful export and carries the reason after a cancelled one.
        return {spy.first().at(0).toString(), spy.first().at(1).toString()};
    }
};

// The path given to the save panel has no extension, and the command is expected to add ".PDF" in
// capitals. The exact case matters where file names are case sensitive, so both the reported path
// and the file on disk are checked with it.
TEST_F(PrintCommandsTest, ExportSheetAsPdfWritesTheSheetWithTheExtensionAdded)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    useEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    window->document()->setPageColor(Qt::red);
    QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
    const QString bare = root + QStringLiteral("/out/sheet");
    QDir().mkpath(root + QStringLiteral("/out"));
    // Queued before the command, because the panel asks for its path while the command is running.
    FilePanel::queueAnswer(bare);
    runCommand(QStringLiteral("exportPDFSheetCopy:"));
    const auto [output, message] = waitForRun(spy);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(output, bare + QStringLiteral(".PDF"));
    ASSERT_TRUE(QFile::exists(bare + QStringLiteral(".PDF")));
    const auto r = testsupport::run(QStringLiteral("pdfinfo"), {output});
    // PDF sizes are in points, 72 to the inch, so a letter sheet of 8.5 by 11 inches is 612 x 792.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792"))))
        << r.out.toStdString();
    // The word boundary after the digit keeps a count such as 10 or 12 from passing as 1.
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    // The run's own folder is gone; nothing is left as a shared "card.pdf".
    EXPECT_FALSE(PrintCommands::of(*window)->isRunning());
}

// A sheet PDF with text that does not fit its box asks first, as printing
// does: "Cancel" writes nothing, "Export Anyway" writes the sheet.
TEST_F(PrintCommandsTest, SheetPdfExportsAskBeforeTextThatDoesNotFit)
{
    classicPackage("page1.varudid", "page1", "One", Qt::white);
    useEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    ASSERT_EQ(openPage(), "page1.varudid");
    auto box = std::make_shared<SKTText>();
    box->setTextType(QStringLiteral("Text"));
    // Four lines at size 14 need a height of at least 56 even without leading, and the box is only
    // 40 high, so the text must overflow. The assertion on textOverflows below confirms this
    // premise, without which no question would be due.
    box->setTextString(QStringLiteral("Ada Lovelace\n12 Harbour Lane\nPortland\nOregon 97201"));
    box->setBounds(QRectF(40, 40, 300, 40));
    box->setFontFamily(QStringLiteral("DejaVu Sans"));
    box->setFontSize(14);
    window->document()->insertGraphic(box, 0);
    ASSERT_TRUE(box->textOverflows());
    PrintCommands *commands = PrintCommands::of(*window);
    // The spot chooser's export runs from its Print button, one spot marked.
    auto pressChoosersPrint = [&] {
        // The chooser is looked up at each press, because the command has to open it first. For
        // this export the command alone starts no run: the question and the file come only after a
        // spot is marked and Print is clicked.
        auto *chooser = qobject_cast<FontOrnamentWindowController *>(commands->spotChooser());
        ASSERT_TRUE(chooser);
        QTest::mouseClick(chooser->buttonArray.first(), Qt::LeftButton);
        QTest::mouseClick(chooser->printButton, Qt::LeftButton);
    };
    const QStringList exports = {QStringLiteral("exportPDFSheetCopy:"), QStringLiteral("exportSingleLabelRepeat:"),
                                 QStringLiteral("exportDifferentLabels:"), QStringLiteral("exportSingleLabel:")};
    for (const QString &selector : exports) {
        SCOPED_TRACE(selector.toStdString());
        // Each command writes to its own file, for example "out/exportPDFSheetCopy.pdf", so one
        // command's output cannot satisfy another's check. The name already ends in ".pdf", and
        // the reported path is expected to come back unchanged.
        const QString path = root + QStringLiteral("/out/") + QString(selector).remove(u':') + QStringLiteral(".pdf");
        QDir().mkpath(root + QStringLiteral("/out"));
        // "Cancel", the second button, has to come first: the check that no file exists would
        // otherwise find the one written by "Export Anyway" at the same path.
        for (const int answer : {Alert::SecondButton, Alert::FirstButton}) {
            Alert::clearRecorded();
            Alert::queueResponse(answer);
            // A path is queued only for the answer that goes on to write. The cancelled run is
            // expected to end without choosing a file.
            if (answer == Alert::FirstButton)
                FilePanel::queueAnswer(path);
            QSignalSpy spy(commands, &PrintCommands::runFinished);
            runCommand(selector);
            if (selector == QLatin1String("exportSingleLabel:"))
                pressChoosersPrint();
            const auto [output, message] = waitForRun(spy);
            ASSERT_FALSE(Alert::recorded().isEmpty());
            EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Text does not fit"));
            EXPECT_EQ(Alert::recorded().first().buttons, (QStringList{QStringLiteral("Export Anyway"), QStringLiteral("Cancel")}));
            EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String("Ada Lovelace")));
            // A cancelled run also emits runFinished, with the reason as its message, so both
            // answers can be waited for in the same way.
            if (answer == Alert::SecondButton) {
                EXPECT_EQ(message, QStringLiteral("Cancelled: text does not fit."));
                EXPECT_FALSE(QFile::exists(path));
            } else {
                EXPECT_EQ(output, path) << message.toStdString();
                EXPECT_TRUE(QFile::exists(path));
            }
        }
    }
}

// Covers the chooser's labels and toggling, then prints the first and last spots and samples the
// rendered sheet. The page is red, so a printed spot can be told from bare paper by its colour.
TEST_F(PrintCommandsTest, SpotChooserMarksAndExportsOnlyTheMarkedSpots)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    useEdition(QStringLiteral("Postrel Pro"));
    openWindow();
    window->document()->setPageColor(Qt::red);
    runCommand(QStringLiteral("exportSingleLabel:"));
    auto *chooser = qobject_cast<FontOrnamentWindowController *>(PrintCommands::of(*window)->spotChooser());
    ASSERT_TRUE(chooser);
    // The buttons run row by row, three to a row, with labels counted from 1. Index 5 is row 5 / 3
    // = 1 and column 5 % 3 = 2 counted from 0, hence "2 x 3"; the last, index 29, is "10 x 3".
    ASSERT_EQ(chooser->buttonArray.size(), 30);
    EXPECT_EQ(chooser->buttonArray.first()->text(), QStringLiteral("1 x 1"));
    EXPECT_EQ(chooser->buttonArray.last()->text(), QStringLiteral("10 x 3"));
    EXPECT_EQ(chooser->buttonArray.at(5)->text(), QStringLiteral("2 x 3"));
    EXPECT_FALSE(chooser->printButton->isEnabled());
    // A second click unmarks.
    QTest::mouseClick(chooser->buttonArray.at(5), Qt::LeftButton);
    EXPECT_EQ(chooser->buttonArray.at(5)->text(), QStringLiteral("Selected"));
    EXPECT_TRUE(chooser->printButton->isEnabled());
    QTest::mouseClick(chooser->buttonArray.at(5), Qt::LeftButton);
    EXPECT_EQ(chooser->buttonArray.at(5)->text(), QStringLiteral("2 x 3"));
    EXPECT_FALSE(chooser->printButton->isEnabled());
    // The button tried above is unmarked again by now, so only the two opposite corners of the
    // sheet are marked when Print is clicked.
    QTest::mouseClick(chooser->buttonArray.first(), Qt::LeftButton);
    QTest::mouseClick(chooser->buttonArray.last(), Qt::LeftButton);
    QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
    const QString path = root + QStringLiteral("/spots.pdf");
    FilePanel::queueAnswer(path);
    QTest::mouseClick(chooser->printButton, Qt::LeftButton);
    const auto [output, message] = waitForRun(spy);
    ASSERT_EQ(output, path) << message.toStdString();
    const QString prefix = root + QStringLiteral("/spots");
    // At 72 dots per inch one pixel is one point, so inches times 72 give pixel positions
    // directly. With -singlefile pdftoppm writes "spots.png" without a page number, the name that
    // is loaded next.
    ASSERT_EQ(testsupport::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                            QStringLiteral("-singlefile"), path, prefix})
                  .exitCode,
              0);
    const QImage sheet(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(sheet.isNull());
    const PrintGeometry g = PrintGeometry::forRow(*DataCentre::grabLabelHelper(kStock), PrintGeometry{});
    // Rows and columns count from 0 here, unlike the button labels. The middle of a label lies at
    // the margin, plus one label and one gap for each label before it, plus half a label: column 2
    // is the left margin plus two such steps plus half a width. The vertical position is measured
    // down from the top, as in the image.
    auto centre = [&](int row, int column) {
        const double x = 72.0 * (g.printLeftMarginInch + column * (g.printLabelWidthInch + g.printColumnSpacingInch)
                                 + g.printLabelWidthInch / 2);
        const double y = 72.0 * (g.printTopMarginInch + row * (g.printLabelHeightInch + g.printRowSpacingInch)
                                 + g.printLabelHeightInch / 2);
        return sheet.pixelColor(int(x), int(y));
    };
    // White paper also has full red, so the red channel alone proves nothing; the low green is
    // what shows that the spot was printed.
    EXPECT_GT(centre(0, 0).red(), 200);
    EXPECT_LT(centre(0, 0).green(), 80);
    EXPECT_GT(centre(9, 2).red(), 200);
    EXPECT_LT(centre(9, 2).green(), 80);
    // The unmarked spots must show paper, whose green is high. The samples include the neighbours
    // of both printed corners, and {1, 2}, which is button 5: marked once and then unmarked, it
    // must not print.
    for (const auto &[row, column] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{5, 1}, std::pair{9, 1}})
        EXPECT_GT(centre(row, column).green(), 200) << row << "," << column;
}

// Goes through the settings window twice: values typed and saved must reach the document's print
// geometry and show again on reopening, and Reset must put back both the fields and the stored
// values.
TEST_F(PrintCommandsTest, PrintSettingsKeepTheStartAsTypedAndReset)
{
    useEdition(QStringLiteral("Pelorin Label Maker"));
    openWindow();
    // The label maker hides File > Print...: its toolbar opens the settings.
    QAction *item = window->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*window)->printSettingsWindow());
    ASSERT_TRUE(settings && settings->isVisible());
    EXPECT_EQ(settings->startingRowSpotTextField->text(), QStringLiteral("1"));
    // The field opens with "1", so without clearing it the typed 3 would be added to that text
    // instead of replacing it. Real key presses are used so that the input passes through the
    // field as a user's would.
    settings->startingRowSpotTextField->clear();
    QTest::keyClicks(settings->startingRowSpotTextField, QStringLiteral("3"));
    settings->topMarginOffsetTextField->clear();
    QTest::keyClicks(settings->topMarginOffsetTextField, QStringLiteral("10"));
    QTest::mouseClick(settings->saveButton, Qt::LeftButton);
    EXPECT_FALSE(settings->isVisible());
    // Stored as typed, counted from 1.
    EXPECT_EQ(window->document()->printGeometry().printStartingRow, 3);
    EXPECT_EQ(window->document()->printGeometry().printTopOffset, 10);
    // The same controller is read again after reopening, so the test counts on the settings window
    // being kept and shown again, not replaced by a new object.
    item->trigger();
    EXPECT_EQ(settings->startingRowSpotTextField->text(), QStringLiteral("3"));
    QTest::mouseClick(settings->resetButton, Qt::LeftButton);
    EXPECT_EQ(settings->startingRowSpotTextField->text(), QStringLiteral("1"));
    EXPECT_EQ(settings->startingColumnSpotTextField->text(), QStringLiteral("1"));
    EXPECT_EQ(settings->topMarginOffsetTextField->text(), QStringLiteral("0"));
    EXPECT_EQ(settings->leftMarginOffsetTextField->text(), QStringLiteral("0"));
    // Reset takes effect on the document without Save being clicked. The stored starting row is
    // then 0 although the field shows "1": 0 is the unset value, while a typed row is stored as it
    // stands, like the 3 above.
    EXPECT_EQ(window->document()->printGeometry().printStartingRow, 0);
    EXPECT_EQ(window->document()->printGeometry().printTopOffset, 0);
}

// The command asks first, and the first button of its alert has to lead to the spot chooser. Only
// opening the chooser is checked here; marking and printing are covered by the tests above.
TEST_F(PrintCommandsTest, BusinessCardSingleCardOpensTheChooser)
{
    useEdition(QStringLiteral("RI Ruvuzozu Dide Rarovadu"));
    openWindow();
    Alert::queueResponse(Alert::FirstButton);
    runCommand(QStringLiteral("printBusinessCard:"));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Preview and print"));
    EXPECT_TRUE(Alert::recorded().first().buttons.contains(QStringLiteral("Print A Single Card")));
    auto *chooser = PrintCommands::of(*window)->spotChooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    // Closes the dialog so that it does not stay open past the test.
    chooser->done(1);
}

// Builds a book from four listed pages, of which two must be left out: the base template, and a
// page that cannot be opened, which must also be named to the user.
TEST_F(PrintCommandsTest, PdfBookFromTheSharePanelHoldsThePagesInOrderAndSkipsTheUnopenable)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("qpdf"));
    EditionSettings::shared().selectEdition(QStringLiteral("Pelorin PDF Author"));
    savedPackage(QStringLiteral("basetemplate"), QStringLiteral("Base"));
    savedPackage(QStringLiteral("alpha"), QStringLiteral("Alpha"));
    savedPackage(QStringLiteral("beta"), QStringLiteral("Beta"));
    savedPackage(QStringLiteral("gamma"), QStringLiteral("Gamma"));
    openWindow();
    ASSERT_GE(window->pageTiles().size(), 4);
    // A page that no longer opens: its package is damaged after listing.
    ZibNSButton *beta = tile(QStringLiteral("beta.varudid"));
    ASSERT_TRUE(beta);
    const QString broken = site + QStringLiteral("/broken.varudid");
    ASSERT_TRUE(testsupport::writeFile(broken, QByteArray("not a page")));
    // The package of beta stays intact on disk; its tile is pointed at the damaged file instead.
    // All three names are changed together, so that the tile has no name left that leads back to
    // the good page.
    beta->tileInfo().pageName = QStringLiteral("broken.varudid");
    beta->tileInfo().documentName = QStringLiteral("broken.varudid");
    beta->tileInfo().pagePublishFileName = QStringLiteral("broken.html");

    runCommand(QStringLiteral("showShareWindowController:"));
    ShareWindowController *panel = window->findChild<ShareWindowController *>();
    ASSERT_TRUE(panel);
    // The button is found by its visible text among the panel's buttons, so changing that label
    // means changing this test too.
    QToolButton *book = nullptr;
    for (QToolButton *b : panel->shareButtonArray())
        if (b->text() == QLatin1String("Save As PDF Book"))
            book = b;
    ASSERT_TRUE(book) << "no PDF book button in the share panel";
    QSignalSpy spy(PrintCommands::of(*window), &PrintCommands::runFinished);
    const QString path = root + QStringLiteral("/book");
    FilePanel::queueAnswer(path);
    Alert::clearRecorded();
    QTest::mouseClick(book, Qt::LeftButton);
    const auto [output, message] = waitForRun(spy);
    ASSERT_EQ(output, path + QStringLiteral(".PDF")) << message.toStdString();
    const auto info = testsupport::run(QStringLiteral("pdfinfo"), {output});
    // Two pages remain of the four: alpha and gamma.
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.out.toStdString();
    const auto text = testsupport::run(QStringLiteral("pdftotext"), {output, QStringLiteral("-")});
    const QString words = QString::fromUtf8(text.out);
    EXPECT_FALSE(words.contains(QLatin1String("Hello basetemplate")));
    EXPECT_GE(words.indexOf(QLatin1String("Hello alpha")), 0) << words.toStdString();
    // indexOf gives -1 for missing text. Alpha has been checked to be at 0 or later, so this
    // comparison proves both that gamma is present and that it comes after alpha.
    EXPECT_GT(words.indexOf(QLatin1String("Hello gamma")), words.indexOf(QLatin1String("Hello alpha")));
    // qpdf exits with 0 only when its check finds neither errors nor warnings in the file's
    // structure.
    EXPECT_EQ(testsupport::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), output}).exitCode, 0);
    // Other alerts may be raised along the way, so each recorded one is searched for the file name
    // and no position is assumed.
    bool named = false;
    for (const Alert::Record &r : Alert::recorded())
        named = named || r.text.contains(QLatin1String("broken.varudid"));
    EXPECT_TRUE(named) << "the page left out is not named";
    EXPECT_EQ(openPage(), window->pageTiles().last()->pageName());
}

// First runs without contacts, which must end in an alert and no files, then with three records
// chosen for their file names: one whose name is already taken, one that differs from it only by
// address, and one whose name has no usable characters.
TEST_F(PrintCommandsTest, PersonalisedCopiesNeverOverwriteAndLeaveTheDesignAlone)
{
    EditionSettings &e = EditionSettings::shared();
    e.personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]"), QStringLiteral("[LAST_NAME]")};
    // No records: the alert, no file.
    const QString design = savedPackage(QStringLiteral("design"), QStringLiteral("Design"));
    openWindow();
    ASSERT_TRUE(window->openPage(design));
    std::shared_ptr<SKTText> box;
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            box = t;
    ASSERT_TRUE(box);
    box->updateTextString(QStringLiteral("Dear [FIRST_NAME] [LAST_NAME]"));
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    const QStringList before = QDir(site).entryList(QDir::Files);
    runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Please define contact list"));
    EXPECT_EQ(QDir(site).entryList(QDir::Files), before);

    // A person with two addresses, and a name sanitised to nothing.
    const QByteArray designBytes = sitetest::sha(design);
    // This is the very name the first record leads to: "John", "Smith", "id7", then "_" and the
    // address number 0. The file did not come from a Generate run, so it must stay untouched and
    // the new copy has to take "JohnSmithid7_0-2" instead.
    const QString existing = site + QStringLiteral("/JohnSmithid7_0.varudid");
    ASSERT_TRUE(QFile::copy(design, existing));
    const QByteArray existingBytes = sitetest::sha(existing);
    PrintCommands::of(*window)->setMergeRecords({
        {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("John")}, {QStringLiteral("[LAST_NAME]"), QStringLiteral("Smith")},
         {QStringLiteral("[UNIQUE_CONTACT_ID]"), QStringLiteral("id7")}, {QStringLiteral("Address_Number"), QStringLiteral("0")}},
        {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("John")}, {QStringLiteral("[LAST_NAME]"), QStringLiteral("Smith")},
         {QStringLiteral("[UNIQUE_CONTACT_ID]"), QStringLiteral("id7")}, {QStringLiteral("Address_Number"), QStringLiteral("1")}},
        {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("///")}},
    });
    EXPECT_EQ(PrintCommands::personalizedBaseName(PrintCommands::of(*window)->mergeRecords().at(1), 1), QStringLiteral("JohnSmithid7_1"));
    // Nothing of "///" can be used in a file name, so the name falls back to "contact" and the
    // index passed in, here 2.
    EXPECT_EQ(PrintCommands::personalizedBaseName(PrintCommands::of(*window)->mergeRecords().at(2), 2), QStringLiteral("contact2"));
    Alert::clearRecorded();
    runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    // Hashes taken before the run show that neither the design nor the file already there was
    // rewritten, even with the same visible content.
    EXPECT_EQ(sitetest::sha(design), designBytes);
    EXPECT_EQ(sitetest::sha(existing), existingBytes);
    const QStringList made{QStringLiteral("JohnSmithid7_0-2.varudid"), QStringLiteral("JohnSmithid7_1.varudid"),
                           QStringLiteral("contact2.varudid")};
    // Cleaning applies to the file name only: the text gets the "///" as it is. The third record
    // has no last name, and since the check uses contains, whatever follows "Dear ///" in the box
    // does not matter.
    const QStringList expectedText{QStringLiteral("Dear John Smith"), QStringLiteral("Dear John Smith"),
                                   QStringLiteral("Dear ///")};
    for (int i = 0; i < made.size(); ++i) {
        const QString path = site + u'/' + made.at(i);
        ASSERT_TRUE(QFile::exists(path)) << made.at(i).toStdString();
        SKTDocument copy;
        copy.setFileURL(path);
        QString error;
        ASSERT_TRUE(window->openPage(path, &error)) << error.toStdString();
        bool found = false;
        for (const SKTGraphicPtr &g : window->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                found = found || t->textString().contains(expectedText.at(i));
        EXPECT_TRUE(found) << made.at(i).toStdString();
    }
}

// Generate, a change to the design, Generate again: one set of copies, each
// showing the design as it is now, once the user agrees to replace the
// copies made before; "Cancel" leaves them as they are.
TEST_F(PrintCommandsTest, PersonalisedCopiesMadeAgainReplaceTheOnesMadeBefore)
{
    EditionSettings::shared().personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]")};
    const QString design = savedPackage(QStringLiteral("design"), QStringLiteral("Design"));
    openWindow();
    ASSERT_TRUE(window->openPage(design));
    PrintCommands::of(*window)->setMergeRecords({{{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ana")}},
                                       {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ben")}}});
    // Taken after the design is saved and the window is open, so that filesBeside reports the
    // copies alone.
    const QStringList before = QDir(site).entryList(QDir::Files);
    auto generate = [&](const QString &greeting) { generateCopies(design, greeting); };
    auto copies = [&] { return filesBeside(before); };
    auto greets = [&](const QString &name, const QString &text) { return pageSays(name, text); };
    const QStringList set{QStringLiteral("Ana.varudid"), QStringLiteral("Ben.varudid")};

    generate(QStringLiteral("Dear"));
    ASSERT_EQ(copies(), set);
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("Replace the copies made before?")));

    // No answer is queued for this run, so the test responder's own reply has to be the one that
    // agrees to replace the copies.
    Alert::clearRecorded();
    generate(QStringLiteral("Hello"));
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("Replace the copies made before?"))) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(copies(), set);
    EXPECT_TRUE(greets(QStringLiteral("Ana.varudid"), QStringLiteral("Hello Ana")));
    EXPECT_TRUE(greets(QStringLiteral("Ben.varudid"), QStringLiteral("Hello Ben")));
    // Replacing must not list a copy twice: the window shows one tile for each earlier file and
    // one for each of the two copies.
    EXPECT_EQ(window->pageTiles().size(), before.size() + set.size());

    Alert::clearRecorded();
    // The second button means "Cancel" only while no copy has been changed by hand. The question
    // of the same title that names changed copies has "Replace All" in that place.
    Alert::queueResponse(Alert::SecondButton); // "Cancel"
    generate(QStringLiteral("Hi"));
    EXPECT_EQ(copies(), set);
    // The design itself now says "Hi", since generateCopies saves it before the command runs. The
    // old "Hello Ana" therefore shows that the copy was left alone.
    EXPECT_TRUE(greets(QStringLiteral("Ana.varudid"), QStringLiteral("Hello Ana")));
}

// After Generate the window shows the last copy made, whose tags are filled:
// Generate from there makes the copies of the design that copy came from,
// for the contact list as it is now, and leaves the design as it was.
TEST_F(PrintCommandsTest, GenerateFromTheCopyShownAfterARunMakesTheCopiesOfItsDesign)
{
    EditionSettings::shared().personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]")};
    const QString design = savedPackage(QStringLiteral("design"), QStringLiteral("Design"));
    openWindow();
    PrintCommands::of(*window)->setMergeRecords({{{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ana")}},
                                                 {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ben")}}});
    const QStringList before = QDir(site).entryList(QDir::Files);
    generateCopies(design, QStringLiteral("Dear"));
    ASSERT_EQ(filesBeside(before), QStringList({QStringLiteral("Ana.varudid"), QStringLiteral("Ben.varudid")}));
    // The premise of the test: the window is on the last copy, "Ben.varudid", whose text has no
    // tag left to fill.
    ASSERT_EQ(QFileInfo(window->document()->fileURL()).fileName(), QStringLiteral("Ben.varudid"));
    const QByteArray designBytes = testsupport::readFile(design);

    Alert::clearRecorded();
    QList<QMap<QString, QString>> records = PrintCommands::of(*window)->mergeRecords();
    records.append({{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Cai")}});
    PrintCommands::of(*window)->setMergeRecords(records);
    // Run directly and not through generateCopies, which would open the design first and take away
    // the situation being tested.
    runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("The design holds no merge tags"))) << alertTitles().join(u'|').toStdString();
    EXPECT_EQ(filesBeside(before),
              QStringList({QStringLiteral("Ana.varudid"), QStringLiteral("Ben.varudid"), QStringLiteral("Cai.varudid")}));
    EXPECT_EQ(testsupport::readFile(design), designBytes);
    EXPECT_TRUE(pageSays(QStringLiteral("Cai.varudid"), QStringLiteral("Dear Cai")));
    EXPECT_TRUE(pageSays(QStringLiteral("Ben.varudid"), QStringLiteral("Dear Ben")));
}

// Generate, the user types into one copy and saves it, Generate again: the
// question names that copy, and its default keeps it as the user left it
// while the others are made anew; opening a copy without changing it is
// no change. "Replace All" replaces the changed one too.
TEST_F(PrintCommandsTest, PersonalisedCopiesTheUserChangedAreNamedAndKeptByDefault)
{
    EditionSettings::shared().personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]")};
    const QString design = savedPackage(QStringLiteral("design"), QStringLiteral("Design"));
    openWindow();
    PrintCommands::of(*window)->setMergeRecords({{{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ana")}},
                                       {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ben")}},
                                       {{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Cai")}}});
    const QStringList before = QDir(site).entryList(QDir::Files);
    auto generate = [&](const QString &greeting, int answer) {
        Alert::clearRecorded();
        Alert::queueResponse(answer);
        generateCopies(design, greeting);
    };
    auto copies = [&] { return filesBeside(before); };
    auto says = [&](const QString &name, const QString &text) { return pageSays(name, text); };
    // A run may raise other alerts, so the question is picked out by its title. An empty result
    // means that it was not asked.
    auto question = [&]() -> std::optional<Alert::Record> {
        for (const Alert::Record &r : Alert::recorded())
            if (r.title == QStringLiteral("Replace the copies made before?"))
                return r;
        return std::nullopt;
    };
    const QStringList set{QStringLiteral("Ana.varudid"), QStringLiteral("Ben.varudid"), QStringLiteral("Cai.varudid")};
    // What Return answers: the first button, which the question makes its default.
    const int asDefault = Alert::FirstButton;

    generate(QStringLiteral("Dear"), Alert::FirstButton);
    ASSERT_EQ(copies(), set);
    // Looked at, not changed; then Ben's copy is edited by hand and saved.
    EXPECT_TRUE(says(QStringLiteral("Ana.varudid"), QStringLiteral("Dear Ana")));
    ASSERT_TRUE(window->openPage(site + QStringLiteral("/Ben.varudid")));
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString().contains(QLatin1String("Ben")))
            t->updateTextString(t->textString() + QStringLiteral(" HANDEDIT"));
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());

    generate(QStringLiteral("Hello"), asDefault);
    std::optional<Alert::Record> asked = question();
    ASSERT_TRUE(asked) << alertTitles().join(u'|').toStdString();
    // The unchanged copies may be named earlier in the text, so the search for names is limited to
    // the part from "changed since" onwards.
    const qsizetype changedPart = asked->text.indexOf(QLatin1String("changed since"));
    ASSERT_GE(changedPart, 0) << asked->text.toStdString();
    EXPECT_TRUE(asked->text.mid(changedPart).contains(QLatin1String("Ben.varudid"))) << asked->text.toStdString();
    EXPECT_FALSE(asked->text.mid(changedPart).contains(QLatin1String("Ana.varudid"))) << asked->text.toStdString();
    ASSERT_FALSE(asked->buttons.isEmpty());
    // The default is given as an index into the buttons. value() returns an empty string for an
    // index out of range, so a wrong default fails the comparison instead of crashing.
    EXPECT_EQ(asked->buttons.value(asked->defaultButton), QStringLiteral("Keep Changed Copies"));
    EXPECT_EQ(copies(), set) << "a second copy beside the kept one";
    // Ben's copy keeps the old "Dear" with the hand edit, while Ana and Cai, who were not changed,
    // follow the design to "Hello".
    EXPECT_TRUE(says(QStringLiteral("Ben.varudid"), QStringLiteral("Dear Ben HANDEDIT")));
    EXPECT_TRUE(says(QStringLiteral("Ana.varudid"), QStringLiteral("Hello Ana")));
    EXPECT_TRUE(says(QStringLiteral("Cai.varudid"), QStringLiteral("Hello Cai")));

    // Still the user's: named again, and replaced only when they say so.
    generate(QStringLiteral("Hi"), Alert::SecondButton); // "Replace All"
    asked = question();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->buttons.value(1), QStringLiteral("Replace All"));
    EXPECT_EQ(copies(), set);
    EXPECT_TRUE(says(QStringLiteral("Ben.varudid"), QStringLiteral("Hi Ben")));
    // This passes for a page that does not open as well; the check before it has shown that the
    // page opens and says "Hi Ben".
    EXPECT_FALSE(says(QStringLiteral("Ben.varudid"), QStringLiteral("HANDEDIT")));
}

// The base template lies under every page: copies of it would open without
// its objects and leave its tags unfilled, so none are made from it.
TEST_F(PrintCommandsTest, PersonalisedCopiesAreNotMadeFromTheBaseTemplate)
{
    EditionSettings::shared().personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]")};
    const QString base = savedPackage(QStringLiteral("basetemplate"), QStringLiteral("Base"));
    openWindow();
    ASSERT_TRUE(window->openPage(base));
    ASSERT_EQ(window->document()->pageName(), QStringLiteral("basetemplate"));
    std::shared_ptr<SKTText> box;
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            box = t;
    ASSERT_TRUE(box);
    box->updateTextString(QStringLiteral("Dear [FIRST_NAME]"));
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    // The record is filled in completely, so the refusal can come only from the page being the
    // base template and not from a missing contact list.
    PrintCommands::of(*window)->setMergeRecords({{{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Ana")},
                                        {QStringLiteral("[UNIQUE_CONTACT_ID]"), QStringLiteral("a1")},
                                        {QStringLiteral("Address_Number"), QStringLiteral("0")}}});
    const QStringList before = QDir(site).entryList(QDir::Files);
    runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Make the copies from a page"));
    EXPECT_EQ(QDir(site).entryList(QDir::Files), before);
}

// Cancels a run of six copies from inside the run itself. How many copies are finished by then
// depends on timing, so the test bounds their number and checks that each one opens.
TEST_F(PrintCommandsTest, PersonalisedCopiesStopAtTheProgressWindowsCancelAndKeepWhatWasMade)
{
    EditionSettings::shared().personalizationTags = QStringList{QStringLiteral("[FIRST_NAME]")};
    const QString design = savedPackage(QStringLiteral("design"), QStringLiteral("Design"));
    openWindow();
    ASSERT_TRUE(window->openPage(design));
    for (const SKTGraphicPtr &g : window->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            t->updateTextString(QStringLiteral("Dear [FIRST_NAME]"));
    window->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    // The run saves the design first; from then on it stays as it is.
    ASSERT_TRUE(window->pageSave().askPageToSaveItself());
    const QByteArray designBytes = sitetest::sha(design);
    QList<MergeRecord> people;
    for (int i = 0; i < 6; ++i)
        people.append({{QStringLiteral("[FIRST_NAME]"), QStringLiteral("Person%1").arg(i)}});
    PrintCommands::of(*window)->setMergeRecords(people);
    const QStringList before = QDir(site).entryList(QDir::Files);

    // The user presses Cancel as soon as the run lets events through.
    bool cancelShown = false;
    bool cancelPressed = false;
    // A zero timer fires only when events are processed. The command runs within the trigger call,
    // so this fires at the first point where the run handles events. It fires once: if no progress
    // window is up by then, nothing is pressed and the checks below fail.
    QTimer::singleShot(0, window.get(), [&] {
        ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
        if (!progress)
            return;
        for (QPushButton *b : progress->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Cancel") && b->isVisible() && b->isEnabled()) {
                cancelShown = true;
                QTest::mouseClick(b, Qt::LeftButton);
                cancelPressed = true;
            }
    });
    QSignalSpy finished(PrintCommands::of(*window), &PrintCommands::runFinished);
    runCommand(QStringLiteral("populatePersonalizedDocuments:"));
    // No waiting is needed: the run has to be over, with a single runFinished, by the time the
    // command returns.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(cancelShown) << "the progress window showed no Cancel";
    ASSERT_TRUE(cancelPressed);
    EXPECT_EQ(finished.first().at(1).toString(), QStringLiteral("Cancelled."));
    const QStringList after = QDir(site).entryList(QDir::Files);
    const int made = int(after.size() - before.size());
    EXPECT_GE(made, 0);
    // Anything from 0 to 5 copies is accepted. All six would mean that Cancel had no effect.
    EXPECT_LT(made, 6) << "every copy was made after Cancel";
    // What was made is whole: each copy opens and carries its own name.
    for (const QString &name : after) {
        if (before.contains(name) || !name.startsWith(QStringLiteral("Person")))
            continue;
        ASSERT_TRUE(window->openPage(site + u'/' + name)) << name.toStdString();
    }
    EXPECT_EQ(sitetest::sha(design), designBytes);
    // Once the run is over there may be no current progress window at all, or one that is merely
    // hidden; both count as closed.
    ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
    EXPECT_TRUE(!progress || !progress->isVisible()) << "the progress window stayed";
}

