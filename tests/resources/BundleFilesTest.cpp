// The built resource folder: third-party files and their notices, the
// manifest over every edition, the web libraries in Chromium, the shop
// database, and a reproducible generator.
#include <gtest/gtest.h>
#include "ZibBuildPaths.h"
#include "TestSupport.h"
#include "edition/EditionTables.h"
#include "edition/ResourceManifest.h"
#include "platform/Bundle.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The parent of the source resource folder: for /src/resources this is /src, from which the tool
// tables and node_modules are reached.
const QString kSourceRoot = QFileInfo(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath();

// The bundle the build made beside the test executables, not the source tree.
QString bundle()
{
    const QString root = Bundle::resourcePath();
    // This records a failure but still returns the path, so the calling test runs on and is
    // reported as failed.
    EXPECT_NE(QDir(root).absolutePath(), QDir(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath())
        << "tests must see the built resource folder";
    return root;
}

// One row of third_party.tsv. The destination is relative to the bundle and may start with
// "<tf>/", meaning once in each template folder. The source starts with "npm:" or "deb:", with
// "uglify:" in front of that for some files.
struct ThirdPartyRow
{
    QString dest, source, licence;
};

// Splits the table on tabs and skips blank and "#" lines. A line without exactly three fields is
// dropped without a message, so callers that need the full table must check the number of rows
// themselves.
QList<ThirdPartyRow> thirdPartyRows()
{
    QList<ThirdPartyRow> rows;
    const QString text = QString::fromUtf8(testsupport::readFile(kSourceRoot + "/tools/resgen/third_party.tsv"));
    for (const QString &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split('\t');
        if (f.size() == 3)
            rows.append({f[0], f[1], f[2]});
    }
    return rows;
}

// The distinct, non-empty template folder names in the order the editions first use them. The loop
// includes kDefaultEdition itself.
QStringList templateFolders()
{
    QStringList list;
    for (int e = 0; e <= EditionTables::kDefaultEdition; ++e)
        if (const char *tf = EditionTables::row(e).templateFolderName; tf && *tf && !list.contains(tf))
            list << QString::fromUtf8(tf);
    return list;
}

// Package and version of every third-party source, as the installed
// packages say: one dpkg-query for the owners of all Debian files and one
// for their versions.
QHash<QString, std::pair<QString, QString>> packagesOf(const QList<ThirdPartyRow> &rows)
{
    // Keyed by the source text exactly as the table has it, prefixes included, so a caller can
    // look up row.source unchanged.
    QHash<QString, std::pair<QString, QString>> out;
    QStringList debFiles;
    for (const ThirdPartyRow &row : rows) {
        QString s = row.source;
        // "uglify:" is seven characters long: "uglify:npm:a/b.js" becomes "npm:a/b.js", and the
        // package is then found as for an unminified file.
        if (s.startsWith("uglify:"))
            s = s.mid(7);
        if (s.startsWith("npm:")) {
            const QStringList parts = s.mid(4).split('/');
            // A scoped npm package takes up two path parts: "@a/b/c.js" lies in the package folder
            // "@a/b", while "a/c.js" lies in "a".
            const QString dir = parts[0].startsWith('@') ? parts[0] + '/' + parts[1] : parts[0];
            const QJsonObject pj = QJsonDocument::fromJson(testsupport::readFile(kSourceRoot + "/node_modules/" + dir + "/package.json")).object();
            // Whatever is not from npm is taken as a Debian path after a four-character prefix.
            // Files named by several rows are asked for once.
            out.insert(row.source, {"npm " + pj["name"].toString(), pj["version"].toString()});
        } else if (!debFiles.contains(s.mid(4))) {
            debFiles << s.mid(4);
        }
    }
    if (debFiles.isEmpty())
        return out;
    // "package: /path" per file ("package:arch: /path" for multi-arch ones).
    const auto owners = testsupport::run("dpkg-query", QStringList{"-S"} + debFiles);
    EXPECT_TRUE(owners.started) << "dpkg-query did not start";
    QHash<QString, QString> ownerOf;
    for (const QString &line : QString::fromUtf8(owners.out).split('\n')) {
        // Splits at the last colon and space, then keeps what precedes the first colon:
        // "libx:amd64: /usr/a" gives the path "/usr/a" and the package "libx". Lines without that
        // separator are ignored.
        const qsizetype at = line.lastIndexOf(": ");
        if (at > 0)
            ownerOf.insert(line.mid(at + 2).trimmed(), line.left(at).section(':', 0, 0).trimmed());
    }
    QStringList packages;
    for (const QString &pkg : std::as_const(ownerOf))
        if (!packages.contains(pkg))
            packages << pkg;
    const auto versions = testsupport::run("dpkg-query", QStringList{"-W", "-f=${Package}\t${Version}\n"} + packages);
    QHash<QString, QString> versionOf;
    // The size check skips the empty piece after the final newline. The name is cut at a colon
    // here as well, so both tables use the same key.
    for (const QString &line : QString::fromUtf8(versions.out).split('\n'))
        if (const QStringList f = line.split('\t'); f.size() == 2)
            versionOf.insert(f[0].section(':', 0, 0), f[1].trimmed());
    // A second pass, because Debian versions are known only now. A file without an owner gets an
    // empty version, which the calling test treats as a failure.
    for (const ThirdPartyRow &row : rows) {
        QString s = row.source;
        if (s.startsWith("uglify:"))
            s = s.mid(7);
        if (s.startsWith("deb:")) {
            const QString pkg = ownerOf.value(s.mid(4));
            out.insert(row.source, {"Debian " + pkg, versionOf.value(pkg)});
        }
    }
    return out;
}

} // namespace

TEST(BundleFiles, EveryThirdPartyFileIsShippedAndListedWithPackageVersionAndLicence)
{
    const QString root = bundle();
    const QString notices = QString::fromUtf8(testsupport::readFile(root + "/THIRD_PARTY_NOTICES.md"));
    ASSERT_FALSE(notices.isEmpty());
    const QList<ThirdPartyRow> rows = thirdPartyRows();
    // A floor on the row count, because the parser drops malformed lines quietly and an empty
    // table would let the loop below pass without checking anything.
    ASSERT_GE(rows.size(), 50);
    const QHash<QString, std::pair<QString, QString>> packages = packagesOf(rows);
    for (const ThirdPartyRow &row : rows) {
        const auto [package, version] = packages.value(row.source);
        // Catches a package that is not installed or a file no package owns, before an empty
        // version could be compared with the notices.
        ASSERT_FALSE(version.isEmpty()) << row.source.toStdString();
        QString shown = row.dest;
        // The notices spell the placeholder out, so the table's short form is translated before
        // the search.
        shown.replace("<tf>", "<template folder>");
        // The start of the notice row is looked up by destination and package, then the end of
        // that same row is compared with version and licence. Text between the two parts is left
        // unchecked.
        const QString line = QString("| `%1` | %2").arg(shown, package);
        const qsizetype at = notices.indexOf(line);
        ASSERT_GE(at, 0) << "notices lack " << line.toStdString();
        const QString rest = notices.mid(at, notices.indexOf('\n', at) - at);
        EXPECT_TRUE(rest.endsWith(QString("| %1 | %2 |").arg(version, row.licence))) << rest.toStdString();
        // Dropping four characters removes "<tf>" but keeps the slash, so "<tf>/x.js" with a
        // folder named web gives "web/x.js". Such a file must exist in every template folder.
        const QStringList targets = row.dest.startsWith("<tf>/")
            ? [&] { QStringList t; for (const QString &tf : templateFolders()) t << tf + row.dest.mid(4); return t; }()
            : QStringList{row.dest};
        for (const QString &t : targets)
            EXPECT_TRUE(QFileInfo(root + '/' + t).isFile()) << t.toStdString();
    }
    // Every font file in the bundle is a third-party one with its notice.
    QDirIterator fonts(root + "/fonts", QDir::Files);
    // The check in the other direction: a font present in the folder but absent from the table
    // would escape the loop above.
    while (fonts.hasNext()) {
        const QString name = QFileInfo(fonts.next()).fileName();
        EXPECT_TRUE(notices.contains("`fonts/" + name + "`")) << name.toStdString();
    }
}

TEST(BundleFiles, ManifestHoldsForEveryEditionAndNamesWhatACopyLacks)
{
    const QString root = bundle();
    for (int e = 0; e <= EditionTables::kDefaultEdition; ++e)
        EXPECT_EQ(ResourceManifest::missingPaths(root, e), QStringList{}) << "edition " << e;

    // A copy without the shop's database and one template folder's script.
    QTemporaryDir copy;
    const QStringList needed = ResourceManifest::requiredPaths(5);
    // Both left-out files must be on the required list to begin with, otherwise leaving them out
    // would prove nothing.
    ASSERT_TRUE(needed.contains("bundledDatabase/db1.sqlite"));
    const QString tfScript = QString::fromUtf8(EditionTables::row(5).templateFolderName) + "/popup-image-scaling.js";
    ASSERT_TRUE(needed.contains(tfScript));
    for (const QString &p : needed) {
        if (p != "bundledDatabase/db1.sqlite" && p != tfScript) {
            // One byte of content is enough, since the manifest is expected to report just the two
            // absent files and not the dummy ones.
            ASSERT_TRUE(testsupport::writeFile(copy.path() + '/' + p, "x"));
        }
    }
    // Compares whole lists, so the order counts too: the database comes before the script.
    EXPECT_EQ(ResourceManifest::missingPaths(copy.path(), 5), (QStringList{"bundledDatabase/db1.sqlite", tfScript}));
}

TEST(BundleFiles, ChromiumReadsTheLibraryVersionsFromTheShippedFiles)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    const QString root = bundle();
    const QString tf = QString::fromUtf8(EditionTables::row(0).templateFolderName);
    QTemporaryDir dir;
    const QString page = dir.path() + "/versions.html";
    const QString url = QUrl::fromLocalFile(root).toString();
    // The load order matters. The old jQuery's version is saved before noConflict(true) gives up
    // both of its global names, then the newer one takes them. Bootstrap attaches its plugins to
    // the global jQuery as it loads, so it has to follow. The versions are joined into the pre
    // element.
    testsupport::writeFile(page, QString(
        "<!DOCTYPE html><html><head>"
        "<script src=\"%1/%2/jquery-1.7.2.min.js\"></script>"
        "<script>var old = jQuery.fn.jquery; jQuery.noConflict(true);</script>"
        "<script src=\"%1/jquery-2.2.2.min.js\"></script>"
        "<script src=\"%1/bootstrap.min.js\"></script>"
        "<link rel=\"stylesheet\" href=\"%1/bootstrap.min.css\">"
        "</head><body><pre id=\"v\"></pre><script>"
        "document.getElementById('v').textContent = [old, jQuery.fn.jquery, jQuery.fn.modal.Constructor.VERSION].join('|');"
        "</script></body></html>").arg(url, tf).toUtf8());
    // A profile folder of its own keeps the run apart from the user's browser settings and from
    // any Chromium already open.
    QTemporaryDir profile;
    const auto r = testsupport::run("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                                 "--user-data-dir=" + profile.path(), "--dump-dom",
                                                 QUrl::fromLocalFile(page).toString()},
                                    120000);
    const QString dom = QString::fromUtf8(r.out);
    // The dumped DOM is the page after its scripts ran. If one of the libraries fails to load, the
    // joining script throws and the element stays empty.
    EXPECT_TRUE(dom.contains("<pre id=\"v\">1.7.2|2.2.2|3.3.4</pre>")) << dom.toStdString();
}

