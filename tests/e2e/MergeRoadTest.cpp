// The merge road of "Pelorin Label Maker": three people imported from a
// vCard file through the address book, a label page holding the full-address
// block and a greeting, four personalised pages generated from the picked
// people (each ticked person taking their addresses along), and a sheet of
// the copies exported as PDF whose spots, drawn by poppler, match the
// pages' thumbnails in listing order and whose text holds every address.
#include "RoadTest.h"
#include "PdfProbe.h"
#include "PickerRoad.h"

#include "canvas/SKTTextEditingView.h"
#include "model/SKTText.h"
#include "edition/LabelHelper.h"
#include "widgets/ContactPickerView.h"
#include "widgets/SegmentedControl.h"
#include "window/print/PrintCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/mail/ContactViewController.h"

#include <QCryptographicHash>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QTreeView>

using namespace e2e;

namespace {

const QString kStock = QStringLiteral("Label - 30 Per Letter Sheet");
const QString kGreeting = QStringLiteral("Dear [TITLE] [LAST_NAME],");

// Our own cards: one person with two addresses (the second without a
// state), one with a name beyond ASCII, a job and a company.
const QByteArray kCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:road-arne\r\nFN:Dr. Arne Lindqvist\r\n"
                          "N:Lindqvist;Arne;;Dr.;\r\n"
                          "ADR;TYPE=HOME:;;12 Birch Lane;Portland;OR;97201;USA\r\n"
                          "ADR;TYPE=WORK:;;400 Harbor Blvd;Astoria;;97103;USA\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:road-zoe\r\nFN:Zo\xc3\xab \xc3\x98" "deg\xc3\xa5rd\r\n"
                          "N:\xc3\x98" "deg\xc3\xa5rd;Zo\xc3\xab;;Ms.;\r\nTITLE:Curator\r\nORG:Nordlys Museum\r\n"
                          "ADR:;;Storgata 5;Troms\xc3\xb8;;9008;Norway\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:road-chidi\r\nFN:Chidi Okafor\r\n"
                          "N:Okafor;Chidi;;Mr.;\r\nADR:;;77 Elm Street;Springfield;IL;62701;USA\r\nEND:VCARD\r\n";

// What each generated page must say, line by line (spaces aside).
const QList<QStringList> kLetters{
    {QStringLiteral("Arne Lindqvist"), QStringLiteral("12 Birch Lane"), QStringLiteral("Portland OR 97201"),
     QStringLiteral("Dear Dr. Lindqvist,")},
    {QStringLiteral("Arne Lindqvist"), QStringLiteral("400 Harbor Blvd"), QStringLiteral("Astoria 97103"),
     QStringLiteral("Dear Dr. Lindqvist,")},
    {QStringLiteral("Zoë Ødegård"), QStringLiteral("Curator"), QStringLiteral("Nordlys Museum"),
     QStringLiteral("Storgata 5"), QStringLiteral("Tromsø 9008"), QStringLiteral("Dear Ms. Ødegård,")},
    {QStringLiteral("Chidi Okafor"), QStringLiteral("77 Elm Street"), QStringLiteral("Springfield IL 62701"),
     QStringLiteral("Dear Mr. Okafor,")},
};

QByteArray fileSha(const QString &path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

// Every text of the page, its lines spaced as words.
QList<QStringList> pageTexts(SKTDocument *doc)
{
    QList<QStringList> out;
    for (const SKTGraphicPtr &g : doc->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g)) {
            QStringList lines;
            for (const QString &line : t->textString().split(u'\n'))
                lines << line.simplified();
            out << lines;
        }
    return out;
}

// A picture drawn at `size`, as the comparison reads it. Each picture is
// scaled once: the pictures are large and every pair is compared.
QImage atProbeSize(const QImage &image, QSize size)
{
    return image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The mean difference of two pictures of the same size (0..255).
double difference(const QImage &x, const QImage &y)
{
    double sum = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto *a = reinterpret_cast<const QRgb *>(x.constScanLine(j));
        const auto *b = reinterpret_cast<const QRgb *>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = a[i], q = b[i];
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

class MergeRoad : public RoadTest
{
protected:
    static void tick(QTreeView *tree, const QModelIndex &row) { tickRow(tree, row); }
    static QModelIndex person(QTreeView *tree, const QString &name)
    {
        for (int i = 0; i < tree->model()->rowCount(); ++i)
            if (pickerRow(tree, i).data().toString().contains(name))
                return pickerRow(tree, i);
        ADD_FAILURE() << "no person " << name.toStdString();
        return {};
    }
    QString openPageName(SKTWindowController *w) const { return QFileInfo(w->document()->fileURL()).fileName(); }
};

TEST_F(MergeRoad, ContactsMergedIntoLabelPagesAndASheetOfThem)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftoppm"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    Road road(QStringLiteral("merge"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Pelorin Label Maker"), QStringLiteral("Letters"));
    ASSERT_NE(w, nullptr);
    const QString site = root + QStringLiteral("/Letters");
    ASSERT_EQ(w->pageTiles().size(), 1) << tileNames(w).join(u',').toStdString();
    const QString design = w->document()->fileURL();
    const QString designName = QFileInfo(design).fileName();
    EXPECT_EQ(w->document()->labelTemplateHelper().templateDescription, kStock);
    road.shot(w, QStringLiteral("site-opened"));

