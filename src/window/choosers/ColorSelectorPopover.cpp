/*
 * Paints the colour button and the palette swatches and runs the popup grid that holds the
 * swatches. The constructor makes one swatch per palette entry and lays them out at the standard
 * row length. showBeside then fits the grid to the room on the anchor's screen, and only after
 * that picks a position, since the position depends on the fitted size. A click goes through pick,
 * which moves the mark and emits picked with the text stored in the swatch. clearGrid supplies the
 * picture for "no colour" to both the first swatch and ColorButton.
 */
#include "window/choosers/ColorSelectorPopover.h"

#include "edition/DataCentre.h"
#include "inspector/ColorChoice.h"
#include "platform/ImageResources.h"
#include "widgets/PopoverPlace.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

// Draws white with grey squares of 5 pixels. x and y step in fives, so (x + y) / 5 counts squares:
// at (5, 0) it is 1, odd and grey, at (5, 5) it is 2 and stays white. Squares that reach past the
// edge are clipped by the painter.
QImage checkerboard(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    const int side = 5;
    for (int y = 0; y < size.height(); y += side)
        for (int x = 0; x < size.width(); x += side)
            if (((x + y) / side) % 2)
                p.fillRect(x, y, side, side, QColor(0xCC, 0xCC, 0xCC));
    return img;
}

} // namespace

// Any width above one swatch takes the long picture. The picture is stretched to exactly `size`
// without keeping its proportions; when the resource can't be loaded, the drawn checkerboard takes
// its place.
QImage ColorSelectorPopover::clearGrid(const QSize &size)
{
    const QImage named = ImageResources::named(size.width() > ColorChoice::kSwatchSide ? QStringLiteral("longClearGrid")
                                                                                       : QStringLiteral("clearGrid"));
    return named.isNull() ? checkerboard(size) : named.scaled(size);
}

// ------------------------------------------------------------ ColorButton

ColorButton::ColorButton(QWidget *parent) : QAbstractButton(parent)
{
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
}

QImage ColorButton::imageFor(const QColor &color)
{
    const QSize size(kWidth, kHeight);
    // An invalid colour and a fully transparent one both count as clear. A partly transparent
    // colour does not: it is filled with its alpha.
    if (!color.isValid() || color.alpha() == 0)
        return ColorSelectorPopover::clearGrid(size);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    QPainter p(&img);
    QPen pen(DataCentre::colorWithHexString(QStringLiteral("000000")));
    pen.setWidth(2);
    p.setPen(pen);
    // A 2 pixel pen straddles the line it draws. Shrinking 200 x 30 to 198 x 28 at (1, 1) puts the
    // stroke on columns 0-1 and 198-199, so none of the outline is cut off.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1));
    return img;
}

// The title is stored as the button's text, which paintEvent draws, so the colour and its title
// have to change together here.
void ColorButton::setColor(const QColor &color)
{
    m_color = color;
    setText(ColorChoice::buttonTitle(color));
    update();
}

void ColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(rect(), imageFor(m_color));
    // The same test as in imageFor, so that black text goes with the checkerboard and titleColor
    // is asked only for a colour that is really shown.
    const bool clear = !m_color.isValid() || m_color.alpha() == 0;
    p.setPen(clear ? QColor(Qt::black) : ColorChoice::titleColor(m_color));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ------------------------------------------------------------ ColorSwatch

ColorSwatch::ColorSwatch(const QString &hex, QWidget *parent) : ZibNSButton(parent)
{
    // This string is what pick later emits, so it has to stay the palette entry unchanged.
    setButtonColorString(hex);
    setToolTip(hex);
}

void ColorSwatch::setMarked(bool marked)
{
    m_marked = marked;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *event)
{
    // The swatch picture is painted first, so that the mark lies on top of it.
    ZibNSButton::paintEvent(event);
    if (!m_marked)
        return;
    QPainter p(this);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    // Two rings keep the mark visible on dark and light colours alike. On a 20 pixel swatch black
    // covers pixels 0-1 and 18-19, and white runs at 3 and 16. The -4 balances the one extra pixel
    // drawRect adds on the right and bottom.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(rect().adjusted(3, 3, -4, -4));
}

// ------------------------------------------------------------ ColorSelectorPopover

