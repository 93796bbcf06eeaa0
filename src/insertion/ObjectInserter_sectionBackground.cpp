// A section's background picture: chosen in an image panel, scaled to the
// section's width, kept in an image holder of the section with its
// original beside the page.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

using namespace insertion;

namespace {

// Any visible change of a table also goes into the page at the next save.
void noteChanged(SKTDocument &document)
{
    document.setDocumentChangedCounter(document.documentChangedCounter() + 1);
    document.updateChangeCount(SKTDocument::ChangeType::Done);
}

} // namespace

QString ObjectInserter::chooseSectionBackgroundImageFile()
{
    return FilePanel::openPicture(QStringLiteral("Select image"));
}

bool ObjectInserter::addSectionBackgroundImage()
{
    const std::shared_ptr<SKTTable> table = selectedTable();
    if (!table)
        return false;
    const QString path = chooseSectionBackgroundImageFile();
    // A cancelled panel leaves the section as it was, its video included.
    if (path.isEmpty())
        return false;
    QString error;
    if (applySectionBackgroundImage(path, table, &error)) {
        // The picture replaces the section's background video.
        table->setVideoBackground(QString());
        return true;
    }
    Alert::run(QStringLiteral("Image Not Read"),
               QStringLiteral("The picture %1 could not be read: %2").arg(QFileInfo(path).fileName(), error),
               {QStringLiteral("OK")});
    return false;
}

bool ObjectInserter::applySectionBackgroundImage(const QString &path, const std::shared_ptr<SKTTable> &given,
                                                 QString *error)
{
    const std::shared_ptr<SKTTable> table = given ? given : selectedTable();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!table)
        return fail(QStringLiteral("No section is selected."));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(reader.errorString());
    const QString type = imageTypeForPath(path);

    // The section's width, the height in proportion.
    const QSize target = DataCentre::returnNewSizeMatchWidthRegardlessOfHeight(
        QSizeF(picture.size()), int(table->bounds().width()));
    QImage scaled = DataCentre::imageWithImage(picture, QSizeF(target), 1);
    scaled.setDevicePixelRatio(1.0);

    auto holder = TransformView::initWithFrame(QRectF());
    holder->setImage(scaled);
    holder->setImageLastModDate(QDateTime::currentDateTime());
    holder->setImageName(getNextImageName());
    holder->setImageEnlargeFlag(SKTNone);
    holder->setSlideShowNumber(SKTNone);
    holder->setGalleryNumber(SKTNone);
    holder->setGroupNumber(SKTNone);
    holder->setImageType(type);
    holder->setForceNonRetinaFlag(true);
    holder->setRowSpot(SKTNone);
    holder->setColumnSpot(SKTNone);
    holder->setOriginalWidth(scaled.width());
    holder->setOriginalHeight(scaled.height());
    QString why;
    const QString original = saveOriginalImage(scaled, holder->imageName(), type, false, scaled.size(), &why);
    // A background whose named original is missing would publish without it.
    if (!original.isEmpty() && !why.isEmpty())
        return fail(QStringLiteral("its copy could not be written into the page's folder (%1)").arg(why));
    holder->setOriginalImagePath(original);
    table->setTableBackgroundImage(holder);
    noteChanged(*m_document);
    // Setting the column count to itself lays the section out again.
    table->setNumOfColumns(table->numOfColumns());
    return true;
}

bool ObjectInserter::removeTableBackgroundImage()
{
    const std::shared_ptr<SKTTable> table = selectedTable();
    if (!table || !table->tableBackgroundImage())
        return false;
    table->setTableBackgroundImage(nullptr);
    noteChanged(*m_document);
    // Setting the bounds to themselves redraws the table.
    table->setBounds(table->bounds());
    return true;
}

bool ObjectInserter::doesSelectedTableContainBackgroundPattern() const
{
    const std::shared_ptr<SKTTable> table = selectedTable();
    return table && table->tableBackgroundImage();
}
