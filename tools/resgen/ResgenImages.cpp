// The named images, edition logos and image masks, drawn with QPainter from
// tools/resgen/images.txt: plain generic glyphs, our own artwork.
#include "ResgenSupport.h"
#include "app/WelcomeEdition.h"
#include "app/WelcomeWindowController.h"
#include "edition/EditionTables.h"
#include "platform/ImageResources.h"
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QtMath>

namespace resgen {
namespace {

// The colour of a glyph whose argument names none, and of the inner outline of "card".
const QColor kInk(0x33, 0x33, 0x33);

// Encodes in memory, so the callers can hand the whole picture to writeIfChanged, and the logo's
// bytes can also be decoded again for scaling.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Walks 2 * points corners in equal half steps, even ones on the outer radius and odd ones on the
// inner. The first is at -90 degrees, which is the top since y grows downwards; 5 points give 10
// corners 36 degrees apart. Equal radii give a regular polygon, which is how the hexagon mask
// comes from 3 points. The first corner is not repeated at the end, so a caller building a path
// has to close it.
QPolygonF star(const QPointF &c, double outer, double inner, int points)
{
    QPolygonF poly;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        poly << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return poly;
}

// Paints sky, sun and hills in that order, each over the last, with all sizes taken from r so it
// works at icon and photo size. It leaves the painter without a pen, and the petals of "flower"
// rely on that to have no outline.
void drawPhoto(QPainter &p, const QRectF &r, const QColor &sky)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, sky.lighter(150));
    g.setColorAt(1, sky);
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xEB, 0x3B));
    const double u = std::min(r.width(), r.height());
    p.drawEllipse(QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.3), u * 0.1, u * 0.1);
    p.setBrush(sky.darker(180));
    p.drawPolygon(QPolygonF({QPointF(r.left(), r.bottom()), QPointF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45),
                             QPointF(r.left() + r.width() * 0.6, r.top() + r.height() * 0.7),
                             QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.55), r.bottomRight()}));
}

// Draws side by side boxes that together fill r, in the pen the caller has set. A count or ratio
// that is zero, negative or not a number is taken as 1, so the total is at least 1 and the
// division below is sound.
void drawColumns(QPainter &p, const QRectF &r, const QString &ratios)
{
    // "3" = three equal columns; "1,2" = two columns in the ratio 1:2.
    QList<double> parts;
    const QStringList s = ratios.split(QLatin1Char(','));
    // A lone number is a count, not a ratio: "3" becomes 1, 1, 1, while "1,2" keeps its two
    // values.
    if (s.size() == 1)
        for (int i = 0; i < std::max(1, s.first().toInt()); ++i)
            parts << 1;
    else
        for (const QString &n : s)
            parts << std::max(1, n.toInt());
    double total = 0;
    for (double v : parts)
        total += v;
    double x = r.left();
    p.setBrush(Qt::NoBrush);
    for (double v : parts) {
        // For "1,2" in a box 90 wide the total is 3, so the columns are 30 and 60 wide.
        const double w = r.width() * v / total;
        p.drawRect(QRectF(x, r.top(), w, r.height()));
        x += w;
    }
}

