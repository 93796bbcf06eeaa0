#include "htmlgen/ObjectWriters.h"

#include "htmlgen/HtmlEscape.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

GeneratorRun::GeneratorRun(SKTDocument &doc, const EditionSettings &ed, const QString &name, bool publish, bool changed,
                           GeneratorInputs in)
    : document(doc), edition(ed), pageName(name), publishFlag(publish), changedFlag(changed), inputs(std::move(in))
{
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
    const int index = document.indexOfGraphic(graphic);
    return index < 0 ? 0 : count - index;
}

bool GeneratorRun::pageNameIsSafe() const
{
    return HtmlEscape::isSafeFileName(pageName);
}

QString GeneratorRun::pageFolder() const
{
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

QString GeneratorRun::nextImageName(const QStringList &extraNames) const
{
    if (inputs.nextImageName)
        return inputs.nextImageName(extraNames);
    // Highest number among the page's image names, plus one.
    static const QRegularExpression pattern(QStringLiteral("^image(\\d+)$"));
    int highest = 0;
    auto consider = [&highest](const QString &name) {
        const auto m = pattern.match(name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    };
    for (const auto &g : document.graphics())
        consider(g->imageName());
    for (const auto &r : imageViewArray) {
        if (r.record)
            consider(r.record->imageName());
    }
    for (const auto &t : document.tables()) {
        if (auto table = std::dynamic_pointer_cast<SKTTable>(t)) {
            for (const auto &img : table->imageArray())
                consider(img->imageName());
        }
    }
    for (const QString &n : extraNames)
        consider(n);
    return QStringLiteral("image%1").arg(highest + 1);
}
