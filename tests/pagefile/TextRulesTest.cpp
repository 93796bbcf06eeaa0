// Text rules, body texts, image links, web-form field rules and the form
// builders of the stored-page reader. Body texts are checked against pages
// our own generator wrote, so reading undoes exactly what writing did.
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "insertion/FormBuilders.h"
#include "model/SKTDocument.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "model/ObjectRuleTokens.h"
#include "pagefile/FormFieldReader.h"
#include "pagefile/InstalledFontFamilies.h"
#include "pagefile/PageSettingsReader.h"
#include "pagefile/StoredTextReader.h"
#include "platform/SecretStore.h"

#include <QFontDatabase>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Pins the shared edition settings that the generator and the readers consult, and puts the old
// ones back at the end of the scope. Tests declare it first, so it is destroyed after the
// documents that worked under those settings.
struct TextEditionGuard
{
    // Member initialisers run before the constructor body, so this copy holds the settings from
    // before the changes made there.
    EditionSettings saved = EditionSettings::shared();
    TextEditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("1.0.0");
        e.responsiveMode = false;
        e.responsiveEmailCode = false;
        e.separateCSSFile = false;
        // BuiltHolders switches the forced grid on and FormFieldRules changes responsiveMode. Both
        // lean on the guard to undo that, and the other tests start with these switches off.
        e.forcedGridFlag = false;
        e.selectedPrintStock.clear();
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    ~TextEditionGuard() { EditionSettings::shared() = saved; }
};

// The readers take a rule in tokenised form and not as it stands in the page, so every rule text
// in these tests has to pass through here first.
QString tokenised(const QString &rule)
{
    return ObjectRuleTokens::tokenisedLine(rule);
}

// The opening of a rule with the four keys a text needs: position, left, top and z-index. It is
// left open on purpose of use: each case appends its own declarations and the closing brace. A
// holder read from it starts at 10,20 with tag 5.
const QString kRequired = QStringLiteral(".text0{position:absolute;left:10px;top:20px;z-index:5;");

// An installed family whose name survives the rule tokeniser.
QString installedFamily()
{
    for (const QString &f : QFontDatabase::families()) {
        if (!f.contains(QLatin1String("px")) && !f.contains(QLatin1Char(':')) && !f.contains(QLatin1Char('"'))
            && !f.contains(QLatin1Char(';')) && !f.contains(QLatin1Char('=')))
            return f;
    }
    // A null string tells the caller that no family qualified; RuleLinesGiveHolderFields stops on
    // it, because its case for an installed font would have nothing to test.
    return QString();
}

// Generates the design form of `doc` and splits it into its head rule lines
// and its body lines, as the reader sees them.
struct GeneratedPage
{
    QStringList headLines;
    // Begins with the line holding the end of the style block, since the page is cut in front of
    // that marker and not behind it.
    QStringList bodyLines;
};

// Turns a document into page text in memory, with no files written, and cuts it at the end of the
// style block. Tests can then feed the two halves to the rule reader and the body reader
// separately.
GeneratedPage generate(SKTDocument &doc)
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.writeFiles = false;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("page"), false, false, in);
    const qsizetype cut = page.indexOf(QLatin1String("</style></head>"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a GeneratedPage.
    EXPECT_GE(cut, 0);
    GeneratedPage g;
    g.headLines = page.left(cut).split(QLatin1Char('\n'));
    g.bodyLines = page.mid(cut).split(QLatin1Char('\n'));
    return g;
}

// The layer is written as the rule's z-index and comes back as the holder's tag(). Tests give each
// text its own layer and use it to find the matching holder after the reading.
std::shared_ptr<SKTText> textGraphic(const QString &text, int layer, const QRectF &bounds)
{
    auto t = std::make_shared<SKTText>();
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(bounds);
    t->setManualLayerIndex(layer);
    t->setFontFamily(QStringLiteral("Helvetica Neue"));
    t->setFontSize(14);
    return t;
}

// Reads the text rules of a generated page into `reader`'s textViewArray
// the way the reader does: form fields on form pages, else text boxes.
void readTextRules(SKTDocument &reader, const QStringList &headLines, bool formPage)
{
    SKTTextHolderList holders;
    for (QString line : headLines) {
        line = line.trimmed();
        // Keeps just the text rules that carry a position; the head also holds other lines, such
        // as the rules of snippets.
        if (!line.startsWith(QLatin1String(".text")) || !line.contains(QLatin1String("{position:")))
            continue;
        const QString t = tokenised(line);
        // On a form page the field reader is asked first. It returns null for labels and plain
        // texts, and the rule then goes to the text reader, so each rule gives one holder.
        myTextViewPtr h = formPage ? FormFieldReader(reader).generateAFormField(t) : nullptr;
        if (!h)
            h = StoredTextReader(reader).generateATextView(t, QStringLiteral("page"));
        // A failed ASSERT leaves this helper but not the test that called it. The reader's array
        // is then not set, which the callers notice when they check the number of holders.
        ASSERT_TRUE(h) << line.toStdString();
        // Holders are kept in rule order, because the body reader matches class=textN with the
        // holder at index N. Leaving out a rule would shift the texts of all later ones.
        holders.append(h);
    }
    reader.setTextViewArray(holders);
}

} // namespace

// --- Text rules ----------------------------------------------------------

