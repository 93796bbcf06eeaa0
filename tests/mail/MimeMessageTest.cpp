// The message the sink receives, read back by Python's email package:
// every cid has its part, pictures arrive byte for byte, headers decode,
// CRLF everywhere and no line over 998 octets.
#include <gtest/gtest.h>

#include "MailPeers.h"
#include "mail/MailSendJob.h"
#include "mail/MimeBuilder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

using namespace mailpeer;

namespace {

// Encodes a small test picture in memory. A black dot in each third row keeps the picture from
// being one flat colour: with w = 40, row 6 gets its dot at x = 42 % 40 = 2. The modulo keeps x
// inside the width for any w above zero.
QByteArray picture(int w, int h, QColor c, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage of a given size holds uninitialised pixels, so the fill has to come before the
    // dots. It also makes the bytes the same for each Page.
    img.fill(c);
    for (int y = 0; y < h; y += 3)
        img.setPixelColor((y * 7) % w, y, Qt::black);
    QByteArray b;
    // The buffer writes straight into b, so b must outlive it and holds the encoded file once
    // save() returns.
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}

// Lower-case hex, to be compared as a string with the "sha256" values in the JSON from the Python
// side. Comparing digests means the picture bytes need not pass through JSON.
QString sha(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// A small web page on disk for one test, with the bytes of its pictures kept in memory for
// comparison. The files live only as long as dir does, so a Page must stay in scope until the mail
// is built and checked.
struct Page
{
    QTemporaryDir dir;
    QString folder;
    // The path of the page file, not its markup; longLine below is markup.
    QString html;
    QString longLine;
    QByteArray png, jpg, spaced, outside;
    Page()
    {
        // The page sits two levels below dir, so "../../outside.png" seen from it is
        // dir/outside.png: a real file that lies outside the page's folder but inside dir.
        folder = dir.path() + QStringLiteral("/site/page");
        QDir().mkpath(folder + QStringLiteral("/images"));
        // Sizes and colours differ between the four, so a part that carries the wrong picture
        // shows up as a wrong digest.
        png = picture(40, 30, Qt::red, "PNG");
        jpg = picture(50, 20, Qt::blue, "JPEG");
        spaced = picture(10, 10, Qt::green, "PNG");
        outside = picture(12, 12, Qt::yellow, "PNG");
        // A picture named .jpg that is really a PNG: the type comes from its bytes.
        testsupport::writeFile(folder + QStringLiteral("/images/a.jpg"), png);
        testsupport::writeFile(folder + QStringLiteral("/images/b.jpeg"), jpg);
        testsupport::writeFile(folder + QStringLiteral("/images/my pic.png"), spaced);
        testsupport::writeFile(dir.path() + QStringLiteral("/outside.png"), outside);
        // As UTF-8 this line is 3 + 5000 + 2 + 4 = 5009 bytes, far over the 998 a mail line may
        // hold, and it has a non-ASCII letter. It can arrive whole only if the body is encoded in
        // shorter lines and joined again by the reader.
        longLine = QStringLiteral("<p>") + QString(5000, QLatin1Char('x')) + QStringLiteral("é</p>");
        // The local sources come in double quotes, single quotes, no quotes and with a
        // percent-encoded space. They make four references to three files, since a.jpg occurs
        // twice; the fifth picture is remote.
        const QString text = QStringLiteral("<html><head><style>p{color:red}</style></head><body>\n"
                                            "<img src=\"images/a.jpg\" width=40>\n"
                                            "<img src='images/b.jpeg'>\n"
                                            "<img src=images/a.jpg alt=again>\n"
                                            "<img src=\"images/my%20pic.png\">\n"
                                            "<img src=\"https://example.test/remote.png\">\n")
            + longLine + QStringLiteral("\n<p>Grüße &amp; more</p></body></html>\n");
        html = folder + QStringLiteral("/index.html");
        testsupport::writeFile(html, text.toUtf8());
    }
};

} // namespace

TEST(MimeMessageTest, PythonReadsEveryPartHeaderAndLine)
{
    Page page;
    SmtpSink sink({});
    ASSERT_TRUE(sink.ready) << sink.log().toStdString();
    MailSendRequest r;
    // The comma and the quotes are special in an address header and the ü is not ASCII, so the
    // name comes back equal only if both quoting and encoding work.
    r.account.senderName = QStringLiteral("Müller, \"Zed\" & Co");
    r.account.senderAddress = QStringLiteral("zed@x.test");
    r.account.host = QStringLiteral("127.0.0.1");
    r.account.port = sink.port;
    r.account.security = SmtpClient::Security::None;
    r.htmlPath = page.html;
    r.subject = QStringLiteral("Grüße – 東京 ✓");
    r.lists.to = {QStringLiteral("b@x.test")};
    QString log;
    ASSERT_TRUE(MailSendJob::sendNow(r, &log)) << log.toStdString();
    const QStringList mails = sink.messages();
    // Fatal on a mismatch, because mails.first() below needs an entry.
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = parseWithPython(mails.first());
    ASSERT_FALSE(m.contains(QStringLiteral("error"))) << m.value(QStringLiteral("error")).toString().toStdString();

    // The subject mixes Latin, Japanese and a symbol; equality here is after Python has decoded
    // the header.
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), r.subject);
    EXPECT_EQ(m.value(QStringLiteral("from_name")).toString(), r.account.senderName);
    EXPECT_EQ(m.value(QStringLiteral("from_addr")).toString(), QStringLiteral("zed@x.test"));
    EXPECT_EQ(m.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/alternative"));
    EXPECT_EQ(m.value(QStringLiteral("bare_lf")).toInt(), 0);
    EXPECT_EQ(m.value(QStringLiteral("bare_cr")).toInt(), 0);
    EXPECT_LE(m.value(QStringLiteral("longest")).toInt(), 998);
    EXPECT_EQ(m.value(QStringLiteral("defects")).toInt(), 0);

    // text/plain first, then related: HTML and one part per distinct picture.
    QStringList types;
    // Both maps are keyed by content id, so two parts with the same id would collapse into one
    // entry and the size check of 3 below would fail.
    QMap<QString, QString> shaOfCid;
    QMap<QString, QString> typeOfCid;
    for (const auto &v : m.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject p = v.toObject();
        types.append(p.value(QStringLiteral("type")).toString());
        if (p.contains(QStringLiteral("cid"))) {
            shaOfCid.insert(p.value(QStringLiteral("cid")).toString(), p.value(QStringLiteral("sha256")).toString());
            typeOfCid.insert(p.value(QStringLiteral("cid")).toString(), p.value(QStringLiteral("type")).toString());
        }
    }
    EXPECT_EQ(types.first(), QStringLiteral("multipart/alternative"));
    EXPECT_TRUE(types.contains(QStringLiteral("multipart/related")));
    EXPECT_EQ(shaOfCid.size(), 3);

    const QString html = m.value(QStringLiteral("html")).toString();
    // The pattern accepts double quotes only, though the page wrote two of its local sources
    // otherwise. Four matches therefore also show that an embedded source is written back in
    // double quotes. The remote picture lacks "cid:" and does not match.
    static const QRegularExpression cidRef(QStringLiteral("src=\"cid:([^\"]+)\""));
    QStringList refs;
    for (auto it = cidRef.globalMatch(html); it.hasNext();)
        refs.append(it.next().captured(1));
    // Fatal on a mismatch, because the checks below index refs 0 to 3. The references come in page
    // order: a.jpg, b.jpeg, a.jpg again, "my pic.png".
    ASSERT_EQ(refs.size(), 4) << html.left(600).toStdString();
    for (const QString &cid : refs)
        EXPECT_TRUE(shaOfCid.contains(cid)) << cid.toStdString();
    EXPECT_EQ(refs.at(0), refs.at(2)); // the same file twice: one part
    EXPECT_EQ(shaOfCid.value(refs.at(0)), sha(page.png));
    EXPECT_EQ(typeOfCid.value(refs.at(0)), QStringLiteral("image/png"));
    EXPECT_EQ(shaOfCid.value(refs.at(1)), sha(page.jpg));
    EXPECT_EQ(typeOfCid.value(refs.at(1)), QStringLiteral("image/jpeg"));
    // This picture is found only if %20 in the source is decoded to the space in the file's name.
    EXPECT_EQ(shaOfCid.value(refs.at(3)), sha(page.spaced));
    // On the web: left as written.
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"https://example.test/remote.png\"")));
    EXPECT_TRUE(html.contains(page.longLine));
    // The page has "&amp;" here, so the plain part must decode entities as well as drop tags.
    EXPECT_TRUE(m.value(QStringLiteral("text")).toString().contains(QStringLiteral("Grüße & more")));
}