// Draws one glyph given as kind, then optionally a colon, an argument and a colour starting with
// '#'. Every measure comes from the box, so one description serves any size. The branches change
// pen, brush and font without putting them back, which works because render() makes a new painter
// for each picture. A new kind needs a branch before the final else, which fails the run for
// unknown names.
void drawGlyph(QPainter &p, const QRectF &full, const QString &glyph)
{
    // "letter:B#FF0000" gives kind "letter", argument "B" and red. Only the first colon separates,
    // so later ones stay in the argument.
    const QString kind = glyph.section(QLatin1Char(':'), 0, 0);
    QString arg = glyph.section(QLatin1Char(':'), 1);
    QColor color = kInk;
    // The colour is looked for only after the colon: "circle:#FF0000" works, but "circle#FF0000"
    // would be an unknown kind. The '#' stays with the colour because QColor needs it to read the
    // hex digits.
    const qsizetype hash = arg.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        color = QColor(arg.mid(hash));
        arg = arg.left(hash);
    }
    // The shorter side is the unit for insets, pen and details, so they keep their proportions in
    // a wide or tall box. For 100 x 50, u is 50, the inset is 6, r is 88 x 38 and the pen is 3.5
    // wide.
    const double u = std::min(full.width(), full.height());
    const QRectF r = full.adjusted(u * 0.12, u * 0.12, -u * 0.12, -u * 0.12);
    const QPointF c = r.center();
    // At least one point wide, so small icons keep a visible line: a 10-point icon would otherwise
    // get 0.7. The round cap also matters to "bullets", where a single point has to come out as a
    // dot.
    QPen pen(color, std::max(1.0, u * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Four text lines, centred in four equal bands. align is 0 for left, 1 for centre, 2 for right
    // and 3 for justified; except when justified, every second line is cut to 60 percent so the
    // alignment can be seen.
    auto lines = [&](int align) {
        for (int i = 0; i < 4; ++i) {
            const double y = r.top() + r.height() * (i + 0.5) / 4;
            const double w = (align == 3 || i % 2 == 0) ? r.width() : r.width() * 0.6;
            const double x = align == 0 || align == 3 ? r.left() : align == 1 ? c.x() - w / 2 : r.right() - w;
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
    };
    // Draws in whatever pen is current, so a branch that wants another text colour sets the pen
    // first, as "badge" does. The size is cut to whole pixels and kept at 1 or more, since QFont
    // rejects a pixel size of zero.
    auto text = [&](const QString &t, double size) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(std::max(1, int(size)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, t);
    };
    // Draws an upward arrow around the centre and turns it; positive angles turn clockwise here,
    // so 90 points right. Its length comes from the height of r even when it lies sideways. Save
    // and restore keep the turn from affecting later drawing.
    auto arrow = [&](double angle) {
        p.save();
        p.translate(c);
        p.rotate(angle);
        const double h = r.height() / 2;
        p.drawLine(QPointF(0, h), QPointF(0, -h));
        p.drawPolyline(QPolygonF({QPointF(-h * 0.6, -h * 0.4), QPointF(0, -h), QPointF(h * 0.6, -h * 0.4)}));
        p.restore();
    };
    // Nothing to draw: render() has already filled the picture with transparent pixels.
    if (kind == QLatin1String("clear")) {
        return;
    } else if (kind == QLatin1String("checker")) {
        p.setPen(Qt::NoPen);
        // Covers the full box without the inset, in two rows of square cells. A 25 x 20 box has
        // cells of 10 and three columns, the last one cut off by the picture's edge.
        const double cell = full.height() / 2;
        for (int row = 0; row * cell < full.height(); ++row)
            for (int col = 0; col * cell < full.width(); ++col)
                p.fillRect(QRectF(col * cell, row * cell, cell, cell), (row + col) % 2 ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
    } else if (kind == QLatin1String("cross")) {
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    } else if (kind.startsWith(QLatin1String("arrow-"))) {
        const QString d = kind.mid(6);
        // Any ending other than up, right or down points left.
        arrow(d == QLatin1String("up") ? 0 : d == QLatin1String("right") ? 90 : d == QLatin1String("down") ? 180 : 270);
    } else if (kind == QLatin1String("check")) {
        p.drawPolyline(QPolygonF({QPointF(r.left(), c.y()), QPointF(r.left() + r.width() * 0.4, r.bottom()), r.topRight()}));
    } else if (kind == QLatin1String("film")) {
        p.drawRoundedRect(r, u * 0.08, u * 0.08);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(c.x() - u * 0.12, c.y() - u * 0.16), QPointF(c.x() + u * 0.16, c.y()),
                                 QPointF(c.x() - u * 0.12, c.y() + u * 0.16)}));
    } else if (kind.startsWith(QLatin1String("lines-"))) {
        const QString a = kind.mid(6);
        // Any ending other than left, center or right gives justified lines.
        lines(a == QLatin1String("left") ? 0 : a == QLatin1String("center") ? 1 : a == QLatin1String("right") ? 2 : 3);
    } else if (kind.startsWith(QLatin1String("bar-"))) {
        const QString a = kind.mid(4);
        // The height of the guide line; any ending other than top or middle puts it at the bottom.
        const double y = a == QLatin1String("top") ? r.top() : a == QLatin1String("middle") ? c.y() : r.bottom();
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.setBrush(color);
        const double bh = r.height() * 0.5;
        const double top = a == QLatin1String("top") ? y : a == QLatin1String("middle") ? y - bh / 2 : y - bh;
        p.drawRect(QRectF(r.left() + r.width() * 0.2, top, r.width() * 0.2, bh));
        p.drawRect(QRectF(r.left() + r.width() * 0.6, top, r.width() * 0.2, bh * 0.6));
    } else if (kind == QLatin1String("minus") || kind == QLatin1String("plus")) {
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        if (kind == QLatin1String("plus"))
            p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
    } else if (kind == QLatin1String("resize")) {
        p.drawRect(r.adjusted(0, r.height() * 0.2, -r.width() * 0.2, 0));
        p.drawLine(QPointF(r.left() + r.width() * 0.5, r.top()), r.topRight());
        p.drawLine(r.topRight(), QPointF(r.right(), r.top() + r.height() * 0.5));
    } else if (kind == QLatin1String("table")) {
        // Without an argument the table is a single box.
        drawColumns(p, r, arg.isEmpty() ? QStringLiteral("1") : arg);
    } else if (kind == QLatin1String("letter")) {
        // Text of two or more characters is set smaller to leave room for its width.
        text(arg, u * (arg.size() > 1 ? 0.45 : 0.65));
    } else if (kind == QLatin1String("number")) {
        p.drawRoundedRect(r, u * 0.1, u * 0.1);
        text(arg, u * 0.5);
    } else if (kind == QLatin1String("doc")) {
        p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - u * 0.2, r.top()), QPointF(r.right(), r.top() + u * 0.2),
                                 r.bottomRight(), r.bottomLeft()}));
        text(arg, u * 0.22);
    } else if (kind == QLatin1String("drop")) {
        QPainterPath path;
        // Two curves, down the right side and back up the left, meet at the top again, so the
        // outline is closed. The control points only pull the curves, which stay inside the sides
        // of r.
        path.moveTo(c.x(), r.top());
        path.quadTo(r.right(), c.y() + u * 0.1, c.x(), r.bottom());
        path.quadTo(r.left(), c.y() + u * 0.1, c.x(), r.top());
        p.setBrush(QColor(0x1E, 0x88, 0xE5));
        p.drawPath(path);
    } else if (kind == QLatin1String("square") || kind == QLatin1String("rounded")) {
        // A radius of 0 makes drawRoundedRect draw plain corners, so one call serves both kinds.
        const double radius = kind == QLatin1String("rounded") ? u * 0.2 : 0;
        p.drawRoundedRect(r, radius, radius);
    } else if (kind == QLatin1String("circle")) {
        p.drawEllipse(r);
    } else if (kind == QLatin1String("fill")) {
        p.fillRect(r, color);
    } else if (kind == QLatin1String("rotate")) {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 30 and running 300 degrees leaves a 60-degree gap on the right, where the
        // next line draws the tip.
        p.drawArc(r, 30 * 16, 300 * 16);
        p.drawLine(QPointF(r.right(), c.y() - u * 0.2), QPointF(r.right() - u * 0.02, c.y() - u * 0.05));
    } else if (kind == QLatin1String("carousel")) {
        p.drawRect(r.adjusted(u * 0.15, 0, -u * 0.15, 0));
        p.drawLine(QPointF(r.left(), c.y() - u * 0.1), QPointF(r.left(), c.y() + u * 0.1));
        p.drawLine(QPointF(r.right(), c.y() - u * 0.1), QPointF(r.right(), c.y() + u * 0.1));
    } else if (kind == QLatin1String("lock")) {
        p.drawRect(QRectF(r.left(), c.y(), r.width(), r.height() / 2));
        p.drawArc(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.6, r.height() * 0.8), 0, 180 * 16);
    } else if (kind == QLatin1String("half")) {
        p.drawEllipse(r);
        p.setBrush(color);
        // The pie runs from twelve o'clock anticlockwise through 180 degrees, so the left half is
        // filled.
        p.drawPie(r, 90 * 16, 180 * 16);
    } else if (kind == QLatin1String("reflect")) {
        p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.45));
        // lighter(250) multiplies the brightness by 2.5, taking the default ink from 51 to about
        // 127, so the lower box looks like a faded copy of the upper one.
        p.setPen(QPen(color.lighter(250), pen.widthF()));
        p.drawRect(QRectF(r.left(), c.y() + u * 0.05, r.width(), r.height() * 0.45));
    } else if (kind == QLatin1String("shadow")) {
        // The shadow goes first; the white sheet then covers all of it but the strip that sticks
        // out at the right and bottom.
        p.fillRect(r.translated(u * 0.08, u * 0.08), QColor(0, 0, 0, 90));
        p.setBrush(Qt::white);
        p.drawRect(r);
    } else if (kind == QLatin1String("link")) {
        // Each link takes 55 percent of the width, so the two overlap by 10 percent in the middle.
        // They are not filled, so both outlines show through.
        p.drawRoundedRect(QRectF(r.left(), c.y() - u * 0.12, r.width() * 0.55, u * 0.24), u * 0.12, u * 0.12);
        p.drawRoundedRect(QRectF(r.left() + r.width() * 0.45, c.y() - u * 0.12, r.width() * 0.55, u * 0.24), u * 0.12, u * 0.12);
    } else if (kind == QLatin1String("photo") || kind == QLatin1String("flower")) {
        // A photo more than 100 points wide fills the whole picture, while smaller ones and every
        // flower keep the icon margin. The sky uses the glyph's colour only if one was given;
        // otherwise it is blue, as the default ink would make a dark grey sky.
        drawPhoto(p, kind == QLatin1String("photo") && full.width() > 100 ? full : r,
                  hash >= 0 ? color : QColor(0x64, 0xB5, 0xF6));
        if (kind == QLatin1String("flower")) {
            p.setBrush(QColor(0xE9, 0x1E, 0x63));
            // Five petals, 72 degrees apart around the centre.
            for (int i = 0; i < 5; ++i)
                p.drawEllipse(c + QPointF(u * 0.15 * std::cos(i * 2 * M_PI / 5), u * 0.15 * std::sin(i * 2 * M_PI / 5)),
                              u * 0.1, u * 0.1);
        }
    } else if (kind == QLatin1String("line")) {
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    } else if (kind == QLatin1String("layers")) {
        for (int i = 0; i < 3; ++i)
            p.drawPolygon(QPolygonF({QPointF(c.x(), r.top() + i * u * 0.15), QPointF(r.right(), r.top() + u * 0.2 + i * u * 0.15),
                                     QPointF(c.x(), r.top() + u * 0.4 + i * u * 0.15), QPointF(r.left(), r.top() + u * 0.2 + i * u * 0.15)}));
    } else if (kind == QLatin1String("bullets")) {
        for (int i = 0; i < 3; ++i) {
            const double y = r.top() + r.height() * (i + 0.5) / 3;
            // A single point, drawn as a round dot as wide as the pen.
            p.drawPoint(QPointF(r.left() + u * 0.05, y));
            p.drawLine(QPointF(r.left() + u * 0.25, y), QPointF(r.right(), y));
        }
    } else if (kind == QLatin1String("person")) {
        p.drawEllipse(QPointF(c.x(), r.top() + r.height() * 0.28), r.width() * 0.2, r.width() * 0.2);
        // The arc's box runs from 0.55 to 1.45 of the height, past the bottom of r, but only its
        // upper half is drawn. That half ends at 0.55 + 0.45 = 1.0, so the shoulders stop right at
        // the bottom edge.
        p.drawArc(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.55, r.width() * 0.8, r.height() * 0.9), 0, 180 * 16);
    } else if (kind == QLatin1String("people")) {
        for (double dx : {-0.18, 0.18}) {
            p.drawEllipse(QPointF(c.x() + u * dx, r.top() + r.height() * 0.3), u * 0.1, u * 0.1);
            p.drawArc(QRectF(c.x() + u * dx - u * 0.17, r.top() + r.height() * 0.55, u * 0.34, u * 0.5), 0, 180 * 16);
        }
    } else if (kind == QLatin1String("cart")) {
        p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.left() + u * 0.15, r.top()), QPointF(r.left() + u * 0.25, c.y() + u * 0.15),
                                  QPointF(r.right(), c.y() + u * 0.15), QPointF(r.right(), r.top() + u * 0.15),
                                  QPointF(r.left() + u * 0.18, r.top() + u * 0.15)}));
        // Both wheels have their centre one radius above the bottom, so they just touch it.
        p.drawEllipse(QPointF(r.left() + u * 0.3, r.bottom() - u * 0.05), u * 0.05, u * 0.05);
        p.drawEllipse(QPointF(r.right() - u * 0.1, r.bottom() - u * 0.05), u * 0.05, u * 0.05);
    } else if (kind == QLatin1String("clock") || kind == QLatin1String("compass")) {
        p.drawEllipse(r);
        if (kind == QLatin1String("clock")) {
            p.drawLine(c, QPointF(c.x(), r.top() + u * 0.15));
            p.drawLine(c, QPointF(c.x() + u * 0.2, c.y()));
        } else {
            // The needle is two triangles sharing the short edge through the centre: the upper
            // right one filled, the lower left one hollow.
            p.setBrush(color);
            p.drawPolygon(QPolygonF({c + QPointF(u * 0.22, -u * 0.22), c + QPointF(u * 0.05, u * 0.05), c + QPointF(-u * 0.05, -u * 0.05)}));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({c + QPointF(-u * 0.22, u * 0.22), c + QPointF(u * 0.05, u * 0.05), c + QPointF(-u * 0.05, -u * 0.05)}));
        }
    } else if (kind == QLatin1String("calendar")) {
        p.drawRect(r);
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.25), QPointF(r.right(), r.top() + r.height() * 0.25));
        text(QStringLiteral("31"), u * 0.3);
    } else if (kind == QLatin1String("folder")) {
        p.drawPolygon(QPolygonF({QPointF(r.left(), r.top() + u * 0.1), QPointF(r.left() + u * 0.3, r.top() + u * 0.1),
                                 QPointF(r.left() + u * 0.38, r.top() + u * 0.2), QPointF(r.right(), r.top() + u * 0.2),
                                 r.bottomRight(), r.bottomLeft()}));
    } else if (kind == QLatin1String("mail")) {
        const QRectF e = r.adjusted(0, u * 0.12, 0, -u * 0.12);
        p.drawRect(e);
        p.drawPolyline(QPolygonF({e.topLeft(), QPointF(c.x(), c.y() + u * 0.05), e.topRight()}));
    } else if (kind == QLatin1String("clipboard")) {
        p.drawRoundedRect(r.adjusted(u * 0.1, u * 0.05, -u * 0.1, 0), u * 0.05, u * 0.05);
        p.setBrush(color);
        p.drawRect(QRectF(c.x() - u * 0.15, r.top(), u * 0.3, u * 0.1));
    } else if (kind == QLatin1String("bubble")) {
        p.drawRoundedRect(r.adjusted(0, 0, 0, -u * 0.2), u * 0.15, u * 0.15);
        p.drawPolyline(QPolygonF({QPointF(r.left() + u * 0.2, r.bottom() - u * 0.2), QPointF(r.left() + u * 0.15, r.bottom()),
                                  QPointF(r.left() + u * 0.4, r.bottom() - u * 0.2)}));
    } else if (kind == QLatin1String("star")) {
        p.setBrush(QColor(0xFF, 0xC1, 0x07));
        p.drawPolygon(star(c, u * 0.38, u * 0.16, 5));
    } else if (kind == QLatin1String("heart")) {
        QPainterPath path;
        path.moveTo(c.x(), r.bottom());
        // Goes up the left side to the notch, then down the right side as its mirror image, ending
        // at the starting point. The outer control points lie 0.1 u beyond r to make the sides
        // bulge.
        path.cubicTo(r.left() - u * 0.1, c.y(), r.left() + u * 0.1, r.top() - u * 0.05, c.x(), r.top() + u * 0.2);
        path.cubicTo(r.right() - u * 0.1, r.top() - u * 0.05, r.right() + u * 0.1, c.y(), c.x(), r.bottom());
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        p.drawPath(path);
    } else if (kind == QLatin1String("waves")) {
        // Three arcs around one centre with radii 0.12, 0.24 and 0.36 u. Each spans 30 to 150
        // degrees, so they open upwards like a signal sign.
        for (int i = 1; i <= 3; ++i)
            p.drawArc(QRectF(c.x() - u * 0.12 * i, c.y() - u * 0.12 * i, u * 0.24 * i, u * 0.24 * i), 30 * 16, 120 * 16);
    } else if (kind == QLatin1String("badge")) {
        p.setBrush(QColor(0x1E, 0x88, 0xE5));
        p.setPen(Qt::NoPen);
        p.drawEllipse(r);
        // Set again after the disc was drawn without an outline, because text() draws with the
        // current pen.
        p.setPen(Qt::white);
        text(QStringLiteral("Zib"), u * 0.25);
    } else if (kind == QLatin1String("card")) {
        // Works from the full box, not r, so the grey background reaches the picture's edges. The
        // fixed pens of 1 point keep both outlines thin however large the card is.
        p.fillRect(full, QColor(0xEE, 0xEE, 0xEE));
        const QRectF sheet = full.adjusted(u * 0.1, u * 0.1, -u * 0.1, -u * 0.1);
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 1, Qt::DashLine));
        p.drawRect(sheet); // the bleed edge
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(sheet.adjusted(u * 0.06, u * 0.06, -u * 0.06, -u * 0.06));
    } else {
        fail(QStringLiteral("images.txt: unknown glyph %1").arg(glyph));
    }
}

