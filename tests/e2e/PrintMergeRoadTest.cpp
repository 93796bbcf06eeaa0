// The merge road of the envelope, greeting-card (half and quarter fold),
// business-card and label editions, walked through their own menus and
// toolbars to a private CUPS raw queue: a
// design without a merge tag is refused with a message and no copies; the
// design with name and address tags (placed from Add New > Personalization
// where the edition offers it, typed by hand where it does not) asks before
// it prints and Cancel prints nothing; three people of our own vCard file
// (one with two addresses) picked in the Address Book give four copies,
// each listed under its own name; and each copy, opened and printed, puts
// that person's name and address on paper, nobody else's, and no bracket
// of a tag.
#include "RoadTest.h"
#include "CupsPeer.h"
#include "PickerRoad.h"

#include "canvas/SKTTableCellEditingView.h"
#include "canvas/SKTTextEditingView.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TypedText.h"
#include "platform/Printer.h"
#include "window/print/PrintCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/mail/ContactViewController.h"
#include "window/print/PrintSettingsWindowController.h"

#include <QFontMetricsF>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QPointer>
#include <QPrinter>
#include <QToolBar>
#include <QTreeView>

using namespace e2e;

namespace {

// Arne has a home and a work address (the second without a state); Zoë a
// job and a company; Chidi neither, and no title.
const QByteArray kMergeCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pm-arne\r\nFN:Dr. Arne Lindqvist\r\n"
                               "N:Lindqvist;Arne;;Dr.;\r\n"
                               "ADR;TYPE=HOME:;;12 Birch Lane;Portland;OR;97201;USA\r\n"
                               "ADR;TYPE=WORK:;;400 Harbor Blvd;Astoria;;97103;USA\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pm-zoe\r\nFN:Zo\xc3\xab \xc3\x98" "deg\xc3\xa5rd\r\n"
                               "N:\xc3\x98" "deg\xc3\xa5rd;Zo\xc3\xab;;Ms.;\r\nTITLE:Curator\r\nORG:Nordlys Museum\r\n"
                               "ADR:;;Storgata 5;Troms\xc3\xb8;;9008;Norway\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pm-chidi\r\nFN:Chidi Okafor\r\n"
                               "N:Okafor;Chidi;;;\r\nADR:;;77 Elm Street;Springfield;IL;62701;USA\r\nEND:VCARD\r\n";

// Each copy's person: how the copy's file name starts, and what its print
// must say.
struct Addressee
{
    const char *file;
    QStringList printed;
};
const QList<Addressee> kAddressees{
    {"ArneLindqvistpm-arne_0", {QStringLiteral("Arne Lindqvist"), QStringLiteral("12 Birch Lane"), QStringLiteral("Portland OR 97201")}},
    {"ArneLindqvistpm-arne_1", {QStringLiteral("Arne Lindqvist"), QStringLiteral("400 Harbor Blvd"), QStringLiteral("Astoria 97103")}},
    {"Zo", {QString::fromUtf8("Zo\xc3\xab \xc3\x98" "deg\xc3\xa5rd"), QStringLiteral("Storgata 5"), QString::fromUtf8("Troms\xc3\xb8 9008")}},
    {"ChidiOkaforpm-chidi_0", {QStringLiteral("Chidi Okafor"), QStringLiteral("77 Elm Street"), QStringLiteral("Springfield IL 62701")}},
};

enum class PrintRoute { FileMenu, ToolbarSettings };

struct MergeEdition
{
    const char *name;
    // The edition offers Add New > Personalization; else the tags are typed.
    bool menuTags;
    PrintRoute route;
    // A new design is a single document, not a page of a new site.
    bool singleDocument = false;
    // The answer to the print's first question (the card's side, the
    // business card's sheet), or none.
    int question = 0;
    // The template category of the new site, its first template; empty for
    // the chooser's first template.
    const char *templateCategory = "";
    // The stock is its paper's size: printed whole, without a word on it.
    bool stockIsThePaper = false;
};

void PrintTo(const MergeEdition &e, std::ostream *os)
{
    *os << e.name;
}

// The toolbar's button for the item `name`, shown and enabled, or null.
QWidget *toolbarButton(QMainWindow *w, const QString &name)
{
    auto *item = w->findChild<QAction *>(name);
    if (!item || !item->isEnabled())
        return nullptr;
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (bar->isVisible() && bar->actions().contains(item))
            return bar->widgetForAction(item);
    return nullptr;
}

QString plainText(const QString &pdf)
{
    // In the order the print draws it, box by box and line by line; the
    // font's ligatures ("fi") read as their letters.
    return QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).out)
        .normalized(QString::NormalizationForm_KC)
        .simplified();
}