TEST(MimeMessageTest, CoderSendsTheHtmlAsWrittenWithoutPictures)
{
    Page page;
    MailMessage msg;
    msg.subject = QStringLiteral("s");
    msg.senderAddress = QStringLiteral("zed@x.test");
    msg.to = {QStringLiteral("b@x.test")};
    msg.htmlPath = page.html;
    // Switches embedding off: the local sources stay as they are, no picture part is added, and
    // the mail is a single text/html part instead of a multipart.
    msg.asWritten = true;
    MimeBuilder b;
    const QByteArray bytes = b.build(msg);
    // An empty result is how build() reports failure, with the reason in lastError().
    ASSERT_FALSE(bytes.isEmpty()) << b.lastError().toStdString();
    EXPECT_TRUE(b.embeddedFiles().isEmpty());
    QTemporaryDir d;
    // parseWithPython() takes a path, so the built bytes go to a file first.
    const QString eml = d.path() + QStringLiteral("/m.eml");
    testsupport::writeFile(eml, bytes);
    const QJsonObject m = parseWithPython(eml);
    EXPECT_EQ(m.value(QStringLiteral("content_type")).toString(), QStringLiteral("text/html"));
    // Mail lines end in CRLF; otherwise the text is the file's, byte for byte.
    EXPECT_EQ(m.value(QStringLiteral("html")).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QString::fromUtf8(testsupport::readFile(page.html)));
    // The 5009-byte line of the page still has to be folded for transport, even though the decoded
    // text must equal the file.
    EXPECT_LE(m.value(QStringLiteral("longest")).toInt(), 998);
}

