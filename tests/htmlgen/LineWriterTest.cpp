/*
 * Checks the CSS rules that the line writer makes from line models. Each line becomes one rule
 * holding its end points, layer and border, numbered from the back, so the last line in the list
 * is line0. The tests also cover values the writer changes on the way: null texts, template names
 * and manual layers.
 */
#include "WriterTestSupport.h"
#include "htmlgen/LineWriter.h"
#include "model/SKTLine.h"

using namespace writertest;

namespace {
// The bounds are worked out from the two points, and the points themselves are set last, so the
// line keeps the exact ends and direction it was given.
std::shared_ptr<SKTLine> makeLine(QPointF begin, QPointF end)
{
    auto l = std::make_shared<SKTLine>();
    l->setBounds(SKTLine::boundsWithBeginPoint(begin, end));
    l->setBeginPoint(begin);
    l->setEndPoint(end);
    return l;
}
} // namespace

TEST(LineWriter, ExactRuleAndBackMostIsZero)
{
    // Direction is kept: the origin stays at x 300 and the end at x 100, with no swap to put the
    // smaller value first.
    auto front = makeLine({300, 40}, {100, 80}); // drawn right to left
    front->setOpacity(0.25);
    front->setBorderWidth(2);
    front->setBorderStyle(QStringLiteral("solid"));
    front->setBorderHexColorString(QStringLiteral("FF0000"));
    front->setTemplateName(QStringLiteral("basetemplate.html"));
    auto back = makeLine({10, 10}, {50, 10});
    SKTGraphicList graphics{front, back};
    WriterContext ctx = contextFor(graphics);
    const QString rules = writeLineRules(graphics, ctx);

    EXPECT_CONTAINS(rules, "\n.line0{position:absolute;lineOriginX:10;lineOriginY:10;lineEndX:50;lineEndY:10;z-index:1;");
    EXPECT_CONTAINS(rules, "\n.line1{position:absolute;lineOriginX:300;lineOriginY:40;lineEndX:100;lineEndY:80;z-index:2;"
                           "fixed:0;lineAlpha:0.250000;border-style:solid;border-width:2px;border-color:#FF0000;"
                           "groupNumber:-99;shadowFlag:0;templateName:basetemplate;manualLayerIndex:0;drawBeginArrow:0;"
                           "drawEndArrow:0;}\n");
    EXPECT_LT(rules.indexOf(QStringLiteral(".line0")), rules.indexOf(QStringLiteral(".line1")));
    EXPECT_EQ(front->templateName(), QStringLiteral("basetemplate"));
    EXPECT_EQ(back->templateName(), QStringLiteral("maintemplate")); // kept
    EXPECT_CONTAINS(rules, "lineAlpha:1.000000;");
}

TEST(LineWriter, NullTextsAreMarkersInDesignAndEmptyWhenPublished)
{
    // A null colour is written as (null) in the design form and as nothing in the published form,
    // which the second argument of contextFor selects.
    auto line = makeLine({0, 0}, {10, 10});
    line->setBorderHexColorString(QString());
    SKTGraphicList graphics{line};
    WriterContext design = contextFor(graphics);
    EXPECT_CONTAINS(writeLineRules(graphics, design), "border-color:#(null);");
    // Set to null again so that the second pass starts from the same state, even if the first one
    // stored a text in the model.
    line->setBorderHexColorString(QString());
    WriterContext published = contextFor(graphics, true);
    EXPECT_CONTAINS(writeLineRules(graphics, published), "border-color:#;");
    WriterContext none = contextFor({});
    EXPECT_TRUE(writeLineRules({}, none).isEmpty());
}

TEST(LineWriter, ScrollFixedManualLayerAndHostileTemplateName)
{
    auto line = makeLine({0, 0}, {10, 10});
    line->setScrollFlag(1);
    line->setManualLayerIndex(12);
    // The semicolon and braces would end the property or the rule in CSS. They are written as %3B,
    // %7D and %7B, so the only closing brace left is the rule's own.
    line->setTemplateName(QStringLiteral("a;b}{c"));
    SKTGraphicList graphics{line};
    WriterContext ctx = contextFor(graphics);
    const QString rules = writeLineRules(graphics, ctx);
    EXPECT_CONTAINS(rules, "{position:fixed;");
    EXPECT_CONTAINS(rules, "z-index:12;");
    // A template name cannot end the rule early.
    EXPECT_CONTAINS(rules, "templateName:a%3Bb%7D%7Bc;");
    EXPECT_EQ(rules.count(QLatin1Char('}')), 1);
}