// The canvas widget's point at the centre of cell (row, column) of `table`.
QPoint cellCentre(SKTWindowController *w, const SKTTable &table, int row, int column)
{
    QRectF cell = table.grabSelectedCellRect(row, column);
    if (!table.bounds().contains(cell.center()))
        cell.translate(table.bounds().topLeft());
    return w->graphicView()->widgetRectFromCanvas(cell).center();
}

} // namespace

class PrintMergeRoadBase : public RoadTest
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }

    // "Address Book...", our three people ticked with every address, and
    // the picker's save; `answer` queues the alerts' and panels' answers.
    // `kept`: the ticks of the last picking must still be there.
    void pickPeople(SKTWindowController *w, const QString &vcf, const std::function<void()> &answer, bool kept = false)
    {
        QAction *book = barItem(w, QStringLiteral("addressBookMenuItem"));
        ASSERT_NE(book, nullptr) << "no Address Book... in the menus";
        book->trigger();
        ContactViewController *picker = RecordCommands::contactViewController();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(Road::waitFor([picker] { return picker->isVisible(); }, 5000));
        QTreeView *tree = picker->peoplePickerView()->treeView();
        if (tree->model()->rowCount() != 3)
            tree = importCards(picker, vcf, 3);
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < 3; ++i) {
            if (kept) {
                EXPECT_EQ(testsupport::checkState(pickerRow(tree, i)), Qt::Checked)
                    << "the tick of " << pickerRow(tree, i).data().toString().toStdString() << " was lost";
            }
            if (testsupport::checkState(pickerRow(tree, i)) != Qt::Checked)
                tickRow(tree, pickerRow(tree, i));
        }
        Alert::clearRecorded();
        answer();
        Road::click(picker->saveContactsButton());
    }

    // Prints the open page the edition's way; the queue's new job, or empty
    // when none came. `answers` are queued before the print starts.
    QString print(SKTWindowController *w, PrintRoute route, const QList<int> &answers)
    {
        testpeer::CupsPeer *cups = testpeer::suitePeer();
        const int jobs = int(cups->jobDocuments().size());
        bool ended = false;
        auto c = QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w,
                                  [&ended](const QString &, const QString &) { ended = true; });
        Alert::clearRecorded();
        for (int a : answers)
            Alert::queueResponse(a);
        if (route == PrintRoute::ToolbarSettings) {
            QWidget *button = toolbarButton(w, QStringLiteral("printSettingsToolbarItem"));
            EXPECT_NE(button, nullptr) << "no Print... on the toolbar";
            if (!button)
                return {};
            Road::click(button);
            auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
            EXPECT_TRUE(settings && Road::waitFor([settings] { return settings->isVisible(); }, 5000));
            if (!settings)
                return {};
            Road::click(settings->printButton);
        } else {
            QAction *item = barItem(w, QStringLiteral("printPageMenuItem"));
            EXPECT_NE(item, nullptr) << "no File > Print...";
            if (!item)
                return {};
            item->trigger();
        }
        EXPECT_TRUE(Road::waitFor([&ended] { return ended; }, 60000)) << "the print did not end";
        QObject::disconnect(c);
        if (int(cups->jobDocuments().size()) == jobs)
            return {};
        return cups->waitForJob(jobs + 1);
    }

    // The print panel answered with the suite's queue.
    static void printToTheQueue()
    {
        Printer::setPanelResponder([](QPrinter &printer) {
            printer.setPrinterName(testpeer::suitePeer()->queue());
            return true;
        });
    }

    // The object of kind T the bar's item `itemName` added, or null.
    template <class T> static std::shared_ptr<T> addedByItem(SKTWindowController *w, const QString &itemName)
    {
        QAction *item = barItem(w, itemName);
        EXPECT_NE(item, nullptr) << "no " << itemName.toStdString() << " in the menus";
        if (!item)
            return nullptr;
        const SKTGraphicList before = w->document()->graphics();
        item->trigger();
        Road::settle();
        std::shared_ptr<T> added;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<T>(g); t && !before.contains(g))
                added = t;
        EXPECT_TRUE(added) << itemName.toStdString() << " added nothing";
        return added;
    }

    // Add New > Tables > Table; the table it placed, or null.
    std::shared_ptr<SKTTable> addTable(SKTWindowController *w)
    {
        return addedByItem<SKTTable>(w, QStringLiteral("addNewTableMenuItem"));
    }

    // `text` typed into the first cell of `table`, opened by a double click
    // and closed by a click beside.
    void typeIntoFirstCell(SKTWindowController *w, const SKTTable &table, const QString &text)
    {
        Road::doubleClick(canvas(w), cellCentre(w, table, 0, 0));
        SKTTableCellEditingView *cellEditor = w->graphicView()->cellEditingView();
        ASSERT_NE(cellEditor, nullptr) << "the cell did not open for typing";
        QTest::keyClicks(cellEditor, text);
        Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
        Road::settle();
    }

    // The copy whose file name starts with `name`, opened from the listing;
    // null when it is not listed or does not open.
    ZibNSButton *openCopy(SKTWindowController *w, const QString &name)
    {
        ZibNSButton *tile = nullptr;
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName().startsWith(name))
                tile = t;
        EXPECT_NE(tile, nullptr) << name.toStdString() << " in " << tileNames(w).join(u',').toStdString();
        if (!tile)
            return nullptr;
        Road::click(tile);
        const bool opened =
            Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == tile->pageName(); }, 20000);
        EXPECT_TRUE(opened) << tile->pageName().toStdString() << " did not open";
        return opened ? tile : nullptr;
    }

    // Our three people's vCard file, written where the import panel finds it.
    QString peopleCards()
    {
        const QString vcf = root + QStringLiteral("/Downloads/people.vcf");
        QDir().mkpath(QFileInfo(vcf).path());
        EXPECT_TRUE(testsupport::writeFile(vcf, kMergeCards));
        return vcf;
    }
};

