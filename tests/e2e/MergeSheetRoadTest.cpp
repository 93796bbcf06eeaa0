// The merge road of the label and business-card editions to the printer:
// a design holding the address tags from Add New > Personalization, three
// people imported from our own vCard file through the address book of the
// merged menus, one copy generated per person, and File > "Print Sheet of
// Different Labels..." sent to a private CUPS raw queue. The job holds one
// label per person, each the picture of a copy, not of the design, and no
// raw tag.
#include "RoadTest.h"
#include "CupsPeer.h"
#include "PdfProbe.h"
#include "PickerRoad.h"

#include "model/SKTText.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "pagefile/PageFileRead.h"
#include "window/WindowPrintStock.h"
#include "widgets/ContactPickerView.h"
#include "window/print/PrintCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/mail/ContactViewController.h"

#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTreeView>

using namespace e2e;

namespace {

const QByteArray kSheetCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:sheet-ines\r\nFN:Ines Marwick\r\nN:Marwick;Ines;;Ms.;\r\n"
                          "ADR:;;14 Quarry Road;Keswick;;CA12 5DT;UK\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:sheet-tomas\r\nFN:Tom\xc3\xa1s Varga\r\n"
                          "N:Varga;Tom\xc3\xa1s;;Mr.;\r\nORG:Varga Bindery\r\n"
                          "ADR:;;3 Mill Street;Burlington;VT;05401;USA\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:sheet-keiko\r\nFN:Keiko Arden\r\nN:Arden;Keiko;;Dr.;\r\n"
                          "ADR:;;88 Lantern Way;Eugene;OR;97401;USA\r\nEND:VCARD\r\n";

// The title of the bar's menu that holds `item`, as its user reads it.
QString barMenuHolding(QMainWindow *w, QAction *item)
{
    std::function<bool(QMenu *)> holds = [&](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a == item || (a->menu() && holds(a->menu())))
                return true;
        return false;
    };
    for (QAction *top : w->menuBar()->actions())
        if (top->isVisible() && top->menu() && holds(top->menu()))
            return top->text().remove(u'&');
    return {};
}

// Chooses the item `outlet` on the real menus, in whichever menu of the
// bar the edition shows it.
void chooseByOutlet(QMainWindow *w, const QString &outlet)
{
    QAction *item = barItem(w, outlet);
    ASSERT_NE(item, nullptr) << outlet.toStdString() << " is not in the menus";
    QString why;
    ASSERT_TRUE(Road::chooseMenuItem(w, barMenuHolding(w, item), item->text().remove(u'&'), &why)) << why.toStdString();
}

// In the picker the menus opened: our three people imported (unless the
// address book shows them already) and each one's address ticked.
void pickThreePeople(const QString &vcf)
{
    ContactViewController *picker = RecordCommands::contactViewController();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Road::waitFor([picker] { return picker->isVisible(); }, 5000));
    QTreeView *tree = picker->peoplePickerView()->treeView();
    if (tree->model()->rowCount() != 3)
        tree = importCards(picker, vcf, 3);
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < 3; ++i)
        if (const QModelIndex address = pickerRow(tree, i, 0); testsupport::checkState(address) != Qt::Checked)
            tickRow(tree, address);
}

// A picture as the comparison reads it: grey, at a small common size.
QImage probe(const QImage &image, QSize size)
{
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, pixels);
    return flat.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
}

double sheetDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / double(a.width() * a.height());
}

} // namespace

class MergeSheetRoad : public RoadTest, public ::testing::WithParamInterface<const char *>
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
};

