// The pictures inside grid-like graphics, from the canvas's context menu:
// slides of a slideshow, pictures of a photo grid and cell pictures of a
// table. Each change is one undo step.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

using namespace insertion;

namespace {

// The extension filter for the panels that choosePictures opens, with upper and lower case listed
// separately.
const QStringList kPictureTypes = {"jpg", "JPG", "png", "PNG", "jpeg", "JPEG", "GIF", "gif"};

// Shared by the slide, gallery and table commands. They take an empty list as a cancelled panel
// and leave the document alone.
QStringList choosePictures(FilePanel::Mode mode, const QString &title, const QString &prompt)
{
    FilePanel::Request request;
    request.mode = mode;
    request.title = title;
    request.prompt = prompt;
    request.extensions = kPictureTypes;
    return FilePanel::run(request);
}

// The largest width of a slide's original: the user's image size alone.
int slideSizeLimit()
{
    // Zero or a negative setting means no usable limit, and 5000 applies.
    const qint64 v = UserDefaults::standard().integerForKey(QStringLiteral("TandelMaxImageSize"));
    return v > 0 ? int(v) : 5000;
}

// Writes the picture to path, as JPEG when type is exactly "JPG" and as PNG otherwise. JPEG has no
// transparency, hence the conversion to RGB32 first. On failure it returns false with the reason
// in error, which must not be null.
bool writeEncoded(const QString &path, const QImage &image, const QString &type, QString *error)
{
    const QByteArray data = type == QLatin1String("JPG")
                                ? DataCentre::JPEGRepresentationOfImage(image.convertToFormat(QImage::Format_RGB32), 1.0f)
                                : DataCentre::PNGRepresentationOfImage(image);
    // Checked before the file is opened, so a failed encoding leaves an existing file at path as
    // it was.
    if (data.isEmpty()) {
        *error = QStringLiteral("The picture could not be encoded.");
        return false;
    }
    // QSaveFile puts the new content in place only on commit, so a short write or a full disk does
    // not leave half a picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void slideNotAdded(const QString &why)
{
    Alert::run(QStringLiteral("Slide Not Changed"),
               QStringLiteral("The slide's picture could not be written into the page's folder: %1").arg(why),
               {QStringLiteral("OK")});
}

} // namespace

bool ObjectInserter::addSlideshowImage()
{
    if (!selectedSlideshow()) {
        qCWarning(lcModel) << "selected slideshow is nil";
        return false;
    }
    const QStringList paths =
        choosePictures(FilePanel::OpenFiles, QStringLiteral("Add one or more images to slideshow"), QStringLiteral("Select"));
    if (paths.isEmpty())
        return false;
    // Held across the insertion so that the same slideshow is counted before and after it. Success
    // means the count grew: from 3 slides to 4 is true even if several files were picked.
    const auto show = selectedSlideshow();
    const int before = show ? int(show->imageArray().size()) : 0;
    proceedsToAddSlideshowImage(paths);
    return show && show->imageArray().size() > before;
}

// Builds a slide for the selected slideshow without adding it; the caller puts it into the array.
// The slide holds the full picture, its frame is fitted to the slideshow's width, and the copy
// written to the page's folder is held to the size limit. Returns null if that copy cannot be
// written, with the reason in error when error is given.
TransformViewPtr ObjectInserter::createNewSlideshowImage(const QImage &image, const QString &type, QString *error)
{
    double w = image.width();
    double h = image.height();
    const int limit = slideSizeLimit();
    // Only the width is limited, and the height follows in proportion: 8000 by 6000 with a limit
    // of 5000 gives a scale of 1.6 and 5000 by 3750.
    if (w > limit) {
        const double scale = w / limit;
        h = h / scale;
        w = limit;
    }
    const auto show = selectedSlideshow();
    const int fitWidth = show ? whole(show->bounds().width()) : whole(w);
    auto slide = TransformView::initWithFrame(QRectF(QPointF(0, 0), DataCentre::returnNewSize(image.size(), fitWidth)));
    slide->setImage(image);
    // Must be set before the path below is built, since the file is named after it.
    slide->setImageName(getNextImageName());
    // The limited size, matching the copy written below rather than the picture held by the slide.
    slide->setOriginalWidth(whole(w));
    slide->setOriginalHeight(whole(h));
    slide->setGalleryNumber(SKTNone);
    slide->setTableNumber(SKTNone);
    slide->setGroupNumber(SKTNone);
    slide->setImageType(type);
    slide->setTag(0);
    slide->setBorder(0);
    slide->setBorderStyle(QStringLiteral("none"));
    slide->setLink(QStringLiteral(""));
    slide->setRetinaFlag(UserDefaults::standard().integerForKey(QStringLiteral("TandelRetinaFlag")) != 0);
    slide->setScrollFlag(0);
    slide->setMoveLock(false);
    slide->setSelectable(true);
    slide->setImageLastModDate(QDateTime::currentDateTime());

    const QString folder = pageFolder(*m_document);
    if (folder.isEmpty())
        return slide; // an unsaved page keeps its pictures until it is saved
    QString why;
    // The letter o follows the image name: "pic7" of type JPG is stored as "pic7o.JPG".
    const QString path = folder + u'/' + slide->imageName() + u'o' + u'.' + type;
    // A picture within the limit is passed on as it is, which spares it a needless resampling.
    const QImage scaled = w < image.width() ? DataCentre::imageWithImage(image, QSizeF(whole(w), whole(h)), 1) : image;
    // If the folder cannot be made, writeEncoded is not run and why stays empty; that is how the
    // two failures are told apart below.
    if (!QDir().mkpath(folder) || !writeEncoded(path, scaled, type, &why)) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The page folder cannot be made.") : why;
        return nullptr;
    }
    // Reached only once the file is written, so the path never names a copy that failed.
    slide->setOriginalImagePath(path);
    return slide;
}

