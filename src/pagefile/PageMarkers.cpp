/*
 * Reads and edits the markers a page file carries in its own text: flags, title, publishing
 * extension, meta values, custom header code and named blocks. The readers load the file anew on
 * each call or search a text handed to them, and mostly answer a missing marker with an empty
 * text, 0 or false. The writers pass a lambda to editFile, which loads the text, lets the lambda
 * change it and stores it only if it differs. A true answer from a writer thus means that nothing
 * failed, not that something changed. Profile data in the old form is read, converted to named
 * blocks and removed by separate methods, in that order.
 */
#include "pagefile/PageMarkers.h"
#include "model/PageTextFile.h"
#include "edition/EditionSettings.h"
#include "platform/Logging.h"

#include <QLocale>
#include <functional>

namespace {

const QString kNull = QStringLiteral("(null)");

// The leading integer of a text, as a number field reads it: white space
// skipped, optional sign, digits; 0 when there are none.
int intValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // The wider type lets the range check come after the step: a value of at most INT_MAX times
    // ten plus nine still fits, so nothing overflows before the clamp.
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the limit to ASCII. "-42px" reads as -42.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
        ++i;
    }
    return int(negative ? -value : value);
}

bool fileContains(const QString &path, const QString &marker)
{
    // A null text stands for a file that could not be read, which counts as not holding the
    // marker.
    const QString text = PageTextFile::readText(path);
    return !text.isNull() && text.contains(marker);
}

// Reads a file, lets `edit` change its text and writes it back in its own
// encoding when the text changed. `eol` is the file's line end.
bool editFile(const QString &path, const std::function<void(QString &text, const QString &eol)> &edit)
{
    // The format is filled by the read and handed to the write, which is how encoding and line
    // ends survive an edit.
    QString text;
    PageTextFile::Format format;
    if (!PageTextFile::read(path, &text, &format)) {
        qCWarning(lcPageFile) << "Cannot read page file for a marker edit:" << path;
        return false;
    }
    const QString before = text;
    edit(text, PageTextFile::lineEndString(format.lineEnd));
    // An edit that changes nothing succeeds without touching the file on disk.
    if (text == before)
        return true;
    return PageTextFile::write(path, text, format);
}

bool endsWithLineEnd(const QString &text)
{
    if (text.isEmpty())
        return false;
    // A text ending in a line end splits into one more line that is empty and has no end of its
    // own. That extra line is what is looked for here.
    const QList<PageTextFile::Line> lines = PageTextFile::splitLines(text);
    return lines.size() > 1 && lines.last().text.isEmpty() && lines.last().end.isEmpty();
}

// Adds `line` as the new last line.
void appendLine(QString &text, const QString &line, const QString &eol)
{
    // The file keeps its habit at the end: "a" with a line end becomes "a", the new line and
    // another line end, while "a" alone gets a line end in between and none after.
    if (text.isEmpty())
        text = line;
    else if (endsWithLineEnd(text))
        text += line + eol;
    else
        text += eol + line;
}

// Every line end of a text in the given style.
QString withLineEnds(const QString &text, const QString &eol)
{
    const QList<PageTextFile::Line> lines = PageTextFile::splitLines(text);
    QString out;
    for (const PageTextFile::Line &line : lines) {
        out += line.text;
        // A last line without an end stays without one, so the conversion never lengthens a text
        // by a line.
        if (!line.end.isEmpty())
            out += eol;
    }
    return out;
}

// The value of the last scanned line holding `marker`, from after the marker,
// less `chop` characters; null when no line holds it.
QString metaValue(const QString &path, const QString &marker, int chop)
{
    const QString text = PageTextFile::readText(path);
    if (text.isNull())
        return QString();
    QString found;
    for (const QString &line : PageMarkers::scannedLines(text)) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        // There is no early exit, so a later line holding the marker overrides an earlier one.
        found = line.mid(at + marker.size());
        // The chop removes the characters that close the tag at the end of the line: a rest of 12
        // characters with a chop of 2 keeps the first 10. The tag must therefore be the last thing
        // on its line.
        found.chop(chop);
        // An empty value must not be null, because null tells the callers that no line held the
        // marker.
        if (found.isNull())
            found = QStringLiteral("");
    }
    return found;
}

} // namespace

// ------------------------------------------------------------------ lines

QStringList PageMarkers::scannedLines(const QString &text)
{
    QStringList out;
    // The views point into the scanned text, so each is copied into a string of its own before it
    // is kept.
    forEachScannedLine(text, [&out](QStringView line) {
        out.append(line.toString());
        return true;
    });
    return out;
}