TEST_P(MergeSheetRoad, ThreePeopleMergedAndPrintedAsASheetOfTheirLabels)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    const FreshPrintState freshPrint;
    const QString edition = QString::fromLatin1(GetParam());
    Road road(QStringLiteral("merge-sheet-") + QString(edition).remove(u' '));
    SKTWindowController *w = makeSite(road, edition, QStringLiteral("Mailing"));
    ASSERT_NE(w, nullptr);
    for (ZibNSButton *t : w->pageTiles())
        if (t->pageName() != QFileInfo(w->document()->fileURL()).fileName()) {
            Road::click(t);
            Road::settle();
        }
    ASSERT_EQ(w->pageTiles().size(), 1) << tileNames(w).join(u',').toStdString();
    const QString designName = QFileInfo(w->document()->fileURL()).fileName();

    // Add New > Personalization > Address, then File > Save.
    QAction *addressTags = barItem(w, QStringLiteral("personalizationAddressMenuItem"));
    ASSERT_NE(addressTags, nullptr) << "no Personalization > Address in the menus";
    ASSERT_TRUE(addressTags->isEnabled());
    const int before = int(w->document()->graphics().size());
    addressTags->trigger();
    Road::settle();
    ASSERT_EQ(int(w->document()->graphics().size()), before + 1);
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    road.shot(w, QStringLiteral("design"));

    // The address book, from the menus: our cards imported and every
    // person's address ticked.
    const QString vcf = root + QStringLiteral("/Downloads/three.vcf");
    QDir().mkpath(QFileInfo(vcf).path());
    ASSERT_TRUE(testsupport::writeFile(vcf, kSheetCards));
    QAction *book = barItem(w, QStringLiteral("addressBookMenuItem"));
    ASSERT_NE(book, nullptr) << "no Address Book... in the menus";
    ASSERT_TRUE(book->isEnabled());
    book->trigger();
    pickThreePeople(vcf);
    if (HasFatalFailure())
        return;
    ContactViewController *picker = RecordCommands::contactViewController();
    road.shot(picker, QStringLiteral("picked"));
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Generate"
    Road::click(picker->saveContactsButton());
    ASSERT_TRUE(Road::waitFor([w] { return w->pageTiles().size() == 4; }, 30000))
        << tileNames(w).join(u',').toStdString() << "; alerts " << alertTitles().join(u';').toStdString();
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("3 records selected")});

    // File > "Print Sheet of Different Labels...", to the test printer.
    Printer::setPanelResponder([&](QPrinter &printer) {
        printer.setPrinterName(cups->queue());
        return true;
    });
    bool ended = false;
    QString message;
    QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &, const QString &m) {
        ended = true;
        message = m;
    });
    const int jobsBefore = int(cups->jobDocuments().size());
    QAction *print = barItem(w, QStringLiteral("printDifferentLabelMenuItem"));
    ASSERT_NE(print, nullptr) << "no Print Sheet of Different Labels... in the menus";
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "the sheet print did not end";
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    const QString job = cups->waitForJob(jobsBefore + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the test printer";

    // No raw tag anywhere in the job's text.
    const auto text = testsupport::run(QStringLiteral("pdftotext"), {job, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_FALSE(text.out.contains('[')) << text.out.toStdString();

    // The spots of the page's stock: the first three hold the copies'
    // pictures, the rest are blank paper.
    const std::shared_ptr<LabelHelper> stock = w->printStock().pageStockRow();
    ASSERT_TRUE(stock) << w->printStock().pageStock().toStdString();
    QTemporaryDir rasterDir;
    const int dpi = 72;
    const QImage sheet = testsupport::pdfFirstPage(job, rasterDir, dpi);
    ASSERT_FALSE(sheet.isNull());
    sheet.save(road.shotFolder() + QStringLiteral("/printed-sheet.png"));
    auto spot = [&](int index) {
        const int r = index / stock->printNumOfColumnsPerSheet, c = index % stock->printNumOfColumnsPerSheet;
        const double x = stock->printSheetLeftMarginInch
                         + c * (stock->printSingleLabelWidthInch + stock->printLabelColumnSpacingInch);
        const double y = stock->printSheetTopMarginInch
                         + r * (stock->printSingleLabelHeightInch + stock->printLabelRowSpacingInch);
        return sheet.copy(QRectF(x * dpi, y * dpi, stock->printSingleLabelWidthInch * dpi,
                                 stock->printSingleLabelHeightInch * dpi)
                              .toAlignedRect());
    };
    const QSize size(64, qMax(8, int(64 * stock->printSingleLabelHeightInch / stock->printSingleLabelWidthInch)));
    QImage design;
    QList<QImage> copies;
    for (ZibNSButton *t : w->pageTiles()) {
        QImage thumb;
        ASSERT_TRUE(Road::waitFor([&thumb, t] { return !(thumb = QImage(t->imagePath())).isNull(); }, 10000))
            << t->pageName().toStdString();
        (t->pageName() == designName ? design : copies.emplace_back()) = probe(thumb, size);
    }
    ASSERT_FALSE(design.isNull());
    ASSERT_EQ(copies.size(), 3);
    QImage blank(size, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    for (int i = 0; i < stock->labelsPerSheet(); ++i) {
        const QImage printed = probe(spot(i), size);
        if (i >= 3) {
            EXPECT_LT(sheetDifference(printed, blank), 1.5) << "spot " << i << " is not blank";
            continue;
        }
        double nearestCopy = 1e9;
        for (const QImage &copy : copies)
            nearestCopy = std::min(nearestCopy, sheetDifference(printed, copy));
        EXPECT_LT(nearestCopy, sheetDifference(printed, design)) << "spot " << i << " shows the design";
        EXPECT_GT(sheetDifference(printed, blank), 1.5) << "spot " << i << " is blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, MergeSheetRoad, ::testing::Values("Postrel Pro", "Pennoc Ambrel"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).remove(u' ').toStdString();
                         });

// Every edition that offers the personalisation tags fills them from its
// address book: Add New > Personalization > First Name placed on the page,
// "Address Book..." chosen where the edition's menus hold it, three people
// imported from our own cards and ticked, and "Generate" adds one page per
// person to the site, each showing that person's first name in place of
// the tag, the design itself left as it was. Where a new design is a single
// document, "Generate" asks for multi-document mode: its first button
// closes the design (saved into a folder of the user's choice), opens that
// folder as a site with its page listing, and a second "Generate" there
// makes the copies.
struct CopiesEdition
{
    const char *name;
    bool singleDocument;
    // An edition without tags to fill offers none, though its tables show
    // the address book.
    bool tagsOffered = true;
};

inline void PrintTo(const CopiesEdition &e, std::ostream *os)
{
    *os << e.name;
}

class PersonalisedCopiesRoad : public RoadTest, public ::testing::WithParamInterface<CopiesEdition>
{
};

TEST_P(PersonalisedCopiesRoad, TheAddressBookOfTheMenusMakesOneFilledPagePerPerson)
{
    const CopiesEdition param = GetParam();
    const QString edition = QString::fromLatin1(param.name);
    Road road(QStringLiteral("copies-") + QString(edition).remove(u' '));
    SKTWindowController *w = param.singleDocument ? newDesign(road, edition, QString(), true)
                                                  : makeSite(road, edition, QStringLiteral("Copies"));
    ASSERT_NE(w, nullptr);
    // A new project that opens on its base template gets a page first.
    if (w->document()->pageName() == QLatin1String("basetemplate")) {
        const QString base = w->document()->fileURL();
        chooseByOutlet(w, QStringLiteral("addInNewBlankPage"));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Road::waitFor([&] { return w->document()->fileURL() != base; }, 20000)) << "no page was added";
    }
    ASSERT_EQ(w->siteSession().openWebsiteFolderPath.isEmpty(), param.singleDocument)
        << w->siteSession().openWebsiteFolderPath.toStdString();
    if (!param.tagsOffered) {
        EXPECT_EQ(barItem(w, QStringLiteral("addNewPersonalizationMenuItem")), nullptr);
        EXPECT_EQ(barItem(w, QStringLiteral("personalizationFirstNameMenuItem")), nullptr);
        EXPECT_NE(barItem(w, QStringLiteral("addressBookMenuItem")), nullptr);
        return;
    }
    auto tagged = [](const SKTDocument &doc) {
        int n = 0;
        for (const SKTGraphicPtr &g : doc.graphics())
            if (auto text = std::dynamic_pointer_cast<SKTText>(g))
                n += text->textString().contains(QLatin1String("[FIRST_NAME]")) ? 1 : 0;
        return n;
    };
    const int taggedBefore = tagged(*w->document());
    chooseByOutlet(w, QStringLiteral("personalizationFirstNameMenuItem"));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(tagged(*w->document()), taggedBefore + 1) << "no First Name tag was placed";
    road.shot(w, QStringLiteral("design"));

    const QString vcf = root + QStringLiteral("/Downloads/three.vcf");
    QDir().mkpath(QFileInfo(vcf).path());
    ASSERT_TRUE(testsupport::writeFile(vcf, kSheetCards));
    // "Address Book...", our people ticked, and the picker's save button,
    // the alerts and panels that follow answered as `answer` queues them.
    auto saveContacts = [&](const std::function<void()> &answer) {
        chooseByOutlet(w, QStringLiteral("addressBookMenuItem"));
        if (HasFatalFailure())
            return;
        pickThreePeople(vcf);
        if (HasFatalFailure())
            return;
        Alert::clearRecorded();
        answer();
        Road::click(RecordCommands::contactViewController()->saveContactsButton());
    };
    const QStringList pageFilter{QStringLiteral("*.") + EditionSettings::shared().pageDocumentExtension};

    if (param.singleDocument) {
        // No site yet: the alert's first button, the changed design saved
        // into a new folder, and that folder chosen as the site.
        const QString folder = root + QStringLiteral("/Copies");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QPointer<SKTWindowController> single = w;
        saveContacts([&] {
            Alert::queueResponse(Alert::FirstButton); // "Generate"
            Alert::queueResponse(Alert::FirstButton); // "Open in multi-document mode"
            Alert::queueResponse(Alert::FirstButton); // save the changes: "Yes"
            FilePanel::queueAnswer(folder + QStringLiteral("/Invitation.") + EditionSettings::shared().pageDocumentExtension);
            FilePanel::queueAnswer(folder);
        });
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Road::waitFor([&] { return !single && documentWindow(); }, 30000))
            << "alerts " << alertTitles().join(u';').toStdString();
        EXPECT_EQ(alertTitles(), (QStringList{QStringLiteral("3 records selected"),
                                              QStringLiteral("Please launch editor in multi-document mode"),
                                              QStringLiteral("This file has changed")}));
        EXPECT_EQ(QDir(folder).entryList(pageFilter, QDir::Files), QStringList{QStringLiteral("Invitation.") +
                                                                               EditionSettings::shared().pageDocumentExtension})
            << "no copy is made before the site is open";
        w = documentWindow();
        ASSERT_EQ(QFileInfo(w->siteSession().openWebsiteFolderPath), QFileInfo(folder));
        ASSERT_TRUE(Road::waitFor([&] { return w->pageTiles().size() == 1 && w->pageTiles().first()->isVisible(); }, 10000))
            << "the site's page listing does not show its design: " << tileNames(w).join(u',').toStdString();
        if (QFileInfo(w->document()->fileURL()).fileName() != w->pageTiles().first()->pageName()) {
            Road::click(w->pageTiles().first());
            Road::settle();
        }
        ASSERT_EQ(tagged(*w->document()), taggedBefore + 1) << "the saved design lost its tag";
    }

    const QString design = w->document()->fileURL();
    const QString folder = QFileInfo(design).absolutePath();
    const QStringList pagesBefore = QDir(folder).entryList(pageFilter, QDir::Files);
    ASSERT_TRUE(pagesBefore.contains(QFileInfo(design).fileName()))
        << design.toStdString() << " in " << pagesBefore.join(u',').toStdString() << " site "
        << w->openWebsiteFolder().toStdString();
    const qsizetype tilesBefore = w->pageTiles().size();
    saveContacts([] { Alert::queueResponse(Alert::FirstButton); }); // "Generate"
    if (HasFatalFailure())
        return;
    QStringList copies;
    ASSERT_TRUE(Road::waitFor(
        [&] {
            copies = QDir(folder).entryList(pageFilter, QDir::Files);
            return copies.size() == pagesBefore.size() + 3;
        },
        30000))
        << copies.join(u',').toStdString() << "; alerts " << alertTitles().join(u';').toStdString();
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("3 records selected")});
    road.shot(w, QStringLiteral("generated"));
    // A window with a page listing lists them.
    if (tilesBefore > 0) {
        EXPECT_TRUE(Road::waitFor([&] { return w->pageTiles().size() == tilesBefore + 3; }, 10000))
            << tileNames(w).join(u',').toStdString();
    }

    // Each copy names its person where the tag stood; the design keeps it.
    QStringList names;
    for (const QString &page : copies) {
        SKTDocument read;
        QString error;
        ASSERT_TRUE(PageFileRead(read).readFromURL(folder + u'/' + page, &error)) << page.toStdString() << ": " << error.toStdString();
        if (pagesBefore.contains(page)) {
            if (folder + u'/' + page == design) {
                EXPECT_EQ(tagged(read), taggedBefore + 1) << "the design lost its tag";
            }
            continue;
        }
        EXPECT_EQ(tagged(read), 0) << page.toStdString();
        QString all;
        for (const SKTGraphicPtr &g : read.graphics())
            if (auto text = std::dynamic_pointer_cast<SKTText>(g))
                all += text->textString() + u'\n';
        for (const char *first : {"Ines", "Tom\xc3\xa1s", "Keiko"})
            if (all.contains(QString::fromUtf8(first)))
                names << QString::fromUtf8(first);
        EXPECT_FALSE(all.contains(u'[')) << page.toStdString() << ": " << all.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ines"), QStringLiteral("Keiko"), QString::fromUtf8("Tom\xc3\xa1s")}));
}

