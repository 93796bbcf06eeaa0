#include "canvas/SKTCanvasDropHandler.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTColorFill.h"
#include "canvas/SKTGraphicView.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/myTextView.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <cmath>

namespace {

const QStringList kMenuNames = {"zib_navbar", "zib_dropdownmenu", "zib_navbar_centered", "zib_navbar_fixed",
                                "zib_navbar_fixed_centered"};
const QStringList kMenuGridTypes = {"navbar", "dropdownmenu", "navbar_centered", "navbar_fixed",
                                    "navbar_fixed_centered"};

bool isSectionItem(const QString &name)
{
    return name.size() >= 12 && name.startsWith(QLatin1String("zib_section"));
}

bool isBackgroundItem(const QString &name)
{
    return name == QLatin1String("zib_backgroundpattern") || name == QLatin1String("zib_backgroundpattern_video");
}

bool hasPictureExtension(const QString &name)
{
    static const QStringList extensions = {"jpg", "jpeg", "png", "gif"};
    return extensions.contains(QFileInfo(name).suffix().toLower());
}

// Only absolute paths are files: a bare name would be read from whatever
// folder the program runs in.
bool isPictureFile(const QString &name)
{
    return QFileInfo(name).isAbsolute() && hasPictureExtension(name);
}

// Inside the section's content, or inside one of its columns: the columns
// are laid out from the content's left edge at their own widths and may
// reach past its right edge, and a drop there belongs to that column.
bool contentHolds(const std::shared_ptr<SKTTable> &section, const QPointF &point)
{
    section->drawBoxModel();
    if (section->contentRect().contains(point))
        return true;
    for (const myTextViewPtr &cell : section->cellHelperArray())
        if (cell && QRectF(section->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot())).contains(point))
            return true;
    return false;
}

// A colour drag carries its colour in the colour type.
bool hasColor(const QMimeData *data)
{
    return data && data->hasColor();
}

} // namespace

SKTCanvasDropHandler::SKTCanvasDropHandler(SKTGraphicView *view, SKTCanvasEditor *editor, ObjectInserter *inserter)
    : QObject(view), m_view(view), m_editor(editor), m_inserter(inserter)
{
    view->setAcceptDrops(true);
    view->installEventFilter(this);
}

QString SKTCanvasDropHandler::paletteItemMimeType()
{
    return Pasteboard::mimeTypeForType(QStringLiteral("palette item"));
}

bool SKTCanvasDropHandler::acceptsPaletteItem(const QString &name)
{
    if (!ObjectInserter::isPaletteItem(name)) {
        Alert::run(QStringLiteral("Cannot add this object"), QStringLiteral("\"%1\" is not an object this page knows.").arg(name), {QStringLiteral("OK")});
        return false;
    }
    return true;
}

QStringList SKTCanvasDropHandler::fileNames(const QMimeData *data)
{
    if (!data)
        return {};
    if (data->hasFormat(paletteItemMimeType())) {
        const QString name = QString::fromUtf8(data->data(paletteItemMimeType())).trimmed();
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    return Pasteboard::forMimeData(data)->fileNames();
}

bool SKTCanvasDropHandler::isThereAlreadyAMenu(const QString &name) const
{
    if (!kMenuNames.contains(name))
        return false;
    for (const SKTGraphicPtr &g : m_editor->tables())
        if (auto *t = dynamic_cast<const SKTTable *>(g.get()); t && kMenuGridTypes.contains(t->gridType()))
            return true;
    return false;
}

bool SKTCanvasDropHandler::canTakeSomewhere(const QMimeData *data)
{
    return data
           && (hasColor(data) || !fileNames(data).isEmpty() || !Pasteboard::forMimeData(data)->image().isNull());
}

SKTCanvasDropHandler::DragOperation SKTCanvasDropHandler::dragOperationForDraggingInfo(const QMimeData *data,
                                                                                       const QPointF &point) const
{
    if (!data)
        return DragOperation::None;
    if (hasColor(data))
        return m_editor->graphicUnderPoint(point).graphic ? DragOperation::Generic : DragOperation::None;
    const QStringList names = fileNames(data);
    if (names.isEmpty())
        return Pasteboard::forMimeData(data)->image().isNull() ? DragOperation::None : DragOperation::Copy;

    const QString name = names.first();
    const EditionSettings &e = EditionSettings::shared();
    if (isSectionItem(name) || !e.responsiveMode)
        return DragOperation::Copy;
    const std::shared_ptr<SKTTable> section =
        m_inserter->sections().grabOverLappingSection(QRectF(point, QSizeF(1, 1)));
    if (isBackgroundItem(name))
        return !section || contentHolds(section, point) ? DragOperation::Copy : DragOperation::None;
    if (!section) {
        // Beside the sections only the band where a new section will go takes drops.
        const double w = e.defaultSectionWidth;
        const QRectF band(0.05 * w, point.y(), 0.9 * w, e.defaultSectionHeight);
        return band.contains(point) ? DragOperation::Copy : DragOperation::None;
    }
    if (m_editor->isThereGraphicAtPoint(point)) {
        const SKTGraphicPtr under = m_editor->grabOverlappingGraphic(point);
        const bool takesPictures = dynamic_cast<const SKTGalleryGrid *>(under.get())
                                   || dynamic_cast<const SKTTable *>(under.get())
                                   || dynamic_cast<const SKTSlideshow *>(under.get());
        return hasPictureExtension(name) && takesPictures ? DragOperation::Copy : DragOperation::None;
    }
    return contentHolds(section, point) ? DragOperation::Copy : DragOperation::None;
}

bool SKTCanvasDropHandler::concludeDragOperation(const QMimeData *data, const QPointF &pointIn,
                                                 const QPointF &imagePoint, double zoomFactor)
{
    if (!data)
        return false;
    if (hasColor(data)) {
        const SKTGraphicPtr under = m_editor->graphicUnderPoint(pointIn).graphic;
        if (!under)
            return false;
        QColor color = qvariant_cast<QColor>(data->colorData());
        color.setAlphaF(1.0);
        SKTColorFill::fillWithColor(*under, color);
        return true;
    }
    const QStringList names = fileNames(data);
    if (names.isEmpty())
        return m_inserter->makeNewImageFromPasteboard(*Pasteboard::forMimeData(data), imagePoint);
    // A palette drag names an object, never a file.
    const bool fromPalette = data->hasFormat(paletteItemMimeType());

    const EditionSettings &e = EditionSettings::shared();
    QPointF point = pointIn;
    if (e.forcedGridFlag && e.forcedGridSpacing > 0) {
        const double s = e.forcedGridSpacing;
        point = QPointF(int(std::round(point.x() / s) * s), int(std::round(point.y() / s) * s));
    }
    // Pictures go to what lay under the pointer when dropped, not onto the
    // pictures this same drop placed there.
    m_dropTargets = m_editor->graphics();
    bool changed = false;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (isThereAlreadyAMenu(name)) {
            Alert::run(QStringLiteral("Page already contains menu"),
                       QStringLiteral("Please remove existing menu before adding a new one."), {QStringLiteral("OK")});
            break;
        }
        const bool paletteName = fromPalette || ObjectInserter::isPaletteItem(name);
        if (!paletteName && !isPictureFile(name) && QFileInfo(name).isFile()) {
            // A dropped file that is no picture is said, not ignored.
            ObjectInserter::alertImageNotRead(name, QStringLiteral("it is no picture file"));
            continue;
        }
        if (paletteName ? !acceptsPaletteItem(name) : !isPictureFile(name))
            continue;
        // In responsive editions everything but sections lands in a section;
        // the moved point holds for the rest of the list.
        if (e.responsiveMode && !isSectionItem(name) && !isBackgroundItem(name)) {
            const QPointF moved = m_inserter->makeSectionForDrop(point);
            changed = changed || moved != point;
            point = moved;
        }
        changed = (paletteName ? m_inserter->dropPaletteItem(name, point, zoomFactor)
                               : dropFileName(name, point, i))
                  || changed;
    }
    return changed;
}