TEST(MimeMessageTest, EmbeddingStaysInsideTheAllowedFolders)
{
    Page page;
    // The subject, the recipients and embedFolders stay empty. The build succeeds without them,
    // and with no folder named, pictures below the page's own folder are admitted.
    MailMessage msg;
    msg.senderAddress = QStringLiteral("zed@x.test");
    msg.htmlPath = page.html;
    MimeBuilder b;
    ASSERT_FALSE(b.build(msg).isEmpty());
    EXPECT_EQ(b.embeddedFiles().size(), 3);
    EXPECT_TRUE(MimeBuilder::picturesNotCarried(msg).isEmpty());
    // A picture outside the folder, or missing, would reach every reader
    // broken: the mail is not built, and the check says which before.
    testsupport::writeFile(page.html, "<img src=\"images/a.jpg\"><img src=\"../../outside.png\">"
                                      "<IMG alt=x SRC='images/missing.png'><img src=\"https://example.test/r.png\">"
                                      "<img src=\"images/a.jpg\"><img src=\"data:image/png;base64,AAAA\">");
    // Sources are listed as the page writes them, in page order, and tag and attribute names match
    // in either case. The a.jpg, https and data: sources are not listed, as none of them stops the
    // mail.
    EXPECT_EQ(MimeBuilder::picturesNotCarried(msg),
              (QStringList{QStringLiteral("../../outside.png"), QStringLiteral("images/missing.png")}));
    EXPECT_TRUE(b.build(msg).isEmpty());
    EXPECT_TRUE(b.lastError().contains(QStringLiteral("../../outside.png, images/missing.png")))
        << b.lastError().toStdString();
    // A wider folder admits the outside picture; the missing one still stops it.
    msg.embedFolders = {page.dir.path()};
    // The wider folder contains the page's folder too, so images/a.jpg remains admitted.
    EXPECT_EQ(MimeBuilder::picturesNotCarried(msg), QStringList{QStringLiteral("images/missing.png")});
    testsupport::writeFile(page.folder + QStringLiteral("/images/missing.png"), page.png);
    ASSERT_FALSE(b.build(msg).isEmpty()) << b.lastError().toStdString();
    // The three are a.jpg, outside.png and missing.png. The last was just written with the same
    // bytes as a.jpg and still counts, so files are told apart by path, not by content, while the
    // repeated a.jpg counts once.
    EXPECT_EQ(b.embeddedFiles().size(), 3);
    // A symbolic link out of the folder is judged by its target.
    QFile::link(page.dir.path() + QStringLiteral("/outside.png"), page.folder + QStringLiteral("/images/link.png"));
    testsupport::writeFile(page.html, "<img src=\"images/link.png\">");
    // Without this the wider folder would still admit outside.png, the link's target, and the
    // build would succeed.
    msg.embedFolders.clear();
    EXPECT_TRUE(b.build(msg).isEmpty());
    EXPECT_EQ(MimeBuilder::picturesNotCarried(msg), QStringList{QStringLiteral("images/link.png")});
}

