// Fitting a snippet's width= and height= to its box, as a table of snippets.
#include "insertion/SnippetSize.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the snippet, the box it has to fit, and the full text expected back. The
// name goes only into the failure trace. Width and height are doubles so that a row can hold a box
// with a fraction, such as 400.9 by 225.7.
struct Case
{
    const char *name;
    const char *text;
    double width;
    double height;
    const char *expected;
};

// Expected texts are complete snippets, so the parts around the tokens are checked as well. In the
// last row width=560 does end at a blank, but height=315 runs to the end of the text, so neither
// token is replaced.
const Case kCases[] = {
    {"quoted values followed by blanks lose their quotes",
     R"(<iframe width="560" height="315" src="https://www.example.com/embed/v1" frameborder="0"></iframe>)", 400, 225,
     R"(<iframe width=400 height=225 src="https://www.example.com/embed/v1" frameborder="0"></iframe>)"},
    {"the same token twice: both replaced",
     R"(<iframe width="560" height="315" src="a"></iframe><iframe width="560" height="315" src="b"></iframe>)", 400, 225,
     R"(<iframe width=400 height=225 src="a"></iframe><iframe width=400 height=225 src="b"></iframe>)"},
    {"a token before the closing bracket ends there",
     R"(<img src="a.png" width="560" height="315">A caption with blanks)", 320, 180,
     R"(<img src="a.png" width=320 height=180>A caption with blanks)"},
    {"a token before a slash ends there", R"(<embed width=560 height=315/> and more)", 320, 180,
     R"(<embed width=320 height=180/> and more)"},
    {"a token before a line end ends there", "<video width=\"560\"\nheight=\"315\"\r\ncontrols></video>", 300, 200,
     "<video width=300\nheight=200\r\ncontrols></video>"},
    {"fractions of the box are cut off", R"(<iframe width="1" height="1" src="x"></iframe>)", 400.9, 225.7,
     R"(<iframe width=400 height=225 src="x"></iframe>)"},
    {"no height=: unchanged", R"(<iframe width="560" src="x"></iframe>)", 400, 225,
     R"(<iframe width="560" src="x"></iframe>)"},
    {"no width=: unchanged", R"(<iframe height="315" src="x"></iframe>)", 400, 225,
     R"(<iframe height="315" src="x"></iframe>)"},
    {"a token nothing ends: unchanged, never the rest of the snippet", "<iframe src=x width=560 height=315", 400, 225,
     "<iframe src=x width=560 height=315"},
};

} // namespace

TEST(SnippetSize, FitsWidthAndHeightTokens)
{
    // EXPECT rather than ASSERT lets the later rows run after one fails, and the trace names the
    // row.
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnippetSize::fittedText(QString::fromUtf8(c.text), c.width, c.height).toStdString(),
                  std::string(c.expected));
    }
}

TEST(SnippetSize, TokenEndsAtTheFirstDelimiter)
{
    // The token starts at the w and stops before the slash, so its quotes belong to it while "/>x
    // y" does not.
    const QString text = QStringLiteral("<a width=\"5\"/>x y");
    EXPECT_EQ(SnippetSize::tokenAt(text, text.indexOf(u'w')), QStringLiteral("width=\"5\""));
    // With no delimiter after it, the token comes back empty instead of as the rest of the text.
    EXPECT_EQ(SnippetSize::tokenAt(QStringLiteral("width=5"), 0), QString());
}
