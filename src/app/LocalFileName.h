#pragma once
// A file name as the file system holds it: bytes, which the program reads
// in the system's encoding. A name whose bytes are not text of that
// encoding reads as something else, which names no file: such a name is
// told apart, not opened under a wrong name.
#include <QByteArray>
#include <QString>

namespace LocalFileName {

// Whether `name` reads back as the same bytes.
bool readable(const QByteArray &name);
// The name to show in a message: the bytes that are not text stand as
// replacement marks.
QString shown(const QByteArray &name);
// The bytes of the local file a file:// address names, percent escapes
// decoded; empty for any other address.
QByteArray ofFileAddress(const QString &address);
// `name` made absolute against the current folder, byte for byte.
QByteArray absolute(const QByteArray &name);

} // namespace LocalFileName
