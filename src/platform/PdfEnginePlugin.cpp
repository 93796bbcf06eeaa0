// The PDF side of the program, built as a plugin of its own: files joined
// and rewritten over libqpdf, pages drawn by Qt's PDF renderer.
#include "platform/PdfEngine.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QObject>
#include <QPainter>
#include <QPdfDocument>
#include <QSizeF>

// qpdf's pointers are plain std::shared_ptr here.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Returns false so that a caller can set the error and leave in one statement; with a null `error`
// the text is dropped.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Streams are deflated on the way out, those already deflated are packed again, and objects are
// gathered into object streams. reducePicture() relies on this when it leaves a soft mask raw.
// Failures come out as exceptions, which writeThrough() turns into an error text.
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

// Runs `write` into a partial file beside `output`, then puts it in place:
// no output (and no partial file) when anything fails.
bool writeThrough(const QString &output, QString *error, const QString &what,
                  const std::function<bool(const QString &partial)> &write)
{
    const QString partial = output + QStringLiteral(".part");
    try {
        if (!write(partial)) {
            QFile::remove(partial);
            return false;
        }
    } catch (const std::exception &e) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(e.what())));
    }
    // QFile::rename() does not replace an existing file, so the old output has to go first. It is
    // removed only when the partial file is complete, and the callbacks have closed their inputs
    // by then, so `output` may also name an input.
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("%1 could not be written.").arg(output));
    }
    return true;
}

// The largest size, in points, each picture of a page is drawn at, found
// by following the transformation of the page's content.
class DrawnSizes : public QPDFObjectHandle::ParserCallbacks
{
public:
    // `sizes` belongs to the caller and gathers the results of all pages, while the matrix and its
    // stack start fresh with each object of this class. One object therefore serves one page.
    DrawnSizes(std::map<std::string, QPDFObjectHandle> images, std::map<QPDFObjGen, QSizeF> &sizes)
        : m_images(std::move(images)), m_sizes(sizes)
    {
    }
    void handleObject(QPDFObjectHandle object) override
    {
        // In page content the operands come before their operator, so they are collected until it
        // arrives and dropped once it has been handled.
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            m_stack.push_back(m_ctm);
        } else if (op == "Q") {
            // A "Q" without a matching "q" is ignored and the current matrix stays.
            if (!m_stack.empty()) {
                m_ctm = m_stack.back();
                m_stack.pop_back();
            }
        } else if (op == "cm" && m_operands.size() == 6) {
            // The last two operands only shift the picture and cannot change its size, so four of
            // the six are read.
            double m[4];
            bool numbers = true;
            for (int i = 0; i < 4; ++i) {
                // After one operand that is not a number the rest are not read either, and the
                // whole "cm" is skipped below.
                numbers = numbers && m_operands[size_t(i)].isNumber();
                m[i] = numbers ? m_operands[size_t(i)].getNumericValue() : 0.0;
            }
            if (numbers) {
                // The new matrix times the current one (row vectors).
                const Matrix c = m_ctm;
                // Under a current scale of 0.5, "200 0 0 100 50 50 cm" gives a = 200 * 0.5 = 100
                // and d = 100 * 0.5 = 50, so a picture drawn next measures 100 by 50 points.
                m_ctm = {m[0] * c.a + m[1] * c.c, m[0] * c.b + m[1] * c.d, m[2] * c.a + m[3] * c.c,
                         m[2] * c.b + m[3] * c.d};
            }
        } else if (op == "Do" && m_operands.size() == 1 && m_operands[0].isName()) {
            // "Do" also draws things that are not pictures; names missing from m_images are passed
            // over.
            const auto it = m_images.find(m_operands[0].getName());
            if (it != m_images.end()) {
                QSizeF &size = m_sizes[it->second.getObjGen()];
                // A picture fills the unit square, so the lengths of the matrix rows are its drawn
                // sides even when it is turned: 0 200 -100 0 gives 200 by 100. A new entry starts
                // at -1 by -1, so the first drawing sets it and later ones can only enlarge it.
                size.setWidth(std::max(size.width(), std::hypot(m_ctm.a, m_ctm.b)));
                size.setHeight(std::max(size.height(), std::hypot(m_ctm.c, m_ctm.d)));
            }
        }
        m_operands.clear();
    }
    void handleEOF() override {}

