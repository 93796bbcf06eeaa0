// Every palette item and menu insert of the inserter, at a fixed point, in a
// fixed-layout and a responsive edition: the dictionaries it builds and the
// inserted graphics' dictionaries equal reviewed copies in
// tests/fixtures/insertion/<edition>/<item>.json. ZIB_UPDATE_GOLDEN=1
// rewrites them. After each insertion Undo gives back every graphic's
// dictionary (pushed sections included) and Redo the inserted state.
#include "InsertionTestSupport.h"

#include "model/SKTSlideshow.h"

#include <QSet>

using namespace instest;

namespace {

// The pair names one test and one fixture file: edition "HTML Zib Pro" with item "zib_table" is
// read from insertion/HTML_Zib_Pro/zib_table.json, so renaming either string orphans the reviewed
// copy.
struct GoldenCase
{
    QString edition;
    QString item;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of GoldenCase. Without it a failing case is reported as raw bytes.
void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.edition.toStdString() << " / " << c.item.toStdString();
}

// Every name in this list must begin with "zib_", because the test body uses that prefix to tell a
// palette item from a menu insert.
QStringList goldenItems()
{
    QStringList items = {
        "zib_section1", "zib_section2", "zib_section3", "zib_section4", "zib_section6", "zib_section12",
        "zib_section4_8", "zib_section8_4", "zib_section10_2", "zib_section2_10", "zib_webstore_section",
        "zib_navbar", "zib_navbar_centered", "zib_navbar_fixed", "zib_navbar_fixed_centered", "zib_dropdownmenu",
        "zib_text_carousel", "zib_collapsible_text_panel", "zib_collapsible_image_panel", "zib_photo_hover_caption",
        "zib_table", "zib_tear_off_tab_1", "zib_tear_off_tab_2", "zib_table_multiColumnWidth", "zib_slideshow",
        "zib_table_of_contents", "zib_htmlsnippet", "zib_video", "zib_buynowbutton", "zib_zoom_bubble",
        "zib_zoom_bubble_circle", "zib_link", "zib_line_solid_section", "zib_circle_markup_green_bubble",
        "zib_textbox", "zib_responsive_button", "zib_square", "zib_markup_dim_circle", "zib_bulletedlist_html"};
    for (const char *t : {"zib_table1x2", "zib_table1x3", "zib_table1x4", "zib_table1x6", "zib_table1_2",
                          "zib_table1_3", "zib_table1_5", "zib_table5_1", "zib_table2_3", "zib_table3_2",
                          "zib_table3_1", "zib_table2_1"})
        items << QString::fromLatin1(t);
    // Each shape word adds two items: "star" gives zib_zoom_bubble_star and zib_shape_star, so the
    // 15 words make 30 items.
    for (const char *s : {"star", "star2", "star4", "star4b", "star10", "star25", "octagon", "triangle", "triangle2",
                          "pyramid", "polygon5", "polygon6", "polygon7", "polygon10", "polygon12"}) {
        items << QStringLiteral("zib_zoom_bubble_%1").arg(QLatin1String(s));
        items << QStringLiteral("zib_shape_%1").arg(QLatin1String(s));
    }
    for (const char *l : {"zib_line_solid", "zib_line_dotted", "zib_line_dashed", "zib_line_solid_start_arrow",
                          "zib_line_solid_red_start_arrow", "zib_line_dashed_start_arrow",
                          "zib_line_dashed_red_start_arrow", "zib_line_solid_end_arrow", "zib_line_solid_both_arrows"})
        items << QString::fromLatin1(l);
    return items;
}

// Menu inserts, by name, run at the menu origin.
const QStringList kMenuInserts = {"addTable", "addSlideshow", "addLine", "addLineDashed", "addLineDotted",
                                  "addNewHTMLSnippet", "addYouTubeHTMLSnippet", "addPaypalSnippet", "addZibLink2",
                                  "addZibLink4", "addTableOfSitemapHorizontal", "addTableOfSitemapVertical",
                                  "addNewSelectedTextView", "addNewShape"};

// Palette items are crossed with both editions, while the menu inserts run in the fixed-layout one
// alone. GoogleTest calls this while registering tests, before a test body has made a Page, so it
// must not read edition settings.
std::vector<GoldenCase> cases()
{
    std::vector<GoldenCase> out;
    for (const char *edition : {"HTML Zib Pro", "Brask"}) {
        for (const QString &item : goldenItems())
            out.push_back({QString::fromLatin1(edition), item});
    }
    for (const QString &menu : kMenuInserts)
        out.push_back({QStringLiteral("HTML Zib Pro"), menu});
    return out;
}

// Turns a name from kMenuInserts into the inserter call; a new name needs a branch here as well.
// FAIL returns from this function only, so after an unknown name the test body goes on and stops
// at its check that something was inserted.
void runMenuInsert(ObjectInserter &ins, const QString &name)
{
    // The chooser presets that start-up builds.
    EditionSettings &e = EditionSettings::shared();
    // EditionSettings is shared by the whole process, so both preset lists are written afresh for
    // every menu case instead of relying on what an earlier test left there.
    e.defaultTextViews = QList<std::shared_ptr<ShapeSelectionView>>{DataCentre::createDefaultTextView(QStringLiteral("FFFFFF"), QStringLiteral("336699"),
                                                            QFont(QStringLiteral("Actor"), 20), QStringLiteral("Title"))};
    e.defaultShapes = DataCentre::createBatchOfShapes(QStringLiteral("B0171F"));
    if (name == QLatin1String("addTable"))
        ins.addTable();
    else if (name == QLatin1String("addSlideshow"))
        ins.addSlideshow();
    else if (name == QLatin1String("addLine"))
        ins.addLine(QStringLiteral("solid"));
    else if (name == QLatin1String("addLineDashed"))
        ins.addLine(QStringLiteral("dashed"));
    else if (name == QLatin1String("addLineDotted"))
        ins.addLine(QStringLiteral("dotted"));
    else if (name == QLatin1String("addNewHTMLSnippet"))
        ins.addSnippet(ObjectInserter::Snippet::Starter);
    else if (name == QLatin1String("addYouTubeHTMLSnippet"))
        ins.addSnippet(ObjectInserter::Snippet::Video);
    else if (name == QLatin1String("addPaypalSnippet"))
        ins.addSnippet(ObjectInserter::Snippet::Payment);
    else if (name == QLatin1String("addZibLink2"))
        ins.addZibLink(2);
    else if (name == QLatin1String("addZibLink4"))
        ins.addZibLink(4);
    else if (name == QLatin1String("addTableOfSitemapHorizontal"))
        ins.addTableOfSitemapHorizontal();
    else if (name == QLatin1String("addTableOfSitemapVertical"))
        ins.addTableOfSitemapVertical();
    else if (name == QLatin1String("addNewSelectedTextView"))
        ins.addNewSelectedTextView(0);
    else if (name == QLatin1String("addNewShape"))
        ins.addNewShape(0);
    else
        FAIL() << "unknown menu insert " << name.toStdString();
}

// Holds no state: the edition is part of the parameter, so each test body makes its own Page once
// it knows which one it needs.
class InsertionGolden : public ::testing::TestWithParam<GoldenCase>
{
};

} // namespace

