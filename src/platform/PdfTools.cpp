#include "platform/PdfTools.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <vector>

namespace PdfTools {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

void writeOut(QPDF &pdf, const QString &output)
{
    const QByteArray path = QFile::encodeName(output);
    QPDFWriter writer(pdf, path.constData());
    writer.setStreamDataMode(qpdf_s_compress);
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setRecompressFlate(true);
    writer.write();
}

} // namespace

bool join(const QStringList &inputs, const QString &output, QString *error)
{
    if (inputs.isEmpty())
        return fail(error, QStringLiteral("There are no pages to join."));
    const QString partial = output + QStringLiteral(".part");
    try {
        std::vector<std::unique_ptr<QPDF>> sources;
        QPDF book;
        book.emptyPDF();
        QPDFPageDocumentHelper bookPages(book);
        for (const QString &input : inputs) {
            auto source = std::make_unique<QPDF>();
            source->processFile(QFile::encodeName(input).constData());
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*source).getAllPages())
                bookPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        writeOut(book, partial);
    } catch (const std::exception &e) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("The PDF pages could not be joined: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1 could not be written.").arg(output));
    }
    return true;
}

bool writeCompressed(const QString &input, const QString &output, QString *error)
{
    const QString partial = output + QStringLiteral(".part");
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(input).constData());
        writeOut(pdf, partial);
    } catch (const std::exception &e) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("The PDF could not be rewritten: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1 could not be written.").arg(output));
    }
    return true;
}

int pageCount(const QString &path)
{
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(path).constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception &) {
        return -1;
    }
}

} // namespace PdfTools
