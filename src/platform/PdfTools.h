#pragma once
// PDF files joined and rewritten over libqpdf: a book of per-page files,
// written with compressed streams and object streams. The work is done by
// the PDF plugin (PdfEngine); when it cannot load, each call fails and
// `error` names what is missing.
#include <QString>
#include <QStringList>

namespace PdfTools {

// The pages of `inputs`, in order, as one PDF at `output`, compressed.
// False with `error` set (and no output file) when an input cannot be read
// or the output cannot be written.
bool join(const QStringList &inputs, const QString &output, QString *error = nullptr);
// `input` rewritten at `output` with compressed streams and object streams.
bool writeCompressed(const QString &input, const QString &output, QString *error = nullptr);
// `input` rewritten at `output` like writeCompressed, with every picture
// the pages draw larger than `pixelsPerInch` of its printed size
// downsampled to that and stored as JPEG (its soft mask scaled along).
// Pictures drawn only by forms or patterns, or in colour spaces other than
// 8-bit grey and RGB, are kept as they are. `reduced` (if given) counts the
// pictures replaced.
bool writeReduced(const QString &input, const QString &output, double pixelsPerInch, QString *error = nullptr,
                  int *reduced = nullptr);
// The number of pages of a PDF file; -1 when it cannot be read.
int pageCount(const QString &path);

} // namespace PdfTools
