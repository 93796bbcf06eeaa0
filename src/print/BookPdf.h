#pragma once
// A PDF book written page by page: a page of a picture (fast books from
// thumbnails) or a page of a document's canvas size with its graphics drawn
// as they draw themselves (text stays text). Finishing reduces the pictures
// to what print needs (150 px per printed inch, JPEG) and writes the book
// compressed.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>
#include <memory>

class SKTDocument;

class BookPdf
{
public:
    static constexpr double kPixelsPerInch = 150.0;

    // The book is drawn into `rawPath` first (removed by finish()).
    BookPdf(const QString &rawPath, const QString &title);
    ~BookPdf();
    BookPdf(const BookPdf &) = delete;
    BookPdf &operator=(const BookPdf &) = delete;

    // A page of `pagePoints` filled by `picture`; false when the page could
    // not be started.
    bool addPicture(const QImage &picture, const QSizeF &pagePoints);
    // A page of the document's canvas size with its colour and graphics.
    bool addDocument(const SKTDocument &document);
    int pages() const { return m_pages; }

    // Ends the raw book and writes the reduced, compressed book at `output`
    // (with `reduce` off, the book as drawn). False with `error` when there
    // are no pages or it cannot be written.
    bool finish(const QString &output, QString *error, bool reduce = true);

    // A picture no larger than print needs at `printedPoints`; opaque ones
    // without alpha so the PDF stores them as JPEG.
    static QImage forPrint(const QImage &image, const QSizeF &printedPoints);

private:
    bool startPage(const QSizeF &points);
    QString m_rawPath;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
};