TEST(BundleFiles, ShopDatabaseHasTheColumnOrderOneProfileAndLargestPlusOneIds)
{
    const QString source = bundle() + "/bundledDatabase/db1.sqlite";
    ASSERT_TRUE(QFileInfo(source).isFile());
    QTemporaryDir dir;
    const QString db = dir.path() + "/db1.sqlite";
    // The script below inserts and deletes rows, so it works on a copy and leaves the bundle as
    // built.
    ASSERT_TRUE(QFile::copy(source, db));
    // Columns are checked by position where the order matters and as a set for the other three.
    // The one Shop_Profile row must hold empty strings, not NULL, beside its Shop_ID of 1.
    // Inserting a NULL id must yield the largest id plus one: three inserts give 1, 2 and 3, and
    // after deleting 3 the next insert gets 3 again, where AUTOINCREMENT would give 4. These
    // numbers also require that Products and Product_Category ship empty.
    const char *script = R"PY(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
cols = lambda t: [r[1] for r in c.execute("PRAGMA table_info(%s)" % t)]
p = cols("Products")
assert p[:6] == ["Product_Category_Key", "Product_ID", "Product_Name", "Product_Code", "Product_Price", "Product_Description"], p
assert p[7] == "Product_Tax", p
assert set(p[6:7] + p[8:]) == {"Product_Description_Short", "Product_Discounted_Price", "Product_Image_Count"}, p
cat = cols("Product_Category")
assert len(cat) == 7 and cat[:5] == ["Product_Category_ID", "Product_Category_Description", "Product_Category_Code", "Product_Category_Name", "Product_Category_Weight"], cat
s = cols("Shop_Profile")
assert len(s) == 22 and s[1] == "Shop_ID" and s[14:16] == ["Shop_Coupon1_Code", "Shop_Coupon1_Percentage"] and s[21] == "categoryPageTemplateImageFilePath", s
rows = c.execute("SELECT * FROM Shop_Profile").fetchall()
assert len(rows) == 1 and rows[0][1] == 1 and all(v == "" for i, v in enumerate(rows[0]) if i != 1), rows
assert "AUTOINCREMENT" not in " ".join(r[0] for r in c.execute("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL")).upper()
nxt = lambda: c.execute("SELECT IFNULL(MAX(Product_ID), 0) + 1 FROM Products").fetchone()[0]
for n in range(3):
    want = nxt()
    c.execute("INSERT INTO Products (Product_ID, Product_Name) VALUES (NULL, 'p%d')" % n)
    assert c.execute("SELECT last_insert_rowid()").fetchone()[0] == want
c.execute("DELETE FROM Products WHERE Product_ID = 3")
c.execute("INSERT INTO Products (Product_ID, Product_Name) VALUES (NULL, 'again')")
assert c.execute("SELECT MAX(Product_ID) FROM Products").fetchone()[0] == 3, "the deleted ID is taken again"
c.execute("INSERT INTO Product_Category VALUES (NULL, 'd', 'c', 'n', 100, NULL, NULL)")
assert c.execute("SELECT Product_Category_ID FROM Product_Category").fetchone()[0] == 1
print("ok")
)PY";
    const auto r = testsupport::run(testsupport::systemPython(), {"-c", script, db});
    // A failed assert makes Python exit with a nonzero code and puts the offending column list or
    // rows on its error output, which is shown here.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "ok");
}

