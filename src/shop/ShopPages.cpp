/*
 * Builds a shop's web files from its records and page templates and writes them into one folder.
 * Templates are read as text, product or shop values are escaped for the place they land in, and
 * marks such as [PRODUCT_NAME] are filled in a single pass. Product pages come first, because the
 * home page lists only those that were written and because fonts and libraries are copied
 * according to what the finished pages turned out to use. The resulting list of relative paths is
 * sorted with files in folders ahead of top-level ones. The PHP lookup file can also be rebuilt
 * from the store without publishing the pages.
 */
#include "shop/ShopPages.h"

#include "model/PageTextFile.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/ZipArchive.h"
#include "publish/OfflinePages.h"
#include "publish/PageExport.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "shop/ShopPrice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>
#include <QUrl>

namespace {

// Replaces every [KEY] of `values` in one pass, so a value that holds a
// placeholder is never replaced again.
QString fillShopTemplate(const QString &text, const QHash<QString, QString> &values)
{
    // Only capitals and underscores make a key, so bracketed text such as [0] or [i] in a script
    // is not even looked up.
    static const QRegularExpression mark(QStringLiteral("\\[([A-Z_]+)\\]"));
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    auto it = mark.globalMatch(text);
    // `at` marks the end of what has been copied. An unknown key leaves it where it is, so the
    // mark goes out unchanged with the next stretch: with only SHOP_NAME known, "a[X]b[SHOP_NAME]"
    // first copies "a[X]b", then the value.
    while (it.hasNext()) {
        const auto m = it.next();
        const auto v = values.constFind(m.captured(1));
        if (v == values.cend())
            continue;
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += *v;
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Text for inside a JavaScript string literal: everything but plain
// letters, digits and a few marks as \u escapes.
QString jsStringContent(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '@'
            || u == '.' || u == '-' || u == '_' || u == '+' || u == '%' || u == ',')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString urlPart(const QString &text)
{
    // A slash is encoded too, so the result stays one path segment: "A B" gives "A%20B". The
    // encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The addresses a page or style sheet links: attribute values of src and
// href, and url(...) in styles.
QStringList linkedAddresses(const QString &text)
{
    // The three groups are the double-quoted, single-quoted and unquoted forms; a match fills at
    // most one of them, which is why the loop below takes whichever is not empty. The word
    // boundary also lets data-src match.
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:src|href)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\"'\\s]+))\\s*\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // Addresses come out by pattern, attributes before url(...), not in text order, and repeats
    // are kept; the caller has to drop them.
    for (const QRegularExpression *re : {&attribute, &url}) {
        auto it = re->globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            for (int i = 1; i <= 3; ++i)
                if (!m.captured(i).isEmpty())
                    out << m.captured(i);
        }
    }
    return out;
}

bool isPageFile(const QString &path)
{
    static const QStringList pages{QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("php")};
    // Only the last suffix counts, in either case, so "a.min.HTML" is a page.
    return pages.contains(QFileInfo(path).suffix().toLower());
}

QString readTemplate(const QString &path)
{
    // Without a path the template is empty text, and nothing is read.
    if (path.isEmpty())
        return {};
    // A style the page document kept without a colour names none.
    return ShopPages::normalizedLineEnds(PageTextFile::readText(path))
        .replace(QStringLiteral("#(null)"), QStringLiteral("transparent"));
}

// Text with its line breaks kept as breaks.
QString htmlLines(const QString &text)
{
    // Escaping has to come before the breaks are put in; the other way round the <br> tags
    // themselves would be escaped and shown as text.
    return ShopPages::htmlEscaped(ShopPages::normalizedLineEnds(text)).replace(u'\n', QStringLiteral("<br>"));
}

// The page's first <title> holds `placeholder` when `value` is not empty,
// so that it is filled with the other placeholders in one pass.
QString retitled(const QString &page, const QString &placeholder, const QString &value)
{
    static const QRegularExpression element(QStringLiteral("<title>[^<]*</title>"), QRegularExpression::CaseInsensitiveOption);
    QString out = page;
    const auto m = element.match(out);
    // A blank value keeps the template's own title, and so does a page whose title element has
    // attributes or nested markup, since the pattern does not match it.
    if (m.hasMatch() && !value.trimmed().isEmpty())
        out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("<title>%1</title>").arg(placeholder));
    return out;
}

} // namespace