    // The address placeholder goes; the full-address block comes from the
    // palette's Objects tab.
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->textString() == QLatin1String("Enter address here")) {
            Road::click(canvas(w), centreOf(w, *t));
            QTest::keyClick(canvas(w), Qt::Key_Delete);
            Road::settle();
        }
    ASSERT_TRUE(w->document()->graphics().isEmpty()) << "the placeholder is still there";
    Road::click(w->sidebarSwitchSegmentedControl()->segment(0));
    const QPoint corner = w->graphicView()->widgetRectFromCanvas(QRectF(8, 6, 1, 1)).topLeft();
    ASSERT_TRUE(dragFromPalette(w, QStringLiteral("zib_personaltag_fulladdress"), corner))
        << alertTitles().join(u';').toStdString();
    ASSERT_EQ(w->document()->graphics().size(), 1);
    auto block = std::dynamic_pointer_cast<SKTText>(w->document()->graphics().first());
    ASSERT_TRUE(block) << "the block is no text box";
    ASSERT_TRUE(block->textString().contains(QLatin1String("[STREET]"))) << block->textString().toStdString();

    // The block reaches down to the label's foot, so that the longest
    // address with its greeting (six lines) fits.
    const QRectF dropped = block->bounds();
    block->setBounds(QRectF(dropped.topLeft(), QSizeF(dropped.width(), w->graphicView()->canvasSize().height() - dropped.y() - 6)));

    // The greeting typed on a line of its own below the address.
    const QString tags = block->textString();
    Road::doubleClick(canvas(w), centreOf(w, *block));
    SKTTextEditingView *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->isVisible());
    editing->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(editing->toPlainText(), tags);
    QTest::keyClick(editing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editing, Qt::Key_Return);
    QTest::keyClicks(editing, kGreeting);
    Road::settle();
    road.shot(w, QStringLiteral("typing"));
    Road::click(canvas(w), QPoint(canvas(w)->width() - 5, canvas(w)->height() - 5));
    const QString typed = block->textString();
    ASSERT_EQ(typed, tags + u'\n' + kGreeting);
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    const QByteArray designBytes = fileSha(design);
    road.shot(w, QStringLiteral("letter"));

    // The toolbar's "Address Book": the cards imported through its button.
    const QString vcf = root + QStringLiteral("/Downloads/people.vcf");
    QDir().mkpath(QFileInfo(vcf).path());
    ASSERT_TRUE(testsupport::writeFile(vcf, kCards));
    QAction *book = w->findChild<QAction *>(QStringLiteral("addressBookToolbarItem"));
    ASSERT_NE(book, nullptr) << "no Address Book in the toolbar";
    QWidget *bookButton = nullptr;
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (bar->isVisible() && bar->actions().contains(book))
            bookButton = bar->widgetForAction(book);
    ASSERT_NE(bookButton, nullptr) << "the Address Book is not shown in the toolbar";
    ASSERT_TRUE(bookButton->isVisible() && book->isEnabled());
    Road::click(bookButton);
    ContactViewController *picker = RecordCommands::contactViewController();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(Road::waitFor([picker] { return picker->isVisible(); }, 5000));
    QTreeView *tree = importCards(picker, vcf, 3);
    ASSERT_NE(tree, nullptr) << "alerts " << alertTitles().join(u';').toStdString();
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    const QModelIndex arne = person(tree, QStringLiteral("Lindqvist"));
    const QModelIndex zoe = person(tree, QStringLiteral("Zoë Ødegård"));
    const QModelIndex chidi = person(tree, QStringLiteral("Okafor"));
    ASSERT_TRUE(arne.isValid() && zoe.isValid() && chidi.isValid());
    const QAbstractItemModel *rows = tree->model();
    ASSERT_EQ(rows->rowCount(arne), 2);
    ASSERT_EQ(rows->rowCount(zoe), 1);
    ASSERT_EQ(rows->rowCount(chidi), 1);
    road.shot(picker, QStringLiteral("address-book"));

    // The three people ticked: each takes their addresses along, Arne's
    // two, Zoë's and Chidi's: four records.
    for (const QModelIndex &who : {arne, zoe, chidi})
        tick(tree, who);
    for (const QModelIndex &who : {arne, zoe, chidi})
        for (int a = 0; a < rows->rowCount(who); ++a)
            EXPECT_EQ(testsupport::checkState(rows->index(a, 0, who)), Qt::Checked)
                << who.data().toString().toStdString() << " address " << a;
    road.shot(picker, QStringLiteral("picked"));
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Generate"
    Road::click(picker->saveContactsButton());
    ASSERT_TRUE(Road::waitFor([this, w] { return w->pageTiles().size() == 5 && !alertTitles().isEmpty(); }, 30000))
        << tileNames(w).join(u',').toStdString() << "; alerts " << alertTitles().join(u';').toStdString();
    ASSERT_EQ(alertTitles(), QStringList{QStringLiteral("4 records selected")});
    EXPECT_EQ(Alert::recorded().first().buttons.value(0), QStringLiteral("Generate"));
    EXPECT_FALSE(picker->isVisible());
    road.shot(w, QStringLiteral("generated"));

    // The design is as it was saved.
    EXPECT_EQ(fileSha(design), designBytes);

    // Each new page opened from the listing shows one address, no tag and
    // no empty line.
    QList<QStringList> found;
    for (ZibNSButton *t : w->pageTiles()) {
        const QString name = t->pageName();
        if (name == designName)
            continue;
        Road::click(t);
        ASSERT_TRUE(Road::waitFor([&] { return openPageName(w) == name; }, 20000)) << name.toStdString();
        road.shot(w, QStringLiteral("page-") + QFileInfo(name).completeBaseName());
        const QList<QStringList> texts = pageTexts(w->document());
        ASSERT_EQ(texts.size(), 1) << name.toStdString();
        const QString whole = texts.first().join(u'\n');
        EXPECT_FALSE(whole.contains(u'[') || whole.contains(u']')) << name.toStdString() << ": " << whole.toStdString();
        EXPECT_FALSE(texts.first().contains(QString())) << name.toStdString() << ": " << whole.toStdString();
        found << texts.first();
    }
    for (const QStringList &letter : kLetters)
        EXPECT_EQ(found.count(letter), 1) << letter.join(u'/').toStdString() << " in "
                                          << [&] {
                                                 QStringList all;
                                                 for (const QStringList &f : found)
                                                     all << f.join(u'/');
                                                 return all.join(QStringLiteral(" | ")).toStdString();
                                             }();
    EXPECT_EQ(fileSha(design), designBytes);

    // "Export Sheet of Different Labels...": every page on one sheet, in
    // listing order, except the design with its tags.
    QList<ZibNSButton *> tiles = w->pageTiles();
    tiles.removeIf([&](ZibNSButton *t) { return t->pageName() == designName; });
    ASSERT_EQ(tiles.size(), 4);
    bool ended = false;
    QString output, message;
    auto c = QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, [&](const QString &o, const QString &m) {
        ended = true;
        output = o;
        message = m;
    });
    const QString pdf = root + QStringLiteral("/Letters sheet.pdf");
    FilePanel::queueAnswer(pdf);
    // The label maker's menus do not show the item: its toolbar does.
    QAction *sheetItem = w->findChild<QAction *>(QStringLiteral("exportDifferentLabelsToolbarItem"));
    ASSERT_NE(sheetItem, nullptr);
    QWidget *sheetButton = nullptr;
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (bar->isVisible() && bar->actions().contains(sheetItem))
            sheetButton = bar->widgetForAction(sheetItem);
    ASSERT_NE(sheetButton, nullptr) << "the sheet of every page is not in the toolbar";
    ASSERT_TRUE(sheetButton->isVisible() && sheetItem->isEnabled());
    Alert::clearRecorded();
    Road::click(sheetButton);
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 30000)) << "the sheet run did not end";
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("Merge designs left off the sheet")});
    QObject::disconnect(c);
    road.shotAll(QStringLiteral("sheet-exported"));
    ASSERT_EQ(output, pdf) << message.toStdString();
    int pages = 0;
    const QSizeF paper = testsupport::pdfPageSize(pdf, &pages);
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(paper.width(), 612, 0.5);
    EXPECT_NEAR(paper.height(), 792, 0.5);
    // The sheet's text: every address as the pages say it, no tag left.
    const QString words =
        QString::fromUtf8(testsupport::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out).simplified();
    EXPECT_FALSE(words.contains(u'[')) << words.toStdString();
    for (const QStringList &letter : kLetters)
        for (const QString &line : letter)
            EXPECT_TRUE(words.contains(line)) << line.toStdString() << " is not on the sheet: " << words.toStdString();

    // The spots of the stock's catalogue row, drawn at 144 dpi.
    QTemporaryDir rasterDir;
    const int dpi = 144;
    const QImage sheet = testsupport::pdfFirstPage(pdf, rasterDir, dpi);
    ASSERT_FALSE(sheet.isNull());
    sheet.save(road.shotFolder() + QStringLiteral("/sheet.png"));
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(kStock);
    ASSERT_TRUE(row);
    auto spot = [&](int index) {
        const int r = index / row->printNumOfColumnsPerSheet, col = index % row->printNumOfColumnsPerSheet;
        const double x = row->printSheetLeftMarginInch + col * (row->printSingleLabelWidthInch + row->printLabelColumnSpacingInch);
        const double y = row->printSheetTopMarginInch + r * (row->printSingleLabelHeightInch + row->printLabelRowSpacingInch);
        return sheet.copy(QRectF(x * dpi, y * dpi, row->printSingleLabelWidthInch * dpi, row->printSingleLabelHeightInch * dpi)
                              .toAlignedRect());
    };
    // Each thumbnail read once, when it is there.
    QList<QImage> thumbs;
    for (ZibNSButton *t : tiles) {
        QImage thumb;
        ASSERT_TRUE(Road::waitFor([&thumb, t] { return !(thumb = QImage(t->imagePath())).isNull(); }, 10000))
            << t->pageName().toStdString();
        thumbs << thumb;
    }
    const QSize probe(thumbs.first().width() / 2, thumbs.first().height() / 2);
    for (QImage &thumb : thumbs)
        thumb = atProbeSize(thumb, probe);
    for (int i = 0; i < int(tiles.size()); ++i) {
        SCOPED_TRACE(tiles.at(i)->pageName().toStdString());
        const QImage printed = spot(i);
        printed.save(road.shotFolder() + QStringLiteral("/spot-%1.png").arg(i));
        const QImage small = atProbeSize(printed, probe);
        const double own = difference(small, thumbs.at(i));
        EXPECT_LT(own, 12.0);
        // Closer to its own page than to any other: the order holds.
        for (int j = 0; j < int(tiles.size()); ++j) {
            if (j != i) {
                EXPECT_LT(own, difference(small, thumbs.at(j))) << "spot " << i << " against page " << j;
            }
        }
    }
    // The spots after the last page are blank paper.
    QImage blank(probe, QImage::Format_RGB32);
    blank.fill(Qt::white);
    for (int i = int(tiles.size()); i < row->labelsPerSheet(); ++i)
        EXPECT_LT(difference(atProbeSize(spot(i), probe), blank), 1.0) << "spot " << i;
}