// The build's own generator run and a second one, made by the build into
// another folder, give the same files with the same bytes. The second run
// starts from a copy of the build's cache (the minified scripts), so it
// redoes everything the generator makes itself.
TEST(BundleFiles, TwoGeneratorRunsAreByteIdentical)
{
    const QString resgen = QCoreApplication::applicationDirPath() + "/resgen";
    ASSERT_TRUE(QFileInfo(resgen).isExecutable());
    const QString built = bundle();
    const QString again = QCoreApplication::applicationDirPath() + "/resgen-again/resources";
    const QString stamp = QCoreApplication::applicationDirPath() + "/resgen-again/again.stamp";
    // This test doesn't run the generator itself; it compares what the build left behind, so
    // without the stamp there is nothing to compare.
    ASSERT_TRUE(QFileInfo(stamp).isFile()) << "the build made no second run: " << stamp.toStdString();
    // Made after the generator and the build's own run, so from the same sources.
    EXPECT_GE(QFileInfo(stamp).lastModified(), QFileInfo(resgen).lastModified());
    // Equal times pass, since both stamps may fall within one tick of the file system's clock.
    EXPECT_GE(QFileInfo(stamp).lastModified(),
              QFileInfo(QCoreApplication::applicationDirPath() + "/resgen-cache/bundle.stamp").lastModified());
    // Paths relative to the root make the two folders comparable. Sorting is needed for a stable
    // order, because the directory iterator promises none.
    auto filesIn = [](const QString &root) {
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    };
    const QStringList files = filesIn(built);
    // Keeps an empty or mostly empty folder from passing the byte comparison trivially.
    ASSERT_GT(files.size(), 300);
    for (const QString &f : files)
        ASSERT_EQ(testsupport::readFile(built + '/' + f), testsupport::readFile(again + '/' + f)) << f.toStdString();
    // The same files on both sides (a file left in the build's folder by
    // an older generator would ship too).
    const QStringList made = filesIn(again);
    // Separate lists tell which side has the extra file: one only in the build's folder may be a
    // leftover, one only in the second run was not made by the first.
    QStringList onlyBuilt, onlyAgain;
    for (const QString &f : files)
        if (!made.contains(f))
            onlyBuilt << f;
    for (const QString &f : made)
        if (!files.contains(f))
            onlyAgain << f;
    EXPECT_TRUE(onlyBuilt.isEmpty()) << "only in the build's folder: " << onlyBuilt.join(", ").toStdString();
    EXPECT_TRUE(onlyAgain.isEmpty()) << "only in the second run: " << onlyAgain.join(", ").toStdString();
}