void PageMarkers::forEachScannedLine(QStringView text, const std::function<bool(QStringView line)> &take)
{
    // A line end of two characters makes an empty line here, which counts
    // for nothing.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = PageTextFile::lineEnd(text, start);
        qsizetype i = start;
        while (i < end && text.at(i).isSpace())
            ++i;
        // Leading white space is dropped, trailing white space is kept, and blank lines are not
        // handed over. A false answer from take ends the scan.
        if (i < end && !take(text.sliced(i, end - i)))
            return;
        // Moving on by one character is enough even for a line end of two: the second one is then
        // met as an empty line and skipped.
        start = end + 1;
    }
}

QString PageMarkers::firstScannedLine(const QString &text)
{
    // Stays null when the text has no line with content, which grabPageTitle tells apart from a
    // real first line. Answering false stops the scan at once, so a long page is not read through.
    QString first;
    forEachScannedLine(text, [&first](QStringView line) {
        first = line.toString();
        return false;
    });
    return first;
}

// ---------------------------------------------------------- reading files

QString PageMarkers::grabSourceCode(const QString &path)
{
    return PageTextFile::readText(path);
}

QString PageMarkers::grabEncodingType(const QString &path)
{
    const QString value = metaValue(path, kContentTypeMeta, 4);
    // UTF-8 is the answer both for an unreadable file and for a page without the tag. A tag with
    // an empty value gives an empty text instead.
    return value.isNull() ? QStringLiteral("UTF-8") : value;
}

// Pages saved by earlier versions mark an unset description or keyword
// list with the null marker: it is no text of the user's.
QString PageMarkers::grabMetaKeywords(const QString &path)
{
    const QString value = metaValue(path, kKeywordsMeta, 2);
    return value.isNull() || value == kNull ? QStringLiteral("") : value;
}

QString PageMarkers::grabMetaDescription(const QString &path)
{
    const QString value = metaValue(path, kDescriptionMeta, 2);
    return value.isNull() || value == kNull ? QStringLiteral("") : value;
}

QString PageMarkers::grabCustomHeaderCode(const QString &path)
{
    const QString text = PageTextFile::readText(path);
    if (text.isNull())
        return QStringLiteral("");
    const QStringList lines = PageTextFile::lineTexts(text);
    int count = 0;
    // The marker line carries the number of code lines that follow it, and it must start in the
    // first column. If there are several, the last one sets the count.
    for (const QString &line : lines)
        if (line.startsWith(kCustomHeaderCode)) {
            QString rest = line.mid(kCustomHeaderCode.size());
            // Drops the three characters that close the comment, which leaves just the number.
            rest.chop(3);
            count = intValue(rest);
        }
    if (count < 1)
        return QStringLiteral("");
    const QString exact = QStringLiteral("<!--Custom Header Code:%1-->").arg(count);
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i) == exact)
            start = i;
    const QStringList code = lines.mid(start + 1, count);
    return code.join(u'\n');
}

QString PageMarkers::grabPublishExt(const QString &path)
{
    const QString text = PageTextFile::readText(path);
    if (text.isNull())
        return QStringLiteral("");
    return decodeMarkerValue(grabMiddleString(kPublishExtStart, kPublishExtEnd, text));
}

bool PageMarkers::isBootStrapBeingUsed(const QString &path) { return fileContains(path, kBootstrapCss); }
// These flags are 1 or 0, the same values applyFlagMarker takes. The marker counts wherever it
// stands in the text, and an unreadable file answers 0.
int PageMarkers::grabBaseTemplateStatusFlag(const QString &path) { return fileContains(path, kUseBaseTemplate) ? 1 : 0; }
int PageMarkers::grabDuplicateBaseTemplateStatusFlag(const QString &path)
{
    return fileContains(path, kBaseTemplateDuplicated) ? 1 : 0;
}
int PageMarkers::grabInheritMetadataFlag(const QString &path) { return fileContains(path, kInheritMetadata) ? 1 : 0; }
int PageMarkers::grabInheritCustomHeadercodeFlag(const QString &path)
{
    return fileContains(path, kInheritCustomHeader) ? 1 : 0;
}
int PageMarkers::grabRotateCanvas90Flag(const QString &path) { return fileContains(path, kRotateCanvas90) ? 1 : 0; }

// ---------------------------------------------------------- reading texts