// The order matters: the page is dumped and its graphics are remembered before the insertion, so
// that the new graphics can be told from the old ones and the undo has something to be measured
// against.
TEST_P(InsertionGolden, BuiltAndInsertedDictionariesMatchAndUndoRestoresThePage)
{
    const GoldenCase &c = GetParam();
    Page p(c.edition);
    // The inserter gets this list through a hook, so it has to be filled before the insertion. The
    // third tile has an empty first string, which covers a page without one.
    p.tiles = {{QStringLiteral("Home"), QStringLiteral("index.html")},
               {QStringLiteral("About us"), QStringLiteral("about.html")},
               {QString(), QStringLiteral("draft.html")}};
    p.inserter.setVisibleOrigin(QPointF(0, 40));
    const bool responsive = EditionSettings::shared().responsiveMode;
    // The fractions make any rounding of the drop point show up in the golden file.
    QPointF point(120.6, 130.4);
    if (c.edition == QLatin1String("Brask")) {
        // Stops the case if the edition name did not give responsive settings; otherwise it would
        // quietly test the wrong layout.
        ASSERT_TRUE(responsive);
        // A page of two sections, with a member in the cell that is dropped into.
        auto upper = p.inserter.addSection({QStringLiteral("4"), QStringLiteral("8")}, 2, QPointF(0, 100));
        p.inserter.addSection({QStringLiteral("6"), QStringLiteral("6")}, 2, QPointF(0, 480));
        const QRectF cell = cellRect(upper, 0);
        // The drop point is 20.3 below the top of the cell and the text box starts at 60, so the
        // member lies 39.7 beneath the drop, in the same cell.
        point = QPointF(cell.x() + 10.7, cell.y() + 20.3);
        TextBoxRequest member;
        member.text = QStringLiteral("Below the drop");
        member.frame = QRectF(cell.x(), cell.y() + 60, cell.width(), 80);
        p.inserter.addTextBox(member);
    }
    // Taken after the sections and the text box are in place, so the single undo at the end must
    // leave those standing.
    const QByteArray before = pageDump(p.doc, p.temp.path());
    // New graphics are recognised by address, so it does not matter where in the page order an
    // insertion puts them.
    QSet<const SKTGraphic *> old;
    for (const SKTGraphicPtr &g : p.graphics())
        old.insert(g.get());

    if (c.item.startsWith(QLatin1String("zib_")))
        ASSERT_TRUE(p.inserter.dropPaletteItem(c.item, point));
    else
        runMenuInsert(p.inserter, c.item);

    QJsonArray built;
    for (const PropertyDictionary &d : p.inserter.builtDictionaries())
        built.append(plainMap(d, p.temp.path()));
    QJsonArray inserted;
    for (const SKTGraphicPtr &g : p.graphics()) {
        if (old.contains(g.get()))
            continue;
        // The class name goes in beside the properties, so that two kinds of graphic with equal
        // properties still differ in the file.
        PropertyDictionary d = g->properties();
        d.insert(QStringLiteral("className"), g->className());
        inserted.append(plainMap(d, p.temp.path()));
    }
    // Comes before the golden file is touched, so an insertion that adds nothing cannot be
    // recorded as the expected result.
    ASSERT_FALSE(inserted.isEmpty());
    QJsonObject all;
    all.insert(QStringLiteral("built"), built);
    all.insert(QStringLiteral("inserted"), inserted);
    const QByteArray dump = json(all);

    const QString golden = testsupport::fixturePath(QStringLiteral("insertion/%1/%2.json")
                                                        .arg(QString(c.edition).replace(QLatin1Char(' '), QLatin1Char('_')),
                                                             c.item));
    // Only the presence of the variable counts: ZIB_UPDATE_GOLDEN=0 rewrites the files too. The
    // undo and redo checks below still run in that mode.
    if (qEnvironmentVariableIsSet("ZIB_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(golden).path());
        ASSERT_TRUE(testsupport::writeFile(golden, dump));
    } else {
        const QByteArray expected = testsupport::readFile(golden);
        // An empty read is treated as a missing file and ends the case here, before the undo
        // checks.
        ASSERT_FALSE(expected.isEmpty()) << "missing " << golden.toStdString();
        EXPECT_EQ(QString::fromUtf8(dump).toStdString(), QString::fromUtf8(expected).toStdString());
    }

    // One step back gives the page as it was, one step forward the insertion.
    const QByteArray after = pageDump(p.doc, p.temp.path());
    ASSERT_TRUE(p.doc.undoManager()->canUndo());
    p.doc.undoManager()->undo();
    EXPECT_EQ(pageDump(p.doc, p.temp.path()).toStdString(), before.toStdString());
    p.doc.undoManager()->redo();
    EXPECT_EQ(pageDump(p.doc, p.temp.path()).toStdString(), after.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Items, InsertionGolden, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence the replaced spaces: HTML_Zib_Pro_zib_table. Names
                             // must also be unique, so an item listed twice for one edition would
                             // clash.
                             QString n = info.param.edition + QLatin1Char('_') + info.param.item;
                             n.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return n.toStdString();
                         });
