// The preset swatches of the shape and text-style choosers, made at start
// from the edition's colours and fonts.
#include "edition/DataCentre.h"
#include "edition/ShapeSelectionView.h"

#include <QFont>

namespace {

// Size names of the default shape swatches.
constexpr const char *kSwatchLarge = "large";
constexpr const char *kSwatchRectangle = "rectangle";
constexpr const char *kSwatchLong = "long";
constexpr const char *kSwatchLine = "line";
constexpr const char *kSwatchHorizontalLine = "hline";

// Names are compared exactly and case-sensitively, so a new size needs both a constant above and a
// branch here; without the branch it silently gets the 70 by 7 bar.
QSizeF swatchSize(const QString &sizeName)
{
    if (sizeName == QLatin1String(kSwatchLarge))
        return {70, 70};
    if (sizeName == QLatin1String(kSwatchRectangle))
        return {70, 52.5};
    if (sizeName == QLatin1String(kSwatchLong))
        return {52.5, 70};
    if (sizeName == QLatin1String(kSwatchLine))
        return {7, 70};
    return {70, 7}; // "hline" and any unknown name: the horizontal bar
}

} // namespace

// Builds one swatch at the origin, leaving its place in the chooser to other code.
std::shared_ptr<ShapeSelectionView> DataCentre::createDefaultShape(const QString &sizeName, const QString &hexColor, int cornerRadius)
{
    auto swatch = std::make_shared<ShapeSelectionView>(QRectF(QPointF(0, 0), swatchSize(sizeName)));
    swatch->setFillColor(DataCentre::colorWithHexString(hexColor));
    swatch->setCornerRadius(cornerRadius);
    return swatch;
}

// Makes one colour's run of seven swatches in the order of kBatch. buildDefaultShapes appends the
// runs of its six colours to one flat list, giving 42 entries, so a row added here adds six.
QList<std::shared_ptr<ShapeSelectionView>> DataCentre::createBatchOfShapes(const QString &hexColor)
{
    struct Entry
    {
        const char *sizeName;
        // Passed on without a limit: 100 exceeds half the 70-unit side of the large swatch, 35, so
        // any clamping is up to ShapeSelectionView.
        int cornerRadius;
    };
    static constexpr Entry kBatch[] = {
        {kSwatchLarge, 0},       {kSwatchLarge, 10},         {kSwatchLarge, 100},
        {kSwatchRectangle, 20},  {kSwatchLong, 20},          {kSwatchHorizontalLine, 0},
        {kSwatchLine, 0},
    };
    QList<std::shared_ptr<ShapeSelectionView>> batch;
    batch.reserve(std::size(kBatch));
    for (const Entry &entry : kBatch)
        batch.append(createDefaultShape(QString::fromLatin1(entry.sizeName), hexColor, entry.cornerRadius));
    return batch;
}

// buildDefaultTextViews calls this once for each category font name, so every name yields a swatch
// even when its font or title is missing.
std::shared_ptr<ShapeSelectionView> DataCentre::createDefaultTextView(const QString &backgroundHexColor, const QString &textHexColor,
                                                                      const std::optional<QFont> &font, const QString &text)
{
    auto swatch = std::make_shared<ShapeSelectionView>(QRectF(0, 0, 400, 42));
    swatch->setFillColor(DataCentre::colorWithHexString(backgroundHexColor));
    swatch->setTextColor(DataCentre::colorWithHexString(textHexColor));
    // May hold no value, when categoryFont found no match for the name; the optional is handed on
    // as it is.
    swatch->setFont(font);
    swatch->setTextString(text);
    return swatch;
}