TEST(MimeMessageTest, EncodersKeepTheirLimits)
{
    const QByteArray qp = MimeBuilder::quotedPrintable(QByteArray(3000, 'a') + "= \r\nb\tc ");
    for (const QByteArray &line : qp.split('\n'))
        EXPECT_LE(line.size(), 77); // 76 + the CR
    // "=" becomes =3D. A space at the end of a line becomes =20, since mail transport may strip
    // it, while the tab inside the line stays. The last line gets a CRLF although the input has
    // none.
    EXPECT_TRUE(qp.contains("=3D=20\r\nb\tc=20\r\n"));
    const QByteArray b64 = MimeBuilder::base64Lines(QByteArray(1000, '\x01'));
    // 76 characters plus the CR left by the split, which is 57 input bytes a line. 1000 bytes give
    // 1336 characters, so the first line is a full one.
    EXPECT_EQ(b64.split('\n').first().size(), 77);
    EXPECT_EQ(MimeBuilder::mimeTypeOf("GIF89a...."), QByteArray("image/gif"));
    // Text that matches no known picture signature falls back to the generic type.
    EXPECT_EQ(MimeBuilder::mimeTypeOf("<html>"), QByteArray("application/octet-stream"));
    // A line break in a subject never starts a header of its own.
    EXPECT_FALSE(MimeBuilder::encodeHeaderText(QStringLiteral("a\r\nBcc: x@y")).contains('\n'));
    // A name of plain words goes out bare. One with a comma needs quotes, as a bare comma
    // separates addresses and would split the mailbox in two.
    EXPECT_EQ(MimeBuilder::mailbox(QStringLiteral("Ann Lee"), QStringLiteral("a@x.test")),
              QByteArray("Ann Lee <a@x.test>"));
    EXPECT_EQ(MimeBuilder::mailbox(QStringLiteral("Lee, Ann"), QStringLiteral("a@x.test")),
              QByteArray("\"Lee, Ann\" <a@x.test>"));
}

