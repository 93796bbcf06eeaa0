#pragma once
// PageImport: brings a page this program once published back from its web
// address as a page document.
//
// The page is fetched, accepted only when it carries our Generator meta tag,
// the images its rules name are fetched into the page folder, and page and
// images are packed into a page document in the open website's folder (or
// the received-pages folder). An existing page document is never replaced:
// the import then takes the next free name ("Home2", "Home3" ...).
//
// importPage() fetches and writes only (no documents, no notifications), so
// it may run on a worker thread; openImportedPage() and syncPageAction() run
// on the main thread.
#include <QString>
#include <QStringList>
#include <functional>

class SKTDocument;

class PageImport
{
public:
    // Segments of the encoding control.
    enum EncodingSegment { Utf8 = 0, Utf16 = 1, Windows1251 = 2, Gb18030 = 3, Ascii = 4 };

    struct Options
    {
        int encodingSegment = Utf8;
        int pageTimeoutMs = 20000;
        int imageTimeoutMs = 10000;
        qint64 maxPageBytes = 8 * 1024 * 1024;
        qint64 maxImageBytes = 16 * 1024 * 1024;
        // The open website's folder; empty: the received-pages folder, and
        // the page opens as an untitled document.
        QString websiteFolder;
        QString caFile; // for https peers; empty: the system's
    };

    struct Result
    {
        bool ok = false;
        QString error;          // why the import was refused
        QString address;        // the address as completed
        QString pageName;       // N
        QString pageFileExtension;
        QString pageText;       // the fetched page, decoded; null when it was not text
        QString documentPath;   // D
        QStringList imageFiles; // written into the page folder, by name
        QStringList missingImages; // pictures the page names that could not be fetched
        bool renamed = false;   // N differs from the page's own name
        bool intoWebsite = false;
    };

    // "http://" in front of an address without a scheme.
    static QString completeAddress(const QString &typed);
    // Text of fetched page bytes in the chosen encoding; null when the bytes
    // are not text in that encoding.
    static QString decodePage(const QByteArray &bytes, int encodingSegment);
    // Whether a name may become an image file and a web address part.
    static bool isPlainImageName(const QString &name);

    // Fetches, checks, writes and packs. Any thread.
    static Result importPage(const QString &typedAddress, const Options &options);
    // Opens an imported page: into `document` as a page of the open website
    // ("websiteUpdated" is posted), or as an untitled document.
    static bool openImportedPage(const Result &result, SKTDocument &document, QString *error = nullptr);
    // The whole import on the calling (main) thread; a refused import
    // answers its reason (the window tells the user).
    static Result syncPageAction(const QString &typedAddress, const Options &options, SKTDocument &document);
    // The same with the fetching on a worker thread; `done` runs on the
    // main thread after the page was opened or refused.
    static void syncPage(const QString &typedAddress, const Options &options, SKTDocument *document,
                         std::function<void(const Result &)> done);

    // What the failure alert says, with the reason at its end.
    static QString notAbleToSyncText(const QString &reason);
};