// Draws a glyph of the given size in points into a picture scale times as large. Size 32 x 32 at
// scale 2 gives 64 x 64 pixels, yet drawGlyph still sees a 32 x 32 box, so both versions show the
// same drawing with the larger one finer.
QImage render(const QSize &points, int scale, const QString &glyph)
{
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scales pen widths and font sizes along with the shapes, so the thinnest line is 1 pixel in
    // the plain picture and 2 in the doubled one.
    p.scale(scale, scale);
    drawGlyph(p, QRectF(QPointF(0, 0), QSizeF(points)), glyph);
    p.end();
    return image;
}

// A 1024-pixel tile with the initials of the edition's name.
QImage logo(const QString &name, int edition)
{
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Steps the hue by 47 degrees per edition and wraps at 360, so edition 8 gets 376 - 360 = 16.
    // As 47 and 360 share no factor, no hue comes back within 360 editions. The hue follows the
    // edition's index, so reordering the table recolours the logos.
    const QColor tile = QColor::fromHsv((edition * 47) % 360, 150, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(64, 64, 896, 896), 180, 180);
    QString initials;
    // Takes at most three initials: "HTML Zib Pro" gives "HZP". A word starting with a sign such
    // as "&" is passed over. Skipping empty parts ensures that at(0) exists even with double
    // spaces in the name.
    for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.at(0).isLetterOrNumber() && initials.size() < 3)
            initials += word.at(0).toUpper();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(360);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(64, 64, 896, 896), Qt::AlignCenter, initials);
    return image;
}