// The plain part names every link's address: text links after their text,
// picture links and image-map areas on lines of their own.
TEST(MimeMessageTest, PlainTextListsEveryLinkAddress)
{
    const QString html = QStringLiteral(
        "<html><body><p>Read <a href=\"https://x.test/news?a=1&amp;b=2\">the news</a> today.</p>"
        "<a href='https://x.test/shop'><img src=\"cid:p1\" width=64></a>"
        "<img src=\"cid:map\" usemap=\"#map1\"><map name=\"map1\">"
        "<area shape=rect coords=\"0,0,10,10\" href=\"https://x.test/a\" alt=\"Offers\">"
        "<area shape=rect coords=\"10,0,20,10\" href=https://x.test/b>"
        "<area shape=rect coords=\"20,0,30,10\" href=\"#top\"></map>"
        "<a href=\"#top\">Top</a></body></html>");
    const QString text = MimeBuilder::plainTextOf(html);
    EXPECT_TRUE(text.contains(QStringLiteral("Read the news (https://x.test/news?a=1&b=2) today."))) << text.toStdString();
    // Whole lines are compared below, so an address that shared its line with other text would
    // fail. "Top" stands alone because a link within the page gets no address after it.
    const QStringList lines = text.split(u'\n');
    for (const char *line : {"https://x.test/shop", "Offers: https://x.test/a", "https://x.test/b", "Top"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("#top")));
}

// The plain part's lines: line-ending tags break, other tags go, runs of
// spaces, tabs and no-break spaces shrink to one, a "<" that no ">"
// follows stays as text, and empty lines never come twice.
TEST(MimeMessageTest, PlainTextBreaksAndDropsTagsAsAReaderExpects)
{
    // Tag names must match in full: h7, brx, tr_ and p1 go without a break. A tag runs from its
    // "<" to the next ">", so "<b y<i>" is one tag and "x<b y<i>z" gives "xz". Entity names heed
    // case where HTML does: &AMP; is decoded, &Hellip; stays as text.
    const struct
    {
        const char *html;
        const char *text;
    } cases[] = {
        {"<p>One</p><P CLASS=x>Two<BR/>Three</p>", "One\n\nTwo\nThree"},
        {"<h2>Head</H2 ><div>a</div><li>b</li><table><tr><td>c</td><td>d</td></tr></TABLE>e", "Head\n\na\nb\n\ncd\n\ne"},
        {"<pre>no</pre> break <h7>x</h7><brx>y<tr_>z<p1>w", "no break xyzw"},
        {"a \t\u00a0 b\t\tc\u00a0\u00a0d", "a b c d"},
        {"x<b y<i>z</b> w <br", "xz w <br"},
        {"<p>a</p>\n\n<p></p><p> </p><p>b</p>", "a\n\nb"},
        {"<HEAD><Title>t</TITLE></head><STYLE>p{}</style><!-- note -->Body", "Body"},
        {"<a href=\"https://x.test/\">Go</a> <area href=\"https://x.test/m\">", "Go (https://x.test/)\nhttps://x.test/m"},
        {"10 &euro;. &Eacute;t&eacute; &hellip; &AMP; &Hellip; &#8364;&#x20AC;", "10 \u20ac. \u00c9t\u00e9 \u2026 & &Hellip; \u20ac\u20ac"},
        {"<img src=a.png alt=\"Spring &amp; offers\"><a href=\"https://x.test/\"><img src=b.png alt='Logo'></a>"
         "<img alt=\"x &gt; y\" src=c.png><img src=d.png alt=\"\"><img alt=\"1 > 0\" src=e.png>",
         "Spring & offers Logo (https://x.test/) x > y 1 > 0"},
        // A picture with a map: each area's address after the text it links, in the picture's order;
        // a linked picture (an area without text) after the text.
        {"<map name=\"m\"><area href=\"https://p.test/\"><area href=\"https://b.test/\" alt=\"Two &amp; b\">"
         "<area href=\"https://a.test/\" alt=\"One\"></map>"
         "<img src=x.png usemap=\"#m\" alt=\"Head&#10;One&#10;Two &amp; b&#10;Tail\">",
         "Head\nOne (https://a.test/)\nTwo & b (https://b.test/)\nTail\nhttps://p.test/"},
    };
    // The cases are read as UTF-8 because some hold characters outside ASCII, such as the no-break
    // space. The source markup is printed on failure to show which row broke.
    for (const auto &c : cases)
        EXPECT_EQ(MimeBuilder::plainTextOf(QString::fromUtf8(c.html)).toStdString(), std::string(c.text)) << c.html;
}

