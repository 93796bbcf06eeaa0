/*
 * Checks that marker edits in HTML pages change nothing but the marker, and that page text
 * survives the way to disk and back. A Fixture is turned into text by pageText and into bytes by
 * bytesOf; the edits under test work on a file holding those bytes, and the result is decoded
 * again and searched. Further tests pin the readers on hand-written pages, the conversion of old
 * record comments to named blocks, and the byte codec itself. Each test that needs files has its
 * own temporary folder, so no test relies on what another one wrote.
 */
#include <gtest/gtest.h>
#include "PageFileTestUtil.h"
#include "pagefile/PageMarkers.h"
#include "model/PageTextFile.h"

#include <QTemporaryDir>
#include <functional>

using namespace pagefiletest;

namespace {

// One way a page can lie on disk. The edits must hand back the same line end, encoding and byte
// order mark that they found, so a new combination is tested by adding one entry to the list
// below.
struct Fixture
{
    const char *name;
    QString eol;
    PageTextFile::Encoding encoding;
    bool mark;
    // When false, the last line has no line end. An edit that appends a line then has to add a
    // break first, and its undo has to take that break away again.
    bool trailingEol;
};

const QList<Fixture> &fixtures()
{
    // Built on the first call and shared by later ones, which is why a reference can be returned.
    static const QList<Fixture> list = {
        {"LF", "\n", PageTextFile::Encoding::Ascii, false, true},
        {"CR LF", "\r\n", PageTextFile::Encoding::Ascii, false, true},
        {"CR", "\r", PageTextFile::Encoding::Ascii, false, false},
        {"UTF-16 LE with mark, CR LF", "\r\n", PageTextFile::Encoding::Utf16LE, true, true},
        {"UTF-16 BE with mark, LF", "\n", PageTextFile::Encoding::Utf16BE, true, false},
        {"UTF-8, LF", "\n", PageTextFile::Encoding::Utf8, false, true},
    };
    return list;
}

QString pageText(const Fixture &f)
{
    // The page already holds a publish extension marker and no title, template or rotate marker.
    // So one edit has to replace a marker in place while others have to add theirs, and the count
    // of comment openers further down tells the two apart.
    QStringList lines = {"<html><head>",
                         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />",
                         "<meta name=\"keywords\" content=\"shop, garden\">",
                         "<!--PUBLISHEXTSTART==html==PUBLISHEXTEND-->",
                         "</head><body>"};
    // Without a character outside ASCII, the bytes of the UTF-8 fixture, which has no mark, would
    // be the same as those of an ASCII file, and decoding could not report UTF-8.
    if (f.encoding != PageTextFile::Encoding::Ascii)
        lines.append(QString::fromUtf8("<p>Grüße, Ελλάδα</p>"));
    lines.append("</body></html>");
    QString text = lines.join(f.eol);
    // join puts the line end between lines and not after the last one, so a closing line end has
    // to be added here.
    if (f.trailingEol)
        text += f.eol;
    return text;
}

QByteArray bytesOf(const Fixture &f, const QString &text)
{
    // encode takes the format by pointer and may change it, as when ASCII cannot hold the text. A
    // fresh Format on each call keeps such a change out of the fixture.
    PageTextFile::Format format;
    format.encoding = f.encoding;
    format.byteOrderMark = f.mark;
    return PageTextFile::encode(text, &format);
}

// Every line end of the decoded text is the fixture's own.
bool lineEndsAreAll(const QString &text, const QString &eol)
{
    for (const PageTextFile::Line &line : PageTextFile::splitLines(text))
        if (!line.end.isEmpty() && line.end != eol)
            return false;
    return true;
}

} // namespace

