/*
 * Turns a page of a document into an HTML e-mail made of one picture and a client-side image map.
 * inputFor collects everything the mail needs: the picture's size, header, footer, tooltip, the
 * text in reading order and the linked rectangles. generate then works from that input alone and
 * fills the template by position, and writeFile stores the result on disk. Since the document is
 * read only while the input is gathered, the HTML can be produced later or from input built by
 * hand.
 */
#include "mail/ImageMapEmail.h"

#include "mail/MimeBuilder.h"

#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/StringTables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace ImageMapEmail {

// The twelve placeholders are filled by position: head content, two colours, table width and
// height, header, map areas, picture source, picture width and height, alternative text, footer.
// The value list in generate must keep this order and number. %d is filled from a string just as
// %@ is.
static const char kTemplate[] =
    "<html>\n<head>\n%@\n</head>\n<body bgcolor=\"#%@\" align=center>\n<center><table bgcolor=\"#%@\" align=center "
    "width=%d height=%d><tr><td>%@<p>\n<div id=\"imgmapdiv\">\n<map name=\"map1\">\n%@</map>\n</div>\n<img src=%@ "
    "width=%d height=%d border=0 usemap=\"#map1\" alt=\"%@\">\n<p>%@<p>\n</td></tr></table></body></html>";

static int placeholderCount(const QString &t)
{
    // Both kinds are counted together, so a translation must also keep the placeholders in their
    // order; generate hands out the values by position.
    return int(t.count(QStringLiteral("%@")) + t.count(QStringLiteral("%d")));
}

QString templateText()
{
    const QString literal = QString::fromUtf8(kTemplate);
    const QString translated = StringTables::localized(literal);
    // A table entry that is empty or lost placeholders would send a broken
    // (or empty) mail: keep our own text then.
    if (translated.trimmed().isEmpty() || placeholderCount(translated) != placeholderCount(literal))
        return literal;
    return translated;
}

static bool usableLink(const QString &link)
{
    return !link.isEmpty() && link != QLatin1String("http://");
}

static QString mailLink(const QString &link)
{
    return MimeBuilder::mailLink(link);
}

std::optional<ImageMapArea> pictureArea(const QRectF &bounds, double reflection, int slideShowNumber,
                                        const QString &link)
{
    if (!usableLink(link) || slideShowNumber != SKTNone)
        return std::nullopt;
    const int x = int(bounds.x());
    const int y = int(bounds.y());
    const int w = int(bounds.width());
    const int h = int(bounds.height());
    int clickable = h;
    // The bounds' height is taken to include the reflection as a fraction of the picture: a height
    // of 150 with reflection 0.5 gives 150 / 1.5 = 100 clickable units, so the mirrored part below
    // carries no link.
    if (reflection > 0)
        clickable = int(float(h) / float(reflection + 1.0));
    // Only the left and top edges are clamped. The right and bottom edges are worked out from the
    // unclamped origin, so a picture hanging off the page loses its outside part instead of
    // moving: x = -10 with width 100 gives 0 to 90.
    return ImageMapArea{std::max(x, 0), std::max(y, 0), x + w, y + clickable, mailLink(link), {}};
}

std::optional<ImageMapArea> textArea(int x, int y, int width, int height, const QString &link)
{
    if (!usableLink(link))
        return std::nullopt;
    return ImageMapArea{std::max(x, 0), std::max(y, 0), x + width, y + height, mailLink(link), {}};
}

// Reads the number after the first five characters, allowing leading spaces and a sign and
// stopping at the first other character, so "image12b" also gives 12. A shorter name, a lone sign
// or a number too large for int gives 0.
static int nameIndex(const QString &imageName)
{
    // "image12" → 12; no number → 0.
    const QString rest = imageName.mid(5);
    int i = 0;
    while (i < rest.size() && (rest.at(i).isSpace()))
        ++i;
    int end = i;
    if (end < rest.size() && (rest.at(end) == QLatin1Char('-') || rest.at(end) == QLatin1Char('+')))
        ++end;
    while (end < rest.size() && rest.at(end).isDigit())
        ++end;
    bool ok = false;
    const int v = rest.mid(i, end - i).toInt(&ok);
    return ok ? v : 0;
}