QString ShopPages::htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // Each character is looked at once, so the "&" of an entity just written is not escaped again.
    // Text that already holds "&lt;" becomes "&amp;lt;" and is shown as typed, so callers must
    // pass plain text, not HTML. With both quote marks covered, the result also fits inside
    // attribute values.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString ShopPages::normalizedLineEnds(const QString &text)
{
    QString t = text;
    // The pair must go first; replacing "\r" alone beforehand would turn one "\r\n" into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

QString ShopPages::priceText(const QString &price)
{
    if (const auto amount = ShopPrice::read(price, QLocale::c()))
        return ShopPrice::stored(*amount);
    // Fallback for text that the price reader does not take: the number at the start is used and
    // the rest ignored, so from "12.5 each" the pattern takes "12.5" and the result is "12.50".
    // Without a leading number the value is 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?"));
    const auto m = number.match(price);
    const double value = m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
    return QString::asprintf("%.02f", value);
}

QString ShopPages::buttonWidgetText(const Shop &shop, const QString &scriptTemplate)
{
    // The values land inside string literals of the script, hence the JavaScript escaping and not
    // the HTML one.
    return fillShopTemplate(normalizedLineEnds(scriptTemplate), {{QStringLiteral("SHOP_PAYPAL_EMAIL_ADDRESS"), jsStringContent(shop.shop_Paypal_Email)},
                                                     {QStringLiteral("SHOP_COUPON_CODE"), jsStringContent(shop.shop_Coupon_Code)},
                                                     {QStringLiteral("SHOP_COUPON_PERCENTAGE"), jsStringContent(shop.shop_Coupon_Percentage)}});
}

QString ShopPages::productPage(const QString &templateText, const ShopProduct &product, const QString &homePage,
                               const QString &shopName)
{
    QString text = normalizedLineEnds(templateText);
    // Only a mark is inserted here; the link itself comes with the final fill, so text from the
    // shop name cannot be taken for another mark. A template without a body tag gets no link.
    if (!homePage.isEmpty()) {
        static const QRegularExpression body(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        const auto m = body.match(text);
        if (m.hasMatch())
            text.insert(m.capturedEnd(), QStringLiteral("\n[SHOP_HOME_LINK]"));
    }
    // Photo places are found line by line: the <img and the [SHOP_PHOTO] mark must stand on the
    // same line to be recognised.
    QStringList lines = text.split(u'\n');
    int counter = 0;
    const QString folder = urlPart(product.Product_Code);
    static const QString start = QStringLiteral("<img src=\"");
    static const QString end = QStringLiteral("\" class=\"img-responsive");
    for (QString &line : lines) {
        if (!line.contains(QStringLiteral("<img")) || !line.contains(QStringLiteral("[SHOP_PHOTO]")))
            continue;
        // Surplus photo places are emptied as whole lines, together with whatever else stands on
        // them. With 2 photos and 4 places, the third and fourth lines go blank. The line count
        // stays the same, which keeps the loop simple.
        if (counter >= product.Product_Photo_Count) {
            line.clear();
            continue;
        }
        // Raised before use because photo files are numbered from 1: the first place shows
        // image1.PNG.
        ++counter;
        // The photo is described by the product it shows.
        line.replace(QStringLiteral("[SHOP_PHOTO]"), QStringLiteral("[SHOP_PHOTO_TEXT]"));
        const qsizetype a = line.indexOf(start);
        const qsizetype b = a < 0 ? -1 : line.indexOf(end, a + start.size());
        // An image without this exact markup keeps its own source, yet it has used up a photo
        // number and has its text mark set.
        if (a < 0 || b < 0)
            continue;
        const QString src = line.mid(a + start.size(), b - a - start.size());
        // The emptiness check matters because replacing an empty string would insert the path
        // between all characters of the line. For code "A B" and the second place the source
        // becomes "A%20B/image2.PNG". Both values go into one arg() call, so percent sequences in
        // the folder are not taken for place markers.
        if (!src.isEmpty())
            line.replace(src, QStringLiteral("%1/image%2.PNG").arg(folder, QString::number(counter)));
    }
    const QString price = priceText(product.Product_Price);
    // The code and name sit in double-quoted attributes and are therefore escaped. The finished
    // element is the value of BUY_BUTTON and must not be escaped again.
    const QString button =
        QStringLiteral("<script src=\"buttonWidget.js\" product_code=\"%1\" product_price=\"%2\" "
                       "product_regular_price=\"%2\" product_name=\"%3\" type=\"text/javascript\"></script>"
                       "<br><div id=\"download-button\"></div>")
            .arg(htmlEscaped(product.Product_Code), price, htmlEscaped(product.Product_Name));
    // The page's file name is percent-encoded for the address first, then escaped for the
    // attribute.
    const QString homeLink =
        QStringLiteral("<p class=\"shop-home\"><a href=\"%1\">%2</a></p>")
            .arg(htmlEscaped(urlPart(homePage)), htmlEscaped(shopName.trimmed().isEmpty() ? QStringLiteral("Home") : shopName));
    // Plain values are escaped here, while the home link, the description with its breaks and the
    // button arrive as ready HTML. A value added to this table needs one or the other treatment.
    return fillShopTemplate(retitled(lines.join(u'\n'), QStringLiteral("[PRODUCT_NAME]"), product.Product_Name),
                                   {{QStringLiteral("PRODUCT_NAME"), htmlEscaped(product.Product_Name)},
                                    {QStringLiteral("SHOP_PHOTO_TEXT"), htmlEscaped(product.Product_Name)},
                                    {QStringLiteral("SHOP_HOME_LINK"), homeLink},
                                    {QStringLiteral("PRODUCT_DESCRIPTION"), htmlLines(product.Product_Description)},
                                    {QStringLiteral("PRODUCT_PRICE"), price},
                                    {QStringLiteral("PRODUCT_CODE"), htmlEscaped(product.Product_Code)},
                                    {QStringLiteral("PRODUCT_DESCRIPTION_SHORT"), htmlEscaped(product.Product_Description_Short)},
                                    {QStringLiteral("BUY_BUTTON"), button}});
}

QString ShopPages::productListing(const QList<ShopProduct> &products)
{
    QString list = QStringLiteral("<ul>\n");
    // The link must lead to the file publish() writes, which is the bare code plus ".html". Only
    // the address is percent-encoded: code "A B" links "A%20B.html" for the file "A B.html".
    for (const ShopProduct &p : products)
        list += QStringLiteral("\n<li><a href=\"%1.html\">%2</a></li>\n")
                    .arg(htmlEscaped(urlPart(p.Product_Code)), htmlEscaped(p.Product_Name));
    return list + QStringLiteral("\n</ul>\n");
}

QString ShopPages::homePage(const QString &templateText, const Shop &shop, const QString &listing)
{
    // `listing` goes in as it is, so the caller must pass finished HTML such as productListing()
    // makes.
    return fillShopTemplate(retitled(normalizedLineEnds(templateText), QStringLiteral("[SHOP_NAME]"), shop.shop_Name),
                                                  {{QStringLiteral("SHOP_NAME"), htmlEscaped(shop.shop_Name)},
                                                   {QStringLiteral("SHOP_TAG"), htmlEscaped(shop.shop_Tagline)},
                                                   {QStringLiteral("SHOP_DESCRIPTION"), htmlLines(shop.shop_Description)},
                                                   {QStringLiteral("PRODUCT_LISTING"), listing}});
}

bool ShopPages::writeUtf8(const QString &path, const QString &text)
{
    // Written beside the target and renamed over it, so a reader never sees
    // half a page; no sync to disk for each of a thousand pages.
    const QFileInfo info(path);
    // The temporary file lies in the target's own folder because a rename is a single step only
    // within one file system. That folder must exist already; it is not created here.
    QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        return false;
    const QByteArray bytes = text.toUtf8();
    // Flushing before the rename brings out a full disk while the old target is still in place. On
    // this and the other early returns the temporary file is removed by its destructor.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return false;
    // A temporary file starts out readable by its owner only. The wider rights are set before the
    // rename, so the page never appears under its final name without them.
    tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The C function is used because QFile::rename refuses a target that exists, while pages are
    // replaced on each publish.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    // After the rename the temporary name no longer belongs to this file, so the destructor must
    // not remove it.
    tmp.setAutoRemove(false);
    return true;
}

QString ShopPages::unpackTemplate(const QString &documentPath, const QString &folder, QString *htmlPath, QString *error)
{
    bool ok = false;
    const QStringList entries = ZipArchive::listEntries(documentPath, &ok);
    QString preview;
    // The preview picture at the archive's top level identifies a page document and also gives the
    // page its name; should there be several, the last entry is taken.
    for (const QString &e : entries)
        if (!e.contains(u'/') && e.endsWith(QStringLiteral("@2x.png"), Qt::CaseInsensitive))
            preview = e;
    if (!ok || preview.isEmpty()) {
        if (error)
            *error = QStringLiteral("The file is not a page document.");
        return {};
    }
    QDir().mkpath(folder);
    // A negative count means that unpacking failed; `htmlPath` is then left unset.
    if (ZipArchive::unzip(documentPath, folder, error) < 0)
        return {};
    const QString previewPath = folder + u'/' + preview;
    QString page = QFileInfo(preview).completeBaseName();
    page.remove(QStringLiteral("@2x"));
    if (htmlPath)
        *htmlPath = QStringLiteral("%1/%2.html").arg(QFileInfo(previewPath).absolutePath(), page);
    return previewPath;
}

void ShopPages::useBundledTemplatesWhereMissing(Shop &shop)
{
    const QString bundled = Bundle::resourcePath() + QStringLiteral("/thrisk_templates/templates/");
    // The page path alone decides whether a template is missing. Page and picture are then
    // replaced together, and only when unpacking worked; otherwise both keep their old values. The
    // change is made to the caller's Shop and is not stored here.
    auto ensure = [&](QString &html, QString &image, const QString &name) {
        if (!html.isEmpty() && QFileInfo::exists(html))
            return;
        QString page;
        const QString preview = unpackTemplate(bundled + name + QStringLiteral(".qmt"), ShopFolder::templatesFolder(), &page);
        if (!preview.isEmpty()) {
            html = page;
            image = preview;
        }
    };
    ensure(shop.homePageTemplateFilePath, shop.homePageTemplateImageFilePath, QStringLiteral("Shop Home"));
    ensure(shop.productPageTemplateFilePath, shop.productPageTemplateImageFilePath, QStringLiteral("Shop Product"));
}

ShopPages::Result ShopPages::publish(const Shop &shop, const QList<ShopProduct> &products, const QString &folder)
{
    Result r;
    QDir().mkpath(folder);
    QStringList files{QStringLiteral("buttonWidget.js"), QStringLiteral("database.php")};

    QFile script(Bundle::resourcePath() + QStringLiteral("/buttonWidget.js"));
    const QString scriptText = script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
    if (!writeUtf8(folder + QStringLiteral("/buttonWidget.js"), buttonWidgetText(shop, scriptText)))
        r.messages << QStringLiteral("buttonWidget.js could not be written.");

    if (!writeUtf8(folder + QStringLiteral("/database.php"), phpFileText(products)))
        r.messages << QStringLiteral("database.php could not be written.");

    // The pages link the copies of their libraries and fonts sent with the
    // shop: they look as designed where the public hosts cannot be reached.
    const QList<OfflinePages::BundledFont> fonts = OfflinePages::bundledFonts();
    QList<int> namedFonts;
    bool linksLibraries = false;
    // Each page goes through this before it is written. Besides rewriting the text it gathers,
    // over all pages of the run, which fonts are named and whether a library is linked;
    // writeCopies() depends on these sums.
    auto selfContained = [&](const QString &page) {
        QList<int> used;
        const QString text = OfflinePages::offlineText(page, fonts, OfflinePages::kFontStylesheet, &used);
        linksLibraries = linksLibraries || OfflinePages::linksLocalLibraries(text);
        for (int i : std::as_const(used))
            if (!namedFonts.contains(i))
                namedFonts << i;
        return text;
    };
    // Must run after the last page has gone through selfContained(), or fonts and libraries used
    // only by later pages would be left out. If copying the libraries fails, the fonts are not
    // tried, and one message is given.
    auto writeCopies = [&] {
        QString error;
        if ((linksLibraries && !OfflinePages::copyLibraries(folder, Bundle::resourcePath(), &error))
            || !OfflinePages::writeFonts(folder, fonts, namedFonts, &error))
            r.messages << error;
        if (linksLibraries)
            for (const QString &name : PageExport::kResourceScripts)
                files << name;
        // The names are read from the folder itself, so fonts already lying there are listed too,
        // but not when the pages of this run need neither libraries nor fonts.
        for (const QString &name : QDir(folder + u'/' + OfflinePages::kFontFolder).entryList(QDir::Files | QDir::NoDotAndDotDot))
            if (linksLibraries || !namedFonts.isEmpty())
                files << OfflinePages::kFontFolder + u'/' + name;
    };

    const QString productTemplate = readTemplate(shop.productPageTemplateFilePath);
    QList<ShopProduct> listed;
    for (const ShopProduct &p : products) {
        // Checked before the code becomes a file name and a folder name below.
        const QString problem = ShopFolder::codeProblem(p.Product_Code);
        if (!problem.isEmpty()) {
            r.messages << QStringLiteral("Product \"%1\" skipped: %2").arg(p.Product_Name, problem);
            continue;
        }
        const QString path = folder + u'/' + p.Product_Code + QStringLiteral(".html");
        // The bare file name of the home page is enough for the link back, since product pages and
        // home page lie side by side. Without a home template it is empty, and no link is made.
        const QString page = selfContained(
            productPage(productTemplate, p, QFileInfo(shop.homePageTemplateFilePath).fileName(), shop.shop_Name));
        // A product whose page failed is left out of both the listing and the file list, so the
        // home page does not link to it.
        if (!writeUtf8(path, page)) {
            r.messages << QStringLiteral("%1 could not be written.").arg(path);
            continue;
        }
        qCDebug(lcShop) << "product file path:" << path;
        listed << p;
        files << p.Product_Code + QStringLiteral(".html");
        files += copyLinkedTemplateFiles(page, shop.productPageTemplateFilePath, folder);
        // Its photos, as the product editor stored them.
        const QDir photos(ShopFolder::photoFolder(p.Product_Code));
        // Photos are only named here for the file list, not copied.
        for (const QString &name : photos.entryList(QDir::Files | QDir::NoDotAndDotDot))
            files << p.Product_Code + u'/' + name;
    }

    // The product pages are on disk by now and still need their fonts and libraries, so those are
    // written before leaving. `files` and `homePagePath` stay empty in the result.
    if (shop.homePageTemplateFilePath.isEmpty()) {
        writeCopies();
        r.messages << QStringLiteral("No home page template is chosen.");
        return r;
    }
    const QFileInfo home(shop.homePageTemplateFilePath);
    const QString homePath = folder + u'/' + home.fileName();
    // Built after the loop because `listed` is complete only then.
    const QString homeText =
        selfContained(homePage(readTemplate(shop.homePageTemplateFilePath), shop, productListing(listed)));
    // What the page links of the template's own folder (styles, pictures)
    // goes beside it.
    files += copyLinkedTemplateFiles(homeText, shop.homePageTemplateFilePath, folder);
    // The outcome is kept rather than acted on at once: the product pages need the copies even
    // when the home page could not be written.
    const bool homeWritten = writeUtf8(homePath, homeText);
    writeCopies();
    if (!homeWritten) {
        r.messages << QStringLiteral("%1 could not be written.").arg(homePath);
        return r;
    }
    files << home.fileName();
    r.homePagePath = homePath;
    r.files = inSendingOrder(files);
    return r;
}

ShopPages::Result ShopPages::publishShop()
{
    SQLController store;
    // A missing profile counts as an empty Shop, whose empty template paths the next call fills
    // with the bundled pages; missing products count as an empty list.
    Shop shop = store.queryShopProfile().value_or(Shop());
    useBundledTemplatesWhereMissing(shop);
    const QList<ShopProduct> products = store.queryProducts().value_or(QList<ShopProduct>());
    return publish(shop, products, ShopFolder::customizedFolder());
}

// ------------------------------------------------------------ database.php

QString ShopPages::phpLiteral(const QString &text)
{
    QString t = text;
    // Backslashes are doubled before quotes are escaped. In the other order the backslash added
    // before a quote would be doubled, and the quote would end the literal. The text it's becomes
    // 'it\'s'. PHP does not expand "$" in single quotes, so nothing more needs escaping.
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + t + u'\'';
}

int ShopPages::storedPhotoCount(const QString &code)
{
    const QString folder = ShopFolder::photoFolder(code);
    // An empty path has to stop here, since QDir would take it for the current directory and count
    // files there.
    if (folder.isEmpty())
        return 0;
    // Numbers start at 1 without leading zeros, and case matters: image1.PNG and image12.PNG
    // count, image0.PNG, image01.PNG and image1.png do not. The result is a count, not the highest
    // number: image1.PNG and image3.PNG give 2.
    static const QRegularExpression photo(QStringLiteral("^image[1-9][0-9]*\\.PNG$"));
    int n = 0;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (photo.match(name).hasMatch())
            ++n;
    return n;
}

QString ShopPages::phpFileText(const QList<ShopProduct> &products, QStringList *)
{
    // The opening "if" handles an empty code, so each product can be appended as an "else if"
    // branch, and the text is valid PHP even with no products.
    QString text = QStringLiteral(
        "<?php\n$Product_Code='';\n\nif (isset($_GET['product_code']) && is_string($_GET['product_code']))\n"
        "{$Product_Code = strip_tags($_GET['product_code']);}\n\nif (strlen($Product_Code)===0){\n"
        "$PRODUCT_NAME='Product code not identified';\n}");
    // The code is only compared here, never a path: every product is listed.
    // Every printed value is HTML text inside a PHP literal; prices are
    // amounts or nothing.
    auto printed = [](const QString &value) { return phpLiteral(htmlEscaped(normalizedLineEnds(value))); };
    // Unlike priceText(), a price that cannot be read becomes an empty literal here and not
    // "0.00".
    auto amount = [](const QString &price) {
        const auto a = ShopPrice::read(price, QLocale::c());
        return phpLiteral(a ? ShopPrice::stored(*a) : QString());
    };
    for (const ShopProduct &p : products) {
        // Escaped and given its breaks as HTML first, then quoted for PHP below; `printed` would
        // keep plain line ends instead.
        const QString description = htmlLines(p.Product_Description);
        // The strict === compares codes as strings; with ==, PHP would treat numeric codes such as
        // "10" and "1e1" as equal. The eight values go into one arg() call, so a "%1" inside a
        // product name stays as it is.
        text += QStringLiteral("\n\nelse if($Product_Code === %1){\n$PRODUCT_NAME=%2;\n"
                               "$PRODUCT_DESCRIPTION=autolink(%3);\n$PRODUCT_DESCRIPTION_SHORT=autolink(%4);\n"
                               "$PRODUCT_PRICE=%5;\n$PRODUCT_DISCOUNTED_PRICE=%6;\n$VIDEO_STRING='';\n"
                               "$PRODUCT_TABLE_STRING='';\n$PRODUCT_PHOTO_COUNT=%7;\n$PRODUCT_CATEGORY_KEY='%8';\n}")
                    .arg(phpLiteral(p.Product_Code), printed(p.Product_Name), phpLiteral(description),
                         printed(p.Product_Description_Short), amount(p.Product_Price),
                         amount(p.Product_Discounted_Price), QString::number(storedPhotoCount(p.Product_Code)),
                         QString::number(p.Category_Key));
    }
    return text + QStringLiteral("\n?>\n");
}

bool ShopPages::prepProductDatabase(QStringList *messages)
{
    SQLController store;
    const QList<ShopProduct> products = store.queryProducts().value_or(QList<ShopProduct>());
    // writeUtf8() puts its temporary file into this folder, so the folder has to exist first.
    QDir().mkpath(ShopFolder::customizedFolder());
    return writeUtf8(ShopFolder::phpFilePath(), phpFileText(products, messages));
}

QStringList ShopPages::inSendingOrder(QStringList files)
{
    // Several product pages often link the same template files, and each page adds them again.
    files.removeDuplicates();
    QStringList inFolders, top;
    // A slash marks a file in a folder: "b.html", "x/1.PNG", "a.html" come out as "x/1.PNG",
    // "a.html", "b.html".
    for (const QString &f : std::as_const(files))
        (f.contains(u'/') ? inFolders : top) << f;
    inFolders.sort();
    top.sort();
    return inFolders + top;
}

QStringList ShopPages::copyLinkedTemplateFiles(const QString &page, const QString &templatePath, const QString &folder)
{
    if (templatePath.isEmpty())
        return {};
    const QFileInfo info(templatePath);
    // A template's own files lie in a folder named like the page: "Shop Home.html" goes with "Shop
    // Home/".
    const QString own = info.completeBaseName();
    const QDir templateDir(info.absolutePath());
    QStringList out;
    // `pending` and `from` form one queue and must grow and shrink together. The page itself comes
    // first with an empty base; style sheets found on the way are added with their own folders.
    QStringList pending{page};
    QStringList from{QString()}; // the folder (relative to the template's) each text links from
    while (!pending.isEmpty()) {
        const QString text = pending.takeFirst();
        const QString base = from.takeFirst();
        for (const QString &link : linkedAddresses(text)) {
            QString address = link;
            // Cuts the fragment and the query: "site.css?v=2#top" becomes "site.css", and a bare
            // "#top" becomes empty and is passed over.
            address = address.section(u'#', 0, 0).section(u'?', 0, 0);
            if (address.isEmpty() || address.contains(u':') || address.startsWith(u'/'))
                continue;
            // Percent signs are decoded only after the cut, so an encoded "#" or "?" remains part
            // of the file name. Cleaning then resolves the steps upwards: "../img/a.png" linked
            // from "Shop Home/css" becomes "Shop Home/img/a.png".
            const QString rel = QDir::cleanPath((base.isEmpty() ? QString() : base + u'/') + QUrl::fromPercentEncoding(address.toUtf8()));
            // Tested on the cleaned path, so a link that climbs out of the template's folder no
            // longer has the prefix and is dropped. The check against `out` also ends the loop
            // when style sheets refer to themselves or each other.
            if (!rel.startsWith(own + u'/') || rel.startsWith(QStringLiteral("../")) || isPageFile(rel)
                || out.contains(rel))
                continue;
            const QFileInfo source(templateDir.filePath(rel));
            // A symbolic link could bring in a file from elsewhere, so only regular files are
            // taken.
            if (!source.isFile() || source.isSymLink())
                continue;
            const QString target = folder + u'/' + rel;
            QDir().mkpath(QFileInfo(target).absolutePath());
            // A file already at the target is kept as it is and still reported; one that cannot be
            // copied is left out of the answer.
            if (!QFileInfo::exists(target) && !QFile::copy(source.filePath(), target))
                continue;
            out << rel;
            // A style sheet's own pictures, read against its place.
            if (source.suffix().compare(QLatin1String("css"), Qt::CaseInsensitive) == 0) {
                QFile css(source.filePath());
                if (css.open(QIODevice::ReadOnly)) {
                    // At most 4 MiB of a style sheet (4 << 20 = 4194304 bytes) are searched for
                    // links; the copy itself is not shortened.
                    pending << QString::fromUtf8(css.read(qint64(4) << 20));
                    from << QFileInfo(rel).path();
                }
            }
        }
    }
    return out;
}
