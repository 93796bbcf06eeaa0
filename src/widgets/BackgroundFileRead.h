#pragma once
// An import file read on a worker thread (ImportFile::read) while the
// window stays responsive: a progress window with Cancel shows once the read
// takes longer than a moment.
#include <QByteArray>
#include <QString>

class QWidget;

namespace BackgroundFileRead {

// As ImportFile::read; a Cancel gives false with ImportFile::kCancelled.
bool read(QWidget *parent, const QString &title, const QString &path, qint64 maxBytes, QByteArray *out,
          QString *error);

} // namespace BackgroundFileRead
