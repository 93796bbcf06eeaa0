#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct _FcPattern;

// What fontconfig reads from font files (each face's names, style,
// characters and languages), written down once by the build, so that a start
// activates the bundled fonts without reading every font to learn it again.
namespace FontFaces {

// The faces of each of `files` (each below `root`) as fontconfig reads them,
// as text naming each file by its path in `root` and its size.
QByteArray describe(const QString &root, const QStringList &files);

// One face read back from such a text.
struct Face
{
    qsizetype file = 0; // in the files asked for
    int index = 0; // the face's index in its file
    QStringList families; // every name it gives its family, in its order
    quint32 characters = 0; // how many characters it covers
    _FcPattern *pattern = nullptr; // as fontconfig reads the file, its path included; the caller's
};

// The faces of `files` from `text`, each pattern naming its file; false (and
// no faces) unless `text` lists exactly these files below `root`, in this
// order, at their present sizes.
bool read(const QByteArray &text, const QString &root, const QStringList &files, QList<Face> *faces);

} // namespace FontFaces
