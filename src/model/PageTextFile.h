#pragma once
// PageTextFile: page files, part files and marker edits as text.
//
// New text files are written as ASCII when the whole text allows, else as
// UTF-16 (little-endian, with byte-order mark). A file that is edited keeps
// its own encoding (ASCII, UTF-8, UTF-16 in either byte order with or without
// mark) and its own line ends, line by line; only text that the encoding
// cannot carry moves an ASCII file to UTF-16.
#include <QList>
#include <QString>
#include <QStringList>

class PageTextFile
{
public:
    enum class Encoding { Ascii, Utf8, Utf16LE, Utf16BE, Latin1 };
    enum class LineEnd { LF, CRLF, CR };

    // One line and the line end that closed it (empty for the last line
    // when the text does not end with a line end).
    struct Line
    {
        QString text;
        QString end;
    };

    // How a file was stored, so it can be written back the same way.
    struct Format
    {
        Encoding encoding = Encoding::Ascii;
        bool byteOrderMark = false;
        LineEnd lineEnd = LineEnd::LF; // the first line end of the file
    };

    // The largest page, part or style file read, in bytes: a page beyond it
    // is refused before its text and objects take the memory (a hand-made
    // page of hundreds of megabytes would need gigabytes to open).
    static constexpr qint64 kMaxTextBytes = qint64(32) << 20;
    // True when the file at `path` is larger than kMaxTextBytes.
    static bool isTooLarge(const QString &path);
    // The message that refuses such a page, naming it.
    static QString tooLargeMessage(const QString &pageName, const QString &path);

    // Reads a file; false when it cannot be read or is larger than
    // kMaxTextBytes. An empty file reads as empty text in ASCII.
    static bool read(const QString &path, QString *text, Format *format = nullptr);
    // Text of a file, or a null string when it cannot be read.
    static QString readText(const QString &path);
    // Whether the file reads as exactly `text`, compared as it is read;
    // false when it cannot be read or is larger than kMaxTextBytes.
    static bool holdsText(const QString &path, const QString &text);

    // Decodes bytes as stored in a page file.
    static QString decode(const QByteArray &bytes, Format *format = nullptr);
    // Encodes text in a format; an ASCII or Latin-1 format that cannot
    // carry the text gives UTF-16 with mark, and `format` says so.
    static QByteArray encode(const QString &text, Format *format);

    // Writes text in the given format, replacing the file atomically.
    static bool write(const QString &path, const QString &text, const Format &format);
    // Writes a new text: ASCII when the text allows, else UTF-16.
    static bool writeNew(const QString &path, const QString &text);

    // The text's line end as a string ("\n", "\r\n" or "\r").
    static QString lineEndString(LineEnd end);
    // The first line end in a text (LF when there is none).
    static LineEnd detectLineEnd(const QString &text);

    // Splits at CR LF, LF, CR and the Unicode line and paragraph separators,
    // keeping each line's own end, so that joinLines(splitLines(t)) == t.
    static QList<Line> splitLines(const QString &text);
    // Where the line that goes on at `from` ends: the index of its line end,
    // or the text's size.
    static qsizetype lineEnd(QStringView text, qsizetype from);
    static QString joinLines(const QList<Line> &lines);
    // The lines alone.
    static QStringList lineTexts(const QString &text);
};