TEST(PageMarkers, EditsKeepEncodingAndLineEndsAndAreIdempotent)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Home.html";
    // These titles hold what could break a marker: the end of a comment, the marker's own closing
    // text, line breaks and a percent sign. "Line\r\nbreak" has to read back unchanged while an LF
    // page still shows LF ends alone, so a break in a title cannot be stored raw. The last title
    // has a character outside ASCII and forces ASCII pages to widen.
    const QStringList titles = {"Home", "Tricky --> title", "Two\nlines", "Line\r\nbreak", "100% <sure>",
                                "==PAGETITLEEND-->", QString::fromUtf8("Über uns")};

    // An edit is carried as functions so that one loop can run them all: apply runs twice, check
    // gets the decoded text after the first run, and undo is run where it is set.
    struct Edit
    {
        const char *name;
        std::function<bool()> apply;
        std::function<void(const QString &text)> check;
        std::function<bool()> undo; // brings back the original file, or null
    };
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const QByteArray original = bytesOf(f, pageText(f));
        QList<Edit> edits;
        // Both functions run after this loop has ended, so each keeps its own copy of the title.
        // The path is held by reference and outlives them.
        for (const QString &title : titles)
            edits.append({"title", [&, title] { return PageMarkers::applyPageTitle(path, title); },
                          [title](const QString &text) {
                              EXPECT_EQ(PageMarkers::grabPageTitle(text, true), title);
                          },
                          nullptr});
        edits.append({"publish extension", [&] { return PageMarkers::applyPublishingExt(path, "php"); },
                      [&](const QString &) { EXPECT_EQ(PageMarkers::grabPublishExt(path), "php"); }, nullptr});
        // Besides the flag, the marker is counted: after two runs of apply a count of 1 shows that
        // switching on twice does not add a second marker.
        edits.append({"base template on", [&] { return PageMarkers::applyBaseTemplate(path, 1); },
                      [&](const QString &text) {
                          EXPECT_EQ(PageMarkers::grabBaseTemplateStatusFlag(path), 1);
                          EXPECT_EQ(text.count(PageMarkers::kUseBaseTemplate), 1);
                      },
                      [&] { return PageMarkers::applyBaseTemplate(path, 0); }});
        edits.append({"rotate canvas on", [&] { return PageMarkers::applyRotateCanvas90(path, 1); },
                      [&](const QString &) { EXPECT_EQ(PageMarkers::grabRotateCanvas90Flag(path), 1); },
                      [&] { return PageMarkers::applyRotateCanvas90(path, 0); }});
        // The value has a line break and the end of a comment in it. It must read back with "\n"
        // in every fixture, also where the page itself uses CR LF or CR.
        edits.append({"named block",
                      [&] { return PageMarkers::applyNamedBlockValue(path, "Notes", "Age: 3\nSays --> hi"); },
                      [&](const QString &text) {
                          bool found = false;
                          EXPECT_EQ(PageMarkers::grabNamedBlockValue(text, "Notes", &found), "Age: 3\nSays --> hi");
                          EXPECT_TRUE(found);
                      },
                      [&] { return PageMarkers::removeNamedBlock(path, "Notes"); }});
        for (const Edit &edit : edits) {
            SCOPED_TRACE(edit.name);
            // Every edit starts from the original bytes. Without this reset the markers of earlier
            // edits would add up and the counts below would be wrong.
            ASSERT_TRUE(put(path, original));
            ASSERT_TRUE(edit.apply());
            // The state after the first run is kept, since it serves both as the measure for the
            // second run and as the input of all checks that follow.
            const QByteArray once = testsupport::readFile(path);
            ASSERT_TRUE(edit.apply());
            EXPECT_EQ(testsupport::readFile(path), once) << "editing twice differs from editing once";

            PageTextFile::Format format;
            const QString text = PageTextFile::decode(once, &format);
            // An ASCII file that must carry other characters becomes UTF-16.
            const bool widened = f.encoding == PageTextFile::Encoding::Ascii
                && once.startsWith("\xff\xfe");
            // Of the edits above, just the title "Über uns" brings a character outside ASCII. The
            // file then starts with the UTF-16 LE mark, so the fixture's encoding and mark no
            // longer apply; the two bytes looked for are Ü in UTF-8.
            if (widened) {
                EXPECT_EQ(format.encoding, PageTextFile::Encoding::Utf16LE);
                EXPECT_TRUE(text.contains(QString::fromUtf8("\xc3\x9c")));
            } else {
                EXPECT_EQ(format.encoding, f.encoding);
                EXPECT_EQ(format.byteOrderMark, f.mark);
            }
            EXPECT_TRUE(lineEndsAreAll(text, f.eol));
            // The page itself is untouched around the marker.
            EXPECT_TRUE(text.contains("</body></html>"));
            EXPECT_TRUE(text.contains("<meta name=\"keywords\" content=\"shop, garden\">"));
            // The fixture page has one comment opener, the publish extension marker. A title edit
            // must give 1 + 1 = 2, while the publish extension edit must stay at 1 because it
            // replaces. A named block does not count, as it opens with "<!====".
            EXPECT_EQ(text.count("<!--"), pageText(f).count("<!--") + (text.contains("PAGETITLESTART") ? 1 : 0)
                                              + (text.contains("<!--USE BASE") ? 1 : 0)
                                              + (text.contains("<!--ROTATE") ? 1 : 0));
            edit.check(text);
            // The comparison is on bytes, so it also catches a lost mark, a changed encoding or a
            // line end left over after the marker is gone.
            if (edit.undo) {
                ASSERT_TRUE(edit.undo());
                EXPECT_EQ(testsupport::readFile(path), original) << "on and off again does not give the file back";
            }
        }
        // A second title edit replaces the first; nothing grows.
        ASSERT_TRUE(put(path, original));
        // Both titles have 11 characters, all ASCII. The file size can therefore stay the same
        // only if the second title takes the room of the first and nothing is left behind.
        ASSERT_TRUE(PageMarkers::applyPageTitle(path, "First\ntitle"));
        const qint64 size = QFileInfo(path).size();
        ASSERT_TRUE(PageMarkers::applyPageTitle(path, "Other\ntitle"));
        EXPECT_EQ(QFileInfo(path).size(), size);
        EXPECT_EQ(PageMarkers::grabPageTitle(PageTextFile::readText(path), true), "Other\ntitle");
    }
}

