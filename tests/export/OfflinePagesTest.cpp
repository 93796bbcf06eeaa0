// Offline copies of pages: public library and web-font links become the
// copies beside the page; the page's own text and encoding stay as they are.
#include "TestSupport.h"

#include "platform/Bundle.h"
#include "publish/OfflinePages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QList<OfflinePages::BundledFont> kFonts = {{QStringLiteral("/f/poiret.woff2"), {QStringLiteral("Poiret One")}},
                                                 {QStringLiteral("/f/lato.ttf"), {QStringLiteral("Lato Light"), QStringLiteral("Lato")}},
                                                 {QStringLiteral("/f/sail.ttf"), {QStringLiteral("Sail")}}};
const QString kSheet = QStringLiteral("webfonts/webfonts.css");
const QString kLink = QStringLiteral("<link href='webfonts/webfonts.css' rel='stylesheet' type='text/css'>");

} // namespace

TEST(OfflinePages, PublicLinksBecomeTheCopiesBesideThePage)
{
    const struct
    {
        QString page, offline;
        QList<int> used;
    } cases[] = {
        {"<script src=\"https://code.jquery.com/jquery-2.2.2.min.js\"></script>\n"
         "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script>\n</head>",
         "<script src=\"jquery-2.2.2.min.js\"></script>\n</head>", {}},
        // The web-font request becomes the bundled fonts' style sheet.
        {"<link href='https://fonts.googleapis.com/css?family=Poiret+One|Lato:300|&subset=latin' rel='stylesheet' "
         "type='text/css'>\n<style>.a{font-family:Lato, sans-serif}</style></head>",
         kLink + "\n<style>.a{font-family:Lato, sans-serif}</style></head>", {0, 1}},
        // A bundled family named in a style alone links the sheet too.
        {"<style>.t{font-family:\"Helvetica Neue\", Lato, sans-serif}</style></HEAD>",
         "<style>.t{font-family:\"Helvetica Neue\", Lato, sans-serif}</style>" + kLink + "\n</HEAD>", {1}},
        // A request for fonts the bundle lacks is dropped; a longer name is
        // another family.
        {"<link href='https://fonts.googleapis.com/css?family=Tulpen+One|' rel='stylesheet'>\n"
         "<p style=\"font-family:Latoria\">x</p></head>",
         "<p style=\"font-family:Latoria\">x</p></head>", {}},
        // Families are named in any case, also with the one letter outside
        // ASCII that equals "s" ignoring case.
        {"<p style=\"font-family:LATO\">x</p></head>", "<p style=\"font-family:LATO\">x</p>" + kLink + "\n</head>", {1}},
        {QStringLiteral("<p style=\"font-family:\u017Fail\">x</p></head>"),
         QStringLiteral("<p style=\"font-family:\u017Fail\">x</p>") + kLink + "\n</head>", {2}},
    };
    for (const auto &c : cases) {
        QList<int> used;
        EXPECT_EQ(OfflinePages::offlineText(c.page, kFonts, kSheet, &used), c.offline) << c.page.toStdString();
        EXPECT_EQ(used, c.used) << c.page.toStdString();
    }
}

TEST(OfflinePages, PagesKeepTheirEncodingAndTheFontsGoBesideThem)
{
    QTemporaryDir tmp;
    const QString head = QStringLiteral("<html><head><style>p{font-family:'Poiret One', cursive}</style></head>"
                                        "<body><p>Привет Zoë</p></body></html>");
    // Windows-1251 bytes, and UTF-16 with its mark, as pages may be written.
    const QByteArray cyrillic("<html><head><style>p{font-family:'Poiret One', cursive}</style></head><body><p>\xCF\xF0\xE8\xE2\xE5\xF2</p></body></html>");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(head.utf16()), head.size() * 2);
    const QString a = tmp.filePath(QStringLiteral("a.html"));
    const QString b = tmp.filePath(QStringLiteral("b.html"));
    ASSERT_TRUE(testsupport::writeFile(a, cyrillic));
    ASSERT_TRUE(testsupport::writeFile(b, utf16));
    QString error;
    ASSERT_TRUE(OfflinePages::makeSelfContained(tmp.path(), {a, b}, Bundle::resourcePath(), &error)) << error.toStdString();

    QByteArray expectedA = cyrillic;
    expectedA.replace("</head>", kLink.toLatin1() + "\n</head>");
    EXPECT_EQ(testsupport::readFile(a), expectedA);
    const QByteArray gotB = testsupport::readFile(b);
    ASSERT_TRUE(gotB.startsWith("\xFF\xFE"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(gotB.constData() + 2), (gotB.size() - 2) / 2),
              QString(head).replace(QStringLiteral("</head>"), kLink + QStringLiteral("\n</head>")));

    const QString css = QString::fromUtf8(testsupport::readFile(tmp.filePath(kSheet)));
    EXPECT_TRUE(css.contains(QStringLiteral("font-family:'Poiret One'; src:url('poiret-one-latin-400-normal.woff2') format('woff2');")))
        << css.toStdString();
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("webfonts/poiret-one-latin-400-normal.woff2"))).size() > 1000);
    for (const char *library : {"jquery-2.2.2.min.js", "bootstrap.min.js", "bootstrap.min.css"})
        EXPECT_TRUE(QFileInfo(tmp.filePath(QString::fromLatin1(library))).isFile()) << library;
    // Only what a page names goes with it.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("webfonts"))).entryList({QStringLiteral("*.ttf")}, QDir::Files), QStringList());
}