private:
    struct Matrix
    {
        double a = 1, b = 0, c = 0, d = 1;
    };
    std::map<std::string, QPDFObjectHandle> m_images;
    std::map<QPDFObjGen, QSizeF> &m_sizes;
    std::vector<QPDFObjectHandle> m_operands;
    std::vector<Matrix> m_stack;
    Matrix m_ctm;
};

// The decoded samples of an 8-bit grey or RGB image stream; null for any
// other kind.
QImage decodedImage(QPDFObjectHandle stream, bool allowRgb)
{
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger())
        return {};
    if (dict.getKey("/BitsPerComponent").isInteger() && dict.getKey("/BitsPerComponent").getIntValue() != 8)
        return {};
    // These keys change what the samples mean or which of them show. Nothing here applies them, so
    // such pictures are refused.
    if (dict.hasKey("/ImageMask") || dict.hasKey("/Decode") || dict.hasKey("/Mask"))
        return {};
    // `allowRgb` also tells pictures from soft masks: with it false, RGB is refused and a missing
    // colour space counts as one grey component.
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    int components = 0;
    if (space.isName() && space.getName() == "/DeviceGray")
        components = 1;
    else if (allowRgb && space.isName() && space.getName() == "/DeviceRGB")
        components = 3;
    else if (!allowRgb && space.isNull())
        components = 1; // a soft mask
    if (components == 0)
        return {};
    const int width = int(dict.getKey("/Width").getIntValue());
    const int height = int(dict.getKey("/Height").getIntValue());
    if (width <= 0 || height <= 0)
        return {};
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_all);
    const size_t stride = size_t(width) * size_t(components);
    // Rows of 8-bit samples are packed in the stream, so an RGB picture 10 wide and 4 high needs
    // at least 30 * 4 = 120 bytes. Less than that would make the copy below read past the end.
    if (!data || data->getSize() < stride * size_t(height))
        return {};
    QImage image(width, height, components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    // QImage pads its rows to a multiple of four bytes, so they are copied one by one: 30 bytes of
    // samples go into a scan line of 32.
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), data->getBuffer() + stride * size_t(y), stride);
    return image;
}