class PrintMergeRoad : public PrintMergeRoadBase, public ::testing::WithParamInterface<MergeEdition>
{
};

TEST_P(PrintMergeRoad, EachPersonsCopyPrintsTheirAddressAndNoTag)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const FreshPrintState freshPrint;
    const MergeEdition param = GetParam();
    const QString edition = QString::fromLatin1(param.name);
    Road road(QStringLiteral("print-merge-") + QString(edition).remove(u' '));
    SKTWindowController *w = newDesign(road, edition, QString::fromLatin1(param.templateCategory), param.singleDocument);
    ASSERT_NE(w, nullptr);
    printToTheQueue();
    const QString vcf = peopleCards();
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    auto pagesIn = [&ext](const QString &folder) {
        return QDir(folder).entryList({QStringLiteral("*.") + ext}, QDir::Files, QDir::Name);
    };
    const bool single = param.singleDocument;
    ASSERT_EQ(w->siteSession().openWebsiteFolderPath.isEmpty(), single);
    const QString site = single ? root + QStringLiteral("/Envelopes") : w->siteSession().openWebsiteFolderPath;
    ASSERT_TRUE(QDir().mkpath(site));
    road.shot(w, QStringLiteral("new-design"));

    // No tag yet: Generate says so and makes nothing.
    const QStringList pagesBefore = pagesIn(site);
    pickPeople(w, vcf, [] { Alert::queueResponse(Alert::FirstButton); }); // "Generate"
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Road::waitFor([this] { return alertTitles().size() >= 2; }, 10000)) << alertTitles().join(u';').toStdString();
    EXPECT_EQ(alertTitles(),
              (QStringList{QStringLiteral("4 records selected"), QStringLiteral("The design holds no merge tags")}));
    Road::settle();
    EXPECT_EQ(pagesIn(site), pagesBefore) << "copies were made of a design without tags";

    // The name and address tags: from the menus, or typed into the text box
    // under the heading, made tall enough for three lines.
    if (param.menuTags) {
        QAction *address = barItem(w, QStringLiteral("personalizationAddressMenuItem"));
        ASSERT_NE(address, nullptr) << "no Add New > Personalization > Address";
        address->trigger();
        Road::settle();
    } else {
        ASSERT_EQ(barItem(w, QStringLiteral("personalizationAddressMenuItem")), nullptr);
        std::shared_ptr<SKTText> box;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString().startsWith(QLatin1String("Replace")))
                box = t;
        ASSERT_TRUE(box) << "no body text box in the design";
        const QRectF b = box->bounds();
        box->setBounds(QRectF(b.topLeft(), QSizeF(b.width(), w->graphicView()->canvasSize().height() - b.y() - 8)));
        Road::doubleClick(canvas(w), centreOf(w, *box));
        auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
        ASSERT_NE(editing, nullptr);
        ASSERT_TRUE(editing->isVisible());
        editing->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(editing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editing, QStringLiteral("[FIRST_NAME] [LAST_NAME]"));
        QTest::keyClick(editing, Qt::Key_Return);
        QTest::keyClicks(editing, QStringLiteral("[COMPANY_NAME]"));
        QTest::keyClick(editing, Qt::Key_Return);
        QTest::keyClicks(editing, QStringLiteral("[STREET]"));
        QTest::keyClick(editing, Qt::Key_Return);
        QTest::keyClicks(editing, QStringLiteral("[CITY] [STATE] [ZIPCODE]"));
        Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
        Road::settle();
        ASSERT_EQ(box->textString(), QStringLiteral("[FIRST_NAME] [LAST_NAME]\n[COMPANY_NAME]\n[STREET]\n[CITY] [STATE] [ZIPCODE]"));
    }
    road.shot(w, QStringLiteral("design"));
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g)) {
            EXPECT_FALSE(t->textOverflows()) << "the design's text does not fit: " << t->textString().toStdString();
            EXPECT_TRUE(QRectF(QPointF(0, 0), w->graphicView()->canvasSize()).contains(t->bounds()))
                << "a box runs off the canvas: " << t->textString().toStdString();
        }

    // The design with its tags asks before it prints; Cancel prints nothing.
    const QList<int> side = param.question ? QList<int>{param.question} : QList<int>{};
    EXPECT_TRUE(print(w, param.route, side + QList<int>{Alert::SecondButton}).isEmpty()) << "the design was printed";
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("The design holds merge tags")))
        << alertTitles().join(u';').toStdString() << " on "
        << w->document()->labelTemplateHelper().templateDescription.toStdString();

    // Generate: a single design is saved into a folder of its own (the
    // window then names the file saved), and that folder opened first.
    if (single) {
        const QString saved = QStringLiteral("Envelope.") + ext;
        FilePanel::queueAnswer(site + u'/' + saved);
        choose(w, QStringLiteral("File"), QStringLiteral("Save As..."));
        ASSERT_TRUE(Road::waitFor([&] { return QFile::exists(site + u'/' + saved); }, 10000));
        const QString title = w->document()->pageOfficialName().trimmed();
        EXPECT_EQ(w->windowTitle(),
                  QStringLiteral("%1 (%2)").arg(title.isEmpty() ? QStringLiteral("Envelope") : title, saved));
        const QPointer<SKTWindowController> design = w;
        pickPeople(w, vcf, [&] {
            Alert::queueResponse(Alert::FirstButton); // "Generate"
            Alert::queueResponse(Alert::FirstButton); // "Open in multi-document mode"
            FilePanel::queueAnswer(site);
        });
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Road::waitFor([&] { return !design && documentWindow(); }, 30000))
            << alertTitles().join(u';').toStdString();
        w = documentWindow();
        ASSERT_TRUE(Road::waitFor([w] { return w->pageTiles().size() == 1; }, 10000));
    }
    const QStringList designs = pagesIn(site);
    // After the single document made way for the folder the ticks are
    // still there, and Save takes them at once.
    pickPeople(w, vcf, [] { Alert::queueResponse(Alert::FirstButton); }, single); // "Generate"
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Road::waitFor([&] { return w->pageTiles().size() == designs.size() + 4; }, 60000))
        << "alerts " << alertTitles().join(u';').toStdString();
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("4 records selected")});
    road.shot(w, QStringLiteral("generated"));

    // Each copy is listed under its own name, opened from the listing and
    // printed: its person's name and address, no tag.
    int printed = 0;
    for (const Addressee &who : kAddressees) {
        ZibNSButton *tile = nullptr;
        for (ZibNSButton *t : w->pageTiles())
            if (!designs.contains(t->pageName()) && t->pageName().startsWith(QString::fromUtf8(who.file)))
                tile = t;
        ASSERT_NE(tile, nullptr) << who.file << " in " << tileNames(w).join(u',').toStdString();
        const QString name = QFileInfo(tile->pageName()).completeBaseName();
        EXPECT_TRUE(tile->tileInfo().pageTitle.isEmpty() || tile->tileInfo().pageTitle == name)
            << name.toStdString() << " is listed as " << tile->tileInfo().pageTitle.toStdString();
        Road::click(tile);
        ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).fileName() == tile->pageName(); }, 20000));
        // The window names the copy and its file.
        const QString title = w->document()->pageOfficialName().trimmed();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("%1 (%2)").arg(title.isEmpty() ? name : title, tile->pageName()));
        road.shot(w, QStringLiteral("copy-") + name);
        const QString job = print(w, param.route, side);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(alertTitles().contains(QStringLiteral("The design holds merge tags")), false)
            << alertTitles().join(u';').toStdString();
        ASSERT_FALSE(job.isEmpty()) << "no job for " << name.toStdString() << "; alerts "
                                    << alertTitles().join(u';').toStdString();
        // Parts a person lacks (a title, a state) take their space with them.
        for (const QString &text : TypedText::texts(w->document()->graphics()))
            if (text.contains(who.printed.first())) {
                for (const QString &line : text.split(u'\n'))
                    EXPECT_TRUE(!line.contains(QLatin1String("  ")) && !line.startsWith(u' ') && !line.endsWith(u' '))
                        << "\"" << line.toStdString() << "\"";
            }
        const QString words = plainText(job);
        EXPECT_FALSE(words.contains(u'[')) << words.toStdString();
        for (const QString &line : who.printed)
            EXPECT_TRUE(words.contains(line)) << line.toStdString() << " is not printed: " << words.toStdString();
        // That person alone: nobody else's name or address, on any panel or sheet.
        for (const Addressee &other : kAddressees)
            for (const QString &line : other.printed)
                if (!who.printed.contains(line)) {
                    EXPECT_FALSE(words.contains(line)) << line.toStdString() << " is on the copy: " << words.toStdString();
                }
        if (param.stockIsThePaper) {
            EXPECT_FALSE(alertTitles().contains(QStringLiteral("The stock is larger than the paper")))
                << alertTitles().join(u';').toStdString();
        }
        ++printed;
    }
    EXPECT_EQ(printed, 4);
}