// The editions whose tables show the tags and the address book: those whose
// new designs are pages of a site (the copies go into its folder) and those
// whose new designs are single documents; one of these has no tags.
INSTANTIATE_TEST_SUITE_P(Editions, PersonalisedCopiesRoad,
                         ::testing::Values(CopiesEdition{"Postrel Pro", false}, CopiesEdition{"Pennoc Ambrel", false},
                                           CopiesEdition{"Pelorin Label Maker", false},
                                           CopiesEdition{"Pelorin Family Tree Maker", false},
                                           CopiesEdition{"Pelorin Responsive Form Designer", false},
                                           CopiesEdition{"Pelorin Rivuz Iruda Zur", false},
                                           CopiesEdition{"Pelorin Greeting Card Designer", false},
                                           CopiesEdition{"Pelorin Markup", false}, CopiesEdition{"Pelorin PDF Author", false},
                                           CopiesEdition{"Ossel RED Email Designer", true},
                                           CopiesEdition{"Nimbel Email Templates", true},
                                           CopiesEdition{"Nimbel Web Page Templates", true, false},
                                           CopiesEdition{"Pelorin Markup Express", true},
                                           CopiesEdition{"Pirrow Image Notes", true}),
                         [](const ::testing::TestParamInfo<CopiesEdition> &info) {
                             return QString::fromLatin1(info.param.name).remove(u' ').toStdString();
                         });