// Masks: the alpha channel is the shape. circle4 is the default.
void renderMasks(const Options &o)
{
    // Each name becomes a file name, and its function adds the shape to an empty path within the
    // box it is given. A new mask needs only a new entry here.
    const QList<QPair<const char *, std::function<void(QPainterPath &, const QRectF &)>>> shapes = {
        {"circle4", [](QPainterPath &p, const QRectF &r) { p.addEllipse(r); }},
        {"oval_wide", [](QPainterPath &p, const QRectF &r) { p.addEllipse(r.adjusted(0, r.height() * 0.2, 0, -r.height() * 0.2)); }},
        {"oval_tall", [](QPainterPath &p, const QRectF &r) { p.addEllipse(r.adjusted(r.width() * 0.2, 0, -r.width() * 0.2, 0)); }},
        {"rounded_square", [](QPainterPath &p, const QRectF &r) { p.addRoundedRect(r, r.width() * 0.15, r.width() * 0.15); }},
        {"rounded_square_soft", [](QPainterPath &p, const QRectF &r) { p.addRoundedRect(r, r.width() * 0.3, r.width() * 0.3); }},
        {"star5", [](QPainterPath &p, const QRectF &r) { p.addPolygon(star(r.center(), r.width() / 2, r.width() / 5, 5)); p.closeSubpath(); }},
        {"star6", [](QPainterPath &p, const QRectF &r) { p.addPolygon(star(r.center(), r.width() / 2, r.width() / 3.5, 6)); p.closeSubpath(); }},
        {"starburst", [](QPainterPath &p, const QRectF &r) { p.addPolygon(star(r.center(), r.width() / 2, r.width() / 2.6, 16)); p.closeSubpath(); }},
        {"hexagon", [](QPainterPath &p, const QRectF &r) { p.addPolygon(star(r.center(), r.width() / 2, r.width() / 2, 3)); p.closeSubpath(); }},
        {"diamond", [](QPainterPath &p, const QRectF &r) { p.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())})); p.closeSubpath(); }},
        {"triangle", [](QPainterPath &p, const QRectF &r) { p.addPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()})); p.closeSubpath(); }},
        {"heart", [](QPainterPath &p, const QRectF &r) {
             const QPointF c = r.center();
             // Built like the "heart" glyph, but with control points measured from the width and
             // height of r, so the outline follows its box.
             p.moveTo(c.x(), r.bottom());
             p.cubicTo(r.left() - r.width() * 0.2, c.y(), r.left() + r.width() * 0.05, r.top() - r.height() * 0.1, c.x(), r.top() + r.height() * 0.25);
             p.cubicTo(r.right() - r.width() * 0.05, r.top() - r.height() * 0.1, r.right() + r.width() * 0.2, c.y(), c.x(), r.bottom());
         }},
        {"arch", [](QPainterPath &p, const QRectF &r) {
             p.moveTo(r.bottomLeft());
             p.lineTo(r.left(), r.center().y());
             // Starts at 180 degrees, the left end where the line before stopped, so no extra
             // segment appears. The negative sweep runs clockwise over the top to the right end,
             // level with the centre.
             p.arcTo(QRectF(r.left(), r.top(), r.width(), r.height()), 180, -180);
             p.lineTo(r.bottomRight());
             p.closeSubpath();
         }},
        {"ticket", [](QPainterPath &p, const QRectF &r) {
             p.addRect(r);
             QPainterPath cut;
             const double k = r.width() * 0.12;
             // A circle on each corner of the square; only the quarter inside takes anything away.
             // With the 380-pixel box the radius is 0.12 * 380 = 45.6 pixels.
             for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                 cut.addEllipse(c, k, k);
             p = p.subtracted(cut);
         }},
        {"square", [](QPainterPath &p, const QRectF &r) { p.addRect(r); }},
    };
    for (const auto &[name, make] : shapes) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The 10-pixel margin on each side leaves room for the smoothed edge, so the shape is not
        // cut off at the picture's border.
        make(path, QRectF(10, 10, 380, 380));
        p.fillPath(path, Qt::white);
        p.end();
        writeIfChanged(o.outDir + QStringLiteral("/image_masks/") + QString::fromLatin1(name) + QStringLiteral(".png"), png(image));
    }
}

} // namespace