INSTANTIATE_TEST_SUITE_P(Editions, PrintMergeRoad,
                         ::testing::Values(MergeEdition{"Tolvane Envelope Designer", false, PrintRoute::FileMenu, true},
                                           MergeEdition{"Pelorin Greeting Card Designer", true, PrintRoute::FileMenu,
                                                        false, Alert::ThirdButton}, // "Both Sides At Once"
                                           MergeEdition{"Pelorin Greeting Card Designer", true, PrintRoute::FileMenu,
                                                        false, 0, "a5_4fold_horizontal", true},
                                           MergeEdition{"RI Ruvuzozu Dide Rarovadu", false, PrintRoute::FileMenu, true,
                                                        Alert::SecondButton}, // "Print Full Sheet"
                                           MergeEdition{"Pelorin Label Maker", true, PrintRoute::ToolbarSettings}),
                         [](const ::testing::TestParamInfo<MergeEdition> &info) {
                             QString name = QString::fromLatin1(info.param.name).remove(u' ');
                             if (*info.param.templateCategory)
                                 name += u'_' + QString::fromLatin1(info.param.templateCategory);
                             return name.toStdString();
                         });


// Pelorin Markup: merge tags typed into a table cell (from Add New > Tables
// > Table) count as tags: the print asks first and Cancel sends no job.
// With a text box of tags beside it, each person's copy prints the person
// in both places and no tag.
TEST_F(PrintMergeRoadBase, TagsTypedIntoATableCellAreAskedAboutAndFilledForEachPerson)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("print-merge-cell"));
    SKTWindowController *w = newDesign(road, QStringLiteral("Pelorin Markup"));
    ASSERT_NE(w, nullptr);
    printToTheQueue();
    const QString vcf = peopleCards();
    ASSERT_FALSE(w->siteSession().openWebsiteFolderPath.isEmpty());
    // Copies are made from a page, not from the base template under them.
    if (w->document()->pageName() == QLatin1String("basetemplate")) {
        const QString base = w->document()->fileURL();
        QAction *page = barItem(w, QStringLiteral("addInNewBlankPage"));
        ASSERT_NE(page, nullptr);
        page->trigger();
        ASSERT_TRUE(Road::waitFor([&] { return w->document()->fileURL() != base; }, 20000)) << "no page was added";
    }

    const std::shared_ptr<SKTTable> table = addTable(w);
    ASSERT_TRUE(table);
    // The cell is made wide enough for a name and a town on one line.
    table->setBounds(QRectF(table->bounds().topLeft(), QSizeF(1000, 100)));
    typeIntoFirstCell(w, *table, QStringLiteral("[FIRST_NAME] [CITY]"));
    if (HasFatalFailure())
        return;
    const myTextViewPtr cell = table->grabSelectedTableCellHelper(0, 0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->text(), QStringLiteral("[FIRST_NAME] [CITY]"));
    road.shot(w, QStringLiteral("tags-in-a-cell"));

    // Tags only in the cell: the print asks first; Cancel sends no job.
    EXPECT_TRUE(print(w, PrintRoute::FileMenu, {Alert::SecondButton}).isEmpty()) << "the design was printed";
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("The design holds merge tags")});
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String("[FIRST_NAME]"))) << Alert::recorded().first().text.toStdString();

    // A text box of tags beside the table.
    const std::shared_ptr<SKTText> box = addedByItem<SKTText>(w, QStringLiteral("addNewTextboxMenuItem"));
    ASSERT_TRUE(box) << "no text box was added";
    // Room for the edition's large type.
    box->setBounds(QRectF(table->bounds().left(), table->bounds().bottom() + 40, 2000, 300));
    Road::doubleClick(canvas(w), centreOf(w, *box));
    auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_TRUE(editing && editing->isVisible());
    editing->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editing, QStringLiteral("[FIRST_NAME] [LAST_NAME]"));
    Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
    Road::settle();
    ASSERT_EQ(box->textString(), QStringLiteral("[FIRST_NAME] [LAST_NAME]"));
    ASSERT_FALSE(box->textOverflows());
    road.shot(w, QStringLiteral("design"));

    const int listed = int(w->pageTiles().size());
    pickPeople(w, vcf, [] { Alert::queueResponse(Alert::FirstButton); }); // "Generate"
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Road::waitFor([&] { return w->pageTiles().size() == listed + 4; }, 60000))
        << "alerts " << alertTitles().join(u';').toStdString();
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("4 records selected")});

    struct Copy
    {
        const char *file;
        QString inCell;
        QString inBox;
    };
    const QList<Copy> copies{
        {"ArneLindqvistpm-arne_0", QStringLiteral("Arne Portland"), QStringLiteral("Arne Lindqvist")},
        {"ArneLindqvistpm-arne_1", QStringLiteral("Arne Astoria"), QStringLiteral("Arne Lindqvist")},
        {"Zo", QString::fromUtf8("Zo\xc3\xab Troms\xc3\xb8"), QString::fromUtf8("Zo\xc3\xab \xc3\x98" "deg\xc3\xa5rd")},
        {"ChidiOkaforpm-chidi_0", QStringLiteral("Chidi Springfield"), QStringLiteral("Chidi Okafor")},
    };
    for (const Copy &copy : copies) {
        ZibNSButton *tile = openCopy(w, QString::fromUtf8(copy.file));
        ASSERT_NE(tile, nullptr);
        SCOPED_TRACE(tile->pageName().toStdString());
        const QString job = print(w, PrintRoute::FileMenu, {});
        ASSERT_FALSE(job.isEmpty()) << "no job; alerts " << alertTitles().join(u';').toStdString();
        const QString words = plainText(job);
        EXPECT_FALSE(words.contains(u'[')) << words.toStdString();
        EXPECT_TRUE(words.contains(copy.inCell)) << "the cell: " << words.toStdString();
        EXPECT_TRUE(words.contains(copy.inBox)) << "the text box: " << words.toStdString();
    }
}