bool PageMarkers::grabCenterFlag(QStringView text) { return text.contains(kCenteredContent); }
bool PageMarkers::grabManualPageWidthFlag(QStringView text) { return text.contains(kManualViewPort); }

QString PageMarkers::grabMiddleString(const QString &start, const QString &end, QStringView text)
{
    const qsizetype a = text.indexOf(start);
    if (a < 0)
        return QStringLiteral("");
    const qsizetype from = a + start.size();
    // The end is searched only behind the start, so the first one after it closes the value: with
    // "[" and "]" the text "x]y[a]b]" gives "a". An empty answer may mean an empty value or a
    // missing marker.
    const qsizetype b = text.indexOf(end, from);
    if (b < 0)
        return QStringLiteral("");
    return text.mid(from, b - from).toString();
}

QString PageMarkers::grabPageTitle(const QString &text)
{
    return grabPageTitle(text, EditionSettings::shared().usesPageTitles);
}

QString PageMarkers::grabPageTitle(const QString &text, bool usesPageTitles)
{
    if (!usesPageTitles)
        return QStringLiteral("");
    const QString marked = decodeMarkerValue(grabMiddleString(kPageTitleStart, kPageTitleEnd, text));
    // A title in the newer marker wins, and one that holds the null marker counts as no title
    // without a look at the old form. Only an empty or missing marker leads on to the first line.
    if (!marked.isEmpty())
        return marked == kNull ? QStringLiteral("") : marked;
    const QString first = firstScannedLine(text);
    if (first.isNull())
        return QStringLiteral("");
    // The old form: the title alone in a comment on the first line.
    if (!first.startsWith(QLatin1String("<!--")) || first.size() < 7)
        return QStringLiteral("");
    // Four characters open the comment and three close it, which is why the check above asks for
    // at least seven. What remains between them is the title.
    QString title = first.mid(4);
    title.chop(3);
    return title == kNull ? QStringLiteral("") : title;
}

bool PageMarkers::oldRvaprofileFlag(const QString &text)
{
    // In the old profile form the opening comment sign stands alone on its line. If a title
    // follows it on the same line, it is the old title form instead.
    return firstScannedLine(text) == QLatin1String("<!--");
}

Person PageMarkers::grabOldRvaprofileData(const QString &text)
{
    Person record;
    const qsizetype end = text.indexOf(QLatin1String("-->"));
    // Without the closing comment sign there is no record to trust, so a default one is returned.
    if (end < 0)
        return record;
    // Blank lines are dropped by the scan, so the fields are found by position only if an unset
    // one was written as the null marker and not left blank. Index 0 is the opening comment sign,
    // and the data starts at 1.
    const QStringList lines = scannedLines(text.left(end));
    auto field = [&](int i) -> QString {
        if (i >= lines.size() || lines.at(i) == kNull)
            return QStringLiteral("");
        return lines.at(i);
    };
    record.firstName = field(1);
    record.lastName = field(2);
    record.chartNumber = field(3);
    record.age = field(4);
    // A missing or unset field reads as empty text, which intValue turns into 0.
    record.genderFlag = intValue(field(5));
    record.birthDate = field(6);
    record.phoneNumber = field(7);
    record.email = field(8);
    return record;
}

QString PageMarkers::grabPageTitleFromRvmprofile(const Person &record)
{
    QString title = QStringLiteral("%1 %2").arg(record.firstName, record.lastName);
    if (!record.chartNumber.isEmpty())
        title += u' ' + record.chartNumber;
    return title;
}

// ----------------------------------------------------------------- writing

bool PageMarkers::applyPageTitle(const QString &path, const QString &title)
{
    const QString marker = generatePageTitleMarker(title);
    return editFile(path, [&](QString &text, const QString &eol) {
        QList<PageTextFile::Line> lines = PageTextFile::splitLines(text);
        // The search runs from the end upward and stops at the first hit, so one marker line is
        // replaced and any others stay as they are.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QString trimmed = lines[i].text.trimmed();
            if (trimmed.startsWith(kPageTitleStart)) {
                // Keep the line's indentation.
                const qsizetype indent = lines[i].text.indexOf(kPageTitleStart);
                // Everything after the indentation is replaced, so other text behind the old
                // marker on that line goes with it. The line's own end is stored separately and
                // stays.
                lines[i].text = lines[i].text.left(indent) + marker;
                text = PageTextFile::joinLines(lines);
                return;
            }
        }
        appendLine(text, marker, eol);
    });
}

