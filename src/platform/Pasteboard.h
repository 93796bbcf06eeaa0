#pragma once
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class QMimeData;
class QMutex;

// The clipboard and drag data, typed by name. Standard types are MIME types
// (the constants below); the application's private type names, such as
// "Quillane Text Box", are carried under a private MIME type made by
// mimeTypeForType() ("application/x-zib-quillane-text-box"), so any type
// name can be used with every call.
//
// general() is the system clipboard. A Pasteboard made with the default
// constructor collects drag data for a QDrag (takeMimeData()); forMimeData()
// reads what a drop offers. Use from the main thread.
class Pasteboard
{
public:
    static inline const QString StringType = QStringLiteral("text/plain");
    static inline const QString HTMLType = QStringLiteral("text/html");
    static inline const QString PDFType = QStringLiteral("application/pdf");
    static inline const QString TIFFType = QStringLiteral("image/tiff");
    static inline const QString PNGType = QStringLiteral("image/png");
    static inline const QString JPEGType = QStringLiteral("image/jpeg");
    static inline const QString FileNamesType = QStringLiteral("text/uri-list");
    static inline const QString ColorType = QStringLiteral("application/x-color");

    // A MIME type stays as it is; any other name becomes
    // "application/x-zib-" + the name in lower case with every run of other
    // characters than a-z and 0-9 turned into one "-".
    static QString mimeTypeForType(const QString &type);
    // Back from a MIME type to the type name given to mimeTypeForType(), or the MIME type itself.
    static QString typeForMimeType(const QString &mimeType);

    static Pasteboard &general();
    // A drag pasteboard with its own data.
    Pasteboard();
    // Reads (only) the data a drop offers; `data` must outlive the Pasteboard.
    static std::unique_ptr<Pasteboard> forMimeData(const QMimeData *data);
    ~Pasteboard();
    Pasteboard(const Pasteboard &) = delete;
    Pasteboard &operator=(const Pasteboard &) = delete;

    // Empties the pasteboard and starts new contents; returns the new change count.
    qint64 declareTypes(const QStringList &types);
    // Adds data of a type to the current contents (the change count stays).
    bool setData(const QByteArray &data, const QString &type);
    bool setString(const QString &string, const QString &type = StringType);
    // A list of file names (absolute paths or the application's own names such
    // as "DragAndDrop/Home"); absolute paths are also offered as file URLs.
    bool setFileNames(const QStringList &names);
    // A picture, offered as an image and as PNG.
    bool setImage(const QImage &image);

    // The type names on offer, in order.
    QStringList types() const;
    // The first of `types` that is on offer, or an empty string.
    QString availableTypeFromArray(const QStringList &types) const;
    bool hasType(const QString &type) const { return !availableTypeFromArray({type}).isEmpty(); }
    // Empty when the type is not on offer. PNG and TIFF are made from an
    // offered picture when only the picture is there.
    QByteArray dataForType(const QString &type) const;
    QString stringForType(const QString &type = StringType) const;
    QStringList fileNames() const;
    // A picture from the offered image or PNG/TIFF/JPEG data; null when none.
    QImage image() const;

    // Counts every change of contents (by this program or another).
    qint64 changeCount() const;
    void clearContents();

    // Hands over the collected data (for QDrag::setMimeData); the pasteboard starts empty again.
    QMimeData *takeMimeData();

private:
    enum class Kind { Clipboard, Owned, External };
    explicit Pasteboard(Kind kind);
    const QMimeData *current() const;

    struct Private;
    std::unique_ptr<Private> d;

    // Guards s_privateNames: type names may be made on any thread.
    static QMutex s_namesMutex;
    // MIME type -> private type name, added to by mimeTypeForType; the same
    // for every pasteboard of the process.
    static QHash<QString, QString> s_privateNames;
};
