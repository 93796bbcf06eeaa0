// The site description file and the site icon.
#include "site/SiteSession.h"
#include "site/SiteFiles.h"

#include "edition/DataCentre.h"
#include "htmlgen/ObjectWriters.h"
#include "platform/Logging.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QStringDecoder>
#include <QtEndian>

namespace {

// siteDescriptionText writes these four markers and parseSiteDescription searches for them, so
// changing one makes the matching field of a description file already on disk read back as empty.
const QString kTitleStart = QStringLiteral("##WEBSITE_TITLE_START##");
const QString kTitleEnd = QStringLiteral("##WEBSITE_TITLE_END##");
const QString kDescriptionStart = QStringLiteral("##WEBSITE_DESCRIPTION_START##");
const QString kDescriptionEnd = QStringLiteral("##WEBSITE_DESCRIPTION_END##");

// The text after the first `start` up to the first `end` after it; without
// an end marker, up to the end of that line.
QString between(const QString &text, const QString &start, const QString &end)
{
    const qsizetype s = text.indexOf(start);
    // Without the start marker the result is a null string, which parseSiteDescription turns into
    // an empty one.
    if (s < 0)
        return QString();
    const qsizetype from = s + start.size();
    qsizetype e = text.indexOf(end, from);
    // The end marker is looked for across line breaks first, so a value that spans lines is still
    // read whole. Only when it is missing does the line end count: a start marker followed by
    // "Home" and a line break gives "Home" and leaves the description on the next line out of the
    // title.
    if (e < 0) {
        e = text.indexOf(u'\n', from);
        if (e < 0)
            e = text.size();
    }
    return text.mid(from, e - from);
}

// One line each: line breaks would end the line early.
QString oneLine(QString value)
{
    // The pair goes first so that a Windows line break becomes one space; replacing the single
    // characters first would leave two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\n', u' ');
    value.replace(u'\r', u' ');
    return value;
}

// An icon file holding one PNG image (the form every current browser and
// icon reader takes).
QByteArray icoWithPng(const QByteArray &png, int width, int height)
{
    // 22 bytes are the 6-byte icon header plus one 16-byte directory entry; the PNG is appended
    // right behind them.
    QByteArray ico(22, '\0');
    uchar *p = reinterpret_cast<uchar *>(ico.data());
    qToLittleEndian<quint16>(0, p);      // reserved
    qToLittleEndian<quint16>(1, p + 2);  // icon
    qToLittleEndian<quint16>(1, p + 4);  // one image
    // The format keeps each side in one byte and writes 256 as 0, so 32 is stored as 32 and 256 as
    // 0.
    p[6] = uchar(width >= 256 ? 0 : width);
    p[7] = uchar(height >= 256 ? 0 : height);
    p[8] = 0; // no palette
    p[9] = 0;
    qToLittleEndian<quint16>(1, p + 10);  // planes
    qToLittleEndian<quint16>(32, p + 12); // bits per pixel
    qToLittleEndian<quint32>(quint32(png.size()), p + 14);
    // The offset of the image data from the start of the file, equal to the size of the header and
    // entry above. It has to change with them.
    qToLittleEndian<quint32>(22, p + 18);
    return ico + png;
}

} // namespace

QString SiteSession::siteDescriptionText(const SiteDescription &description)
{
    // The title takes the first line and the description the second, with no line break after it.
    // Passing both through oneLine keeps that two-line layout whatever was typed.
    return kTitleStart + oneLine(description.title) + kTitleEnd + u'\n' + kDescriptionStart
        + oneLine(description.description) + kDescriptionEnd;
}

SiteSession::SiteDescription SiteSession::parseSiteDescription(const QString &text)
{
    SiteDescription d;
    d.title = between(text, kTitleStart, kTitleEnd);
    d.description = between(text, kDescriptionStart, kDescriptionEnd);
    if (d.title.isNull())
        d.title = QStringLiteral("");
    if (d.description.isNull())
        d.description = QStringLiteral("");
    return d;
}

SiteSession::SiteDescription SiteSession::readSiteDescription(const QString &siteFolder)
{
    // A file that can't be opened reads as a description with two empty fields; the caller is not
    // told of the failure.
    QFile file(siteFolder + u'/' + kSiteDescriptionFile);
    if (!file.open(QIODevice::ReadOnly))
        return parseSiteDescription(QString());
    const QByteArray bytes = file.readAll();
    // UTF-8 (ASCII files read the same); anything else as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so hasError has an answer only
    // after this line.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return parseSiteDescription(text);
}

bool SiteSession::writeSiteDescription(const QString &siteFolder, const SiteDescription &description, SiteError *error)
{
    const QString path = siteFolder + u'/' + kSiteDescriptionFile;
    if (!GeneratorRun::writeFileAtomically(path, siteDescriptionText(description).toUtf8())) {
        if (error)
            *error = {QStringLiteral("Website Settings Not Saved"),
                      QStringLiteral("The file %1 could not be written.").arg(path)};
        qCWarning(lcSite) << "Cannot write" << path;
        return false;
    }
    return true;
}

bool SiteSession::writeFavicon(const QString &siteFolder, const QImage &picture, SiteError *error)
{
    // Fills the caller's error if there is one, logs the text and returns false, so that each
    // failure below can leave in a single statement.
    auto fail = [&](const QString &text) {
        if (error)
            *error = {QStringLiteral("Website Icon Not Saved"), text};
        qCWarning(lcSite).noquote() << text;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("There is no picture for the website icon."));
    // Both PNGs are made and checked before the first write, so a picture that can't be encoded
    // leaves the files in the site folder as they were.
    const QByteArray original = DataCentre::PNGRepresentationOfImage(picture);
    // The shape is not kept: a picture of 200 by 100 is squeezed to 32 by 32, without cropping or
    // padding.
    const QImage small = picture.convertToFormat(QImage::Format_ARGB32)
                             .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray smallPng = DataCentre::PNGRepresentationOfImage(small);
    if (original.isEmpty() || smallPng.isEmpty())
        return fail(QStringLiteral("The website icon could not be encoded."));
    if (!GeneratorRun::writeFileAtomically(siteFolder + u'/' + kFaviconOriginalFile, original))
        return fail(QStringLiteral("The file %1 could not be written.").arg(siteFolder + u'/' + kFaviconOriginalFile));
    // A classic icon (bitmap and mask), else an icon holding the PNG.
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // When Qt has no writer for this format, the assignment below replaces the whole array,
    // including anything the failed writer had already put into it.
    if (!writer.write(small)) {
        qCInfo(lcSite) << "No icon writer:" << writer.errorString();
        ico = icoWithPng(smallPng, 32, 32);
    }
    if (!GeneratorRun::writeFileAtomically(siteFolder + u'/' + kFaviconFile, ico))
        return fail(QStringLiteral("The file %1 could not be written.").arg(siteFolder + u'/' + kFaviconFile));
    return true;
}