bool PageMarkers::applyPublishingExt(const QString &path, const QString &extension)
{
    const QString marker = kPublishExtStart + encodeMarkerValue(extension) + kPublishExtEnd;
    // Unlike the title, the extension is only updated, never added: a file without this marker is
    // left as it is and the answer is still true.
    return editFile(path, [&](QString &text, const QString &) {
        QList<PageTextFile::Line> lines = PageTextFile::splitLines(text);
        bool changed = false;
        for (PageTextFile::Line &line : lines) {
            const qsizetype a = line.text.indexOf(kPublishExtStart);
            if (a < 0)
                continue;
            // Only the marker itself is replaced; anything else on its line stays.
            const qsizetype b = line.text.indexOf(kPublishExtEnd, a + kPublishExtStart.size());
            // If the end of the marker is missing on its line, the rest of the line is taken as
            // part of the old marker.
            const qsizetype stop = b < 0 ? line.text.size() : b + kPublishExtEnd.size();
            line.text = line.text.left(a) + marker + line.text.mid(stop);
            changed = true;
        }
        if (changed)
            text = PageTextFile::joinLines(lines);
    });
}

bool PageMarkers::applyFlagMarker(const QString &path, const QString &marker, int flag)
{
    return editFile(path, [&](QString &text, const QString &eol) {
        // Only 1 sets the marker, any other value removes it. Setting it twice adds it once.
        if (flag == 1) {
            if (!text.contains(marker))
                appendLine(text, marker, eol);
            return;
        }
        if (!text.contains(marker))
            return;
        QList<PageTextFile::Line> lines = PageTextFile::splitLines(text);
        QList<PageTextFile::Line> kept;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const PageTextFile::Line &line = lines.at(i);
            if (line.text.trimmed() == marker) {
                // A marker line at the very end gave up the line end before it.
                if (line.end.isEmpty() && !kept.isEmpty() && i == lines.size() - 1)
                    kept.last().end.clear();
                // Skipping the line drops its line end as well, so no empty line remains. This
                // undoes appendLine in both its forms, with and without a line end at the end of
                // the file.
                continue;
            }
            PageTextFile::Line copy = line;
            // Where the marker shares its line with other text, only the marker is cut out.
            copy.text.remove(marker);
            kept.append(copy);
        }
        // A file that held nothing but the marker becomes one empty line, that is, an empty text.
        if (kept.isEmpty())
            kept.append({QString(), QString()});
        text = PageTextFile::joinLines(kept);
    });
}

bool PageMarkers::applyBaseTemplate(const QString &path, int flag) { return applyFlagMarker(path, kUseBaseTemplate, flag); }
bool PageMarkers::applyDuplicateBaseTemplateFlag(const QString &path, int flag)
{
    return applyFlagMarker(path, kBaseTemplateDuplicated, flag);
}
bool PageMarkers::applyInheritMetadata(const QString &path, int flag) { return applyFlagMarker(path, kInheritMetadata, flag); }
bool PageMarkers::applyInheritCustomHeaderCode(const QString &path, int flag)
{
    return applyFlagMarker(path, kInheritCustomHeader, flag);
}
bool PageMarkers::applyRotateCanvas90(const QString &path, int flag) { return applyFlagMarker(path, kRotateCanvas90, flag); }

bool PageMarkers::appendStringToFile(const QString &path, const QString &addition)
{
    return editFile(path, [&](QString &text, const QString &eol) {
        // Two line ends put a blank line before the addition if the text does not end in one
        // itself. The addition takes on the file's line ends so that they are not mixed.
        text += eol + eol + withLineEnds(addition, eol);
    });
}

bool PageMarkers::removeOldRvaprofileStringFromFile(const QString &path)
{
    return editFile(path, [&](QString &text, const QString &) {
        // Everything up to and including the first closing comment sign goes, whatever it holds.
        // Callers should make sure with oldRvaprofileFlag that the file starts with the old
        // record, and read it first, as it is gone afterwards.
        const qsizetype end = text.indexOf(QLatin1String("-->"));
        if (end >= 0)
            text.remove(0, end + 3);
    });
}

// ------------------------------------------------------------ named blocks

QString PageMarkers::grabNamedBlockValue(const QString &text, const QString &name, bool *found)
{
    const QString start = generateStartString(name);
    const QString end = generateEndString(name);
    const qsizetype a = text.indexOf(start);
    const qsizetype b = a < 0 ? -1 : text.indexOf(end, a + start.size());
    // The returned text is empty both for an empty block and for a missing one, so a caller who
    // needs the difference has to pass found.
    if (found)
        *found = b >= 0;
    if (b < 0)
        return QStringLiteral("");
    // The value lies between the two markers: with the start marker at 10 and 8 characters long,
    // and the end marker at 25, it is the 7 characters from 18.
    const QString raw = text.mid(a + start.size(), b - a - start.size());
    return decodeMarkerValue(withLineEnds(raw, QStringLiteral("\n")));
}