TEST(PageMarkers, ReadingOperations)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.html";
    const QString page = "<html><head>\r\n"
                         "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\r\n"
                         "<meta name=\"keywords\" content=\"a, b\">\r\n"
                         "<meta name=\"description\" content=\"The shop\">\r\n"
                         "<!--Custom Header Code:2-->\r\n"
                         "<script>one</script>\r\n"
                         "<script>two</script>\r\n"
                         "<link href=\"css/bootstrap.min.css\">\r\n"
                         "<!--PUBLISHEXTSTART==php==PUBLISHEXTEND-->\r\n"
                         "<!--INHERIT METADATA-->\r\n"
                         "</head></html>";
    // writeNew is called on this same path again further down and must then replace the earlier
    // content, since the readers there are expected to see just the new text.
    ASSERT_TRUE(PageTextFile::writeNew(path, page));
    EXPECT_EQ(PageMarkers::grabEncodingType(path), "UTF-8");
    EXPECT_EQ(PageMarkers::grabMetaKeywords(path), "a, b");
    EXPECT_EQ(PageMarkers::grabMetaDescription(path), "The shop");
    // The number in the marker says how many lines after it belong to the header code. Here it is
    // 2, so the two script lines are taken and the link line is not. They come back joined by "\n"
    // although the page uses CR LF.
    EXPECT_EQ(PageMarkers::grabCustomHeaderCode(path), "<script>one</script>\n<script>two</script>");
    EXPECT_EQ(PageMarkers::grabPublishExt(path), "php");
    EXPECT_TRUE(PageMarkers::isBootStrapBeingUsed(path));
    EXPECT_EQ(PageMarkers::grabInheritMetadataFlag(path), 1);
    EXPECT_EQ(PageMarkers::grabInheritCustomHeadercodeFlag(path), 0);
    // Unlike the header code, the source code keeps the CR LF ends of the file as they are.
    EXPECT_EQ(PageMarkers::grabSourceCode(path), page);

    ASSERT_TRUE(PageTextFile::writeNew(path, "<!--Custom Header Code:0-->\nx\n"));
    // A count of 0 means no header code, even though a line follows the marker.
    EXPECT_EQ(PageMarkers::grabCustomHeaderCode(path), "");
    // An earlier version's marker of an unset value is no keyword or description.
    ASSERT_TRUE(PageTextFile::writeNew(path, "<meta name=\"keywords\" content=\"(null)\">\n"
                                             "<meta name=\"description\" content=\"(null)\">\n"));
    EXPECT_EQ(PageMarkers::grabMetaKeywords(path), "");
    EXPECT_EQ(PageMarkers::grabMetaDescription(path), "");
    // Missing files read as no text.
    const QString missing = dir.path() + "/missing.html";
    EXPECT_EQ(PageMarkers::grabEncodingType(missing), "UTF-8");
    EXPECT_EQ(PageMarkers::grabMetaKeywords(missing), "");
    EXPECT_EQ(PageMarkers::grabBaseTemplateStatusFlag(missing), 0);
    // A null QString also compares equal to "", so the checks above accept either. Here null is
    // required, which lets a caller tell a missing file from an empty one.
    EXPECT_TRUE(PageMarkers::grabSourceCode(missing).isNull());

    // Titles: the marker, the old first-line comment, and editions without titles.
    EXPECT_EQ(PageMarkers::grabPageTitle("<!--My Page-->\n<html>", true), "My Page");
    EXPECT_EQ(PageMarkers::grabPageTitle("<!--My Page-->\n<html>", false), "");
    EXPECT_EQ(PageMarkers::grabPageTitle("x\n<!--PAGETITLESTART==(null)==PAGETITLEEND-->", true), "");
    EXPECT_EQ(PageMarkers::grabPageTitle("<!--ab", true), "");
    // The end mark is looked for after the start mark. The "]" at the very beginning is passed
    // over, and the result is "inside".
    EXPECT_EQ(PageMarkers::grabMiddleString("[", "]", "] before [inside]"), "inside");
    EXPECT_EQ(PageMarkers::grabMiddleString("[", "]", "no end ["), "");
    EXPECT_TRUE(PageMarkers::grabCenterFlag("#content{position:relative;width:900px}"));
    EXPECT_TRUE(PageMarkers::grabManualPageWidthFlag("<!---manual view port calculation--->"));

    EXPECT_EQ(PageMarkers::zibSubstringToIndex("abc", 3), "abc");
    EXPECT_EQ(PageMarkers::zibSubstringToIndex("abc", 2), "ab");
    // An index of -1, the value QString::indexOf gives for no match, keeps the whole text here.
    // The function that cuts from an index returns nothing for it, so the two are not mirror
    // images.
    EXPECT_EQ(PageMarkers::zibSubstringToIndex("abc", -1), "abc");
    EXPECT_EQ(PageMarkers::zibSubstringFromIndex("abc", 3), "");
    EXPECT_EQ(PageMarkers::zibSubstringFromIndex("abc", 1), "bc");
    EXPECT_EQ(PageMarkers::zibSubstringFromIndex("abc", -1), "");
}