// A link in a mail has no page address to lean on: one typed without its
// scheme gets https, in links and image-map areas only, its entities kept.
TEST(MimeMessageTest, LinksWithoutASchemeGetHttps)
{
    const struct
    {
        const char *html;
        const char *mail;
    } cases[] = {
        {"<a href=\"www.x.test/a?b=1&amp;c=2\">A</a>", "<a href=\"https://www.x.test/a?b=1&amp;c=2\">A</a>"},
        {"<A class=k HREF='x.test/p' target=_blank>", "<A class=k HREF='https://x.test/p' target=_blank>"},
        {"<area shape=rect href=x.test/m alt=M>", "<area shape=rect href=\"https://x.test/m\" alt=M>"},
        {"<a href=\" //cdn.x.test/f\">", "<a href=\"https://cdn.x.test/f\">"},
        {"<a href=\"https://x.test/\"><a href=\"mailto:a@x.test\"><a href=\"#top\"><a href=\"\">",
         "<a href=\"https://x.test/\"><a href=\"mailto:a@x.test\"><a href=\"#top\"><a href=\"\">"},
        {"<link href=\"style.css\"><abbr title=x>www.x.test</abbr> href=y.test", "<link href=\"style.css\"><abbr title=x>www.x.test</abbr> href=y.test"},
        // A host with a port has no scheme; an address becomes mailto.
        {"<a href=\"www.example.test:8080/p?x=1\">", "<a href=\"https://www.example.test:8080/p?x=1\">"},
        {"<a href=\"localhost:3000\">", "<a href=\"https://localhost:3000\">"},
        {"<a href=\"info@example.test\">", "<a href=\"mailto:info@example.test\">"},
        {"<area href='sales@x.test?subject=Hi'>", "<area href='mailto:sales@x.test?subject=Hi'>"},
        {"<a href=\"user@x.test/p\">", "<a href=\"https://user@x.test/p\">"},
        {"<a href=\"HTTP://x.test\"><a href=\"tel:+15551234\"><a href=\"ftp://f.x.test/a\">",
         "<a href=\"HTTP://x.test\"><a href=\"tel:+15551234\"><a href=\"ftp://f.x.test/a\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MimeBuilder::withMailLinks(QString::fromUtf8(c.html)).toStdString(), std::string(c.mail)) << c.html;
}

// The Date header reads as RFC 5322 writes it, in English and with the
// date's own offset from UTC.
TEST(MimeMessageTest, DateHeaderIsEnglishWithTheOffset)
{
    QTemporaryDir dir;
    const QString html = dir.path() + QStringLiteral("/a.html");
    // build() reads the page from disk, so without this file each case below would fail for a
    // reason unrelated to dates.
    ASSERT_TRUE(testsupport::writeFile(html, "<p>hi</p>"));
    // Offsets are given in seconds: 5 * 3600 + 1800 = 19800 is +0530, and -3 * 3600 - 2700 =
    // -13500 is -0345, where the sign covers hours and minutes alike. The other edges are a
    // one-digit day written as 04, a year padded to 0999, and a zero offset written as +0000.
    const struct
    {
        QDateTime date;
        const char *header;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 4), QTime(7, 5, 9), QTimeZone(3600 * 5 + 1800)), "Date: Sun, 04 Jan 2026 07:05:09 +0530"},
        {QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone(-3600 * 3 - 2700)), "Date: Tue, 14 Nov 2023 22:13:20 -0345"},
        {QDateTime(QDate(999, 6, 30), QTime(0, 0), QTimeZone(0)), "Date: Sun, 30 Jun 0999 00:00:00 +0000"},
    };
    for (const auto &c : cases) {
        MailMessage m;
        m.senderAddress = QStringLiteral("ann@x.test");
        m.htmlPath = html;
        m.date = c.date;
        MimeBuilder b;
        const QByteArray bytes = b.build(m);
        // The CRLF is part of the match, so nothing may follow the offset on the header line.
        EXPECT_TRUE(bytes.contains(QByteArray(c.header) + "\r\n")) << c.header << "\n" << bytes.left(300).toStdString();
    }
}