// A JPEG picture read straight at about `target` (the JPEG decoder scales
// while it decodes, far faster than decoding it whole); null when the
// stream is not a plain JPEG of grey or RGB.
QImage scaledJpeg(QPDFObjectHandle stream, const QSize &target)
{
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    // An array with one filter means the same as the bare name. With a longer chain the raw bytes
    // are not yet a JPEG, so the array is kept and fails the name test.
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    if (!filter.isName() || filter.getName() != "/DCTDecode" || dict.hasKey("/Decode") || dict.hasKey("/Mask"))
        return {};
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    if (!space.isName() || (space.getName() != "/DeviceRGB" && space.getName() != "/DeviceGray"))
        return {};
    const std::shared_ptr<Buffer> data = stream.getRawStreamData();
    if (!data)
        return {};
    // fromRawData() does not copy the bytes, so `data` must stay alive until the reader has
    // finished.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull() || image.size() != target)
        return {};
    // The format follows the colour space named in the dictionary, because reducePicture() leaves
    // that key as it is.
    return image.convertToFormat(space.getName() == "/DeviceGray" ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

// Drops the padding at the end of each QImage row, as PDF samples are packed. Any format but
// RGB888 is taken to have one byte a pixel.
std::string rawSamples(const QImage &image)
{
    const size_t stride = size_t(image.width()) * (image.format() == QImage::Format_RGB888 ? 3 : 1);
    std::string out;
    out.reserve(stride * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), stride);
    return out;
}

// Replaces a picture by a smaller JPEG (and its soft mask by one of the
// same size); false leaves it untouched.
bool reducePicture(QPDFObjectHandle stream, const QSizeF &drawnPoints, double pixelsPerInch)
{
    QPDFObjectHandle dict = stream.getDict();
    if (!dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger())
        return false;
    const double width = double(dict.getKey("/Width").getIntValue());
    const double height = double(dict.getKey("/Height").getIntValue());
    // There are 72 points to the inch, so a picture drawn 144 by 72 points needs 300 by 150 pixels
    // at 150 pixels per inch. If it has 1200 by 600, the factor is 0.25 and the target 300 by 150.
    const double needWidth = std::ceil(drawnPoints.width() / 72.0 * pixelsPerInch);
    const double needHeight = std::ceil(drawnPoints.height() / 72.0 * pixelsPerInch);
    // One factor for both sides keeps the picture's own proportions.
    const double factor = std::max(needWidth / width, needHeight / height);
    // A picture is left alone unless it shrinks by more than 5%, so none is enlarged. A width or
    // height of zero makes the factor infinite and is refused here too.
    if (!(factor < 0.95) || needWidth < 1 || needHeight < 1)
        return false;
    const QSize target(std::max(1, int(std::lround(width * factor))), std::max(1, int(std::lround(height * factor))));
    // The quick JPEG route comes first; whatever it declines is decoded whole and scaled further
    // down.
    QImage picture = scaledJpeg(stream, target);
    if (picture.isNull())
        picture = decodedImage(stream, true);
    if (picture.isNull())
        return false;
    // The mask is decoded before anything is replaced, because a return of false promises an
    // untouched picture. A mask that cannot be read therefore keeps its picture at full size.
    QPDFObjectHandle mask = dict.getKey("/SMask");
    QImage maskImage;
    if (mask.isStream()) {
        maskImage = decodedImage(mask, false);
        if (maskImage.isNull())
            return false;
    } else if (!mask.isNull()) {
        return false;
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        if (!writer.write(picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
            return false;
    }
    // The new bytes are a JPEG whatever the old filter was, so filter and decode parameters are
    // replaced with them. The size and bit depth set next must match the new data.
    stream.replaceStreamData(jpeg.toStdString(), QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(target.width()));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(target.height()));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    if (!maskImage.isNull()) {
        // Smooth scaling can work in another pixel format, so the result is brought back to the
        // one byte a pixel that rawSamples() expects.
        const QImage scaled = maskImage.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_Grayscale8);
        // Written raw here; the compressed write deflates it.
        mask.replaceStreamData(rawSamples(scaled), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        QPDFObjectHandle maskDict = mask.getDict();
        maskDict.replaceKey("/Width", QPDFObjectHandle::newInteger(target.width()));
        maskDict.replaceKey("/Height", QPDFObjectHandle::newInteger(target.height()));
    }
    return true;
}

bool join(const QStringList &inputs, const QString &output, QString *error)
{
    if (inputs.isEmpty())
        return fail(error, QStringLiteral("There are no pages to join."));
    return writeThrough(output, error, QStringLiteral("The PDF pages could not be joined"), [&](const QString &partial) {
        // Pages added from another QPDF still take their stream data from it when the book is
        // written, so each source has to stay open until writeOut() is done.
        std::vector<std::unique_ptr<QPDF>> sources;
        QPDF book;
        book.emptyPDF();
        QPDFPageDocumentHelper bookPages(book);
        for (const QString &input : inputs) {
            auto source = std::make_unique<QPDF>();
            source->processFile(QFile::encodeName(input).constData());
            // The false appends the page at the end, so the book follows the order of the inputs
            // and of the pages within them.
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*source).getAllPages())
                bookPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        writeOut(book, partial);
        return true;
    });
}

bool writeCompressed(const QString &input, const QString &output, QString *error)
{
    return writeThrough(output, error, QStringLiteral("The PDF could not be rewritten"), [&](const QString &partial) {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(input).constData());
        writeOut(pdf, partial);
        return true;
    });
}

