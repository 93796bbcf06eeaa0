#pragma once
// Reading and rewriting PDF files (qpdf, and Qt's PDF renderer for drawing
// pages) comes from a plugin loaded the first time a PDF is handled: the two
// bring a dozen libraries that every start without PDF work would map.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <memory>

// The pages of one PDF file, opened for drawing.
class PdfPages
{
public:
    virtual ~PdfPages() = default;
    virtual int count() const = 0;
    // Page `index` as a picture of its size in points, on white.
    virtual QImage draw(int index) = 0;
};

class PdfEngine
{
public:
    virtual ~PdfEngine() = default;
    // See PdfTools: each returns false with `error` set (and no output file)
    // when an input cannot be read or the output cannot be written.
    virtual bool join(const QStringList &inputs, const QString &output, QString *error) = 0;
    virtual bool writeCompressed(const QString &input, const QString &output, QString *error) = 0;
    virtual bool writeReduced(const QString &input, const QString &output, double pixelsPerInch, QString *error,
                              int *reduced) = 0;
    // -1 when the file cannot be read.
    virtual int pageCount(const QString &path) = 0;
    // Null, with `error` set, when the file cannot be read as a PDF.
    virtual std::unique_ptr<PdfPages> openPages(const QString &path, QString *error) = 0;

    // The engine, loaded on the first call; null when it cannot load, with
    // `error` saying what is missing.
    static PdfEngine *instance(QString *error = nullptr);
};

#define ZibPdfEngine_iid "org.zib.PdfEngine/1"
Q_DECLARE_INTERFACE(PdfEngine, ZibPdfEngine_iid)
