#pragma once
// The objects of a stored page read into holders: the page settings, the
// object rules of the head and the texts, links and pictures of the body.
#include "model/HolderViewList.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class SKTDocument;

class StoredPageReader
{
public:
    explicit StoredPageReader(SKTDocument &document) : m_document(document) {}

    // Reads the objects of a stored page into holders, highest z-index
    // first. Nothing (with `error` set) when the page cannot be read; the
    // page's holder arrays then hold nothing of a previous page.
    std::optional<HolderViewList> presentObjects(const QString &pageText, const QString &pageName,
                                                 const QString &siteWorkFolder, const QString &templateName,
                                                 const QString &pagePath, QString *error = nullptr);
    // Key lookup in a tokenised rule line: the token after the first token
    // equal to `key` when the key occurs in `line`, else `nullValue`.
    static QString parseForItemTypeString(const QString &line, const QStringList &tokens, const QString &key,
                                          const QString &nullValue);
    static int parseForItemTypeInt(const QString &line, const QStringList &tokens, const QString &key, int nullValue);
    static float parseForItemTypeFloat(const QString &line, const QStringList &tokens, const QString &key,
                                       float nullValue);
    // The picture of an image from the page folder of `pagePath`: an original
    // copy, else the retina copy, else the plain file. Empty when none loads.
    static QImage retrieveImageFile(const QString &pagePath, const QString &imageName, const QString &imageType);

private:
    SKTDocument &m_document;
};