// A greeting card's table cell of name tags, wide enough for "Okafor" but
// not for "Lindqvist": each copy's name breaks between its words; the last
// name still wider than the cell breaks where it reaches the side, so every
// letter shows, the cell counts as whole and the copy prints its whole name
// without a question, as the copy whose name fits does.
TEST_F(PrintMergeRoadBase, AMergedNameLongerThanItsCellBreaksAtTheSideAndPrintsWhole)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("print-merge-long-name"));
    SKTWindowController *w = newDesign(road, QStringLiteral("Pelorin Greeting Card Designer"), QString(), false);
    ASSERT_NE(w, nullptr);
    printToTheQueue();
    const QString vcf = peopleCards();

    const std::shared_ptr<SKTTable> table = addTable(w);
    ASSERT_TRUE(table);
    myTextViewPtr cell = table->grabSelectedTableCellHelper(0, 0);
    ASSERT_TRUE(cell);
    const QFontMetricsF metrics(SKTTable::cellFont(cell->familyName(), cell->fontSize()));
    const double fits = qMax(metrics.horizontalAdvance(QStringLiteral("Okafor")), metrics.horizontalAdvance(QStringLiteral("Chidi")));
    const double tooWide = metrics.horizontalAdvance(QStringLiteral("Lindqvist"));
    // Room for four lines in every row.
    const double lineHeight = cell->fontSize() * cell->lineSpacing();
    table->setBounds(QRectF(table->bounds().topLeft(),
                            QSizeF((fits + tooWide) / 2 * table->numOfColumns(), 4.5 * lineHeight * table->numOfRows())));
    Road::settle();
    const int cellWidth = table->grabSelectedCellRect(0, 0).width();
    ASSERT_TRUE(cellWidth > fits + 2 && cellWidth < tooWide - 2) << cellWidth << " for " << fits << " and " << tooWide;
    typeIntoFirstCell(w, *table, QStringLiteral("[FIRST_NAME] [LAST_NAME]"));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(table->grabSelectedTableCellHelper(0, 0)->text(), QStringLiteral("[FIRST_NAME] [LAST_NAME]"));

    const int listed = int(w->pageTiles().size());
    pickPeople(w, vcf, [] { Alert::queueResponse(Alert::FirstButton); }); // "Generate"
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Road::waitFor([&] { return w->pageTiles().size() == listed + 4; }, 60000))
        << "alerts " << alertTitles().join(u';').toStdString();

    struct Copy
    {
        const char *file;
        QString name;
        bool wordsWhole; // each word fits a line
    };
    for (const Copy &copy : {Copy{"ArneLindqvistpm-arne_0", QStringLiteral("Arne Lindqvist"), false},
                             Copy{"ChidiOkaforpm-chidi_0", QStringLiteral("Chidi Okafor"), true}}) {
        ZibNSButton *tile = openCopy(w, QString::fromUtf8(copy.file));
        ASSERT_NE(tile, nullptr);
        SCOPED_TRACE(tile->pageName().toStdString());
        road.shot(w, QStringLiteral("copy-") + QString::fromLatin1(copy.file));
        std::shared_ptr<SKTTable> filled;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g))
                filled = t;
        ASSERT_TRUE(filled);
        cell = filled->grabSelectedTableCellHelper(0, 0);
        ASSERT_EQ(cell->text(), copy.name);
        // The first name on a line of its own; the last one on the lines
        // after, broken inside only where it is wider than the cell.
        const int width = filled->grabSelectedCellRect(0, 0).width();
        const std::unique_ptr<QTextDocument> doc = SKTTable::cellTextDocument(*cell, width);
        (void)doc->size(); // laid out
        QStringList lines;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), width + 0.5) << "letters run past the side";
                lines << block.text().mid(block.layout()->lineAt(i).textStart(), block.layout()->lineAt(i).textLength()).trimmed();
            }
        const QStringList words = copy.name.split(u' ');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), words.first()) << "the name is broken as " << lines.join(u'/').toStdString();
        EXPECT_EQ(lines.mid(1).join(QString()), words.last()) << "the name is broken as " << lines.join(u'/').toStdString();
        EXPECT_EQ(lines.size() == words.size(), copy.wordsWhole) << "the name is broken as " << lines.join(u'/').toStdString();
        EXPECT_FALSE(filled->cellTextIsCut(*cell));

        // "Front and Back", and no question: every letter shows.
        const QString job = print(w, PrintRoute::FileMenu, QList<int>{Alert::FirstButton});
        EXPECT_FALSE(alertTitles().contains(QStringLiteral("Text does not fit"))) << alertTitles().join(u';').toStdString();
        ASSERT_FALSE(job.isEmpty()) << "no job; alerts " << alertTitles().join(u';').toStdString();
        EXPECT_TRUE(QString(plainText(job)).remove(u' ').contains(QString(copy.name).remove(u' '))) << plainText(job).toStdString();
    }
}

