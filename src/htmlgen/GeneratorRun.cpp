/*
 * Decides where a page's files go, which names its pictures carry and which stacking number a
 * graphic gets. A page file passes from writePageFile through pageFolder to writeFileAtomically,
 * and each stage can stop it with an empty path or false. For naming, graphics and records are
 * gathered into one list, so nameEveryPicture and nextImageName see the same names. Renaming
 * changes the pictures themselves, so it has to come before rules or files are written from those
 * names.
 */
#include "htmlgen/ObjectWriters.h"
#include "model/BaseTemplate.h"

#include "edition/ReceivedPages.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/PageGenerator.h"
#include "htmlgen/WriterSupport.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

GeneratorRun::GeneratorRun(SKTDocument &doc, const EditionSettings &ed, const QString &name, bool publish, bool changed,
                           GeneratorInputs in)
    : document(doc), edition(ed), pageName(name), publishFlag(publish), changedFlag(changed), inputs(std::move(in))
{
    // The document can only switch this flag on; a value already set in the inputs stays.
    if (doc.preparingPresentationFlag())
        inputs.preparingPresentationFlag = true;
}

void GeneratorRun::markFontUsed(const QString &familyName)
{
    for (CustomFont &font : webFontList) {
        if (font.fontName == familyName)
            font.isUsed = true;
    }
}

int GeneratorRun::stackingNumber(const SKTGraphic *graphic) const
{
    const int count = int(document.graphics().size());
    // The first graphic gets the highest number: of five, index 0 gives 5 and index 4 gives 1.
    // That leaves 0 for a graphic the document does not hold.
    const int index = document.indexOfGraphic(graphic);
    return index < 0 ? 0 : count - index;
}

bool GeneratorRun::pageNameIsSafe() const
{
    return HtmlEscape::isSafeFileName(pageName);
}

QString GeneratorRun::pageFolder() const
{
    // The name is checked before it is joined, since a separator or ".." in it would lead out of
    // the temporary folder. An empty result means there is no folder to use.
    if (!pageNameIsSafe() || document.tempSavePathLocal().isEmpty())
        return {};
    return QDir(document.tempSavePathLocal()).filePath(pageName);
}

QString GeneratorRun::cleanUpFolder() const
{
    if (!pageNameIsSafe())
        return {};
    const QString base = inputs.websiteOpenFlag ? document.openWebsiteFolderTempPath() : document.tempSavePathLocal();
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(pageName);
}

bool GeneratorRun::writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (info.isSymLink() || info.isDir())
        return false; // never write through a link or over a folder
    // The received pages are emptied at every start: no flush to disk there.
    return ReceivedPages::replaceFile(path, bytes);
}

bool GeneratorRun::writePageFile(const QString &fileName, const QByteArray &bytes)
{
    if (!inputs.writeFiles || !HtmlEscape::isSafeFileName(fileName))
        return false;
    const QString folder = pageFolder();
    if (folder.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(fileName);
    if (!writeFileAtomically(path, bytes))
        return false;
    writtenFiles.append(path);
    return true;
}

namespace {

// One picture of the page, with a way to read and change its name.
struct NamedPicture
{
    // One of the two must be set: without a graphic the methods use the record unchecked.
    SKTGraphicPtr graphic;
    TransformViewPtr record;
    QString name() const { return graphic ? graphic->imageName() : record->imageName(); }
    // A picture of the base template shown on another page: its files are
    // the base template's, under the name it has there.
    bool isForeign(const QString &pageName) const
    {
        const QString templ = WriterText::withoutPathExtension(graphic ? graphic->templateName() : record->templateName());
        const bool selectable = graphic ? graphic->selectable() : record->selectable();
        return !selectable && templ == kBaseTemplateName && pageName != kBaseTemplateName;
    }
    void setName(const QString &name) const
    {
        if (graphic)
            graphic->setImageName(name);
        else
            record->setImageName(name);
    }
};

// Every picture of the page: image graphics, gallery pictures, slides and
// the pictures of tables, in that order.
QList<NamedPicture> picturesOfPage(const SKTDocument &document)
{
    // The order decides who keeps a shared name: nameEveryPicture leaves it to the first in this
    // list and renames the later ones.
    QList<NamedPicture> out;
    for (const auto &g : document.images())
        out.append({g, nullptr});
    auto addRecords = [&out](const auto &records) {
        for (const auto &r : records)
            if (r)
                out.append({nullptr, r});
    };
    for (const auto &g : document.galleries())
        if (auto gallery = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
            addRecords(gallery->imageArray());
    for (const auto &g : document.slideshows())
        if (auto show = std::dynamic_pointer_cast<SKTSlideshow>(g))
            addRecords(show->imageArray());
    for (const auto &g : document.tables()) {
        if (auto table = std::dynamic_pointer_cast<SKTTable>(g)) {
            if (table->tableBackgroundImage())
                out.append({nullptr, table->tableBackgroundImage()});
            addRecords(table->imageArray());
        }
    }
    return out;
}

int imageNumberOf(const QString &name)
{
    // At most nine digits, so toInt cannot overflow. "image12" gives 12, while "photo3" and
    // "image1234567890" give 0 and do not raise the highest number.
    static const QRegularExpression pattern(QStringLiteral("^image(\\d{1,9})$"));
    const auto m = pattern.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

QString GeneratorRun::nextImageName(const QStringList &extraNames) const
{
    QStringList taken = extraNames;
    for (const NamedPicture &p : picturesOfPage(document))
        taken.append(p.name());
    for (const auto &r : imageViewArray) {
        if (r.record)
            taken.append(r.record->imageName());
    }
    // A supplied chooser decides alone; its answer is not compared with the taken names here, but
    // nameEveryPicture does check it.
    if (inputs.nextImageName)
        return inputs.nextImageName(taken);
    // Highest number among the page's picture names, plus one.
    int highest = 0;
    for (const QString &n : taken)
        highest = qMax(highest, imageNumberOf(n));
    // With image2, image7 and logo taken this gives image8. If image999999999 and image1000000000
    // are both taken, the ten-digit name does not count as a number, so the result is a taken name
    // and the loop below searches upward from image1.
    QString name = QStringLiteral("image%1").arg(qint64(highest) + 1);
    // Numbers at their limit: the lowest free one instead.
    for (int n = 1; taken.contains(name); ++n)
        name = QStringLiteral("image%1").arg(n);
    return name;
}

QStringList GeneratorRun::nameEveryPicture()
{
    QStringList renamed;
    const QList<NamedPicture> pictures = picturesOfPage(document);
    // Foreign names go in before the main loop, so a picture of this page gives way to them even
    // when it comes earlier in the list.
    QSet<QString> seen;
    // The base template's pictures keep their names: the page does not own their files.
    for (const NamedPicture &p : pictures)
        if (p.isForeign(pageName))
            seen.insert(p.name());
    QStringList given;
    for (const NamedPicture &p : pictures) {
        if (p.isForeign(pageName))
            continue;
        const QString name = p.name();
        if (WriterText::isSafeFileToken(name) && !seen.contains(name)) {
            seen.insert(name);
            continue;
        }
        // Unnamed, unusable, or the name of another picture.
        const QString fresh = nextImageName(given);
        // Without a usable new name the picture keeps its old one and is not reported as renamed.
        if (!WriterText::isSafeFileToken(fresh) || seen.contains(fresh))
            continue;
        // With two pictures named image3 and no higher number, the first keeps its name and the
        // second becomes image4.
        p.setName(fresh);
        seen.insert(fresh);
        given.append(fresh);
        renamed.append(fresh);
    }
    return renamed;
}
