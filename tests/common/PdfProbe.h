#pragma once
// What poppler says of a PDF: its page size and page count (pdfinfo) and
// its first page as a picture (pdftoppm).
#include "TestSupport.h"

#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// The first page's size in points; `pages` gets the page count (-1 unknown).
inline QSizeF pdfPageSize(const QString &pdf, int *pages = nullptr)
{
    const ProcessResult r = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
    EXPECT_TRUE(m.hasMatch()) << r.out.toStdString();
    if (pages) {
        const QRegularExpressionMatch pm = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
        *pages = pm.hasMatch() ? pm.captured(1).toInt() : -1;
    }
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The same, read inside the test process by the PDF library Qt brings (no
// process start): for tests that ask it of many files.
inline QSizeF pdfPageSizeHere(const QString &pdf, int *pages = nullptr)
{
    QPdfDocument doc;
    const QPdfDocument::Error error = doc.load(pdf);
    EXPECT_EQ(error, QPdfDocument::Error::None) << pdf.toStdString();
    if (pages)
        *pages = error == QPdfDocument::Error::None ? doc.pageCount() : -1;
    return doc.pageCount() > 0 ? doc.pagePointSize(0) : QSizeF();
}

// The first page at `dpi`, drawn into `dir`.
inline QImage pdfFirstPage(const QString &pdf, const QTemporaryDir &dir, int dpi)
{
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const ProcessResult r = run(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace testsupport