// A text as the picture's alternative text carries it: one line break kind.
static QString pieceText(const QString &text)
{
    // The pair must be replaced before the single carriage return, or each "\r\n" would turn into
    // two line breaks.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// The words that stand for a picture: its tooltip, else a plain name.
static QString pictureWords(const SKTGraphic &picture)
{
    const QString tooltip = pieceText(picture.altText().trimmed());
    return tooltip.isEmpty() ? localized("Picture") : tooltip;
}

// The order of the result matters: where rectangles overlap, HTML gives the click to the area
// listed first. Pictures therefore win over text boxes, and text boxes over table cells.
QList<ImageMapArea> areasOf(const SKTDocument &document)
{
    QList<ImageMapArea> out;
    SKTGraphicList images = document.images();
    // The sort is stable, so pictures with equal numbers, including those without a number (0),
    // stay in the document's order.
    std::stable_sort(images.begin(), images.end(), [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) {
        return nameIndex(a->imageName()) < nameIndex(b->imageName());
    });
    for (const SKTGraphicPtr &g : images)
        if (auto a = pictureArea(g->bounds(), g->reflection(), g->slideShowNumber(), g->link())) {
            // A picture's link is read by its words, where the picture is.
            a->text = pictureWords(*g);
            out.append(*a);
        }
    for (const SKTGraphicPtr &g : document.textAreas()) {
        if (g->textType() != QLatin1String("Text"))
            continue;
        const QRectF b = g->bounds();
        if (auto a = textArea(int(b.x()), int(b.y()), int(b.width()), int(b.height()), g->link())) {
            // A graphic of type "Text" that is not an SKTText still gets its area, but with empty
            // text, and generate then writes no alt for it.
            if (const auto *text = dynamic_cast<const SKTText *>(g.get()))
                a->text = pieceText(text->textString().trimmed());
            out.append(*a);
        }
    }
    for (const SKTGraphicPtr &g : document.tables()) {
        const auto *table = dynamic_cast<const SKTTable *>(g.get());
        if (!table)
            continue;
        const myTextViewList &cells = table->cellHelperArray();
        // Cells are walked backwards, so the last cell of a table comes first in the map and wins
        // where cells overlap.
        for (auto it = cells.crbegin(); it != cells.crend(); ++it) {
            const myTextViewPtr &c = *it;
            if (!c)
                continue;
            if (auto a = textArea(c->originX(), c->originY(), c->width(), c->height(), c->link())) {
                a->text = pieceText(c->text().trimmed());
                out.append(*a);
            }
        }
    }
    return out;
}

QString pageTextOf(const SKTDocument &document)
{
    // Holds position and words together, so text boxes, pictures and cells can be sorted as one
    // list.
    struct Piece
    {
        QPointF at;
        QString text;
    };
    QList<Piece> pieces;
    for (const SKTGraphicPtr &g : document.textAreas()) {
        const auto *text = dynamic_cast<const SKTText *>(g.get());
        if (text && g->textType() == QLatin1String("Text") && !text->textString().trimmed().isEmpty())
            pieces.append({g->bounds().topLeft(), text->textString().trimmed()});
    }
    // A picture with words or a link reads where it stands.
    for (const SKTGraphicPtr &g : document.images())
        if (pictureArea(g->bounds(), g->reflection(), g->slideShowNumber(), g->link())
            || (g->slideShowNumber() == -99 && !g->altText().trimmed().isEmpty()))
            pieces.append({g->bounds().topLeft(), pictureWords(*g)});
    for (const SKTGraphicPtr &g : document.tables()) {
        const auto *table = dynamic_cast<const SKTTable *>(g.get());
        if (!table)
            continue;
        // Unlike in areasOf, a cell needs no link to be listed here, only text that is more than
        // blanks.
        for (const myTextViewPtr &c : table->cellHelperArray())
            if (c && !c->text().trimmed().isEmpty())
                pieces.append({QPointF(c->originX(), c->originY()), c->text().trimmed()});
    }
    // Reading order: top to bottom, then left to right.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
        // Heights are compared exactly: a piece at y = 100 comes before one at y = 100.5, however
        // far right it stands. Pieces at the same point keep the order they were added in: text
        // boxes, pictures, cells.
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList texts;
    for (const Piece &p : pieces)
        texts << pieceText(p.text);
    return texts.join(u'\n');
}

ImageMapInput inputFor(const SKTDocument &document, const QString &imageSource, const QString &pageColorHex,
                       bool exactContentExtent)
{
    ImageMapInput in;
    in.imageSource = imageSource;
    in.pageColorHex = pageColorHex;
    const QImage &image = document.mailImage();
    // The image counts device pixels while the mail needs points: 1200 pixels at ratio 2 become
    // 600. A ratio of zero or less is treated as 1 to avoid a bad division.
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    in.imageWidth = int(image.width() / ratio);
    in.imageHeight = int(image.height() / ratio);
    in.exactContentExtent = exactContentExtent;
    in.header = document.mailHeader();
    in.footer = document.mailFooter();
    in.tooltip = document.mailTooltipText();
    in.pageText = pageTextOf(document);
    in.areas = areasOf(document);
    return in;
}

QString withLineBreaks(const QString &text)
{
    QString s = text;
    // Reduced to "\n" first, so a Windows line end becomes one <br> with no carriage return left
    // beside it.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return s;
}

static QString attr(const QString &value)
{
    // Escapes <, >, & and the double quote, which suits values placed between double quotes; a
    // single-quoted attribute would need more.
    return value.toHtmlEscaped();
}

// The picture's alternative text: the tooltip the user wrote, else the
// page's own text, which the picture shows; line breaks kept as references,
// so a text-only reader gets the lines.
static QString pictureText(const ImageMapInput &in)
{
    const QString text = in.tooltip.trimmed().isEmpty() ? in.pageText : in.tooltip;
    // Escaping has to come first; done afterwards, it would turn the & of each "&#10;" into
    // "&amp;" and the reader would see the reference as text.
    return attr(text).replace(u'\n', QStringLiteral("&#10;"));
}

QString generate(const ImageMapInput &in)
{
    // The link and the alt are filled in together by one two-argument arg() call. With chained
    // calls, a "%2F" inside a link could be mistaken for the marker %2.
    QString areas;
    // An area names the text it links (its alt, as the picture's own text
    // writes it), so a text-only reader finds each address after its text.
    for (const ImageMapArea &a : in.areas)
        areas += QStringLiteral("<area shape=\"RECT\" coords=\"%1,%2,%3,%4\" href=\"%5\"%6>\n")
                     .arg(a.left)
                     .arg(a.top)
                     .arg(a.right)
                     .arg(a.bottom)
                     .arg(attr(a.href),
                          a.text.isEmpty() ? QString()
                                           : QStringLiteral(" alt=\"%1\"").arg(attr(a.text).replace(u'\n', QStringLiteral("&#10;"))));
    // The template writes its own "#", so one in front of the colour is dropped: "#ff8800" becomes
    // "ff8800". Anything that is not three to eight hex digits falls back to white.
    QString color = in.pageColorHex.trimmed();
    if (color.startsWith(QLatin1Char('#')))
        color.remove(0, 1);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{3,8}$"));
    if (color.isEmpty() || !hex.match(color).hasMatch())
        color = QStringLiteral("FFFFFF");
    // The margin goes to the table and the picture alike: a 600 point wide page is written as 650
    // unless the exact size is asked for.
    const int extra = in.exactContentExtent ? 0 : 50;
    const int w = in.imageWidth + extra;
    const int h = in.imageHeight + extra;
    // The source is quoted here, unlike the template's bare src=%@.
    const QString source = QLatin1Char('"') + attr(in.imageSource) + QLatin1Char('"');
    // One entry per placeholder, in the template's order. The first, the content of the head, is
    // left empty.
    const QStringList values{QString(),
                             color,
                             color,
                             QString::number(w),
                             QString::number(h),
                             withLineBreaks(in.header),
                             areas,
                             source,
                             QString::number(w),
                             QString::number(h),
                             pictureText(in),
                             withLineBreaks(in.footer)};
    const QString t = templateText();
    QString out;
    int next = 0;
    // One pass over the template, never over the inserted values, so a "%@" typed in a header or
    // footer stays plain text and does not use up the next value.
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('%') && i + 1 < t.size()
            && (t.at(i + 1) == QLatin1Char('@') || t.at(i + 1) == QLatin1Char('d'))) {
            out += next < values.size() ? values.at(next) : QString();
            ++next;
            ++i;
        } else {
            out += t.at(i);
        }
    }
    return out;
}

QString writeFile(const QString &folder, const QString &html, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(folder);
        return {};
    }
    const QString path = QDir(folder).filePath(fileName);
    // Removing the old file first means that a failed write does not normally leave an earlier
    // e-mail here to be taken for the new one.
    QFile::remove(path);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it at the path only in commit(), so a
    // half-written page never appears there. The result of commit() must be checked, as late write
    // errors show up in it.
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(path, f.errorString());
        return {};
    }
    return path;
}

} // namespace ImageMapEmail
