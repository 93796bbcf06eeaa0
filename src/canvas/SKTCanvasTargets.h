#pragma once
// What the canvas remembers between menu validation and the command that
// follows: the object a predicate found, the style sources of Copy Style and
// the values a popover opens with. Remembered objects are weak references;
// a command asks for them through live(), which answers nothing once the
// object has left the page.
#include "model/SKTGraphic.h"

#include <QString>
#include <memory>

class SKTGalleryGrid;
class SKTImage;
class SKTSlideshow;
class SKTTable;
class SKTText;

struct SKTCanvasTargets
{
    std::weak_ptr<SKTTable> selectedTable;
    std::weak_ptr<SKTImage> selectedImage;
    std::weak_ptr<SKTGalleryGrid> selectedGalleryGrid;
    std::weak_ptr<SKTSlideshow> selectedSlideshow;
    std::weak_ptr<SKTText> selectedSnippet;
    std::weak_ptr<SKTText> selectedTextbox;

    // The style sources keep their graphic, also after it left the page.
    std::shared_ptr<SKTText> styleTextbox;
    std::shared_ptr<SKTTable> styleTable;

    // What the link, tooltip and layer-index popovers open with.
    QString existingHyperLink;
    QString existingOnClickShowString;
    QString existingOnClickHideString;
    QString existingTooltip;
    QString existingZIndex;

    // The remembered object while it is still one of `graphics`.
    template <class T> static std::shared_ptr<T> live(const std::weak_ptr<T> &remembered, const SKTGraphicList &graphics)
    {
        std::shared_ptr<T> object = remembered.lock();
        if (!object)
            return nullptr;
        for (const SKTGraphicPtr &g : graphics)
            if (g.get() == static_cast<const SKTGraphic *>(object.get()))
                return object;
        return nullptr;
    }
};
