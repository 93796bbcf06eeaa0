/*
 * Shows one picture and replaces it from a drop, a paste or the file chooser. Dropped and pasted
 * data go through takeImageFrom, while double-click and the plain activation keys go through
 * choosePicture. Both decode the picture fully before calling setImage, so a failed attempt leaves
 * the current one in place. setImage is the one place that stores the picture, and a null image
 * there means an empty well.
 */
#include "widgets/ImageWell.h"

#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

ImageWell::ImageWell(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(72, 72);
}

void ImageWell::setImage(const QImage &image)
{
    m_image = image;
    update();
    // Emitted on each call, even when the same picture is set again or an empty well is cleared.
    Q_EMIT imageChanged();
}

bool ImageWell::takeImageFrom(const QMimeData *data)
{
    if (!data)
        return false;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // Image data that does not convert falls through to the URLs instead of ending the
        // attempt.
        if (!image.isNull()) {
            setImage(image);
            return true;
        }
    }
    // The first readable local file wins: given a web link, a text file and a PNG, the first two
    // are passed over and the PNG is taken.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QImageReader reader(url.toLocalFile());
        // Applies the orientation stored in the file, so a photo taken sideways appears upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            setImage(image);
            return true;
        }
    }
    return false;
}

void ImageWell::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect().adjusted(4, 4, -4, -4);
    // Fits the whole picture and enlarges small ones too: 200 x 100 in an 80 x 80 area becomes 80
    // x 40.
    const QSize size = m_image.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
    p.drawImage(target, m_image);
}

void ImageWell::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *d = event->mimeData();
    // Only the kind of data is checked here; files are not opened until the drop, which may still
    // find no picture.
    if (d->hasImage() || d->hasUrls())
        event->acceptProposedAction();
}

void ImageWell::dropEvent(QDropEvent *event)
{
    if (takeImageFrom(event->mimeData()))
        event->acceptProposedAction();
}

void ImageWell::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        takeImageFrom(QApplication::clipboard()->mimeData());
        // The Paste key is used up even when the clipboard holds no picture.
        return;
    }
    if (event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        choosePicture();
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        clear();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ImageWell::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void ImageWell::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        choosePicture();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

bool ImageWell::choosePicture()
{
    const QString path = FilePanel::openPicture(StringTables::localized(QStringLiteral("Choose Photo")));
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        Alert::run(StringTables::localized(QStringLiteral("Image Not Read")),
                   StringTables::localized(QStringLiteral("The picture %1 could not be read: %2"))
                       .arg(QFileInfo(path).fileName(), reader.errorString()),
                   {StringTables::localized(QStringLiteral("OK"))});
        return false;
    }
    setImage(image);
    return true;
}
