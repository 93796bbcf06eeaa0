// The letters a text box draws into a PDF, read back with pdftotext: the
// lines it shows and nothing more, each letter as itself, in faces whose
// shaping joins letters into ligatures or swaps them for other forms.
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct LettersCase
{
    const char *name;
    const char *face;
    const char *text;
    double width;  // of the box
    double height; // of the box
    const char *shown; // what the paper shows, spaces aside
    float lineSpacing = 0; // the box's own when 0
};

void PrintTo(const LettersCase &c, std::ostream *os)
{
    *os << c.face << " " << c.name << ": " << c.text << " in " << c.width << " x " << c.height;
}

QString lettersOnly(QString text)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return text.remove(space);
}

class TextLetters : public ::testing::TestWithParam<LettersCase>
{
protected:
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        EditionSettings::shared().responsiveMode = false;
        EditionSettings::shared().currentZoomFactor = 1.0f;
    }
    void TearDown() override { EditionSettings::shared() = m_saved; }

private:
    EditionSettings m_saved;
};

} // namespace

TEST_P(TextLetters, APdfHoldsTheLettersTheBoxShows)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    const LettersCase c = GetParam();
    ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(c.face))) << c.face << " is not installed (scripts/packages.txt)";
    auto box = modeltest::make<SKTText>({{QStringLiteral("textString"), QString::fromLatin1(c.text)},
                                         {QStringLiteral("bounds"), QStringLiteral("{{20, 20}, {%1, %2}}").arg(c.width).arg(c.height)},
                                         {QStringLiteral("fontFamily"), QString::fromLatin1(c.face)},
                                         {QStringLiteral("fontSize"), QStringLiteral("16")},
                                         {QStringLiteral("fontColor"), QStringLiteral("000000")}});
    if (c.lineSpacing > 0)
        box->setLineSpacing(c.lineSpacing);
    const bool whole = lettersOnly(QString::fromLatin1(c.text)) == QString::fromLatin1(c.shown);
    EXPECT_EQ(box->textOverflows(), !whole);

    // Every glyph drawn is the one the face's map gives its letter.
    const QFont font = SKTTextLayout::fontForText(*box);
    QTextLayout layout(QString::fromLatin1(c.text), font);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().glyphIndexes(), runs.first().rawFont().glyphIndexesForString(QString::fromLatin1(c.text)))
        << "a letter is drawn with another glyph";

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("box.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        QPainter painter(&writer);
        SKTGraphic::drawGraphics(&painter, {box}, {});
    }
    const auto r = testsupport::run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lettersOnly(QString::fromUtf8(r.out)), QString::fromLatin1(c.shown));
}

namespace {

const char *const kLigatures = "gewissenhaft friend office fish afflict";
const char *const kLongWord = "Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissenhaft";
const char *const kDear = "Dear Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissenhaft";

std::vector<LettersCase> lettersCases()
{
    std::vector<LettersCase> out;
    // DejaVu joins ff and fi; Lato ft as well; Vollkorn swaps f for other
    // forms before some letters even without its ligatures.
    for (const char *face : {"DejaVu Sans", "Lato", "Vollkorn"}) {
        out.push_back({"Ligatures", face, kLigatures, 420, 60, "gewissenhaftfriendofficefishafflict"});
        out.push_back({"LongWord", face, kLongWord, 240, 110, kLongWord});
        out.push_back({"HiddenLine", face, kDear, 240, 40, "Dear"});
    }
    // Lines closer than their type: each stands out of its slot above, so
    // the hidden one starts inside the box.
    out.push_back({"HiddenCloseLine", "DejaVu Sans", kDear, 240, 30, "Dear", 0.8f});
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Faces, TextLetters, ::testing::ValuesIn(lettersCases()),
                         [](const ::testing::TestParamInfo<LettersCase> &info) {
                             return QString::fromLatin1(info.param.face).remove(u' ').toStdString() + info.param.name;
                         });
