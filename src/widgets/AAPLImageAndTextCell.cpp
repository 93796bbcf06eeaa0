/*
 * Draws a list cell with a picture at the left of its text and puts the editor over that text. In
 * paint the style draws the selection and focus with the text taken out, and the text is drawn
 * separately afterwards. Painting and editing both take their rectangle from titleRectForBounds,
 * so the text doesn't jump when editing starts. stripWidth feeds that rectangle and the size hint,
 * which keeps the two in step.
 */
#include "widgets/AAPLImageAndTextCell.h"

#include <QApplication>
#include <QPainter>
#include <cmath>

namespace {
constexpr double kStrip = 3;
constexpr double kInset = 2;
// The small system font size of list cells.
constexpr double kSmallFontSize = 11;
} // namespace

AAPLImageAndTextCell::AAPLImageAndTextCell(QObject *parent) : QStyledItemDelegate(parent) {}

AAPLImageAndTextCell *AAPLImageAndTextCell::copy(QObject *parent) const
{
    auto *cell = new AAPLImageAndTextCell(parent);
    cell->setMyImage(m_image);
    return cell;
}

double AAPLImageAndTextCell::stripWidth() const
{
    // Measured in device-independent units: a picture 32 pixels wide with a pixel ratio of 2
    // counts as 16, giving a strip of 19. Without a picture the strip is 3.
    return (m_image.isNull() ? 0.0 : m_image.deviceIndependentSize().width()) + kStrip;
}

QRectF AAPLImageAndTextCell::titleRectForBounds(const QRectF &bounds) const
{
    const double strip = stripWidth();
    // With a 16-wide picture and bounds at x 0 and height 20, the text starts at x 21 and is 16
    // high. The lower limit of 0 keeps very small cells from giving negative sizes.
    QRectF rest(bounds.x() + strip, bounds.y(), std::max(0.0, bounds.width() - strip), bounds.height());
    return QRectF(rest.x() + kInset, rest.y() + kInset, rest.width(), std::max(0.0, rest.height() - 2 * kInset));
}

void AAPLImageAndTextCell::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call comes first because it fills the option from the model; the font set
    // afterwards therefore wins over a font from the model. The metrics must change with it, since
    // paint shortens the text by them.
    QStyledItemDelegate::initStyleOption(option, index);
    QFont font = QApplication::font();
    font.setPointSizeF(kSmallFontSize);
    option->font = font;
    option->fontMetrics = QFontMetrics(font);
}

QSize AAPLImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += int(std::ceil(stripWidth()));
    return size;
}

void AAPLImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QRectF frame = opt.rect;
    if (!m_image.isNull()) {
        const QSizeF size = m_image.deviceIndependentSize();
        const QRectF strip(frame.x(), frame.y(), size.width(), frame.height());
        // The style is later given only the part of the cell right of the picture, so the
        // background behind the picture has to be filled here.
        if (opt.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(strip, opt.backgroundBrush);
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        painter->drawImage(QRectF(strip.topLeft() + QPointF(0, kInset), size), m_image);
        painter->restore();
        frame.setLeft(frame.left() + size.width());
    }
    // The selection and focus fill the cell; the text sits in its rectangle.
    const QString text = opt.text;
    // The text is kept aside and cleared, or the style would draw it a second time at its own
    // position.
    opt.text.clear();
    opt.rect = frame.toRect();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // Drawn where it is edited: the text rectangle of the whole cell.
    const QRectF title = titleRectForBounds(option.rect);
    painter->drawText(title, int(opt.displayAlignment) | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, opt.textElideMode, int(title.width())));
    painter->restore();
}

void AAPLImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    if (editor)
        editor->setGeometry(titleRectForBounds(option.rect).toRect());
}