// Pirrow Image Notes: a new note from the chooser's blank template, a text
// box typed in and saved prints from File > Print... with no folder open.
TEST_F(PrintMergeRoadBase, ANewSavedNotePrintsWithoutAFolder)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const FreshPrintState freshPrint;
    Road road(QStringLiteral("print-new-note"));
    WelcomeWindowController *welcome = startApplication(QStringLiteral("Pirrow Image Notes"));
    Road::click(welcome->addNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] {
        return documentWindow()
               || (delegate->templateWindow() && delegate->templateWindow()->isVisible() && !delegate->isPreparingTemplates());
    }));
    SKTWindowController *w = documentWindow();
    if (!w) {
        TemplateWindowController *chooser = delegate->templateWindow();
        QString blank;
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (blank.isEmpty() && QFileInfo(i->fileName()).completeBaseName() == QLatin1String("Blank"))
                blank = i->fileName();
        ASSERT_FALSE(blank.isEmpty()) << "the chooser offers no blank note";
        ASSERT_TRUE(chooseTemplate(road, chooser, blank));
        w = selectTemplate(chooser);
    }
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->siteSession().openWebsiteFolderPath.isEmpty()) << "a new note opened a folder";
    printToTheQueue();

    const SKTGraphicList before = w->document()->graphics();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
    if (HasFatalFailure())
        return;
    std::shared_ptr<SKTText> box;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && !before.contains(g))
            box = t;
    ASSERT_TRUE(box) << "no text box was added";
    // Room for the edition's large type.
    box->setBounds(QRectF(box->bounds().topLeft(), QSizeF(1200, 300)));
    Road::doubleClick(canvas(w), centreOf(w, *box));
    auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_TRUE(editing && editing->isVisible());
    editing->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editing, QStringLiteral("Harbour note"));
    Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
    Road::settle();
    ASSERT_EQ(box->textString(), QStringLiteral("Harbour note"));
    ASSERT_FALSE(box->textOverflows());

    const QString saved = root + QStringLiteral("/Notes/Harbour.") + EditionSettings::shared().pageDocumentExtension;
    QDir().mkpath(QFileInfo(saved).path());
    FilePanel::queueAnswer(saved);
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(Road::waitFor([&] { return QFile::exists(saved); }, 10000)) << "Ctrl+S saved nothing";
    ASSERT_TRUE(w->siteSession().openWebsiteFolderPath.isEmpty());
    road.shot(w, QStringLiteral("saved-note"));

    const QString job = printThroughFileMenu(w);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(job.isEmpty()) << "no job; alerts " << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(plainText(job).contains(QLatin1String("Harbour note")))
        << plainText(job).toStdString() << " | box: " << box->textString().toStdString() << " op " << box->opacity()
        << " color " << box->textHexColorString().toStdString() << " size " << box->fontSize() << " at " << box->bounds().x()
        << "," << box->bounds().y() << " " << box->bounds().width() << "x" << box->bounds().height();
}