TEST(BundleFiles, GeneratorStopsNamingAMissingThirdPartyFile)
{
    const QString resgen = QCoreApplication::applicationDirPath() + "/resgen";
    QTemporaryDir work;
    // A tool folder whose table names a file no package installed.
    QDir().mkpath(work.path() + "/tools/web");
    // The generator's other inputs are copied from the real tool folder, so that the missing
    // third-party file is the reason it stops.
    for (const char *f : {"images.txt", "web/popup-image-scaling.js", "web/testemail.html"})
        QFile::copy(kSourceRoot + "/tools/resgen/" + f, work.path() + "/tools/" + f);
    // A well-formed row with three tab-separated fields, so the failure comes from looking up the
    // file and not from reading the table.
    testsupport::writeFile(work.path() + "/tools/third_party.tsv", "gone.js\tnpm:no-such-package/gone.js\tMIT\n");
    // Cache and output go into the temporary folder as well, leaving the build's own bundle
    // untouched.
    const auto r = testsupport::run(resgen, {"--source", kSourceRoot + "/resources", "--tools", work.path() + "/tools",
                                             "--node-modules", kSourceRoot + "/node_modules", "--cache", work.path() + "/cache",
                                             "--out", work.path() + "/out"});
    EXPECT_NE(r.exitCode, 0);
    // The exit code alone could come from another failure, so the message must name the path from
    // the table row.
    EXPECT_TRUE(r.err.contains("no-such-package/gone.js is missing")) << r.err.toStdString();
}

