#pragma once
// Snapshots of the canvas and the two page thumbnails N.png and N@2x.png
// beside the page file. Drawn headless: the graphics paint themselves.
// Made where used, `PageThumbnails(document)`; what the last drawing showed
// stays with the page (SKTDocument::thumbnailMemory).
#include <QByteArray>
#include <QImage>
#include <QString>

class SKTDocument;
class ThumbnailWrites;
struct SavedPageTexts;

class PageThumbnails
{
public:
    explicit PageThumbnails(SKTDocument &document);

    // The canvas drawn into an image, and the page's two thumbnails.
    QImage imageWithSubviews();
    bool saveScreenshot(QString *error = nullptr);
    bool saveCustomScreenshot(const QImage &image, QString *error = nullptr);
    // The page as its thumbnail shows it, drawn to fit `side` x `side`, for a
    // tile that shows the page while it is edited; nothing is written. Null
    // where thumbnails show the edition's logo.
    QImage pictureFittedIn(int side);
    // The thumbnails of a save. With `drawnTexts`, a save that drew the
    // canvas gets the texts generated after the drawing (when it generated
    // them for its key). With `writes` the files are written on the thread
    // pool, and `writes` tells when they are done.
    bool saveThumbnails(const SavedPageTexts *texts, QString *error, ThumbnailWrites *writes = nullptr,
                        SavedPageTexts *drawnTexts = nullptr);

    // How many times a save drew the canvas for the page thumbnails.
    int thumbnailDrawCount() const;
    // Whether a save keeps the key of the drawing its thumbnails show, so
    // that the next save of an unchanged page draws nothing. A document
    // that goes on to another page after each save (a regeneration's) has
    // no use for it.
    void setKeepsThumbnailDrawingKey(bool keeps);
    bool keepsThumbnailDrawingKey() const;

private:
    SKTDocument &m_document;
};