TEST(PageMarkers, TitleLinesAndUnreadableFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.html";
    ASSERT_TRUE(PageTextFile::writeNew(path, "<html>\n</html>"));
    ASSERT_TRUE(PageMarkers::applyPageTitle(path, "Home"));
    // A page without a title marker gets one as a new last line. The missing break after "</html>"
    // is added first, and the file still ends without a line end.
    EXPECT_EQ(PageTextFile::readText(path), "<html>\n</html>\n<!--PAGETITLESTART==Home==PAGETITLEEND-->");
    ASSERT_TRUE(PageTextFile::writeNew(path, "<!--PAGETITLESTART==A==PAGETITLEEND-->\nx\n"
                                             "<!--PAGETITLESTART==B==PAGETITLEEND-->\n"));
    ASSERT_TRUE(PageMarkers::applyPageTitle(path, "C"));
    // With two title markers in a page the last one is replaced and the first one stays: A is kept
    // and B becomes C.
    EXPECT_EQ(PageTextFile::readText(path), "<!--PAGETITLESTART==A==PAGETITLEEND-->\nx\n"
                                            "<!--PAGETITLESTART==C==PAGETITLEEND-->\n");

    // The publish extension marker is replaced where it stands; the rest of
    // its line stays.
    ASSERT_TRUE(PageTextFile::writeNew(path, "<head><!--PUBLISHEXTSTART==html==PUBLISHEXTEND--><title>t</title>\n"));
    ASSERT_TRUE(PageMarkers::applyPublishingExt(path, "php"));
    EXPECT_EQ(PageTextFile::readText(path), "<head><!--PUBLISHEXTSTART==php==PUBLISHEXTEND--><title>t</title>\n");

    // An edit of a file that cannot be read writes nothing.
    const QString missing = dir.path() + "/missing.html";
    EXPECT_FALSE(PageMarkers::applyPageTitle(missing, "x"));
    EXPECT_FALSE(PageMarkers::applyBaseTemplate(missing, 1));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(PageMarkers, OldRecordPagesConvertToNamedBlocks)
{
    // The values have no names and count by their place: first name, last name, chart number, age,
    // gender, birth date, phone number, email. The "(null)" in seventh place stands for a phone
    // number that was not set and must read as empty.
    const QString old = "<!--\nAnna\nBerg\nC-17\n4\n1\n2019-03-02\n(null)\nanna@example.org\n-->\n<html></html>";
    EXPECT_TRUE(PageMarkers::oldRvaprofileFlag(old));
    // The comment has to open on the first line. The same comment on the second line does not make
    // a page an old record.
    EXPECT_FALSE(PageMarkers::oldRvaprofileFlag("<html>\n<!--\n-->"));
    const Person r = PageMarkers::grabOldRvaprofileData(old);
    EXPECT_EQ(r.firstName, "Anna");
    EXPECT_EQ(r.lastName, "Berg");
    EXPECT_EQ(r.chartNumber, "C-17");
    EXPECT_EQ(r.age, "4");
    EXPECT_EQ(r.genderFlag, 1);
    EXPECT_EQ(r.birthDate, "2019-03-02");
    EXPECT_EQ(r.phoneNumber, "");
    EXPECT_EQ(r.email, "anna@example.org");
    EXPECT_EQ(PageMarkers::grabPageTitleFromRvmprofile(r), "Anna Berg C-17");
    // Without the closing line the record is not read in part: the first name stays empty although
    // a line of text follows the opening.
    EXPECT_EQ(PageMarkers::grabOldRvaprofileData("<!--\nno end").firstName, "");

    // The date is handed in and not taken from the clock, so the sentence that names it in Notes
    // can be checked.
    const QString blocks = PageMarkers::convertRvaprofileDataToNew(r, QDate(2024, 12, 30));
    EXPECT_TRUE(blocks.startsWith("\n\n<!====Owner First NameSTARTSTRING--Anna--Owner First NameENDSTRING====>"));
    const QStringList order = {"Owner First Name", "Owner Last Name", "Owner Email", "Owner Home Phone Number",
                               "Pet Chart Number", "Pet Sex", "Birth Date Status", "Notes"};
    qsizetype at = 0;
    for (const QString &name : order) {
        const qsizetype next = blocks.indexOf(PageMarkers::generateStartString(name));
        // "at - 1" lets the first block stand at position 0 too. A name that is not found gives
        // -1, and for the first block -1 > -1 fails; otherwise each start string must come no
        // earlier than the one before.
        EXPECT_GT(next, at - 1) << name.toStdString();
        at = next;
    }
    EXPECT_EQ(PageMarkers::grabNamedBlockValue(blocks, "Pet Sex"), "1");
    // Age and birth date are carried over as lines of Notes. The month name depends on the locale
    // of the machine, so the expected text is built with the same QLocale call and not written
    // out.
    EXPECT_EQ(PageMarkers::grabNamedBlockValue(blocks, "Notes"),
              "Additional data from profile (transferred on " + QLocale().toString(QDate(2024, 12, 30), "MMM dd yyyy")
                  + "), please review and update:\nAge: 4\nBirth Date: 2019-03-02");

    // On a file: append the blocks, drop the old comment.
    QTemporaryDir dir;
    const QString path = dir.path() + "/rec.html";
    // replace changes the string it is called on, so it works on a copy. The file uses CR LF while
    // the blocks were made with "\n", which makes the append convert them.
    ASSERT_TRUE(PageTextFile::writeNew(path, QString(old).replace("\n", "\r\n")));
    ASSERT_TRUE(PageMarkers::appendStringToFile(path, blocks));
    ASSERT_TRUE(PageMarkers::removeOldRvaprofileStringFromFile(path));
    const QString text = PageTextFile::readText(path);
    EXPECT_FALSE(PageMarkers::oldRvaprofileFlag(text));
    // Removing the comment leaves the break that followed it, hence the leading "\r\n". Of the
    // four breaks after "</html>" two open the block text itself, and the other two come from the
    // file edits.
    EXPECT_TRUE(text.startsWith("\r\n<html></html>\r\n\r\n\r\n\r\n<!====Owner First Name"));
    EXPECT_TRUE(lineEndsAreAll(text, "\r\n"));
    EXPECT_EQ(PageMarkers::grabNamedBlockValue(text, "Owner Email"), "anna@example.org");
    EXPECT_EQ(PageMarkers::grabNamedBlockValue(text, "Notes").count('\n'), 2);
}

TEST(PageTextFile, DecodeEncodeIsByteExact)
{
    // Samples with zero bytes give their length, as QByteArray would otherwise stop at the first
    // zero. The literal after "\xff\xfe" is split because the "a" that follows would be read as a
    // further hex digit.
    const QList<QByteArray> samples = {
        QByteArray("plain\nascii\n"),
        QByteArray("cr\rline\r"),
        QByteArray("\xef\xbb\xbfutf8 with mark \xc3\xa9\r\n"),
        QByteArray("utf8 \xe2\x82\xac no mark"),
        QByteArray("latin1 \xe9\xe8 bytes"),
        QByteArray("\xff\xfe" "a\0b\0\r\0\n\0", 10),
        QByteArray("\xfe\xff\0a\0b\0\n", 8),
        QByteArray("a\0<\0h\0>\0", 8),
        QByteArray(),
    };
    for (const QByteArray &bytes : samples) {
        PageTextFile::Format format;
        const QString text = PageTextFile::decode(bytes, &format);
        // encode must get the very Format that decode filled in. Encoding, mark and line ends are
        // not in the text, so without it the bytes could not be rebuilt.
        EXPECT_EQ(PageTextFile::encode(text, &format), bytes) << bytes.toHex().toStdString();
        EXPECT_EQ(PageTextFile::joinLines(PageTextFile::splitLines(text)), text);
    }
    // New text: ASCII when it allows, else UTF-16 with mark.
    PageTextFile::Format ascii;
    EXPECT_EQ(PageTextFile::encode("abc", &ascii), "abc");
    // The same Format is used again and changed by the call: "abc" fitted into ASCII, é does not,
    // so the bytes become the mark ff fe followed by e9 00 and the encoding now says UTF-16 LE.
    EXPECT_EQ(PageTextFile::encode(QString::fromUtf8("\xc3\xa9"), &ascii), QByteArray("\xff\xfe\xe9\0", 4));
    EXPECT_EQ(ascii.encoding, PageTextFile::Encoding::Utf16LE);
}

// A file is read a piece at a time; what it reads as is what its bytes
// decode to whole, also where a character, a mark of UTF-8 that is not
// UTF-8 after all, or the end falls between pieces. The comparison with a
// text answers the same.
TEST(PageTextFile, ReadingAFileInPiecesGivesWhatItsBytesDecodeTo)
{
    // The offsets below are worked out from this size, 1,048,576 bytes. Should the reader use
    // pieces of another size, the cases would still pass but no longer put anything on the border
    // between two pieces.
    const qsizetype piece = qsizetype(1) << 20;
    const QByteArray ascii(piece + piece / 2, 'a');
    // Takes the bytes by value, so the shared ASCII sample stays as it is, and overwrites as many
    // bytes as it puts in, which keeps the length and all later offsets.
    auto at = [](QByteArray bytes, qsizetype where, const QByteArray &put) { return bytes.replace(where, put.size(), put); };
    // Holds an "x" at even places and zero at odd ones, which is "x" over and over in UTF-16 LE.
    // Without its first byte the same data pairs up as UTF-16 BE, and the zero added there
    // completes the last pair.
    QByteArray utf16(piece + 6, '\0');
    for (qsizetype i = 0; i < utf16.size(); i += 2)
        utf16[i] = 'x';
    // The offsets set where a character is cut. At piece - 1 a two-byte character has one byte on
    // each side of the border; at piece - 2 a four-byte one has two on each. The stray byte at
    // piece + 7 turns up after the first piece has already passed as UTF-8.
    const struct
    {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"ASCII over two pieces", at(ascii, 10, "\r\n")},
        {"UTF-8 character across pieces", at(ascii, piece - 1, "\xc3\xa9")},
        {"four-byte character across pieces", at(ascii, piece - 2, "\xf0\x9f\x98\x80")},
        {"Latin-1 byte in the second piece", at(ascii, piece + 100, "\xe9")},
        {"UTF-8, then a stray byte in the second piece", at(at(ascii, 5, "\xe2\x82\xac"), piece + 7, "\xff")},
        {"UTF-8 cut at the end", at(ascii, 3, "\xc3\xa9") + "\xe2\x82"},
        {"UTF-8 with mark, cut at the end", "\xef\xbb\xbf" + at(ascii, 0, "\xc3\xa9") + "\xe2\x82"},
        {"UTF-16 LE with mark, odd end", "\xff\xfe" + utf16 + "z"},
        {"UTF-16 BE with mark", "\xfe\xff" + utf16.mid(1) + '\0'},
        {"UTF-16 LE without mark", utf16},
        {"empty", QByteArray()},
        {"one character", "a"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.html"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        {
            // The inner block closes the file, and so writes out its buffer, before it is read
            // back.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        PageTextFile::Format whole, read;
        const QString expected = PageTextFile::decode(c.bytes, &whole);
        QString text;
        ASSERT_TRUE(PageTextFile::read(path, &text, &read));
        // Compared inside EXPECT_TRUE, so that a failure prints the two lengths and not a million
        // characters.
        EXPECT_TRUE(text == expected) << text.size() << " " << expected.size();
        EXPECT_EQ(int(read.encoding), int(whole.encoding));
        EXPECT_EQ(read.byteOrderMark, whole.byteOrderMark);
        EXPECT_EQ(int(read.lineEnd), int(whole.lineEnd));
        EXPECT_TRUE(PageTextFile::holdsText(path, expected));
        EXPECT_FALSE(PageTextFile::holdsText(path, expected + u'x'));
        // An empty text has no last character to cut off and no middle one to change. For other
        // texts, one that is shorter and one of equal length with a single difference must both be
        // refused.
        if (!expected.isEmpty()) {
            EXPECT_FALSE(PageTextFile::holdsText(path, expected.chopped(1)));
            QString changed = expected;
            changed[changed.size() / 2] = u'#';
            EXPECT_FALSE(PageTextFile::holdsText(path, changed));
        }
    }
    // A missing file is not the same as an empty one: for the empty case above the answer to an
    // empty text is yes, here it is no.
    EXPECT_FALSE(PageTextFile::holdsText(dir.filePath(QStringLiteral("missing.html")), QString()));
}

// The first scanned line is the first of all scanned lines, whatever the
// line ends and blank lines before it.
TEST(PageMarkers, FirstScannedLineIsTheFirstOfTheScannedLines)
{
    const QString cases[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("   \t "),
        QStringLiteral("\n\r\n\r"),
        QStringLiteral("<!--\nTitle\n-->"),
        QStringLiteral("\r\n  \t<!--Title-->\r\nnext"),
        QStringLiteral(" \r \r\n\n  x"),
        QStringLiteral("\u2028\u2029\u000b\u000c\u0085 first \u2028second"),
        QStringLiteral("only line no end"),
        QStringLiteral("ends with a break\n"),
        QStringLiteral("\u00a0\u3000wide spaces first\nthen"),
    };
    for (const QString &text : cases) {
        // No expected line is written out here; the two functions are held to each other. A change
        // to what counts as a blank line or a break has to be made in both.
        const QStringList lines = PageMarkers::scannedLines(text);
        const QString first = PageMarkers::firstScannedLine(text);
        // A null result is kept for texts with no scanned line at all, so callers can tell that
        // from a line that was found.
        EXPECT_EQ(first.isNull(), lines.isEmpty()) << text.toStdString();
        if (!lines.isEmpty()) {
            EXPECT_EQ(first, lines.first()) << text.toStdString();
        }
    }
}
