/*
 * Turns what fontconfig reads from font files into a text and back, so that a later run can
 * rebuild the same patterns without opening the fonts. describe() queries the faces of each file
 * and writes their values through valueText(); read() walks that text line by line, rebuilds one
 * pattern per face through addValue(), and then fills the face's index, families and character
 * count from it. The two directions must agree on field order, escapes and number formats. read()
 * takes the text whole or not at all: one line it cannot use, or a file list that no longer
 * matches, leaves no faces.
 */
#include "platform/FontFaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>

#include <fontconfig/fontconfig.h>

// The text: a first line naming the format, then for each file a line
// "F <path in root> <size>", for each of its faces a line "P", and for each
// value of the face a line "V <object> <type> <value>" (fields split by tabs;
// the file's own path is left out, as it is where the file lies).
namespace FontFaces {

namespace {

// read() refuses a text that does not start with exactly this line, so a change to the layout
// below needs a new name here, else an older text would be parsed by the new rules.
const QByteArray kFormat = "font faces 1";

// Keeps tabs and newlines out of a field, since read() cuts the text at both before it undoes any
// escape. The backslash is doubled so that a backslash followed by "t" in a name does not come
// back as a tab.
QByteArray escapedField(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Reverses escapedField() in one pass, taking the character after a backslash together with it, so
// an escaped backslash before an "n" stays a backslash and an "n". A lone backslash at the end is
// kept as it is.
QByteArray unescapedField(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text.at(++i);
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

// One value as "<type>\t<text>"; empty for a kind the text does not keep.
QByteArray valueText(const FcValue &v)
{
    switch (v.type) {
    case FcTypeString:
        return "s\t" + escapedField(reinterpret_cast<const char *>(v.u.s));
    case FcTypeInteger:
        return "i\t" + QByteArray::number(v.u.i);
    case FcTypeDouble:
        // 17 significant digits are enough for a double to come back as exactly the same value;
        // fewer could round it.
        return "d\t" + QByteArray::number(v.u.d, 'g', 17);
    case FcTypeBool:
        return "b\t" + QByteArray::number(v.u.b);
    case FcTypeMatrix:
        return "m\t" + QByteArray::number(v.u.m->xx, 'g', 17) + ' ' + QByteArray::number(v.u.m->xy, 'g', 17) + ' '
            + QByteArray::number(v.u.m->yx, 'g', 17) + ' ' + QByteArray::number(v.u.m->yy, 'g', 17);
    case FcTypeRange: {
        double begin = 0, end = 0;
        FcRangeGetDouble(v.u.r, &begin, &end);
        return "r\t" + QByteArray::number(begin, 'g', 17) + ' ' + QByteArray::number(end, 'g', 17);
    }
    case FcTypeCharSet: {
        // Each page of 256 characters that has any: its first character and
        // its eight words of bits.
        QByteArray out = "c\t";
        FcChar32 map[FC_CHARSET_MAP_SIZE];
        FcChar32 next = 0;
        // A page holding only "A" (65 = 2 * 32 + 1) has bit 1 of its third word set, and is
        // written "0:0:0:2:0:0:0:0:0".
        for (FcChar32 base = FcCharSetFirstPage(v.u.c, map, &next); base != FC_CHARSET_DONE;
             base = FcCharSetNextPage(v.u.c, map, &next)) {
            out += QByteArray::number(base, 16);
            for (const FcChar32 word : map)
                out += ':' + QByteArray::number(word, 16);
            out += ' ';
        }
        out.chop(out.endsWith(' ') ? 1 : 0);
        return out;
    }
    case FcTypeLangSet: {
        QList<QByteArray> langs;
        if (FcStrSet *set = FcLangSetGetLangs(v.u.l)) {
            if (FcStrList *list = FcStrListCreate(set)) {
                while (FcChar8 *lang = FcStrListNext(list))
                    langs << QByteArray(reinterpret_cast<const char *>(lang));
                FcStrListDone(list);
            }
            FcStrSetDestroy(set);
        }
        // Sorted so that the text does not depend on the order in which fontconfig lists the
        // languages.
        std::sort(langs.begin(), langs.end());
        return "l\t" + langs.join('|');
    }
    default:
        return {};
    }
}

// The fields of `line` split at `separator`, as views into it.
QVarLengthArray<QByteArrayView, 16> fieldsOf(QByteArrayView line, char separator)
{
    // Empty fields are kept, and there is at least one field even for an empty line, so first() on
    // the result is valid. The views point into the text given, which has to outlive them.
    QVarLengthArray<QByteArrayView, 16> fields;
    for (qsizetype from = 0;;) {
        const qsizetype at = line.indexOf(separator, from);
        if (at < 0) {
            fields.append(line.sliced(from));
            return fields;
        }
        fields.append(line.sliced(from, at - from));
        from = at + 1;
    }
}

// Reads lowercase digits only, as QByteArray::number writes them. Eight digits fill the 32 bits,
// so a longer text is refused rather than overflowing. `value` is written only on success.
bool hexNumber(QByteArrayView text, FcChar32 *value)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    FcChar32 v = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        v = v << 4 | FcChar32(digit);
    }
    *value = v;
    return true;
}

// Needs exactly `count` numbers, which keeps the writes inside `out`; on failure some of `out` may
// already be overwritten.
bool doubles(QByteArrayView text, double *out, qsizetype count)
{
    const auto parts = fieldsOf(text, ' ');
    bool ok = parts.size() == count;
    for (qsizetype i = 0; ok && i < count; ++i)
        out[i] = parts.at(i).toByteArray().toDouble(&ok);
    return ok;
}

// `text` as a string ending in a zero, kept in `buffer`: most values are
// short, and a page's faces have a thousand of them.
using TextBuffer = QVarLengthArray<char, 256>;

// The pointer is good until `buffer` is next filled or goes away.
const char *terminated(QByteArrayView text, TextBuffer &buffer)
{
    buffer.resize(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
    return buffer.constData();
}

// A page of characters, "<first>:<word>:...:<word>" (eight words of bits),
// added to `characters`.
bool addPage(FcCharSet *characters, QByteArrayView page)
{
    constexpr qsizetype kNumbers = 1 + FC_CHARSET_MAP_SIZE;
    FcChar32 numbers[kNumbers];
    qsizetype count = 0;
    for (qsizetype from = 0;;) {
        const qsizetype at = page.indexOf(':', from);
        const QByteArrayView word = at < 0 ? page.sliced(from) : page.sliced(from, at - from);
        // The count is tested before the number is stored, so a tenth number fails instead of
        // being written past the array.
        if (count == kNumbers || !hexNumber(word, &numbers[count++]))
            return false;
        if (at < 0)
            break;
        from = at + 1;
    }
    if (count != kNumbers)
        return false;
    // `bits & (bits - 1)` clears the lowest set bit, so the loop runs once per character. With
    // first character 0 and a third word of 2, countr_zero gives 1 and the character is 0 + 2 * 32
    // + 1 = 65.
    for (int w = 0; w < FC_CHARSET_MAP_SIZE; ++w)
        for (FcChar32 bits = numbers[1 + w]; bits; bits &= bits - 1)
            if (!FcCharSetAddChar(characters, numbers[0] + FcChar32(w) * 32 + FcChar32(std::countr_zero(bits))))
                return false;
    return true;
}

// Adds the value `text` of type `type` to `p` as `object`.
bool addValue(FcPattern *p, const char *object, QByteArrayView type, QByteArrayView text, TextBuffer &buffer)
{
    // A type that is not a single character goes to the default case as 0 and is refused.
    bool ok = type.size() == 1;
    switch (ok ? type.at(0) : 0) {
    case 's': {
        // The unescaped copy is a temporary, but terminated() has copied it into `buffer` before
        // it goes. Only a text with a backslash pays for that extra copy.
        const char *value = text.contains('\\') ? terminated(unescapedField(text.toByteArray()), buffer)
                                                : terminated(text, buffer);
        return FcPatternAddString(p, object, reinterpret_cast<const FcChar8 *>(value));
    }
    case 'i': {
        const int value = text.toInt(&ok);
        return ok && FcPatternAddInteger(p, object, value);
    }
    case 'd': {
        const double value = text.toByteArray().toDouble(&ok);
        return ok && FcPatternAddDouble(p, object, value);
    }
    case 'b': {
        const int value = text.toInt(&ok);
        return ok && FcPatternAddBool(p, object, FcBool(value));
    }
    case 'm': {
        double m[4];
        if (!doubles(text, m, 4))
            return false;
        // Same order as valueText() writes: xx, xy, yx, yy.
        const FcMatrix matrix{m[0], m[1], m[2], m[3]};
        return FcPatternAddMatrix(p, object, &matrix);
    }
    case 'r': {
        double r[2];
        FcRange *range = doubles(text, r, 2) ? FcRangeCreateDouble(r[0], r[1]) : nullptr;
        ok = range && FcPatternAddRange(p, object, range);
        if (range)
            FcRangeDestroy(range);
        return ok;
    }
    case 'c': {
        FcCharSet *characters = FcCharSetCreate();
        // Pages split by spaces; an empty one (as in an empty value) is none.
        for (qsizetype from = 0; ok;) {
            const qsizetype at = text.indexOf(' ', from);
            ok = addPage(characters, at < 0 ? text.sliced(from) : text.sliced(from, at - from));
            if (at < 0)
                break;
            from = at + 1;
        }
        ok = ok && FcPatternAddCharSet(p, object, characters);
        // The pattern holds its own reference to what was added, so the local one is released
        // whether or not the adding worked; the range and the language set are handled alike.
        FcCharSetDestroy(characters);
        return ok;
    }
    case 'l': {
        FcLangSet *langs = FcLangSetCreate();
        // An empty value splits into one empty field, which is skipped, so it gives an empty
        // language set.
        for (const QByteArrayView lang : fieldsOf(text, '|'))
            if (!lang.isEmpty())
                ok = ok && FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>(terminated(lang, buffer)));
        ok = ok && FcPatternAddLangSet(p, object, langs);
        FcLangSetDestroy(langs);
        return ok;
    }
    default:
        return false;
    }
}

// Frees the patterns the list owns. A null one is possible, as read() appends a face before it
// checks that its pattern was made.
void destroyFaces(QList<Face> *faces)
{
    for (const Face &face : std::as_const(*faces))
        if (face.pattern)
            FcPatternDestroy(face.pattern);
    faces->clear();
}

} // namespace

// Files are written in the order given, and read() expects the same order. A file that yields no
// faces still gets its "F" line, because read() counts those lines against its list.
QByteArray describe(const QString &root, const QStringList &files)
{
    QByteArray out = kFormat + '\n';
    for (const QString &file : files) {
        out += "F\t" + escapedField(QDir(root).relativeFilePath(file).toUtf8()) + '\t'
            + QByteArray::number(QFileInfo(file).size()) + '\n';
        // Every face and named instance, as fontconfig reads a font folder.
        FcFontSet *set = FcFontSetCreate();
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(QFile::encodeName(file).constData()), uint(-1), nullptr,
                           nullptr, set);
        for (int f = 0; set && f < set->nfont; ++f) {
            const FcPattern *face = set->fonts[f];
            out += "P\n";
            FcPatternIter it;
            FcPatternIterStart(face, &it);
            if (!FcPatternIterIsValid(face, &it))
                continue;
            do {
                const char *object = FcPatternIterGetObject(face, &it);
                if (qstrcmp(object, FC_FILE) == 0)
                    continue;
                for (int i = 0; i < FcPatternIterValueCount(face, &it); ++i) {
                    FcValue value;
                    if (FcPatternIterGetValue(face, &it, i, &value, nullptr) != FcResultMatch)
                        continue;
                    const QByteArray text = valueText(value);
                    // Only a kind valueText() does not keep gives an empty text; an empty string
                    // value still has its "s" and tab, and is written.
                    if (!text.isEmpty())
                        out += "V\t" + QByteArray(object) + '\t' + text + '\n';
                }
            } while (FcPatternIterNext(face, &it));
        }
        if (set)
            FcFontSetDestroy(set);
    }
    return out;
}

