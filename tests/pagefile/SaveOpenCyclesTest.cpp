// Pages saved and opened again and again: text alignment, picture names of
// slides and galleries and meta values with line breaks come back as they
// were; and a save whose pictures are not on disk keeps the page changed.
#include "PageFileTestUtil.h"
#include "TextBoxes.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pagefiletest;

namespace {

// QImage leaves the pixels of a new image undefined, so the fill is what gives each picture the
// same content in every run.
QImage cyclePixels(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// Sets the numbers that could tie the object to a group, section, slideshow or form to SKTNone, so
// each object stands on the page by itself. It has to run before the caller sets values of its
// own.
void cycleInsertedDefaults(SKTGraphic &g)
{
    g.setGroupNumber(SKTNone);
    g.setSectionNumber(SKTNone);
    g.setSectionRowSpot(SKTNone);
    g.setSectionColumnSpot(SKTNone);
    g.setSlideShowNumber(SKTNone);
    g.setFormTag(SKTNone);
    g.setFormOptionTag(SKTNone);
    g.setTemplateName(QStringLiteral("Cycle"));
}

// Builds a 40 by 30 picture with everything but an image name. The names that pictureNamesOf()
// finds after the first save are therefore names given during that save.
TransformViewPtr unnamedPicture(QColor colour)
{
    auto p = std::make_shared<TransformView>();
    p->setImageType(QStringLiteral("PNG"));
    p->setImage(cyclePixels(40, 30, colour));
    p->setOriginalWidth(40);
    p->setOriginalHeight(30);
    p->setSelectable(true);
    return p;
}

// The position in this list is the alignment number passed to setFontAlignment(): "aligned centre"
// stands at 1 and is expected back as "aligned centre=1". Reordering the list breaks
// expectedAlignments in the test below.
const QStringList kAligned = {QStringLiteral("aligned left"), QStringLiteral("aligned centre"),
                              QStringLiteral("aligned right"), QStringLiteral("aligned justified")};
// Holds both a bare line feed and a carriage return with line feed, so a cycle that unified the
// line ends would fail the comparison.
const QString kKeywords = QStringLiteral("bread\nrolls\r\ncakes");
// Quotes, an ampersand and angle brackets need escaping in HTML. If one cycle escaped more often
// than it unescaped, the text would grow from cycle to cycle.
const QString kDescription = QStringLiteral("First line \"quoted\" & <kept>\nsecond line");

// Text boxes in every alignment, a slideshow and a gallery whose pictures
// have no names yet, and meta values over several lines.
void buildCyclePage(SKTDocument &doc, const QString &work)
{
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Cycle"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setPageOfficialName(QStringLiteral("Cycle"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    doc.setMetaKeywords(kKeywords);
    doc.setMetaDescription(kDescription);
    for (int i = 0; i < kAligned.size(); ++i) {
        auto t = std::make_shared<SKTText>();
        cycleInsertedDefaults(*t);
        t->setTextType(QStringLiteral("Text"));
        t->setTextString(kAligned.at(i));
        // The tops are 10, 50, 90 and 130, so the last box ends at 160, above the gallery that
        // starts at 200.
        t->setBounds(QRectF(10, 10 + 40 * i, 300, 30));
        t->setFontFamily(QStringLiteral("DejaVu Sans"));
        t->setFontSize(15);
        t->setFontAlignment(i);
        t->setTextHexColorString(QStringLiteral("333333"));
        t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
        t->setBorderHexColorString(QStringLiteral("000000"));
        t->setLinkType(QStringLiteral("text"));
        t->setFormType(QStringLiteral(""));
        doc.insertGraphic(t, 0);
    }
    auto show = std::make_shared<SKTSlideshow>();
    cycleInsertedDefaults(*show);
    show->setBounds(QRectF(320, 10, 120, 90));
    show->addIntoImageArray(unnamedPicture(Qt::green));
    show->addIntoImageArray(unnamedPicture(Qt::blue));
    doc.insertGraphic(show, 0);
    auto gallery = std::make_shared<SKTGalleryGrid>();
    cycleInsertedDefaults(*gallery);
    gallery->setBounds(QRectF(10, 200, 200, 100));
    gallery->setNumOfGalleryRows(1);
    gallery->setNumOfGalleryColumns(2);
    // The gallery has one row and two columns, so i is the column: cyan goes to spot 0,0 and
    // magenta to 0,1.
    for (int i = 0; i < 2; ++i) {
        auto p = unnamedPicture(i ? Qt::magenta : Qt::cyan);
        p->setRowSpot(0);
        p->setColumnSpot(i);
        gallery->addIntoImageArray(p);
    }
    doc.insertGraphic(gallery, 0);
}

// Text of each text box with its alignment, sorted.
QStringList alignmentsOf(const SKTDocument &doc)
{
    QStringList out;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            out << QStringLiteral("%1=%2").arg(t->textString()).arg(t->fontAlignment());
    // Sorting makes the result independent of the order in which a document holds its graphics,
    // which a reading need not keep.
    out.sort();
    return out;
}

// The names of the page's slides and gallery pictures.
QStringList pictureNamesOf(const SKTDocument &doc)
{
    QStringList out;
    for (const SKTGraphicPtr &g : doc.slideshows())
        for (const auto &r : std::dynamic_pointer_cast<SKTSlideshow>(g)->imageArray())
            out << r->imageName();
    for (const SKTGraphicPtr &g : doc.galleries())
        for (const auto &r : std::dynamic_pointer_cast<SKTGalleryGrid>(g)->imageArray())
            out << r->imageName();
    // Slides and gallery pictures end up in one sorted list, so what is compared is the collection
    // of names and not which picture carries which.
    out.sort();
    return out;
}

class SaveOpenCyclesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared settings are copied before useSavingEdition() is called, so that TearDown()
        // puts back what was there before the test.
        m_saved = EditionSettings::shared();
        useSavingEdition(m_temp.path() + QStringLiteral("/work"));
        docs = m_temp.path() + QStringLiteral("/docs");
        work = m_temp.path() + QStringLiteral("/pw");
        QDir().mkpath(docs);
        QDir().mkpath(work);
        // Drops alerts recorded by earlier tests in the same process; both tests here end by
        // expecting the record to be empty.
        Alert::clearRecorded();
    }
    // GoogleTest calls this after a failed ASSERT as well, so changed settings do not leak into
    // the next test.
    void TearDown() override { EditionSettings::shared() = m_saved; }