bool SKTCanvasDropHandler::dropFileName(const QString &name, const QPointF &point, int position)
{
    SKTGraphicPtr under;
    for (const SKTGraphicPtr &g : m_editor->graphics()) {
        if (m_dropTargets.contains(g) && !g->isSectionOrTemplate() && g->bounds().contains(point)) {
            under = g;
            break;
        }
    }
    if (!under)
        return m_inserter->makeNewImageFromContentsOfFile(name, QPointF(point.x() + 50 * position, point.y()));
    if (auto grid = std::dynamic_pointer_cast<SKTGalleryGrid>(under)) {
        m_inserter->setSelectedGalleryGrid(grid);
        m_editor->setLastTouchPoint(point);
        m_inserter->setLastTouchPoint(point);
        m_inserter->proceedsToAddGalleryImages({name});
        return true;
    }
    if (auto table = std::dynamic_pointer_cast<SKTTable>(under)) {
        m_inserter->assignNewSelectedTable(table);
        m_editor->setLastTouchPoint(point);
        m_inserter->setLastTouchPoint(point);
        m_inserter->proceedsToAddGalleryImagesToTable({name});
        return true;
    }
    if (auto show = std::dynamic_pointer_cast<SKTSlideshow>(under)) {
        m_inserter->setSelectedSlideshow(show);
        m_inserter->proceedsToAddSlideshowImage({name});
        return true;
    }
    return false;
}

bool SKTCanvasDropHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        // The canvas stays the drag's target wherever the pointer comes in:
        // refused here, Qt would hand it no move event until the pointer
        // left and came back, so a drag entering beside the sections (the
        // page's edge at a small zoom, a graphic at its border) could never
        // be dropped. The move event that always follows decides the point.
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (canTakeSomewhere(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QPointF point = m_view->canvasPointFromWidget(drag->position());
        if (dragOperationForDraggingInfo(drag->mimeData(), point) != DragOperation::None)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QPointF point = m_view->canvasPointFromWidget(drop->position());
        if (dragOperationForDraggingInfo(drop->mimeData(), point) == DragOperation::None) {
            drop->ignore();
            return true;
        }
        // Pictures find their section near the top left of what is in view.
        const QRect visible = m_view->visibleRegion().boundingRect();
        m_inserter->setVisibleOrigin(m_view->canvasPointFromWidget(visible.topLeft()));
        m_inserter->setLastTouchPoint(m_editor->lastTouchPoint());
        bool taken = false;
        QString what;
        if (drop->mimeData()->hasFormat(paletteItemMimeType())) {
            if (m_paletteItemTitle)
                what = m_paletteItemTitle(fileNames(drop->mimeData()).value(0));
        } else if (!hasColor(drop->mimeData())) {
            // Picture files and pictures from other programs.
            what = QStringLiteral("Image");
        }
        m_editor->selectingInsertedGraphics(
            what, [&] { taken = concludeDragOperation(drop->mimeData(), point, point, m_view->zoomFactor()); });
        if (taken) {
            drop->acceptProposedAction();
            // The press that began the drag gave the keys to the palette, maybe
            // another window's; the arrow keys now nudge what was dropped. A
            // drag from another program leaves that program in front.
            if ((drop->source() || drop->mimeData()->hasFormat(paletteItemMimeType())) && !m_view->isActiveWindow())
                m_view->activateWindow();
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->update();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