bool writeReduced(const QString &input, const QString &output, double pixelsPerInch, QString *error, int *reduced)
{
    // Cleared before the work starts, so an input that cannot be read leaves 0 here.
    if (reduced)
        *reduced = 0;
    return writeThrough(output, error, QStringLiteral("The PDF could not be reduced"), [&](const QString &partial) {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(input).constData());
        std::map<QPDFObjGen, QSizeF> drawn;
        std::map<QPDFObjGen, QPDFObjectHandle> pictures;
        // All pages are measured before any picture is changed, because one picture may be used on
        // several. It is kept under its object ID with the largest size found: drawn 100 points
        // wide on one page and 300 on another, it is reduced for 300.
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            std::map<std::string, QPDFObjectHandle> images = page.getImages();
            for (const auto &[name, image] : images)
                pictures.emplace(image.getObjGen(), image);
            // The map of images is moved away here, so `pictures` has to be filled before.
            DrawnSizes sizes(std::move(images), drawn);
            page.parseContents(&sizes);
        }
        for (const auto &[id, size] : drawn) {
            const auto it = pictures.find(id);
            // A side of zero, as from a matrix that flattens the picture, gives no size to reduce
            // to.
            if (it == pictures.end() || size.isEmpty())
                continue;
            try {
                // The reduction stands first in the condition, so it also runs when the caller
                // passes no counter.
                if (reducePicture(it->second, size, pixelsPerInch) && reduced)
                    ++*reduced;
            } catch (const std::exception &) {
                // A picture qpdf cannot decode stays as it is.
            }
        }
        writeOut(pdf, partial);
        return true;
    });
}

int pageCount(const QString &path)
{
    // Exceptions stop here because callers expect -1 for a file that cannot be read.
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(path).constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception &) {
        return -1;
    }
}

class Pages : public PdfPages
{
public:
    int count() const override { return m_pdf.pageCount(); }
    QImage draw(int index) override
    {
        // The size is rounded to whole points, so 595.28 by 841.89 gives 595 by 842 pixels. At
        // least one pixel each way keeps the picture from being null.
        const QSize size = m_pdf.pagePointSize(index).toSize().expandedTo(QSize(1, 1));
        const QImage drawn = m_pdf.render(index, size);
        // Qt renders a page on a transparent ground, so it is painted over white in a format
        // without alpha.
        QImage flat(size, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, drawn);
        return flat;
    }
    // Public so that QpdfEngine::openPages() can load the file before it hands the object out as a
    // PdfPages.
    QPdfDocument m_pdf;
};

} // namespace

// The root object of the plugin, which PdfEngine::instance() reaches through qobject_cast. It
// forwards to the functions above and holds no state of its own.
class QpdfEngine : public QObject, public PdfEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZibPdfEngine_iid)
    Q_INTERFACES(PdfEngine)
public:
    bool join(const QStringList &inputs, const QString &output, QString *error) override
    {
        // The leading :: selects the function above; without it the member would call itself
        // without end. The other forwarding methods need it for the same reason.
        return ::join(inputs, output, error);
    }
    bool writeCompressed(const QString &input, const QString &output, QString *error) override
    {
        return ::writeCompressed(input, output, error);
    }
    bool writeReduced(const QString &input, const QString &output, double pixelsPerInch, QString *error,
                      int *reduced) override
    {
        return ::writeReduced(input, output, pixelsPerInch, error, reduced);
    }
    int pageCount(const QString &path) override { return ::pageCount(path); }
    std::unique_ptr<PdfPages> openPages(const QString &path, QString *error) override
    {
        auto pages = std::make_unique<Pages>();
        // On failure the half-made object is destroyed on return and the caller gets null.
        if (pages->m_pdf.load(path) != QPdfDocument::Error::None) {
            if (error)
                *error = QStringLiteral("%1 could not be read as a PDF document.").arg(path);
            return nullptr;
        }
        return pages;
    }
};

#include "PdfEnginePlugin.moc"