bool PageMarkers::applyNamedBlockValue(const QString &path, const QString &name, const QString &value)
{
    return editFile(path, [&](QString &text, const QString &eol) {
        const QString start = generateStartString(name);
        const QString end = generateEndString(name);
        // Encoding comes first and the file's line ends last. grabNamedBlockValue undoes this in
        // reverse order, first the line ends and then the encoding, so a value comes back with
        // plain newlines.
        const QString stored = withLineEnds(encodeMarkerValue(value, true), eol);
        const qsizetype a = text.indexOf(start);
        const qsizetype b = a < 0 ? -1 : text.indexOf(end, a + start.size());
        if (b >= 0) {
            // Only the text between the markers changes, so the block keeps its place in the file.
            // Without a complete pair of markers a new block is appended below.
            text.replace(a + start.size(), b - a - start.size(), stored);
            return;
        }
        text += eol + eol + start + stored + end;
    });
}

bool PageMarkers::removeNamedBlock(const QString &path, const QString &name)
{
    return editFile(path, [&](QString &text, const QString &eol) {
        const QString start = generateStartString(name);
        const QString end = generateEndString(name);
        const qsizetype a = text.indexOf(start);
        const qsizetype b = a < 0 ? -1 : text.indexOf(end, a + start.size());
        // A start without an end is not a block. Nothing is cut then, since it would be unknown
        // where to stop.
        if (b < 0)
            return;
        const qsizetype stop = b + end.size();
        QString before = text.left(a);
        QString after = text.mid(stop);
        if (after.isEmpty() && before.endsWith(eol + eol)) {
            // The exact inverse of an appended block.
            before.chop(2 * eol.size());
        } else if ((before.isEmpty() || before.endsWith(eol)) && after.startsWith(eol)) {
            // The block had its lines to itself, so one line end goes with it and no extra empty
            // line is left. A block in the middle of a line is cut out without touching any line
            // end.
            after.remove(0, eol.size());
        }
        text = before + after;
    });
}

QString PageMarkers::convertRvaprofileDataToNew(const Person &record, const QDate &today)
{
    // The month name follows the default locale, so the note is dated in the user's language.
    const QString date = QLocale().toString(today, QStringLiteral("MMM dd yyyy"));
    // Age and birth date were free text in the old record, so they go into the notes for the user
    // to sort out. Their values are filled in by a single arg call, which leaves a percent sign
    // inside one of them alone.
    const QList<QPair<QString, QString>> blocks = {
        {QStringLiteral("Owner First Name"), record.firstName},
        {QStringLiteral("Owner Last Name"), record.lastName},
        {QStringLiteral("Owner Email"), record.email},
        {QStringLiteral("Owner Home Phone Number"), record.phoneNumber},
        {QStringLiteral("Pet Chart Number"), record.chartNumber},
        {QStringLiteral("Pet Sex"), QString::number(record.genderFlag)},
        {QStringLiteral("Birth Date Status"), QStringLiteral("1")},
        {QStringLiteral("Notes"),
         QStringLiteral("Additional data from profile (transferred on %1), please review and update:\nAge: %2\nBirth Date: %3")
             .arg(date, record.age, record.birthDate)},
    };
    QString out;
    // Each block brings its own blank line in front, so the result starts with two newlines. They
    // are plain ones, which appendStringToFile converts to the file's style.
    for (const auto &block : blocks)
        out = out + QStringLiteral("\n\n") + generateFullString(block.second, block.first);
    return out;
}

// -------------------------------------------------------------- substrings

QString PageMarkers::zibSubstringToIndex(const QString &string, qsizetype n)
{
    // Compared as unsigned: a negative n is larger than any length.
    if (n >= 0 && n < string.size())
        return string.left(n);
    // An index at or past the end gives the whole string. With zibSubstringFromIndex, which gives
    // nothing in that case, the two halves always add up: "abcd" splits into "ab" and "cd" at 2,
    // and into "abcd" and an empty text at 9.
    return string;
}

QString PageMarkers::zibSubstringFromIndex(const QString &string, qsizetype n)
{
    if (n >= 0 && n < string.size())
        return string.mid(n);
    return QStringLiteral("");
}
