/*
 * Draws shape presets as pictures and lays them out as clickable swatches in a grid. The
 * constructor renders each preset once through swatchImage, and the swatch then paints that stored
 * image. A click emits the preset's index in the list, which stays correct even when empty entries
 * are skipped.
 */
#include "window/choosers/ShapeChooser.h"

#include "edition/ShapeSelectionView.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

ChooserSwatch::ChooserSwatch(int tag, QWidget *parent) : QAbstractButton(parent), m_tag(tag)
{
    // Clicking a swatch leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

// Paints from back to front: fill, picture, text, then a translucent dark layer while pressed,
// which therefore shades everything beneath it.
void ChooserSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(rect(), m_background);
    if (!m_image.isNull())
        p.drawImage(QPointF(0, 0), m_image);
    if (!text().isEmpty()) {
        p.setPen(m_textColor);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    if (isDown()) {
        p.fillRect(rect(), QColor(0, 0, 0, 40));
    }
}

QImage ShapeChooser::swatchImage(const ShapeSelectionView &preset)
{
    const QRectF frame = preset.frame();
    const QSize size(int(std::trunc(frame.width())), int(std::trunc(frame.height())));
    // A side shorter than one point truncates to 0 and gives a null image, which paintEvent skips.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(0, 0, frame.width(), frame.height());
    // A radius beyond half the shorter side rounds that side fully.
    const double radius = std::min<double>(preset.cornerRadius(), std::min(shape.width(), shape.height()) / 2.0);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    p.fillPath(path, preset.fillColor());
    return image;
}

ShapeChooser::ShapeChooser(const QList<std::shared_ptr<ShapeSelectionView>> &presets, QWidget *parent)
    : FlippedNSView(parent)
{
    setObjectName(QStringLiteral("shapeChooser"));
    const int count = int(presets.size());
    // Rounds up to whole rows: 50 presets give 56 / 7 = 8 rows and a height of 600, while up to
    // six rows keep the minimum of 500.
    const int rows = (count + kPerRow - 1) / kPerRow;
    setFixedSize(kSize, std::max(kSize, rows * kRowStep));
    for (int k = 0; k < count; ++k) {
        // A null preset leaves its cell empty, so a swatch's position in m_swatches can differ
        // from its tag.
        if (!presets.at(k))
            continue;
        const ShapeSelectionView &preset = *presets.at(k);
        const int r = k / kPerRow;
        const int c = k % kPerRow;
        auto *swatch = new ChooserSwatch(k, this);
        swatch->setObjectName(QStringLiteral("shapeSwatch%1").arg(k));
        // Preset 9 falls in row 1, column 2, and so sits at x = 5 + 73 * 2 = 151, y = 75.
        swatch->setGeometry(5 + kColumnStep * c, kRowStep * r, int(std::trunc(preset.frame().width())),
                            int(std::trunc(preset.frame().height())));
        swatch->setImage(swatchImage(preset));
        connect(swatch, &QAbstractButton::clicked, this, [this, k] { Q_EMIT chosen(k); });
        m_swatches.append(swatch);
    }
}
