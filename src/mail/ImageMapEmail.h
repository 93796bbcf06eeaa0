#pragma once
// The image-map e-mail: one picture of the whole page in a small centred
// table, with a client-side map whose rectangles make the page's linked
// pictures, text boxes and table cells clickable. Every value put into the
// HTML (link, alternative text, picture source) is escaped and quoted.
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class SKTDocument;

struct ImageMapArea
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QString href;
    QString text; // the linked text the area covers (its alt); empty for a picture
    bool operator==(const ImageMapArea &o) const = default;
};

struct ImageMapInput
{
    QString imageSource;    // picture address ("krandelmails.png", a web address)
    QString pageColorHex;   // "FFFFFF" when empty
    int imageWidth = 0;     // the page picture's size in points
    int imageHeight = 0;
    bool exactContentExtent = false; // else 50 is added to each
    QString header;  // newlines become <br>
    QString footer;
    QString tooltip; // the picture's alternative text, as the user wrote it
    QString pageText; // the page's text in reading order: the alternative text without a tooltip
    QList<ImageMapArea> areas;
};

namespace ImageMapEmail {

// The file the e-mail is written to and the page picture beside it.
inline const QString fileName = QStringLiteral("imagemap.html");
inline const QString pictureFileName = QStringLiteral("krandelmails.png");

// The e-mail's template (the translated one when the strings table has it,
// else this literal text; never empty).
QString templateText();

// The area of a picture: none without a link, for "http://", or inside a
// slideshow. A reflection shortens the clickable height.
std::optional<ImageMapArea> pictureArea(const QRectF &bounds, double reflection, int slideShowNumber,
                                        const QString &link);
// The area of a text box or a table cell: none without a link or for "http://".
std::optional<ImageMapArea> textArea(int x, int y, int width, int height, const QString &link);

// The areas of a page in order: pictures by the number in their names, then
// text boxes, then table cells (each table's cells in reverse order).
QList<ImageMapArea> areasOf(const SKTDocument &document);

// The text of a page's text boxes and table cells, top to bottom and left
// to right, one per line.
QString pageTextOf(const SKTDocument &document);

// The input of a page: its picture's size (mailImage, in points), header,
// footer and tooltip, and its linked areas.
ImageMapInput inputFor(const SKTDocument &document, const QString &imageSource, const QString &pageColorHex,
                       bool exactContentExtent);

// "<br>" for every newline.
QString withLineBreaks(const QString &text);
// The e-mail's HTML.
QString generate(const ImageMapInput &input);

// Writes the HTML as UTF-8 into `folder`/imagemap.html (replacing an older
// one); the path, or empty with `error`.
QString writeFile(const QString &folder, const QString &html, QString *error = nullptr);

} // namespace ImageMapEmail