TEST(TextRules, RuleLinesGiveHolderFields)
{
    TextEditionGuard guard;
    const QString family = installedFamily();
    ASSERT_FALSE(family.isEmpty()) << "no font installed";
    struct Case
    {
        // Each case names one rule, the document flag and template it is read under, and a check
        // that gets both the holder and the document, since an unknown font is reported on the
        // document.
        const char *name;
        QString rule;
        // With the flag off, padding and border are added to the written size; with it on, the
        // size is taken as it stands.
        bool bootstrap;
        // The template the page is being read for. It matters to the lock cases, where the same
        // rule gives a locked object for "page" and an unlocked one for "basetemplate".
        QString templateArg;
        std::function<void(const myTextView &, const SKTDocument &)> check;
    };
    const QString page = QStringLiteral("page"), base = QStringLiteral("basetemplate");
    const QList<Case> cases = {
        {"full width", kRequired + "width:100%;height:30px;padding:10px;border-style:solid;border-width:2px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             // A width of 100% is stored as 9999 together with the match-screen flag, and neither
             // padding nor border is added to it. The height still grows: 30 + 20 + 4 = 54.
             EXPECT_EQ(h.width(), 9999);
             EXPECT_TRUE(h.matchScreenFlag());
             EXPECT_EQ(h.height(), 30 + 2 * 10 + 2 * 2);
             EXPECT_EQ(h.frame(), QRectF(10, 20, 9999, 54));
         }},
        {"borders and padding added without Bootstrap",
         kRequired + "width:200px;height:40px;padding:10px;border-style:solid;border-width:2px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             // Both sides count: 200 + 2*10 + 2*2 = 224 for the width and 40 + 20 + 4 = 64 for the
             // height.
             EXPECT_EQ(h.width(), 224);
             EXPECT_EQ(h.height(), 64);
             EXPECT_FALSE(h.matchScreenFlag());
             EXPECT_EQ(h.borderWidth(), 2);
             EXPECT_EQ(h.borderLine(), QStringLiteral("solid"));
         }},
        {"taken as written with Bootstrap",
         kRequired + "width:200px;height:40px;padding:10px;border-style:solid;border-width:2px;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             // The same rule as in the case before, but with the Bootstrap flag set, so nothing is
             // added.
             EXPECT_EQ(h.width(), 200);
             EXPECT_EQ(h.height(), 40);
         }},
        {"dotted keeps its border width", kRequired + "width:100px;border-style:dotted;border-width:3px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             EXPECT_EQ(h.borderWidth(), 3);
             // There is no padding here, so just the border counts: 100 + 2*3 = 106.
             EXPECT_EQ(h.width(), 106);
         }},
        {"double has no border width", kRequired + "width:100px;border-style:double;border-width:3px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             // The written 3px are dropped for a double border, so the width stays 100, while the
             // style itself is still kept in borderStyle().
             EXPECT_EQ(h.borderWidth(), 0);
             EXPECT_EQ(h.width(), 100);
             EXPECT_EQ(h.borderStyle(), QStringLiteral("double"));
         }},
        {"capital Solid is none and drops the padding",
         kRequired + "width:200px;height:40px;padding:10px;border-style:Solid;border-width:2px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             // The style is compared with regard to case. "Solid" is not "solid", so it reads as
             // no border, and the padding goes with it: the width is 200 and not 224.
             EXPECT_EQ(h.width(), 200);
             EXPECT_EQ(h.height(), 40);
             EXPECT_EQ(h.borderLine(), QStringLiteral("none"));
             EXPECT_EQ(h.borderWidth(), 0);
         }},
        {"buffers are subtracted", kRequired + "width:200px;height:40px;widthBuffer:15;heightBuffer:5;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             // The buffers are taken off the written size: 200 - 15 = 185 and 40 - 5 = 35.
             EXPECT_EQ(h.width(), 185);
             EXPECT_EQ(h.height(), 35);
         }},
        {"no width and no height", kRequired + "padding:10px;}", false, page,
         [](const myTextView &h, const SKTDocument &) {
             // Missing sizes read as 0, and the padding of 10 does not turn them into 20.
             EXPECT_EQ(h.width(), 0);
             EXPECT_EQ(h.height(), 0);
         }},
        {"unknown font", kRequired + "font-family:\"Zzfoo Nonesuch\";font-size:18px;}", true, page,
         [](const myTextView &h, const SKTDocument &d) {
             // The fallback replaces the family in both the stored name and the font of the view,
             // while the name found in the rule is noted once in the document's set. The size of
             // 18 is unaffected.
             EXPECT_EQ(h.familyName(), QStringLiteral("Helvetica Neue"));
             EXPECT_EQ(h.textView().font().family(), QStringLiteral("Helvetica Neue"));
             EXPECT_EQ(h.fontSize(), 18);
             EXPECT_TRUE(d.notSupportedFontSet().contains(QStringLiteral("Zzfoo Nonesuch")));
             EXPECT_EQ(d.notSupportedFontSet().size(), 1);
         }},
        {"an unset font takes the fallback quietly", kRequired + "font-family:\"(null)\";}", true, page,
         [](const myTextView &h, const SKTDocument &d) {
             // "(null)" is how an unset family appears in a rule. It gets the same fallback but
             // must not be reported as a missing font.
             EXPECT_EQ(h.familyName(), QStringLiteral("Helvetica Neue"));
             EXPECT_TRUE(d.notSupportedFontSet().isEmpty());
         }},
        {"the fallback font counts as installed", kRequired + "font-family:\"Helvetica Neue\";}", true, page,
         [](const myTextView &h, const SKTDocument &d) {
             // The fallback family is accepted whether or not the machine has it, so this case
             // does not depend on the fonts installed.
             EXPECT_EQ(h.familyName(), QStringLiteral("Helvetica Neue"));
             EXPECT_TRUE(d.notSupportedFontSet().isEmpty());
         }},
        {"an installed font is kept", kRequired + "font-family:\"" + family + "\";font-size:12px;}", true, page,
         [family](const myTextView &h, const SKTDocument &d) {
             // The family is captured by value, because it depends on the machine and is known
             // only when the test runs.
             EXPECT_EQ(h.familyName(), family);
             EXPECT_TRUE(d.notSupportedFontSet().isEmpty());
         }},
        {"without nlines", kRequired + "linkTarget:_blank;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             EXPECT_EQ(h.nlines(), -99);
             // The link target is ignored when the rule has no nlines. The next case has the same
             // target with nlines:2 and gets "_blank".
             EXPECT_TRUE(h.linkOption().isEmpty());
         }},
        {"with nlines", kRequired + "nlines:2;linkTarget:_blank;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             EXPECT_EQ(h.nlines(), 2);
             EXPECT_EQ(h.linkOption(), QStringLiteral("_blank"));
         }},
        {"shape background before background-color",
         kRequired + "background-color:#112233;shapeBackgroundColor:445566;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             // shapeBackgroundColor wins although background-color comes first in the rule. The
             // text form is stored without a hash sign, and the view gets the matching colour.
             EXPECT_EQ(h.colorString(), QStringLiteral("445566"));
             EXPECT_EQ(h.backgroundHexColorString(), QStringLiteral("445566"));
             EXPECT_EQ(h.textView().backgroundColor(), QColor(0x44, 0x55, 0x66));
         }},
        {"CLEAR0 background", kRequired + "shapeBackgroundColor:CLEAR0;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             EXPECT_EQ(h.colorString(), QStringLiteral("CLEAR0"));
             // CLEAR0 stays as a word in the stored string, and the view shows it as a fully
             // transparent background.
             EXPECT_EQ(h.textView().backgroundColor().alpha(), 0);
         }},
        {"no background", kRequired + "color:#4f4c4c;text-align:center;}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             // The rule has a color key but no background. The text colour must not be taken for
             // the background, which falls back to CLEAR0.
             EXPECT_EQ(h.colorString(), QStringLiteral("CLEAR0"));
             EXPECT_EQ(h.backgroundHexColorString(), QStringLiteral("CLEAR0"));
             EXPECT_EQ(h.textColorString(), QStringLiteral("4f4c4c"));
             EXPECT_EQ(h.textHexColorString(), QStringLiteral("4f4c4c"));
             // borderColor() is a different field from borderHexColorString(): without any border
             // key it is 4f4c4c here, while the case "defaults" finds 000000 in the other.
             EXPECT_EQ(h.borderColor(), QColor(0x4f, 0x4c, 0x4c));
             EXPECT_EQ(h.textAlignment(), QStringLiteral("center"));
             EXPECT_EQ(h.textView().alignment(), int(Qt::AlignHCenter));
         }},
        {"base-template object read for a page is locked", kRequired + "fixed:0;templateName:basetemplate;}", true, page,
         [](const myTextView &h, const SKTDocument &) { EXPECT_TRUE(h.moveLock()); }},
        {"base-template object read for the base template keeps its lock", kRequired + "fixed:0;templateName:basetemplate;}",
         true, base, [](const myTextView &h, const SKTDocument &) { EXPECT_FALSE(h.moveLock()); }},
        {"defaults", kRequired + "}", true, page,
         [](const myTextView &h, const SKTDocument &) {
             // The tag and the origin come from z-index, left and top in kRequired; everything
             // after them is what a holder gets for keys the rule lacks.
             EXPECT_EQ(h.tag(), 5);
             EXPECT_EQ(h.originX(), 10);
             EXPECT_EQ(h.originY(), 20);
             EXPECT_EQ(h.scrollFlag(), 0);
             // -99 stands for "none" in these number fields, which leaves 0 free as a real value,
             // such as column 0 of a table in the case "written values".
             EXPECT_EQ(h.tableNumber(), -99);
             EXPECT_EQ(h.groupNumber(), -99);
             EXPECT_EQ(h.formTag(), -99);
             EXPECT_EQ(h.sectionNumber(), -99);
             EXPECT_EQ(h.maxWidth(), -99);
             // Tests for null and not for empty: an absent key leaves the string null, and a
             // comparison with "" would not show that, since Qt treats a null and an empty string
             // as equal.
             EXPECT_TRUE(h.formType().isNull());
             EXPECT_FLOAT_EQ(h.lineSpacing(), -0.1f);
             EXPECT_DOUBLE_EQ(h.alphaValue(), 1.0);
             EXPECT_FLOAT_EQ(h.backgroundOpacity(), 1.0f);
             EXPECT_EQ(h.linkType(), QStringLiteral("text"));
             EXPECT_EQ(h.textLineBreakType(), QStringLiteral("Add Line Breaks"));
             EXPECT_EQ(h.topPaddingType(), QStringLiteral("pixel"));
             EXPECT_EQ(h.rightMarginLevelString(), QStringLiteral("None"));
             EXPECT_EQ(h.xsGridColumns_shiftType(), QStringLiteral("None"));
             EXPECT_EQ(h.borderHexColorString(), QStringLiteral("000000"));
             EXPECT_EQ(h.textType(), QStringLiteral("Text"));
             EXPECT_FALSE(h.shadowFlag());
         }},
        {"written values", QStringLiteral(".text3{position:fixed;left:-4px;top:7px;z-index:12;textAlpha:0.5;"
                                          "shadowRadius:2;shadowBlurRadius:3.5;groupNumber:4.9;formType:(null);"
                                          "tableNumber:2;tableRowSpot:1;tableColumnSpot:0;hTag:2;max-width:300px;"
                                          "templateName:about%3Bus;onClickShow:a b;smallColumnGrid_shift:3;"
                                          "topMarginStr:8;topMarginTypeStr:%;border-radius:6.7px;}"),
         true, page,
         [](const myTextView &h, const SKTDocument &) {
             // position:fixed sets the scroll flag; position:absolute, as in kRequired, leaves it
             // 0.
             EXPECT_EQ(h.scrollFlag(), 1);
             EXPECT_EQ(h.originX(), -4);
             EXPECT_DOUBLE_EQ(h.alphaValue(), 0.5);
             EXPECT_TRUE(h.shadowFlag());
             // The rule holds both shadowRadius:2 and shadowBlurRadius:3.5, and the blur radius is
             // the one that is kept.
             EXPECT_FLOAT_EQ(h.shadowRadius(), 3.5f);
             // A fraction is cut off and not rounded: 4.9 gives 4. The corner radius below loses
             // its fraction too, 6.7 giving 6, although its field is a float.
             EXPECT_EQ(h.groupNumber(), 4);
             // The written "(null)" must read as an empty type and not as a form type of that
             // name.
             EXPECT_EQ(h.formType(), QStringLiteral(""));
             EXPECT_EQ(h.tableNumber(), 2);
             EXPECT_EQ(h.rowSpot(), 1);
             EXPECT_EQ(h.columnSpot(), 0);
             EXPECT_EQ(h.hTag(), 2);
             EXPECT_EQ(h.maxWidth(), 300);
             // A plain semicolon would end the declaration, so it is written as %3B inside a value
             // and turned back on reading.
             EXPECT_EQ(h.templateName(), QStringLiteral("about;us"));
             EXPECT_EQ(h.onClickShowString(), QStringLiteral("a b"));
             EXPECT_EQ(h.smallGridColumns_shift(), 3);
             EXPECT_EQ(h.topMargin(), 8);
             EXPECT_EQ(h.topMarginType(), QStringLiteral("%"));
             EXPECT_FLOAT_EQ(h.cornerRadius(), 6.0f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new document, because unknown fonts collect in the document. With a
        // shared one, the name from the case "unknown font" would spoil the later checks for an
        // empty set.
        SKTDocument doc;
        doc.setUsingBootStrapFlag(c.bootstrap);
        const myTextViewPtr h = StoredTextReader(doc).generateATextView(tokenised(c.rule), c.templateArg);
        ASSERT_TRUE(h);
        c.check(*h, doc);
    }
}

// Gives both readers rules that stop at different points. They must agree on which rules are
// usable and return null for the others, including a bare selector and an empty line.
TEST(TextRules, RulesMissingARequiredKeyAreSkipped)
{
    TextEditionGuard guard;
    SKTDocument doc;
    for (const char *rule : {".text0{position:absolute;left:10px;top:20px;}", ".text0{left:1px;top:2px;z-index:3;}",
                             ".text0{position:absolute;left:10px;top:20px;z-index", ".text0", "",
                             ".text0{position:absolute;left:10px;top:20px;z-index:;formType:radio;"}) {
        SCOPED_TRACE(rule);
        const QString t = tokenised(QString::fromLatin1(rule));
        // Just the last rule has "z-index:;", a key with an empty value. The presence of the key
        // decides and not its value, so this rule is accepted. It also carries formType:radio,
        // without which the field reader would refuse it for another reason.
        const bool complete = QString::fromLatin1(rule).contains(QLatin1String("z-index:;"));
        EXPECT_EQ(bool(StoredTextReader(doc).generateATextView(t, QStringLiteral("page"))), complete);
        EXPECT_EQ(bool(FormFieldReader(doc).generateAFormField(t)), complete);
    }
    // A key as the last token, without a value, takes its default.
    const myTextViewPtr radio = FormFieldReader(doc).generateAFormField(tokenised(kRequired + "formType:radio;formTag"));
    ASSERT_TRUE(radio);
    // The rule ends in the bare word formTag, with no colon, value or closing brace, so the reader
    // must not look past the last token.
    EXPECT_EQ(radio->formTag(), -99);
    // Hostile numbers are bounded, not overflowed.
    const myTextViewPtr h = StoredTextReader(doc).generateATextView(
        tokenised(kRequired + "width:2147483647px;padding:2147483647px;border-style:solid;border-width:2147483647px;"
                              "font-size:99999999px;}"),
        QStringLiteral("page"));
    ASSERT_TRUE(h);
    // 2147483647 is the largest 32-bit int. Adding twice the padding and the border to such a
    // width would pass that limit, and a sum that wrapped round to a negative number would fail
    // here.
    EXPECT_GT(h->width(), 0);
    EXPECT_LE(h->width(), 1000000);
    EXPECT_LE(h->fontSize(), 1000);
}

// --- Body texts ----------------------------------------------------------

TEST(TextRules, BodyTextsReadBackExactlyAsWritten)
{
    TextEditionGuard guard;
    QTemporaryDir tmp;
    SKTDocument writer;
    writer.setTempSavePathLocal(tmp.path());
    // Position i ties everything together: links.at(i) is the link of texts.at(i), and 100 + i its
    // layer. The texts hold typed entities and tags, letters outside Latin-1, empty lines, runs of
    // spaces and strings that look like the page's own markup.
    const QStringList texts = {
        QStringLiteral("Fish & chips <b>bold</b> > 3 &amp; &copy; literal"),
        QStringLiteral("\u00a9 2026 \u201ccurly\u201d \u2018single\u2019 \u00ae \u00a3 \u2014 \u017dlu\u0165ou\u010dk\u00fd "
                       "k\u016f\u0148 \u65e5\u672c"),
        QStringLiteral("first line\nsecond line\n\nfourth <br> not a break"),
        QStringLiteral("  spaced   out  "),
        QStringLiteral("text with target=\"x\" and <a href=\"y\"> typed in"),
        QStringLiteral("linked text & more"),
        QStringLiteral("shape link"),
        QStringLiteral("id=content> </div> </a>"),
    };
    // Entry 5 has quotes, ampersands and the word "target" inside the address, which must not be
    // mistaken for the link's target attribute. Entry 6 has a space. Empty entries mean that no
    // link is set.
    const QStringList links = {QString(), QString(), QString(), QString(), QString(),
                               QStringLiteral("https://example.com/a?x=1&y=\"2\"&target=3"),
                               QStringLiteral("page two.html"), QString()};
    for (int i = 0; i < texts.size(); ++i) {
        // The layers start at 100, so the tag of a holder less 100 gives back the index of its
        // text.
        auto t = textGraphic(texts.at(i), 100 + i, QRectF(20, 20 + 50 * i, 300, 40));
        if (!links.at(i).isEmpty()) {
            t->setLink(links.at(i));
            t->setLinkOption(i == 5 ? QStringLiteral("_blank") : QStringLiteral("_parent"));
            t->setLinkType(i == 6 ? QStringLiteral("shape") : QStringLiteral("text"));
        }
        writer.insertGraphic(t, 0);
    }
    const GeneratedPage page = generate(writer);

    SKTDocument reader;
    reader.setUsingBootStrapFlag(true);
    // The rules have to be read first: readTextContents() fills holders that already stand in the
    // document's textViewArray.
    readTextRules(reader, page.headLines, false);
    ASSERT_EQ(reader.textViewArray().size(), texts.size());
    StoredTextReader(reader).readTextContents(page.bodyLines);

    for (const myTextViewPtr &h : reader.textViewArray()) {
        // The index is worked out from the layer, so the check does not rely on the order in which
        // the generator wrote the texts.
        const int i = h->tag() - 100;
        ASSERT_TRUE(i >= 0 && i < texts.size()) << h->tag();
        SCOPED_TRACE(i);
        EXPECT_EQ(h->textView().string(), texts.at(i));
        // Text 4 contains a typed <a href="y"> but has no link of its own. That markup must stay
        // text and must not become the holder's link.
        if (links.at(i).isEmpty()) {
            EXPECT_TRUE(h->link().isEmpty());
        } else {
            // The writer sends spaces as %20.
            EXPECT_EQ(h->link(), QString(links.at(i)).replace(QLatin1Char(' '), QLatin1String("%20")));
            EXPECT_EQ(h->linkOption(), i == 5 ? QStringLiteral("_blank") : QStringLiteral("_parent"));
            EXPECT_EQ(h->linkType(), i == 6 ? QStringLiteral("shape") : QStringLiteral("text"));
        }
    }
}

// Feeds lines in forms that BodyTextsReadBackExactlyAsWritten does not cover, such as unquoted
// links, carriage returns and an unclosed attribute. The holders are made by hand, so each one can
// carry just the flags its line is about.
TEST(TextRules, BodyTextStepsOnHandWrittenLines)
{
    TextEditionGuard guard;
    SKTDocument doc;
    auto holder = [](int formOptionTag, const QString &formType, int indent, bool shadow) {
        auto h = myTextView::initWithFrame(QRectF(0, 0, 100, 20));
        h->setFormOptionTag(formOptionTag);
        h->setFormType(formType);
        h->setIndentFlag(indent);
        h->setShadowFlag(shadow);
        // Starting from a transparent background makes it visible whether the reader put a
        // background behind a shadowed text.
        h->textView().setBackgroundColor(Qt::transparent);
        return h;
    };
    // The index in this list is the N of class=textN. Holder 1 is indented, holder 2 is the label
    // with option tag -22, and holders 3 and 5 have a shadow.
    doc.setTextViewArray({holder(-99, QString(), 0, false), holder(-99, QString(), 1, false),
                          holder(-22, QStringLiteral("textLabel"), 0, false), holder(-99, QString(), 0, true),
                          holder(-99, QString(), 0, false), holder(-99, QString(), 0, true),
                          holder(-99, QString(), 0, false), holder(-99, QString(), 0, false)});
    // text0 appears twice, to see which line counts. text10 has no holder; its line must not be
    // taken for text1, whose marker is the beginning of its own.
    const QStringList body = {
        QStringLiteral("<div class=text0>first</div>"),
        QStringLiteral("<div class=text0><a href= http://old.example.com/  target=_top>whole</a></div>"),
        QStringLiteral("<div class=text1>\t  indented  \t</div>\r"),
        QStringLiteral("<div class=text2>What is 5+5?</div>"),
        QStringLiteral("<div class=text3 id=content>shadowed<br>two &reg; &pound;</div>"),
        QStringLiteral("<div class=text10>not text one</div>"),
        QStringLiteral("<div class=text4><p class=\"tab\">    tabbed</div>"),
        QStringLiteral("<div class=text5></div>"),
        QStringLiteral("<div class=text6><a href=\"http://x.example/ no end &amp; more</div>"),
        QStringLiteral("<div class=text7>CR LF &amp; line</div>\r"),
    };
    StoredTextReader(doc).readTextContents(body);
    const SKTTextHolderList &h = doc.textViewArray();
    // The last line carrying a holder's marker wins; an old unquoted link
    // is trimmed, its target kept as written.
    EXPECT_EQ(h[0]->textView().string(), QStringLiteral("whole"));
    EXPECT_EQ(h[0]->link(), QStringLiteral("http://old.example.com/"));
    // For a text, "_top" is kept. readImageLinks() turns the same target into "_self" for an
    // image.
    EXPECT_EQ(h[0]->linkOption(), QStringLiteral("_top"));
    // The leading tab and two spaces come back as four spaces, while the blanks at the end and the
    // carriage return are gone.
    EXPECT_EQ(h[1]->textView().string(), QStringLiteral("    indented"));
    // A label with option tag -22 gets the question "1+2=" whatever the page says. The answer
    // field with the same option tag is given "3" in FormFieldRules, so question and answer have
    // to change together.
    EXPECT_EQ(h[2]->textView().string(), QStringLiteral("1+2="));
    // The break becomes a line feed, the entities become characters, and the extra id attribute of
    // the div does not end up in the text.
    EXPECT_EQ(h[3]->textView().string(), QStringLiteral("shadowed\ntwo \u00ae \u00a3"));
    // A text with a shadow but no background gets a white one, in the stored string as well as in
    // the view.
    EXPECT_EQ(h[3]->colorString(), QStringLiteral("FFFFFF"));
    EXPECT_EQ(h[3]->textView().backgroundColor(), QColor(Qt::white));
    // The tab paragraph turns into a line feed. The four spaces after it are kept even though this
    // holder is not indented.
    EXPECT_EQ(h[4]->textView().string(), QStringLiteral("\n    tabbed"));
    // An empty text gets no background for its shadow.
    EXPECT_EQ(h[5]->textView().string(), QString());
    EXPECT_EQ(h[5]->textView().backgroundColor().alpha(), 0);
    // The address has no closing quote, so no link is taken. The tag stays in the text as written,
    // and &amp; after it is still decoded.
    EXPECT_TRUE(h[6]->link().isEmpty());
    EXPECT_EQ(h[6]->textView().string(), QStringLiteral("<a href=\"http://x.example/ no end & more"));
    // The carriage return behind the closing div does not get into the text, and it does not stop
    // the div from being recognised.
    EXPECT_EQ(h[7]->textView().string(), QStringLiteral("CR LF & line"));
}

// Snippets are taken by number of lines: nlines tells how many lines after the marker belong to a
// snippet, whatever markup they contain. The lines taken are removed from the body passed in.
TEST(TextRules, SnippetContentsAreTakenOutOfTheBody)
{
    TextEditionGuard guard;
    SKTDocument doc;
    auto snippet = [](int nlines, int containsLink, bool formatted) {
        auto h = myTextView::initWithFrame(QRectF(0, 0, 10, 10));
        h->setNlines(nlines);
        h->setContainsLinkFlag(containsLink);
        h->setSnippetFormatFlag(formatted);
        return h;
    };
    // The four cases are three lines beginning with a link, two raw lines, far more lines than the
    // page has left, and a snippet with no marker in the body.
    const SKTTextHolderList holders = {snippet(3, 1, true), snippet(2, 0, false), snippet(50, 0, false),
                                       snippet(1, 0, false)};
    // Not const, because grabTextContent() removes lines from it; the last check looks at what is
    // left.
    QStringList body = {QStringLiteral("<body>"),
                        QStringLiteral("<div class=snippet0>"),
                        QStringLiteral("https://example.com/buy"),
                        QStringLiteral("line one<br>still one"),
                        QStringLiteral("line two"),
                        QStringLiteral("</div>"),
                        QStringLiteral("<div class=snippet1>"),
                        QStringLiteral("<p>raw <br> kept</p>"),
                        QStringLiteral("<div class=text0>x</div>"),
                        QStringLiteral("</div>"),
                        QStringLiteral("<div class=snippet2>"),
                        QStringLiteral("only this")};
    const SKTTextHolderList out = StoredTextReader(doc).grabTextContent(body, holders, QStringLiteral("snippet"));
    ASSERT_EQ(out.size(), 4);
    // With the link flag set, the first of the three announced lines is the link, which leaves two
    // lines for the text.
    EXPECT_EQ(out[0]->link(), QStringLiteral("https://example.com/buy"));
    // The first snippet has the format flag, so its <br> becomes a line feed. The next one does
    // not have it and keeps <br> as typed.
    EXPECT_EQ(out[0]->textView().string(), QStringLiteral("line one\nstill one\nline two"));
    // The second line looks like the body of a text box but lies within the two announced lines,
    // so it belongs to the snippet.
    EXPECT_EQ(out[1]->textView().string(), QStringLiteral("<p>raw <br> kept</p>\n<div class=text0>x</div>"));
    // More lines announced than remain: the rest of the page, no more.
    EXPECT_EQ(out[2]->textView().string(), QStringLiteral("only this"));
    // No line of the body names snippet3, so it stays empty and takes no line from its neighbours.
    EXPECT_EQ(out[3]->textView().string(), QString());
    // Of twelve lines, 3 + 2 + 1 are taken and six remain: the markers and their closing lines.
    // The text0 line inside snippet1 is gone as well, so a later search for text bodies cannot
    // find it.
    EXPECT_EQ(body, (QStringList{QStringLiteral("<body>"), QStringLiteral("<div class=snippet0>"),
                                 QStringLiteral("</div>"), QStringLiteral("<div class=snippet1>"),
                                 QStringLiteral("</div>"), QStringLiteral("<div class=snippet2>")}));
}

// Checks that the line count the generator writes into the rule agrees with the lines it writes
// into the body. With a count one too low, the closing <br> of the sample would be lost.
TEST(TextRules, SnippetWrittenByTheGeneratorReadsBack)
{
    TextEditionGuard guard;
    QTemporaryDir tmp;
    SKTDocument writer;
    writer.setTempSavePathLocal(tmp.path());
    // Three lines with quotes, an ampersand, a less-than sign in a script and letters outside
    // ASCII. A snippet is the user's own HTML, so nothing in it may be escaped or turned into a
    // line break.
    const QString html = QStringLiteral("<p class=\"x\">caf\u00e9 & \u201cbar\u201d</p>\n<script>if (a < b) go();</script>\n<br>");
    auto s = textGraphic(html, 7, QRectF(10, 10, 200, 80));
    s->setTextType(QStringLiteral("HTMLSnippet"));
    writer.insertGraphic(s, 0);
    // Not const, because grabTextContent() takes the snippet's lines out of page.bodyLines.
    GeneratedPage page = generate(writer);
    QString rule;
    for (const QString &l : page.headLines)
        if (l.startsWith(QLatin1String(".snippet0{")))
            rule = l;
    ASSERT_FALSE(rule.isEmpty());
    // The frame can stay empty, since the number of lines is the one thing from the rule that this
    // reading needs.
    auto h = myTextView::initWithFrame(QRectF());
    h->setNlines(StoredPageReader::parseForItemTypeInt(tokenised(rule), ObjectRuleTokens::tokensOf(tokenised(rule)),
                                                  QStringLiteral("nlines"), 0));
    SKTDocument reader;
    // The returned list is not needed: the reader fills the holder that h points to.
    StoredTextReader(reader).grabTextContent(page.bodyLines, {h}, QStringLiteral("snippet"));
    EXPECT_EQ(h->textView().string(), html);
}

TEST(TextRules, LegacyCellTexts)
{
    SKTDocument doc;
    // The cells are passed in directly and matched by their position in the list, so ttext0
    // belongs to the first one.
    const SKTTextHolderList cells = {myTextView::initWithFrame(QRectF()), myTextView::initWithFrame(QRectF())};
    StoredTextReader(doc).readLegacyCellTexts({QStringLiteral("<div class=ttext1>out of order</div>"),
                             QStringLiteral("<div class=ttext0>Rex<br>dog</a></div>"),
                             QStringLiteral("<div class=ttext1>second</div>\r"),
                             QStringLiteral("<div class=ttext2>no such cell</div>")},
                            cells);
    // The break becomes a line feed, and the closing </a> without an opening tag is dropped.
    EXPECT_EQ(cells[0]->textView().string(), QStringLiteral("Rex\ndog"));
    // Two lines name cell 1, and the one that follows cell 0's line supplies the text. The ttext2
    // line has no cell and changes nothing.
    EXPECT_EQ(cells[1]->textView().string(), QStringLiteral("second"));
}

TEST(TextRules, ImageLinksAndAlternativeTexts)
{
    TextEditionGuard guard;
    SKTDocument doc;
    // image10 stands at index 1, right after image1, whose name is the beginning of its own. In
    // the checks below p[1] is therefore image10, while p[2] to p[5] are image2 to image5.
    QStringList names = {QStringLiteral("image1"), QStringLiteral("image10"), QStringLiteral("image2"),
                         QStringLiteral("image3"), QStringLiteral("image4"), QStringLiteral("image5")};
    SKTImageHolderList images;
    for (const QString &n : names) {
        auto p = std::make_shared<TransformView>();
        p->setImageName(n);
        images.append(p);
    }
    doc.setImageViewArray(images);
    const QStringList body = {
        // As our generator writes them.
        QStringLiteral("<div class=image10><a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">"
                       "<img src=\"page/image10@2x.PNG\" width=100% class=\"img-responsive\" title=\"A &amp; B &quot;q&quot;"
                       " title=x\" alt=\"A &amp; B\"></a></div>"),
        QStringLiteral("<div class=image1><img src=\"page/image1@2x.PNG\" width=100% class=\"img-responsive\" "
                       "title=\"\u00e9t\u00e9 \u00a9\" alt=\"x\"></div>"),
        // Older forms.
        QStringLiteral("<a class=image2 href=http://old.example.com/ target=_top><div class=image2 title=\"Old\">"),
        QStringLiteral("<div class=\"image3\"><a href=\"#popup_image3\" target=\"_parent\"></a></div>"),
        QStringLiteral("<div class=image4 title=\"first\"></div>"),
        QStringLiteral("<div class=image4 title=\"second\" href=\"http://b.example/\"></div>"),
    };
    StoredTextReader(doc).readImageLinks(body);
    const SKTImageHolderList &p = doc.imageViewArray();
    // image1 takes only its own line, not image10's.
    EXPECT_TRUE(p[0]->link().isEmpty());
    // The text comes from the title attribute, since this line has alt="x".
    EXPECT_EQ(p[0]->altText(), QStringLiteral("\u00e9t\u00e9 \u00a9"));
    // The entities in the address are decoded: &amp; gives & and &quot; gives a quote, which must
    // not end the address early.
    EXPECT_EQ(p[1]->link(), QStringLiteral("https://example.com/?a=1&b=\"2\""));
    EXPECT_EQ(p[1]->linkOption(), QStringLiteral("_blank"));
    // The value itself contains title=x. It has to be read up to its real closing quote and must
    // not start again at the second "title=".
    EXPECT_EQ(p[1]->altText(), QStringLiteral("A & B \"q\" title=x"));
    EXPECT_EQ(p[2]->link(), QStringLiteral("http://old.example.com/"));
    EXPECT_EQ(p[2]->linkOption(), QStringLiteral("_self")) << "an unknown target becomes _self";
    // The title stands on a div inside the link but on the same line, which is enough for it to be
    // found.
    EXPECT_EQ(p[2]->altText(), QStringLiteral("Old"));
    EXPECT_TRUE(p[3]->link().isEmpty()) << "a pop-up is not the image's link";
    // The target is still read although the address was dropped as a pop-up.
    EXPECT_EQ(p[3]->linkOption(), QStringLiteral("_parent"));
    // Two lines name image4, and the later one decides the text, as it does for the bodies of text
    // boxes.
    EXPECT_EQ(p[4]->altText(), QStringLiteral("second"));
    EXPECT_EQ(p[4]->link(), QStringLiteral("http://b.example/"));
    // No line names image5, so its text stays empty and is not taken over from another image.
    EXPECT_TRUE(p[5]->altText().isEmpty());
}

// --- Web-form fields -----------------------------------------------------

TEST(TextRules, FormFieldRules)
{
    TextEditionGuard guard;
    struct Case
    {
        const char *name;
        QString rule;
        bool bootstrap;
        // Responsive mode is a shared edition setting and not part of the document, so the loop
        // sets it before each reading.
        bool responsive;
        std::function<void(const myTextView &)> check;
    };
    // Has the same keys as kRequired but other values, so frames here start at 30,40 and tags are
    // 9.
    const QString req = QStringLiteral(".text0{position:absolute;left:30px;top:40px;z-index:9;");
    const QList<Case> cases = {
        {"submit without size", req + "formType:submit;formTag:4;formOptionTag:-99;font-family:\"Zzfoo\";}", false, false,
         [](const myTextView &h) {
             // A button whose rule has no size gets 70 by 25.
             EXPECT_EQ(h.frame(), QRectF(30, 40, 70, 25));
             EXPECT_EQ(h.formType(), QStringLiteral("submit"));
             EXPECT_EQ(h.formTag(), 4);
             EXPECT_EQ(h.tag(), 9);
             EXPECT_EQ(h.textAlignment(), QStringLiteral("center"));
             EXPECT_EQ(h.familyName(), QStringLiteral("Zzfoo")) << "a button names the family as written";
             // The stored name stays "Zzfoo", but the view needs a font it can show and gets the
             // fallback. StoredTextReader replaces both in the same situation.
             EXPECT_EQ(h.textView().font().family(), QStringLiteral("Helvetica Neue"));
             EXPECT_EQ(h.topPaddingType(), QStringLiteral("pixel"));
             EXPECT_EQ(h.topPaddingLevelString(), QStringLiteral("None"));
             EXPECT_EQ(h.maxWidth(), -99);
             EXPECT_EQ(h.tableNumber(), -99);
         }},
        {"text field without Bootstrap",
         req + "width:200px;height:30px;padding:5px;border-style:solid;border-width:1px;formType:text;formTag:2;}", false,
         false,
         [](const myTextView &h) {
             // As for plain texts, padding and border are added without Bootstrap: 200 + 10 + 2 =
             // 212 and 30 + 10 + 2 = 42.
             EXPECT_EQ(h.frame(), QRectF(30, 40, 212, 42));
             EXPECT_EQ(h.textView().string(), QStringLiteral("Text Field Placeholder"));
             EXPECT_EQ(h.borderLine(), QStringLiteral("solid"));
             EXPECT_EQ(h.borderWidth(), 1);
             // A text field measures its top padding in per cent by default, while the submit
             // button above uses pixels.
             EXPECT_EQ(h.topPaddingType(), QStringLiteral("%"));
             EXPECT_EQ(h.formOptionTag(), -99);
         }},
        {"text field with Bootstrap",
         req + "width:200px;height:30px;padding:5px;border-style:solid;border-width:1px;formType:text;}", true, false,
         [](const myTextView &h) { EXPECT_EQ(h.frame().width(), 200); }},
        {"capital Solid", req + "width:200px;padding:5px;border-style:Solid;border-width:1px;formType:text;}", false,
         false,
         [](const myTextView &h) {
             // "Solid" adds neither padding nor border to the width, as with plain texts. The
             // style and border width are still kept here, where StoredTextReader gives "none" and
             // 0.
             EXPECT_EQ(h.frame().width(), 200);
             EXPECT_EQ(h.borderLine(), QStringLiteral("Solid")) << "the field keeps the style as written";
             EXPECT_EQ(h.borderWidth(), 1);
         }},
        {"e-mail field", req + "formType:text;formOptionTag:-11;markAsReplyFlag:1;}", false, false,
         [](const myTextView &h) {
             // Option tag -11 marks the e-mail field. The check looks just for an @ sign, so the
             // wording of the placeholder may change.
             EXPECT_TRUE(h.textView().string().contains(QLatin1Char('@')));
             EXPECT_EQ(h.markAsReplyToEmailFlag(), 1);
         }},
        {"bot checker answer", req + "formType:text;formOptionTag:-22;}", false, true,
         [](const myTextView &h) { EXPECT_EQ(h.textView().string(), QStringLiteral("3")); }},
        {"responsive text field", req + "formType:text;formOptionTag:-99;}", false, true,
         [](const myTextView &h) { EXPECT_TRUE(h.textView().string().isEmpty()); }},
        {"text area", req + "width:300px;height:90px;formType:textarea;formTag:6;formRequiredFlag:1;color:#112233;"
                            "background-color:#FAFAFA;fixed:1;border-radius:4px;}",
         true, false,
         [](const myTextView &h) {
             EXPECT_EQ(h.frame(), QRectF(30, 40, 300, 90));
             EXPECT_EQ(h.textView().string(), QStringLiteral("Paragraph Placeholder"));
             EXPECT_EQ(h.formRequiredFlag(), 1);
             EXPECT_EQ(h.textColorString(), QStringLiteral("112233"));
             EXPECT_EQ(h.colorString(), QStringLiteral("FAFAFA"));
             EXPECT_EQ(h.backgroundHexColorString(), QStringLiteral("FAFAFA"));
             // fixed:1 locks a text area. The radio button in the next case has the same key and
             // stays unlocked.
             EXPECT_TRUE(h.moveLock());
             EXPECT_FLOAT_EQ(h.cornerRadius(), 4.0f);
             EXPECT_EQ(h.formType(), QStringLiteral("textarea"));
         }},
        {"radio", req + "formType:radio;formTag:3;formOptionTag:2;fixed:1;border-style:dashed;color:#FF0000;"
                        "sectionNumber:1;}",
         false, false,
         [](const myTextView &h) {
             // A radio button has a fixed look: 15 by 15 with radius 7, a solid border and the
             // standard text colour. The dashed border, the red colour and the lock in the rule
             // are ignored, but its form, option and section numbers are read.
             EXPECT_EQ(h.frame(), QRectF(30, 40, 15, 15));
             EXPECT_EQ(h.formType(), QStringLiteral("radio"));
             EXPECT_EQ(h.formTag(), 3);
             EXPECT_EQ(h.formOptionTag(), 2);
             EXPECT_EQ(h.sectionNumber(), 1);
             EXPECT_FALSE(h.moveLock());
             EXPECT_EQ(h.borderLine(), QStringLiteral("solid"));
             EXPECT_EQ(h.textColorString(), QStringLiteral("4f4c4c"));
             EXPECT_FLOAT_EQ(h.cornerRadius(), 7.0f);
         }},
        {"checkbox", req + "formType:checkbox;formTag:3;formOptionTag:1;}", false, false,
         [](const myTextView &h) {
             EXPECT_EQ(h.frame(), QRectF(30, 40, 15, 15));
             EXPECT_EQ(h.formType(), QStringLiteral("checkbox"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the document is made and the rule is read; the guard puts the old value back
        // after the last case.
        EditionSettings::shared().responsiveMode = c.responsive;
        SKTDocument doc;
        doc.setUsingBootStrapFlag(c.bootstrap);
        const myTextViewPtr h = FormFieldReader(doc).generateAFormField(tokenised(c.rule));
        ASSERT_TRUE(h);
        c.check(*h);
    }
    SKTDocument doc;
    // Types that are not handled as fields give null. For a "textLabel" that answer is what sends
    // readTextRules() on to the text reader.
    for (const char *kind : {"textLabel", "(null)", "password", ""}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(FormFieldReader(doc).generateAFormField(tokenised(req + "formType:" + kind + ";}")));
    }
    EXPECT_FALSE(FormFieldReader(doc).generateAFormField(tokenised(req + "}")));
}

// Radio buttons and checkboxes have no text of their own in the page. Each takes the text of the
// label with the same form tag and option tag, which syncAllOptionForms() copies over after the
// reading.
TEST(TextRules, FormPageOptionsTakeTheirLabelTexts)
{
    TextEditionGuard guard;
    QTemporaryDir tmp;
    SKTDocument writer;
    writer.setTempSavePathLocal(tmp.path());
    // The layer also sets the vertical position, 20 points per layer, and is the key under which
    // the holder is looked up after reading.
    auto add = [&writer](const QString &text, const QString &formType, int formTag, int option, int layer) {
        auto t = textGraphic(text, layer, QRectF(20, 20 * layer, 200, 20));
        t->setFormType(formType);
        t->setFormTag(formTag);
        t->setFormOptionTag(option);
        writer.insertGraphic(t, 0);
        return t;
    };
    // Option tag -99 makes this label the question of form tag 3 and not the label of a choice.
    // The pairs are layers 2 and 3, 4 and 5, and 6 and 7.
    add(QStringLiteral("Favourite colour?"), QStringLiteral("textLabel"), 3, -99, 1);
    add(QStringLiteral("R\u00f6d & <red>"), QStringLiteral("textLabel"), 3, 1, 2);
    add(QString(), QStringLiteral("radio"), 3, 1, 3);
    add(QStringLiteral("Blue"), QStringLiteral("textLabel"), 3, 2, 4);
    add(QString(), QStringLiteral("radio"), 3, 2, 5);
    add(QStringLiteral("Newsletter"), QStringLiteral("textLabel"), 4, 1, 6);
    add(QString(), QStringLiteral("checkbox"), 4, 1, 7);
    add(QStringLiteral("What is 5+5?"), QStringLiteral("textLabel"), 5, -22, 8);
    const GeneratedPage page = generate(writer);

    SKTDocument reader;
    reader.setUsingBootStrapFlag(true);
    readTextRules(reader, page.headLines, true);
    // The label texts must be in place before syncAllOptionForms() runs, because that call copies
    // them into the options.
    StoredTextReader(reader).readTextContents(page.bodyLines);
    reader.syncAllOptionForms();
    QHash<int, myTextViewPtr> byLayer;
    for (const myTextViewPtr &h : reader.textViewArray())
        byLayer.insert(h->tag(), h);
    // Needed before the lookups: operator[] of a QHash adds an empty pointer for a missing key,
    // and using that pointer would crash the test.
    ASSERT_EQ(byLayer.size(), 8);
    EXPECT_EQ(byLayer[3]->formType(), QStringLiteral("radio"));
    EXPECT_EQ(byLayer[3]->textView().string(), QStringLiteral("R\u00f6d & <red>"));
    EXPECT_EQ(byLayer[5]->textView().string(), QStringLiteral("Blue"));
    EXPECT_EQ(byLayer[7]->formType(), QStringLiteral("checkbox"));
    EXPECT_EQ(byLayer[7]->textView().string(), QStringLiteral("Newsletter"));
    EXPECT_EQ(byLayer[1]->textView().string(), QStringLiteral("Favourite colour?")) << "a question takes no part";
    EXPECT_EQ(byLayer[8]->textView().string(), QStringLiteral("1+2="));

    // One label at a time.
    byLayer[4]->textView().setString(QStringLiteral("Navy"));
    // Passes on the text of this one label. Changing the label's string does not reach its option
    // without such a call.
    reader.updateFormOption2(byLayer[4]);
    EXPECT_EQ(byLayer[5]->textView().string(), QStringLiteral("Navy"));
    // Layer 3 has the same form tag as the changed label but another option tag, so it keeps its
    // text.
    EXPECT_EQ(byLayer[3]->textView().string(), QStringLiteral("R\u00f6d & <red>"));
    EXPECT_EQ(byLayer[4]->textView().string(), QStringLiteral("Navy"));
}

// --- Form builders -------------------------------------------------------

TEST(FormBuilders, FindNextFormTag)
{
    // The next form tag is one more than the highest positive tag among the text graphics, and 1
    // if there is none.
    struct Case
    {
        const char *name;
        QList<std::pair<QString, int>> texts; // text type, form tag
        int expected;
    };
    const QList<Case> cases = {
        {"no text graphics", {}, 1},
        {"only none and zero", {{QStringLiteral("Text"), -99}, {QStringLiteral("Text"), 0}}, 1},
        {"highest is 7", {{QStringLiteral("Text"), 3}, {QStringLiteral("Text"), 7}, {QStringLiteral("Text"), -99}}, 8},
        {"snippets do not count", {{QStringLiteral("HTMLSnippet"), 20}, {QStringLiteral("Text"), 2}}, 3},
        {"all negative", {{QStringLiteral("Text"), -11}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SKTDocument doc;
        for (const auto &[type, tag] : c.texts) {
            auto t = std::make_shared<SKTText>();
            t->setTextType(type);
            t->setFormTag(tag);
            doc.insertGraphic(t, 0);
        }
        // Tags 3, 7 and -99 give 8, while a snippet's 20 is passed over, so that 2 gives 3. A lone
        // -11 must give 1 and not -10.
        EXPECT_EQ(doc.findNextFormTag(), c.expected);
    }
}

// The builders return holders that the caller still has to insert. Those that need a new form or
// group number work it out from the document passed to them.
TEST(FormBuilders, BuiltHolders)
{
    TextEditionGuard guard;
    SKTDocument doc;
    auto t = std::make_shared<SKTText>();
    t->setTextType(QStringLiteral("Text"));
    // Form tag 4 and group 9 are already in use, so the button built below must get 5 and 10.
    t->setFormTag(4);
    t->setGroupNumber(9);
    doc.insertGraphic(t, 0);

    const myTextViewPtr noCaption = FormBuilders::createSubmitButton(doc, 1, 2, 80, 30);
    EXPECT_EQ(noCaption->textView().string(), QString()) << "no caption set: the button stays empty";
    EXPECT_EQ(noCaption->formTag(), 5);
    EXPECT_EQ(noCaption->groupNumber(), 10);
    EXPECT_EQ(noCaption->frame(), QRectF(1, 2, 80, 30));
    EXPECT_EQ(noCaption->familyName(), QStringLiteral("Oxygen"));
    EXPECT_EQ(noCaption->textColorString(), QStringLiteral("808080"));
    EXPECT_EQ(noCaption->verticalAlignment(), 1);
    // A caption set to an empty string must act like one that was not set.
    doc.setFormSubmitButtonValue(QStringLiteral(""));
    EXPECT_EQ(FormBuilders::createSubmitButton(doc, 0, 0, 1, 1)->textView().string(), QString());
    doc.setFormSubmitButtonValue(QStringLiteral("Send \u2192"));
    EXPECT_EQ(FormBuilders::createSubmitButton(doc, 0, 0, 1, 1)->textView().string(), QStringLiteral("Send \u2192"));

    const myTextViewPtr field = FormBuilders::createNewTextField(5, 6, 200, 24);
    EXPECT_EQ(field->formType(), QStringLiteral("text"));
    // A new text field is built without a document, so its option tag starts as "none".
    EXPECT_EQ(field->formOptionTag(), -99);
    EXPECT_EQ(field->colorString(), QStringLiteral("FFFFFF"));
    EXPECT_EQ(field->textHexColorString(), QStringLiteral("4f4c4c"));
    EXPECT_EQ(field->textView().font().family(), QStringLiteral("Actor"));
    // Just the font of the view is set; the stored family name stays empty, unlike that of the
    // submit button, which names "Oxygen".
    EXPECT_TRUE(field->familyName().isEmpty());
    EXPECT_EQ(field->textType(), QStringLiteral("Text"));
    EXPECT_EQ(FormBuilders::createNewParagraph(0, 0, 300, 90)->formType(), QStringLiteral("textarea"));

    const myTextViewPtr radio = FormBuilders::createRadioButton(7, 8);
    EXPECT_EQ(radio->frame(), QRectF(7, 8, 15, 15));
    EXPECT_FLOAT_EQ(radio->cornerRadius(), 7.0f);
    EXPECT_EQ(FormBuilders::createCheckbox(7, 8)->frame(), QRectF(7, 8, 15, 15));

    EXPECT_EQ(FormBuilders::createNewTextLabel(3, 4)->frame(), QRectF(3, 4, 300, 40));
    EditionSettings::shared().forcedGridFlag = true;
    EditionSettings::shared().forcedGridSpacing = 50;
    // The label's usual height of 40 is raised to the grid spacing of 50, while its width of 300
    // stays.
    EXPECT_EQ(FormBuilders::createNewTextLabel(3, 4)->frame(), QRectF(3, 4, 300, 50));
    const myTextViewPtr bot = FormBuilders::createNewBotCheckerTextLabel(0, 0);
    // The grid of 50 is still switched on here, yet this label keeps its height of 40.
    EXPECT_EQ(bot->frame(), QRectF(0, 0, 110, 40));
    EXPECT_EQ(bot->textView().alignment(), int(Qt::AlignRight));
    // The colour string is empty and not CLEAR0, so code that looks for a missing background has
    // to expect both.
    EXPECT_TRUE(bot->colorString().isEmpty());
    // Builders insert nothing.
    EXPECT_EQ(doc.graphics().size(), 1);
}

// --- The form's mail password --------------------------------------------

TEST(FormPassword, MovesFromAnOldPageIntoTheSecretStore)
{
    TextEditionGuard guard;
    // Builds the smallest page that carries the three mail markers. The multi-argument arg()
    // replaces all places in one pass, so a percent sign inside a value would not be taken for
    // another place.
    auto formPage = [](const QString &server, const QString &user, const QString &password) {
        return QStringLiteral("<html><head>\n<title>t</title>\n"
                              "//====SMTP_EMAIL_SERVER_START==%1==SMTP_EMAIL_SERVER_END\n"
                              "//====SMTP_EMAIL_USERNAME_START==%2==SMTP_EMAIL_USERNAME_END\n"
                              "//====SMTP_EMAIL_PASSWORD_START==%3==SMTP_EMAIL_PASSWORD_END\n"
                              "</style></head>\n<body bgcolor=#FFFFFF>\n</body></html>\n")
            .arg(server, user, password);
    };
    // Reads the text as a form page and reports a failure without stopping the test. The result
    // structure is not looked at, since these checks concern the document and the secret store.
    auto read = [](SKTDocument &doc, const QString &text) {
        PageSettingsReadInput in;
        in.pageText = text;
        in.templateName = QStringLiteral("contact");
        in.formPage = true;
        PageSettingsReadResult r;
        QString error;
        EXPECT_TRUE(PageSettingsReader(doc).readPageSettings(in, &r, &error)) << error.toStdString();
    };
    // A secret is filed under service, server and user together. Server and user must match the
    // page text below exactly, or the lookup misses.
    const SecretStore::Account account{QStringLiteral("smtp"), QStringLiteral("mail.example.org"),
                                       QStringLiteral("forms@example.org")};
    // A stored secret wins over the one in a page, as the next test shows, so an entry left from
    // an earlier run would distort this one.
    SecretStore::standard().removeSecret(account);

    SKTDocument old;
    read(old, formPage(QStringLiteral("mail.example.org"), QStringLiteral("forms@example.org"), QStringLiteral("s3cret!")));
    EXPECT_EQ(old.formEmailPassword(), QStringLiteral("s3cret!"));
    // Reading the page is what files the password; the test itself stores nothing. secret() may
    // have no value, and value_or() turns that into an empty string, so the check fails without an
    // exception.
    EXPECT_EQ(SecretStore::standard().secret(account).value_or(QString()), QStringLiteral("s3cret!"));
    // The store keeps it only for the user: no other account gets it.
    EXPECT_FALSE(SecretStore::standard().secret({QStringLiteral("smtp"), QStringLiteral("mail.example.org"),
                                                 QStringLiteral("someone@example.org")}));

    // A page written since carries an empty marker; the password comes back
    // from the store under the same server and user.
    SKTDocument current;
    // This is a new document and its page has an empty password marker, so the store is the only
    // place the password can come from.
    read(current, formPage(QStringLiteral("mail.example.org"), QStringLiteral("forms@example.org"), QString()));
    EXPECT_EQ(current.formEmailPassword(), QStringLiteral("s3cret!"));

    // Another account has none.
    SKTDocument other;
    // A document may already hold a password from the page read before. The reading must clear it
    // when the new account has none, or it would be used for another server.
    other.setFormEmailPassword(QStringLiteral("from the previous page"));
    read(other, formPage(QStringLiteral("smtp.other.example"), QStringLiteral("forms@example.org"), QString()));
    EXPECT_EQ(other.formEmailPassword(), QString());
    // Removes the entry, so that nothing of this test stays in the store.
    SecretStore::standard().removeSecret(account);
}

TEST(FormPassword, APageNeverReplacesAStoredSecret)
{
    TextEditionGuard guard;
    // Uses a server and user of its own, so the entries of the two password tests cannot mix.
    const SecretStore::Account account{QStringLiteral("smtp"), QStringLiteral("mail.keep.example"),
                                       QStringLiteral("forms@keep.example")};
    // The secret must be in place before the page is read; without it the page's password would be
    // filed as new and the test would prove nothing.
    ASSERT_TRUE(SecretStore::standard().setSecret(account, QStringLiteral("users-own")));
    PageSettingsReadInput in;
    // Server and user are those of the stored account, but the password differs, which makes it
    // visible which of the two was kept.
    in.pageText = QStringLiteral("<html><head>\n<title>t</title>\n"
                                 "//====SMTP_EMAIL_SERVER_START==mail.keep.example==SMTP_EMAIL_SERVER_END\n"
                                 "//====SMTP_EMAIL_USERNAME_START==forms@keep.example==SMTP_EMAIL_USERNAME_END\n"
                                 "//====SMTP_EMAIL_PASSWORD_START==from-the-page==SMTP_EMAIL_PASSWORD_END\n"
                                 "</style></head>\n<body bgcolor=#FFFFFF>\n</body></html>\n");
    in.templateName = QStringLiteral("contact");
    in.formPage = true;
    PageSettingsReadResult r;
    QString error;
    SKTDocument doc;
    ASSERT_TRUE(PageSettingsReader(doc).readPageSettings(in, &r, &error)) << error.toStdString();
    EXPECT_EQ(SecretStore::standard().secret(account).value_or(QString()), QStringLiteral("users-own"));
    // The document gets the stored password as well, so the value in the page has no effect in
    // either place.
    EXPECT_EQ(doc.formEmailPassword(), QStringLiteral("users-own"));
    SecretStore::standard().removeSecret(account);
}

// Which families a read finds installed: the fallback always, an unset one
// never, an installed one once asked and again from what the read kept.
TEST(TextRules, InstalledFamiliesAreAnsweredPerRead)
{
    // One object serves all the questions below, as it would during a single reading, so repeated
    // questions can be answered from what it kept.
    const InstalledFontFamilies fonts;
    EXPECT_TRUE(fonts.isInstalled(QStringLiteral("Helvetica Neue")));
    // Both forms of an unset family are refused here, the null string and the written "(null)".
    EXPECT_FALSE(fonts.isInstalled(QString()));
    EXPECT_FALSE(fonts.isInstalled(QStringLiteral("(null)")));
    EXPECT_FALSE(fonts.isInstalled(QStringLiteral("NoSuchFamilyZib")));
    const QStringList installed = QFontDatabase::families();
    // Needed before first(), which must not be called on an empty list.
    ASSERT_FALSE(installed.isEmpty());
    EXPECT_TRUE(fonts.isInstalled(installed.first()));
    EXPECT_TRUE(fonts.isInstalled(installed.first()));
    // The unknown family is asked for a second time after other questions, so an answer that was
    // kept must still be "no".
    EXPECT_FALSE(fonts.isInstalled(QStringLiteral("NoSuchFamilyZib")));
}
