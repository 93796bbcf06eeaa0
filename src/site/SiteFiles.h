#pragma once
// SiteFiles: file helpers of the site operations: page names in a site
// folder, unpacking a package beside the pages of a working copy, atomic
// writes and copies that never replace another file.
#include <QByteArray>
#include <QString>

class SiteFiles
{
public:
    // lstat: links count, dangling ones too.
    static bool exists(const QString &path);
    // "php" for form pages, "html" for the edition's page extensions, else empty.
    static QString pageTypeForDocument(const QString &documentName);
    static QString baseTemplateFileName();
    // The second page extension of the edition, "qmt" when it has none
    // (shared header and footer pages, responsive new pages).
    static QString secondExtensionOrQmt();
    // True when a page of that base name exists with any page extension.
    static bool baseNameTaken(const QString &siteFolder, const QString &baseName);

    // A new empty folder with a unique name inside `parent`; empty on failure.
    static QString makeScratchFolder(const QString &parent, const QString &prefix = QStringLiteral(".unpack-"));
    // Unpacks a package into a new folder inside `parent`; answers that
    // folder, or empty (nothing left behind) when the package is refused;
    // `error` then says why.
    static QString unpackIntoFreshFolder(const QString &packagePath, const QString &parent, QString *error = nullptr);
    // The first of B, B4, B5, ... for which none of B.type, B.png, B@2x.png
    // and the folder B exists in `folder`.
    static QString freePageStem(const QString &folder, const QString &base, const QString &type);
    // Moves an unpacked classic page into the working-copy layout as `name`
    // (page file, thumbnails, the rest becomes the page folder); answers
    // folder/name, or empty when the package held no page file.
    // `storedName` gets the name the page had in the package.
    static QString placeUnpackedPage(const QString &unpacked, const QString &folder, const QString &name,
                                     const QString &type, QString *storedName = nullptr);

    // Copies a file to `to` through a temporary name; never replaces `to`.
    static bool copyFileNoReplace(const QString &from, const QString &to);
    // Removes the hidden temporaries that killed saves, regenerations and
    // page commands of an earlier run left beside the site's page documents
    // and site files. Answers how many were removed.
    static int removeStaleTemporaries(const QString &siteFolder);
    // Removes a SiteWorkFolder, only when it lies in the received-pages folder.
    static bool removeWorkFolder(const QString &path);
    // Moves `folder` aside at once (false when it cannot be) and removes it,
    // with whatever earlier calls set aside beside it, on a thread of its
    // own, following no links: thousands of files take seconds to remove on
    // some disks. What a process ending meanwhile leaves, the next call removes.
    static bool removeInBackground(const QString &folder);
};
