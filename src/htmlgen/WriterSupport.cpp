/*
 * Turns stored page values into text that can go into HTML, CSS rules and file names, and answers
 * the page-wide questions of a run: a graphic's stacking place and the next picture name. The
 * WriterText helpers are pure functions from string to string; most keep a null string null,
 * because the format step tells null from empty. The two populate functions change the record they
 * are given, while the stacking lookup fills a cache inside a const context.
 */
#include "htmlgen/WriterSupport.h"

#include "htmlgen/HtmlEscape.h"

int WriterContext::stackingNumber(const SKTGraphic *graphic) const
{
    // The index is built for one list, recognised by its buffer address and size; a difference in
    // either rebuilds it. Appending or removing a graphic therefore renews the numbers on the next
    // call.
    if (stackingIndexOf != graphics.constData() || stackingIndexSize != graphics.size()) {
        stackingIndex.clear();
        stackingIndex.reserve(graphics.size());
        // The first place of a graphic counts, as a search from the front finds it.
        for (qsizetype i = graphics.size() - 1; i >= 0; --i)
            stackingIndex.insert(graphics.at(i).get(), i);
        stackingIndexOf = graphics.constData();
        stackingIndexSize = graphics.size();
    }
    const auto at = stackingIndex.constFind(graphic);
    // With three graphics, index 0 gives 3 and index 2 gives 1, so a listed graphic gets at least
    // 1 and 0 is free to mean absent.
    return at == stackingIndex.cend() ? 0 : int(graphics.size() - *at);
}

QString WriterContext::takeNextImageName() const
{
    // Without a supplier the name is null, which the token test rejects as empty, so callers get a
    // null name in both cases.
    const QString name = nextImageName ? nextImageName() : QString();
    return WriterText::isSafeFileToken(name) ? name : QString();
}

namespace WriterText {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString verifyLink(const QString &link)
{
    if (link.isNull())
        return link;
    QString s = link;
    qsizetype b = 0, e = s.size();
    while (b < e && (s.at(b).isSpace() || isLineBreak(s.at(b))))
        ++b;
    while (e > b && (s.at(e - 1).isSpace() || isLineBreak(s.at(e - 1))))
        --e;
    // Trimming has to precede the cut below: a link starting with a line break would otherwise be
    // cut to nothing. After it, only breaks inside the link remain.
    s = s.mid(b, e - b);
    s.replace(QLatin1Char(' '), QLatin1String("%20"));
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isLineBreak(s.at(i)))
            return s.left(i);
    }
    return s;
}

bool isWritableLink(const QString &link)
{
    return !link.isEmpty() && link != QLatin1String("http://");
}