bool ObjectInserter::replaceSlide()
{
    const auto show = selectedSlideshow();
    // Checked before the panel opens, so the user is not asked for a picture that has no slide to
    // replace.
    if (!show || show->currentImageIndex() < 0 || show->currentImageIndex() >= show->imageArray().size())
        return false;
    const QString path = choosePictures(FilePanel::OpenFile, QString(), QStringLiteral("Add New")).value(0);
    if (path.isEmpty())
        return false;
    return replaceSlideWithFile(path);
}

// Puts the picture from path in the place of the current slide. It repeats the checks of
// replaceSlide, so it can also be called without the panel. Until the new slide is complete the
// array is untouched, and a failure leaves the old slide in place.
bool ObjectInserter::replaceSlideWithFile(const QString &path)
{
    const auto show = selectedSlideshow();
    if (!show)
        return false;
    const int i = show->currentImageIndex();
    if (i < 0 || i >= show->imageArray().size())
        return false;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        alertImageNotRead(path, reader.errorString());
        return false;
    }
    // Opened after the picture has been decoded, so an unreadable file starts no undo step.
    UndoStepGuard step(m_document);
    QString error;
    const TransformViewPtr slide = createNewSlideshowImage(picture, imageTypeForPicture(path, picture), &error);
    if (!slide) {
        slideNotAdded(error);
        return false;
    }
    m_document->setDocumentChangedCounter(m_document->documentChangedCounter() + 1);
    // The new slide takes the index of the one it replaces, keeping number and position in step.
    slide->setSlideNumber(i);
    show->imageArray()[i] = slide;
    show->setBounds(show->bounds());
    return true;
}

// Removes the current slide and keeps the index valid. With three slides, deleting index 2 moves
// it to 1, while deleting index 0 leaves it at 0, now the former second slide. Deleting the sole
// slide sets it to -1. Returns whether a slide went.
bool ObjectInserter::deleteSlide()
{
    const auto show = selectedSlideshow();
    if (!show)
        return false;
    UndoStepGuard step(m_document);
    const int i = show->currentImageIndex();
    bool removed = false;
    // An index below zero (after the last slide went) removes nothing.
    if (i >= 0 && i < show->imageArray().size()) {
        show->imageArray().removeAt(i);
        if (i == show->imageArray().size())
            show->setCurrentImageIndex(i - 1);
        removed = true;
    }
    show->setBounds(show->bounds());
    return removed;
}