// Makes the pictures of images.txt first, then a logo for each edition whose logo name is still
// free, then the scaled copies for the welcome window, and last the masks. The order counts: the
// logo step needs the full set of listed names, and the row pictures are read back from files in
// the output folder.
void renderImages(const Options &o)
{
    const QStringList lines = QString::fromUtf8(readAll(o.toolDir + QStringLiteral("/images.txt"))).split(QLatin1Char('\n'));
    // Every name made so far, shared by the list and the logos, so neither can overwrite the
    // other's file.
    QSet<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes a carriage return, so a list with Windows line ends reads the
        // same.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // toInt gives 0 for text that is not a number, so the test catches that as well as zero
        // and negative sizes. Exactly four fields also means a glyph cannot contain a space.
        if (f.size() != 4 || f.at(1).toInt() <= 0 || f.at(2).toInt() <= 0)
            fail(QStringLiteral("images.txt line %1: expected name, width, height and glyph").arg(i + 1));
        // A second entry of the same name would replace the first one's two files.
        if (names.contains(f.at(0)))
            fail(QStringLiteral("images.txt line %1: %2 twice").arg(i + 1).arg(f.at(0)));
        names.insert(f.at(0));
        const QSize size(f.at(1).toInt(), f.at(2).toInt());
        const QString base = o.outDir + QStringLiteral("/images/") + f.at(0);
        writeIfChanged(base + QStringLiteral(".png"), png(render(size, 1, f.at(3))));
        writeIfChanged(base + QStringLiteral("@2x.png"), png(render(size, 2, f.at(3))));
    }
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const EditionTables::EditionRow &row = EditionTables::row(e);
        // An edition may have no logo name, either null or empty; null has to be tested first.
        if (!row.editionLogoImage || !*row.editionLogoImage)
            continue;
        const QString name = QString::fromUtf8(row.editionLogoImage);
        // A logo drawn from images.txt is kept as it is, and editions naming the same logo share
        // the one made for the first of them. No scaled copy is made here for a skipped name.
        if (names.contains(name))
            continue;
        names.insert(name);
        // Kept as encoded bytes because they are used twice: written as the logo file, and decoded
        // below so that scaling starts from what that file holds.
        const QByteArray picture = png(logo(QString::fromUtf8(row.displayName), e));
        writeIfChanged(o.outDir + QStringLiteral("/images/") + name + QStringLiteral(".png"), picture);
        // The welcome window's logo, as a start would scale the file it reads.
        const QSize shown = WelcomeWindowController::logoSize();
        // The logo is square and keeps its shape, so it takes the shorter side of the wanted size:
        // a 200 x 100 space would get 100 x 100.
        writeIfChanged(ImageResources::preparedScaledPath(o.outDir, name, shown),
                       ImageResources::scaledPictureBytes(
                           QImage::fromData(picture, "png").scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // The welcome window's row pictures, as a start would scale the files it reads.
    for (const QString &name : WelcomeEdition::gettingStartedPictureNames()) {
        const QString file = o.outDir + QStringLiteral("/images/") + name + QStringLiteral(".png");
        const QImage picture = QImage::fromData(readAll(file), "png");
        // Catches a row picture that neither images.txt nor the logos supplied, or one that does
        // not decode, before an empty picture is scaled and written.
        if (picture.isNull())
            fail(QStringLiteral("the welcome row picture %1 was not made").arg(name));
        writeIfChanged(WelcomeWindowController::preparedRowPicturePath(o.outDir, name),
                       ImageResources::scaledPictureBytes(WelcomeWindowController::scaledRowPicture(picture)));
    }
    renderMasks(o);
}

} // namespace resgen