// On success the caller owns the pattern of each face. `files` has to name the files the text was
// made from, in the same order, with the same paths relative to `root` and the same sizes.
bool read(const QByteArray &text, const QString &root, const QStringList &files, QList<Face> *faces)
{
    // Drops entries without destroying their patterns, so the list passed in should not own any.
    faces->clear();
    if (!text.startsWith(kFormat + '\n'))
        return false;
    const QDir rootDir(root);
    qsizetype file = -1;
    QByteArray path;
    // Two buffers, since the object name and the value have to be readable at the same time in one
    // addValue() call. They are reused from line to line.
    TextBuffer object, value;
    bool ok = true;
    for (qsizetype from = kFormat.size() + 1; ok && from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(from, end - from);
        from = end + 1;
        if (line.isEmpty())
            continue;
        const auto fields = fieldsOf(line, '\t');
        const QByteArrayView kind = fields.first();
        // The file test stops a value from landing on a face of the file before: after the second
        // "F" line the last face still has file 0 while `file` is 1, so a "V" line there fails
        // until a "P" line comes.
        if (kind == "V" && fields.size() == 4 && !faces->isEmpty() && faces->last().file == file) {
            // Object names have no escapes.
            ok = addValue(faces->last().pattern, terminated(fields.at(1), object), fields.at(2), fields.at(3), value);
        } else if (kind == "P" && fields.size() == 1 && file >= 0) {
            Face face;
            face.file = file;
            face.pattern = FcPatternCreate();
            // Appended before the checks, so that destroyFaces() also frees this pattern when
            // adding the path fails.
            faces->append(face);
            ok = face.pattern
                && FcPatternAddString(face.pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(path.constData()));
        } else if (kind == "F" && fields.size() == 3) {
            ++file;
            // The range test comes first, as it guards both uses of files.at(file) after it.
            ok = file < files.size()
                && unescapedField(fields.at(1).toByteArray()) == rootDir.relativeFilePath(files.at(file)).toUtf8()
                && fields.at(2).toByteArray().toLongLong() == QFileInfo(files.at(file)).size();
            // Kept for the "P" lines that follow: each face gets the path under the present
            // `root`, so the text holds good when the folder is moved as a whole.
            path = ok ? QFile::encodeName(rootDir.absoluteFilePath(files.at(file))) : QByteArray();
        } else {
            ok = false;
        }
    }
    // Catches a text that ends before all files were named. With no files, the format line alone
    // is enough and gives no faces.
    ok = ok && file + 1 == files.size();
    if (!ok) {
        destroyFaces(faces);
        return false;
    }
    for (Face &face : *faces) {
        FcPatternGetInteger(face.pattern, FC_INDEX, 0, &face.index);
        FcChar8 *family = nullptr;
        // The strings and the character set fetched here still belong to the pattern; the names
        // are copied into `families` and nothing is freed.
        for (int k = 0; FcPatternGetString(face.pattern, FC_FAMILY, k, &family) == FcResultMatch; ++k)
            face.families << QString::fromUtf8(reinterpret_cast<const char *>(family));
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(face.pattern, FC_CHARSET, 0, &characters) == FcResultMatch)
            face.characters = FcCharSetCount(characters);
    }
    return true;
}

} // namespace FontFaces
