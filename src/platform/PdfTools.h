#pragma once
// PDF files joined and rewritten over libqpdf: a book of per-page files,
// written with compressed streams and object streams.
#include <QString>
#include <QStringList>

namespace PdfTools {

// The pages of `inputs`, in order, as one PDF at `output`, compressed.
// False with `error` set (and no output file) when an input cannot be read
// or the output cannot be written.
bool join(const QStringList &inputs, const QString &output, QString *error = nullptr);
// `input` rewritten at `output` with compressed streams and object streams.
bool writeCompressed(const QString &input, const QString &output, QString *error = nullptr);
// The number of pages of a PDF file; -1 when it cannot be read.
int pageCount(const QString &path);

} // namespace PdfTools