ColorSelectorPopover::ColorSelectorPopover(const QStringList &palette, bool clearDisabled, const QString &currentHex,
                                           QWidget *parent)
    : QFrame(parent, Qt::Popup), m_grid(new QWidget(this))
{
    setObjectName(QStringLiteral("colorSelectorPopover"));
    // Closing destroys the popover together with its swatches, so a pointer kept to it must be a
    // guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    PopoverPlace::returnFocusOnClose(this);
    setFrameShape(QFrame::NoFrame);
    const int side = ColorChoice::kSwatchSide;
    m_grid->setObjectName(QStringLiteral("colorPanelSelectorView"));
    for (int i = 0; i < palette.size(); ++i) {
        auto *swatch = new ColorSwatch(palette.at(i), m_grid);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        if (i == 0) {
            // The first entry is the clear colour, whatever its text.
            swatch->setImage(clearGrid(QSize(side, side)));
            swatch->setEnabled(!clearDisabled);
        } else {
            QImage img(side, side, QImage::Format_RGB32);
            img.fill(DataCentre::colorWithHexString(palette.at(i)));
            swatch->setImage(img);
            // The texts are compared exactly, letter case included, so `currentHex` must be
            // written the way the palette writes it.
            swatch->setMarked(palette.at(i) == currentHex);
        }
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] { pick(swatch); });
        m_swatches.append(swatch);
    }
    laySwatches(ColorChoice::kSwatchesPerRow);
}

// With 100 swatches of 20 pixels and a room 60 high, 3 rows fit, so a row needs (100 + 2) / 3 = 34
// swatches. A room 1000 wide holds 50 and gives 34; one 500 wide holds 25, so 25 is used and the
// grid stays taller than the room.
int ColorSelectorPopover::swatchesPerRowIn(int count, const QRect &room)
{
    const int perRow = ColorChoice::kSwatchesPerRow;
    const int rowsThatFit = room.height() / ColorChoice::kSwatchSide;
    // The zero test also protects the division below when the room is lower than one swatch.
    if (rowsThatFit <= 0 || ColorChoice::gridRows(count) <= rowsThatFit)
        return perRow;
    // A screen too low for the rows: wider rows, as long as they fit across.
    const int wider = (count + rowsThatFit - 1) / rowsThatFit;
    // The width limit never drops below the standard row, even in a room narrower than that.
    return qMin(wider, qMax(perRow, room.width() / ColorChoice::kSwatchSide));
}

// The row count is rounded up: 45 swatches at 20 a row make 3 rows, a grid of 400 x 60. Swatch 21
// lands in column 1 of row 1, at (20, 20). `perRow` must be above zero. The popover takes the
// grid's size, which showBeside relies on.
void ColorSelectorPopover::laySwatches(int perRow)
{
    const int side = ColorChoice::kSwatchSide;
    const int count = int(m_swatches.size());
    m_grid->setGeometry(0, 0, perRow * side, (count + perRow - 1) / perRow * side);
    for (int i = 0; i < count; ++i)
        m_swatches.at(i)->setGeometry((i % perRow) * side, (i / perRow) * side, side, side);
    resize(m_grid->size());
}

void ColorSelectorPopover::fitInto(const QRect &room)
{
    laySwatches(swatchesPerRowIn(int(m_swatches.size()), room));
}

// Every mark is cleared before the new one is set, so slots of picked find exactly one marked
// swatch.
void ColorSelectorPopover::pick(ColorSwatch *swatch)
{
    for (ColorSwatch *s : std::as_const(m_swatches))
        s->setMarked(false);
    swatch->setMarked(true);
    Q_EMIT picked(swatch->buttonColorString());
}

void ColorSelectorPopover::showBeside(QWidget *anchor)
{
    QPoint at;
    if (anchor) {
        const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect room = PopoverPlace::roomAt(global, anchor);
        // Must run before width() and size() are read below, as a low screen can make the grid
        // wider.
        fitInto(room);
        at = QPoint(global.left() - width(), global.top());
        // Where the screen has no room on the left, it opens below.
        if (at.x() < room.left())
            at = QPoint(global.left(), global.bottom() + 1);
        // A grid beside a low anchor moves up so that its last rows stay on the screen.
        at = PopoverPlace::keptInside(QRect(at, size()), room);
    }
    move(at);
    show();
    // Where the platform framed or shifted it, the frame it shows is kept inside too.
    if (anchor) {
        // The real frame is known only after show(), hence this second check. Only the difference
        // is applied: a frame at y 900 that belongs at 860 moves the popover up by 40.
        const QRect shown = frameGeometry();
        const QPoint inside = PopoverPlace::keptInside(shown, PopoverPlace::roomAt(shown, anchor));
        if (inside != shown.topLeft())
            move(pos() + inside - shown.topLeft());
    }
    raise();
}