TEST(BundleFiles, BuyButtonScriptShowsOneButtonPerProductWithPlainNames)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    QString script = QString::fromUtf8(testsupport::readFile(bundle() + "/buttonWidget.js"));
    // Replacing text that isn't there does nothing, so the placeholders are checked first;
    // otherwise the page would run without the shop's values and nobody would notice.
    ASSERT_TRUE(script.contains("[SHOP_PAYPAL_EMAIL_ADDRESS]") && script.contains("[SHOP_COUPON_CODE]")
                && script.contains("[SHOP_COUPON_PERCENTAGE]"));
    script.replace("[SHOP_PAYPAL_EMAIL_ADDRESS]", "seller@example.com").replace("[SHOP_COUPON_CODE]", "SAVE10")
        .replace("[SHOP_COUPON_PERCENTAGE]", "10");
    QTemporaryDir dir;
    testsupport::writeFile(dir.path() + "/buttonWidget.js", script.toUtf8());
    // Two products on one page, both with the id the page format repeats;
    // the first name written unescaped, the second escaped.
    const QString button = "<script src=\"buttonWidget.js\" product_code=\"%1\" product_price=\"%2\" "
                           "product_regular_price=\"%2\" product_name=\"%3\" type=\"text/javascript\"></script><br>"
                           "<div id=\"download-button\"></div>\n";
    // The price fills two attributes of each script tag. In an attribute value "<b>x</b>" is plain
    // text and "&quot;q&quot;" is decoded to "q" in quotes, so the script receives two literal
    // names.
    testsupport::writeFile(dir.path() + "/p.html",
                           ("<!DOCTYPE html><html><body>\n" + button.arg("A1", "5.00", "<b>x</b>")
                            + button.arg("B2", "12.50", "&quot;q&quot;") + "</body></html>").toUtf8());
    QTemporaryDir profile;
    const auto r = testsupport::run("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                                 "--user-data-dir=" + profile.path(), "--dump-dom",
                                                 QUrl::fromLocalFile(dir.path() + "/p.html").toString()},
                                    120000);
    const QString dom = QString::fromUtf8(r.out);
    // Two forms for two products: a script that always filled the first element with the repeated
    // id would not give each product its own place.
    EXPECT_EQ(dom.count("<form class=\"buy-button\""), 2) << dom.toStdString();
    // Escaped brackets in the dump show that the name was added as text and not parsed as markup.
    // Quotes need no escaping inside text, so the second name appears with bare ones.
    EXPECT_TRUE(dom.contains("<span class=\"buy-button-name\">&lt;b&gt;x&lt;/b&gt;</span>")) << dom.toStdString();
    EXPECT_TRUE(dom.contains("<span class=\"buy-button-name\">\"q\"</span>")) << dom.toStdString();
    EXPECT_FALSE(dom.contains("<b>x</b>"));
    // Each button sits in the element right after its own script.
    const qsizetype first = dom.indexOf("name=\"item_number\" value=\"A1\"");
    const qsizetype second = dom.indexOf("name=\"item_number\" value=\"B2\"");
    // Needed beside the order check: indexOf gives -1 for a missing button, and any found position
    // for the second would count as later than that.
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_TRUE(dom.contains("name=\"amount\" value=\"12.50\""));
}

