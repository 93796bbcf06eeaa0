// Tables dropped from the side bar make their own sections, and a section
// made over another pushes it down with its members: saved and opened
// again, every table is back in its section at its place.
#include "PaletteTestSupport.h"
#include "model/SKTTable.h"
#include "pagefile/PageFileSave.h"

using namespace palettetest;

namespace {

// Drops two tables from the side bar onto a new page, saves it, opens the file in a second window
// and compares the two pages table by table. Each page is first reduced to pairs of a member's
// frame and its section's frame, ordered from the top down, so that an index means the same table
// on both sides. The parameters give the edition and the height of the second drop.
struct SectionDropCase
{
    const char *edition;
    double secondDropY; // the first table goes to 600
};

// Each member with the frame of the section its number names.
QList<QPair<QRectF, QRectF>> membersInSections(const SKTGraphicList &graphics)
{
    QList<QPair<QRectF, QRectF>> out;
    for (const SKTGraphicPtr &g : graphics) {
        if (!g || g->isSectionOrTemplate())
            continue;
        // Stays a null rectangle when no section carries the member's number; that contains no
        // frame, so the containment checks in the test fail for such a member.
        QRectF section;
        for (const SKTGraphicPtr &s : graphics)
            if (s && s->isExactSection() && s->sectionNumber() == g->sectionNumber())
                section = s->bounds();
        out.append({g->bounds(), section});
    }
    // Ordered by top edge, because neither the drop order nor the order in the document need match
    // between the pages: a table dropped at 400 comes before one at 600.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first.y() < b.first.y(); });
    return out;
}

class SectionDropRoundTrip : public SideBarWindow, public ::testing::WithParamInterface<SectionDropCase>
{
};

} // namespace

TEST_P(SectionDropRoundTrip, EveryTableComesBackInItsSectionAtItsFrame)
{
    const SectionDropCase c = GetParam();
    const EditionSettings &e = useEdition(QString::fromLatin1(c.edition));
    ASSERT_TRUE(e.responsiveMode) << c.edition;
    SKTWindowController *w = makeWindow();
    ASSERT_TRUE(dropItem(w, "zib_table1_2", QPointF(300, 600)));
    ASSERT_TRUE(dropItem(w, "zib_table1_3", QPointF(300, c.secondDropY)));

    const auto drawn = membersInSections(w->document()->graphics());
    ASSERT_EQ(drawn.size(), 2);
    // A set keeps equal tops once, so two tables in the same section leave one entry instead of
    // two.
    QSet<double> sectionTops;
    for (const auto &[frame, section] : drawn) {
        EXPECT_TRUE(section.contains(frame)) << "a table outside the section its number names";
        sectionTops.insert(section.y());
    }
    EXPECT_EQ(sectionTops.size(), 2) << "both tables in one section";

    const QString file = docs + QStringLiteral("/p1.") + e.pageDocumentExtension;
    w->document()->setPageName(QStringLiteral("p1"));
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(file, false, &error)) << error.toStdString();
    SKTWindowController *again = makeWindow();
    ASSERT_TRUE(again->openPage(file, &error)) << error.toStdString();
    const auto back = membersInSections(again->document()->graphics());
    // Must stop the test on a mismatch, since the loop below indexes both lists by the size of
    // this one.
    ASSERT_EQ(back.size(), drawn.size());
    for (qsizetype i = 0; i < back.size(); ++i) {
        const QRectF frame = back.at(i).first, was = drawn.at(i).first;
        EXPECT_EQ(back.at(i).second, drawn.at(i).second) << "table " << i << ": another section";
        EXPECT_TRUE(back.at(i).second.contains(frame)) << "table " << i;
        EXPECT_EQ(frame.y(), was.y()) << "table " << i;
        EXPECT_EQ(frame.height(), was.height()) << "table " << i;
        // The reader fits a member to its column again: a pixel or two.
        EXPECT_NEAR(frame.x(), was.x(), 2) << "table " << i;
        EXPECT_NEAR(frame.width(), was.width(), 2) << "table " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ResponsiveEditions, SectionDropRoundTrip,
                         ::testing::Values(SectionDropCase{"Brask", 400}, SectionDropCase{"Brask", 100},
                                           SectionDropCase{"Ossel RED Email Designer", 400},
                                           SectionDropCase{"Ossel RED Email Designer", 100}),
                         [](const ::testing::TestParamInfo<SectionDropCase> &info) {
                             QString name = QString::fromLatin1(info.param.edition) + QStringLiteral("At")
                                            + QString::number(int(info.param.secondDropY));
                             // GoogleTest allows no spaces in parameter names: "Ossel RED Email
                             // Designer" with 400 becomes "OsselREDEmailDesignerAt400". The height
                             // is cut to a whole number, so heights of one edition that differ
                             // only in the fraction would clash.
                             name.remove(u' ');
                             return name.toStdString();
                         });