bool ObjectInserter::saveSlideLink(const QString &link)
{
    const auto show = selectedSlideshow();
    if (!show)
        return false;
    const int i = show->currentImageIndex();
    // The entry itself is tested too, because the array may hold a null slide.
    if (i < 0 || i >= show->imageArray().size() || !show->imageArray().at(i))
        return false;
    show->imageArray().at(i)->setLink(link);
    m_document->updateChangeCount(SKTDocument::ChangeType::Done);
    return true;
}

bool ObjectInserter::addGalleryImage()
{
    if (!selectedGalleryGrid())
        return false;
    const QStringList paths =
        choosePictures(FilePanel::OpenFiles, QStringLiteral("Add one or more images to gallery"), QStringLiteral("Select"));
    if (paths.isEmpty())
        return false;
    // True is returned once files were chosen, whatever comes of them; addSlideshowImage, by
    // contrast, compares counts.
    proceedsToAddGalleryImages(paths);
    return true;
}

bool ObjectInserter::replaceGalleryImage()
{
    if (!selectedGalleryGrid())
        return false;
    const QString path = choosePictures(FilePanel::OpenFile, QString(), QStringLiteral("Select")).value(0);
    if (path.isEmpty())
        return false;
    proceedsToAddGalleryImages({path});
    return true;
}

bool ObjectInserter::deleteGalleryImage()
{
    const auto grid = selectedGalleryGrid();
    if (!grid)
        return false;
    UndoStepGuard step(m_document);
    // The picture to delete is the one under the last touch point, in whole coordinates. Where
    // none lies there the result is null, and nothing is removed.
    const TransformViewPtr image = grid->grabImageSelected(whole(m_lastTouchPoint.x()), whole(m_lastTouchPoint.y()));
    const bool removed = image && grid->imageArray().removeOne(image);
    grid->setNumOfGalleryColumns(grid->numOfGalleryColumns());
    return removed;
}

bool ObjectInserter::addGalleryImageToTable()
{
    const auto table = selectedTable();
    if (!table)
        return false;
    const QString type = table->gridType();
    // These two table kinds take a single picture, so their panel allows one file.
    const bool one = type == QLatin1String("navbar_fixed") || type == QLatin1String("dropdownmenu");
    const QStringList paths = choosePictures(one ? FilePanel::OpenFile : FilePanel::OpenFiles,
                                             QStringLiteral("Add one or more images"), QStringLiteral("Select"));
    if (paths.isEmpty())
        return false;
    // Cuts the list to its first entry for those kinds, even if the panel should return more.
    proceedsToAddGalleryImagesToTable(one ? paths.mid(0, 1) : paths);
    return true;
}

// Finds the cell under the last touch point by row and column and removes the picture in it.
// Returns false when there is no table or the cell has no picture.
bool ObjectInserter::deleteTableImage()
{
    const auto table = selectedTable();
    if (!table)
        return false;
    UndoStepGuard step(m_document);
    const int x = whole(m_lastTouchPoint.x());
    const int y = whole(m_lastTouchPoint.y());
    const TransformViewPtr image = table->grabSelectedImageAtSpot(table->grabRowSpot(x, y), table->grabColumnSpot(x, y));
    bool removed = false;
    if (image) {
        // Works on a list of its own and hands it back through the setter, where the gallery grid
        // is edited in place. Without setImageArray the removal would not reach the table.
        TransformViewList images = table->imageArray();
        removed = images.removeOne(image);
        table->setImageArray(images);
    }
    // The unchanged column count makes the table lay itself out again, here without the removed
    // picture.
    table->setNumOfColumns(table->numOfColumns());
    return removed;
}