// Every user guide an edition names is a readable PDF about that edition.
TEST(BundleFiles, EveryNamedUserGuideIsAPdfAboutItsEdition)
{
    ZIB_REQUIRE_PROGRAM("pdftotext");
    // Editions can share a guide. Each file is opened once and checked against the display name of
    // the first edition that names it.
    QSet<QString> guides;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const EditionTables::EditionRow &row = EditionTables::row(e);
        // An edition may have no guide; a null name becomes an empty string here and is skipped
        // below.
        const QString file = QString::fromUtf8(row.userGuideFileName ? row.userGuideFileName : "");
        if (file.isEmpty() || guides.contains(file))
            continue;
        guides.insert(file);
        const QString path = bundle() + '/' + file;
        // "%PDF-" is the signature a PDF file starts with. A wrong one ends the test before
        // pdftotext is run on the file.
        ASSERT_TRUE(testsupport::readFile(path).startsWith("%PDF-")) << file.toStdString();
        const auto text = testsupport::run("pdftotext", {path, "-"});
        EXPECT_EQ(text.exitCode, 0) << file.toStdString();
        EXPECT_TRUE(QString::fromUtf8(text.out).contains(QString::fromUtf8(row.displayName) + " User Guide")) << file.toStdString();
    }
    // Counts distinct files, not editions. It catches guide names lost from the table, which the
    // loop would simply skip, and has to be changed when a guide is added or removed.
    EXPECT_EQ(guides.size(), 15);
}