    QString docs;
    QString work;

private:
    QTemporaryDir m_temp;
    EditionSettings m_saved;
};

} // namespace

// Each cycle opens what the save before it wrote: cycle 1 reads the first save, cycle 3 the third.
// A small loss in one round trip therefore carries on into the following comparisons.
TEST_F(SaveOpenCyclesTest, AlignmentsNamesAndMetaSurviveThreeCycles)
{
    const QString package = docs + QStringLiteral("/Cycle.varudid");
    QStringList names;
    {
        // This document lives only in this block, so the cycles start from new documents filled
        // from the package and not from state left in memory.
        SKTDocument doc;
        buildCyclePage(doc, work);
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false, &error)) << error.toStdString();
        // The names are taken after the save, because the pictures had none before it.
        names = pictureNamesOf(doc);
    }
    ASSERT_EQ(names.size(), 4);
    // A set drops duplicates, so it has four entries only if the two slides and two gallery
    // pictures all have different names.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 4) << names.join(u' ').toStdString();
    const QStringList expectedAlignments = {QStringLiteral("aligned centre=1"), QStringLiteral("aligned justified=3"),
                                            QStringLiteral("aligned left=0"), QStringLiteral("aligned right=2")};
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SKTDocument doc;
        QString error;
        ASSERT_TRUE(PageFileRead(doc).readFromURL(package, &error)) << "cycle " << cycle << ": " << error.toStdString();
        EXPECT_EQ(alignmentsOf(doc), expectedAlignments) << "cycle " << cycle;
        EXPECT_EQ(pictureNamesOf(doc), names) << "cycle " << cycle;
        EXPECT_EQ(doc.metaKeywords(), kKeywords) << "cycle " << cycle;
        EXPECT_EQ(doc.metaDescription(), kDescription) << "cycle " << cycle;
        // Something changes, so the save writes the package again.
        doc.updateChangeCount(SKTDocument::ChangeType::Done);
        doc.setDocumentChangedCounter(1);
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(package, false, &error)) << "cycle " << cycle << ": " << error.toStdString();
    }
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

TEST_F(SaveOpenCyclesTest, EmptyPictureFilesKeepThePageChanged)
{
    SKTDocument doc;
    doc.setTempSavePathLocal(work);
    doc.setPageName(QStringLiteral("Home"));
    doc.setPageFileExtension(QStringLiteral("html"));
    // The page has just a text box. None of its graphics uses the empty photo.PNG, so the outcome
    // below comes from the file in the page folder.
    doc.insertGraphic(testsupport::plainTextBox(QStringLiteral("Welcome"), QRectF(10, 10, 200, 30)), 0);
    // Every picture file of the page folder came out empty.
    ASSERT_TRUE(put(work + QStringLiteral("/Home/photo.PNG"), QByteArray()));
    const QString package = docs + QStringLiteral("/Home.varudid");

    // The save stops, says so, and the page stays changed; the window asks.
    QString error;
    EXPECT_EQ(PageFileSave(doc).save(package, false, &error), PageFileSave::SaveOutcome::PicturesLookEmpty);
    EXPECT_FALSE(error.isEmpty());
    // The test has not set the counter so far; it counts the changes made while the page was
    // built, and the stopped save must not reset it.
    EXPECT_GT(doc.documentChangedCounter(), 0);
    // A stopped save leaves no package behind and gives the document no file address, so the page
    // does not pass for a saved one.
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_TRUE(doc.fileURL().isEmpty());
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Told to ignore it, the save goes through, then and later.
    doc.setIgnoreImageSaveErrorFlag(true);
    EXPECT_EQ(PageFileSave(doc).save(package, false, &error), PageFileSave::SaveOutcome::Saved) << error.toStdString();
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_EQ(doc.documentChangedCounter(), 0);
    // The counter is raised again so that the page counts as changed. The flag set above still
    // applies, and the empty picture file is still there.
    doc.setDocumentChangedCounter(1);
    EXPECT_TRUE(PageFileSave(doc).saveThisPage(package, false, &error));
    EXPECT_TRUE(Alert::recorded().isEmpty());
}