int calculateNumOfLines(const QString &text)
{
    int lines = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Each round consumes one line with its ending, so a closing break opens no further line:
    // "a\r\nb\n" gives 2, and "\n\n" gives 2.
    while (i < n) {
        ++lines;
        while (i < n && !isLineBreak(text.at(i)))
            ++i;
        if (i < n) {
            // CR LF ends one line.
            if (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
        }
    }
    return lines;
}

QString joinLines(const QString &text, const QString &glue)
{
    QString out;
    out.reserve(text.size() + 16);
    // Works per character, so CR LF puts the glue in twice, whereas calculateNumOfLines takes the
    // pair as one ending.
    for (QChar c : text) {
        if (isLineBreak(c))
            out += glue;
        else
            out += c;
    }
    return text.isNull() ? QString() : out;
}

QString withoutPathExtension(const QString &name)
{
    if (name.isEmpty())
        return name;
    // The slash keeps dots in folder names out of it: in "v1.2/page" the dot at 2 lies before the
    // slash at 4, and the name stays whole.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot of the last component is no extension.
    if (dot <= slash + 1)
        return name;
    return name.left(dot);
}

QString escapeText(const QString &text)
{
    return text.isNull() ? text : HtmlEscape::escapeText(text);
}

QString escapeAttribute(const QString &value)
{
    return value.isNull() ? value : HtmlEscape::escapeAttribute(value);
}

QString ruleValue(const QString &value)
{
    return value.isNull() ? value : HtmlEscape::escapeRuleValue(value);
}

QString pathPart(const QString &folder)
{
    return folder.isNull() ? folder : HtmlEscape::escapeUrlPathComponent(folder);
}

bool isSafeFileToken(const QString &token)
{
    if (token.isEmpty() || token.size() > 100)
        return false;
    // The ranges are plain ASCII, so accented letters fail, as do dots and slashes; a passing
    // token can add neither an extension nor a folder.
    for (QChar c : token) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString cssUnit(const QString &type)
{
    return type == QLatin1String("pixel") ? QStringLiteral("px") : type;
}

} // namespace WriterText

namespace {
// Reads through one callable and writes through the other, leaving a unit that is already set,
// such as "pixel", alone.
template <class Get, class Set>
void defaultUnit(Get get, Set set)
{
    if (WriterText::isBlank(get()))
        set(QStringLiteral("%"));
}
} // namespace

SKTGraphic &populateTextViewMarginType(SKTGraphic &g)
{
    defaultUnit([&] { return g.topPaddingType(); }, [&](const QString &v) { g.setTopPaddingType(v); });
    defaultUnit([&] { return g.bottomPaddingType(); }, [&](const QString &v) { g.setBottomPaddingType(v); });
    defaultUnit([&] { return g.leftPaddingType(); }, [&](const QString &v) { g.setLeftPaddingType(v); });
    defaultUnit([&] { return g.rightPaddingType(); }, [&](const QString &v) { g.setRightPaddingType(v); });
    defaultUnit([&] { return g.topMarginType(); }, [&](const QString &v) { g.setTopMarginType(v); });
    defaultUnit([&] { return g.bottomMarginType(); }, [&](const QString &v) { g.setBottomMarginType(v); });
    defaultUnit([&] { return g.leftMarginType(); }, [&](const QString &v) { g.setLeftMarginType(v); });
    defaultUnit([&] { return g.rightMarginType(); }, [&](const QString &v) { g.setRightMarginType(v); });
    return g;
}

myTextView &populateTextViewMarginType(myTextView &c)
{
    const QString percent = QStringLiteral("%");
// A field the class lacks reads as a null string and so counts as blank, but the setter then
// compiles to nothing.
#define ZIB_DEFAULT_UNIT(name, Name)                                                                \
    if (WriterText::isBlank(ZIB_FIELD(c, name, QString())))                                         \
        ZIB_SET_FIELD(c, Name, percent);
    ZIB_DEFAULT_UNIT(topPaddingType, TopPaddingType)
    ZIB_DEFAULT_UNIT(bottomPaddingType, BottomPaddingType)
    ZIB_DEFAULT_UNIT(leftPaddingType, LeftPaddingType)
    ZIB_DEFAULT_UNIT(rightPaddingType, RightPaddingType)
    ZIB_DEFAULT_UNIT(topMarginType, TopMarginType)
    ZIB_DEFAULT_UNIT(bottomMarginType, BottomMarginType)
    ZIB_DEFAULT_UNIT(leftMarginType, LeftMarginType)
    ZIB_DEFAULT_UNIT(rightMarginType, RightMarginType)
#undef ZIB_DEFAULT_UNIT
    return c;
}

QString combineSourceCodeString(const QList<SaveSourceElement> &elements)
{
    QString out;
    // Order is kept and nothing separates the declarations: "color" with "#fff" and the flag gives
    // "color:#fff !important;". A skipped value drops its whole declaration.
    for (const SaveSourceElement &e : elements) {
        const QString &v = e.sourceCodeObjectValue;
        if (v.isEmpty() || v == QLatin1String("#(null)") || v == QLatin1String("(null)") || v == QLatin1String("#"))
            continue;
        out += e.sourceCodeObjectType;
        out += QLatin1Char(':');
        out += v;
        out += e.importantFlag ? QLatin1String(" !important;") : QLatin1String(";");
    }
    return out;
}
