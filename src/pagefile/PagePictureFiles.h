#pragma once
// The picture files of a page folder: retina, plain and original copies,
// masks and the page background; which files are still in use; the
// removal of our own image files that no picture uses any more; and the
// copying of an image's files to a new name.
// Made where used, `PagePictureFiles(document)`: what one save noted of its
// picture copies lives as long as the object.
#include "model/SKTDocument.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class PagePictureFiles
{
public:
    explicit PagePictureFiles(SKTDocument &document);
    ~PagePictureFiles();
    PagePictureFiles(const PagePictureFiles &) = delete;
    PagePictureFiles &operator=(const PagePictureFiles &) = delete;

    // Image files of the page folder: I.T, I@2x.T, Io.T, I_mask.png.
    // `image` is an SKTImage graphic or a picture record.
    bool saveImage(const SKTGraphicPtr &image, QString *error = nullptr);
    bool saveImage(const TransformViewPtr &record, QString *error = nullptr);
    bool saveMaskImage(const SKTGraphicPtr &image, QString *error = nullptr);
    bool saveMaskImage(const TransformViewPtr &record, QString *error = nullptr);
    bool saveBackgroundImage(QString *error = nullptr);
    // Every picture, mask and background file of the page, then the removal
    // of our own image files no picture uses any more.
    bool saveAllImageFiles(QString *error = nullptr);
    QStringList removeUnusedImageFiles();
    // The notes the pack of this object's save (saveAllImageFiles) gives
    // the picture copies it wrote or kept (by file name in the page folder): what each was made from, so
    // that the next save of an unchanged picture keeps the packed copy.
    const QHash<QString, QByteArray> &pictureCopyNotes() const { return m_pictureCopyNotes; }
    // Whether the file `path` of the page folder is the copy of the same
    // name in the page document the page was read from, packed with `note`.
    bool holdsPackagedCopy(const QString &fileName, const QString &path, const QByteArray &note) const;
    // Any thread (a save writes its pictures' copies on the pool).
    void notePictureCopy(const QString &fileName, const QByteArray &note);
    bool isImageInUse(const QString &baseName, const QString &extension, const SKTImageHolderList &extraImages) const;
    bool isVideoInUse(const QString &fileName) const;
    // False when every picture file of the page folder came out empty and
    // the user has not chosen to ignore that for this page: the save then
    // stops, and the window asks whether to try again.
    bool originalImagesLookSaved() const;
    // Copies the files of image `oldName` to `newName` in the page folder
    // (plain, retina and original copies, each when it exists).
    bool transferImageFilesForNewName(const QString &oldName, const QString &newName, const QString &imageType);

private:
    SKTDocument &m_document;
    QHash<QString, QByteArray> m_pictureCopyNotes;
    // The files of the page document read for holdsPackagedCopy(), once a save.
    struct PackagedFiles;
    mutable std::shared_ptr<const PackagedFiles> m_packagedFiles;
    mutable std::mutex m_copiesMutex;
};

// The picture files this process wrote, so that a save of an unchanged
// picture to an unchanged file skips the write; any thread.
class WrittenPictureFiles
{
public:
    // Whether `path` is the file written from `source` and left as it was.
    static bool isWritten(const QString &path, const QString &source);
    static void remember(const QString &path, const QString &source);
    static void forget(const QString &path);

private:
    // The files written, by path, behind a mutex: written by remember and forget.
    // Process-wide: kept by path, as a file is the same for every window.
    struct Files;
    static Files s_files;
};
