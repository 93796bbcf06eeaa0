// Names of a page's images: the next free "image%d" name and the clash test.
#include "edition/EditionSettings.h"
#include "model/BaseTemplate.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "model/ObjectRuleTokens.h"
#include "model/PageImageNames.h"

#include <algorithm>

namespace {

// Numbers past this are taken as this; a name is then checked for a clash
// by its text.
constexpr qint64 kMaxImageNumber = 999999999999LL;

// One image of the page: who it is (to tell "another" image) and its name.
struct NamedImage
{
    const void *identity = nullptr;
    QString name;
};

// The leading decimal integer of `text` (sign allowed), 0 when there is none.
qint64 leadingNumber(const QString &text)
{
    return ObjectRuleTokens::leadingInteger(text, kMaxImageNumber);
}

// The number of an image name: the integer from its sixth character on.
qint64 imageNumber(const QString &name)
{
    return name.size() > 5 ? leadingNumber(name.mid(5)) : 0;
}

} // namespace

// The images of the page in the order the naming rules collect them.
static QList<NamedImage> imagesOfPage(const SKTDocument &doc, const SKTImageHolderList &extraImages)
{
    QList<NamedImage> out;
    for (const SKTGraphicPtr &g : doc.images())
        out.append({g.get(), g->imageName()});
    for (const TransformViewPtr &t : extraImages) {
        if (t)
            out.append({t.get(), t->imageName()});
    }
    for (const SKTGraphicPtr &g : doc.galleries()) {
        if (const auto *gallery = dynamic_cast<const SKTGalleryGrid *>(g.get())) {
            for (const TransformViewPtr &t : gallery->imageArray()) {
                if (t)
                    out.append({t.get(), t->imageName()});
            }
        }
    }
    for (const SKTGraphicPtr &g : doc.slideshows()) {
        if (const auto *slideshow = dynamic_cast<const SKTSlideshow *>(g.get())) {
            for (const TransformViewPtr &t : slideshow->imageArray()) {
                if (t)
                    out.append({t.get(), t->imageName()});
            }
        }
    }
    for (const SKTGraphicPtr &g : doc.tables()) {
        const auto *table = dynamic_cast<const SKTTable *>(g.get());
        if (!table)
            continue;
        // A section's background picture is in every edition.
        if (const TransformViewPtr &b = table->tableBackgroundImage())
            out.append({b.get(), b->imageName()});
        if (EditionSettings::shared().tablesHoldImages) {
            for (const TransformViewPtr &t : table->imageArray()) {
                if (t && !t->imageName().isEmpty())
                    out.append({t.get(), t->imageName()});
            }
        }
    }
    return out;
}

QString SKTDocument::getNextImageName(const SKTImageHolderList &extraImages) const
{
    const QList<NamedImage> images = imagesOfPage(*this, extraImages);
    const qint64 first = pageName() == kBaseTemplateName ? 10000 : 0;
    if (images.isEmpty())
        return QStringLiteral("image%1").arg(first);

    qint64 last = imageNumber(images.first().name);
    for (const NamedImage &i : images)
        last = std::max(last, imageNumber(i.name));
    QString name = QStringLiteral("image%1").arg(last + 1);

    // A name above every number in use is free unless the numbers were cut
    // at their limit; then take the lowest free one.
    auto inUse = [&images](const QString &candidate) {
        return std::any_of(images.cbegin(), images.cend(), [&candidate](const NamedImage &i) { return i.name == candidate; });
    };
    for (qint64 n = first; inUse(name) && n <= first + images.size(); ++n)
        name = QStringLiteral("image%1").arg(n);
    return name;
}

QHash<QString, int> PageImageNames::nameCounts(const SKTDocument &doc, const SKTImageHolderList &extraImages)
{
    QHash<QString, int> counts;
    for (const NamedImage &i : imagesOfPage(doc, extraImages))
        ++counts[i.name];
    return counts;
}

bool SKTDocument::isImageNameAlreadyInUse(const TransformViewPtr &image, const SKTImageHolderList &extraImages) const
{
    if (!image)
        return false;
    const QString name = image->imageName();
    const QList<NamedImage> images = imagesOfPage(*this, extraImages);
    return std::any_of(images.cbegin(), images.cend(), [&](const NamedImage &i) {
        return i.identity != image.get() && i.name == name;
    });
}
