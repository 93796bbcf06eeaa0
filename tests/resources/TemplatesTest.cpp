// The template page documents: every category of every edition has its
// pages; each package is a sound zip with one page file and its thumbnails
// and opens with the objects of its recipe.
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "model/SKTDocument.h"
#include "platform/Bundle.h"
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString kTools = QFileInfo(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath() + "/tools/resgen";

QJsonObject json(const QString &name)
{
    return QJsonDocument::fromJson(testsupport::readFile(kTools + '/' + name)).object();
}

// The chooser's category keys of an edition (without "all").
QStringList categoriesOf(const QString &edition)
{
    for (const QJsonValue &v : QJsonDocument::fromJson(testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES) + "/templateCategories.json")).object()["rows"].toArray()) {
        const QJsonObject row = v.toObject();
        if (!row["editions"].toArray().contains(edition))
            continue;
        QStringList keys;
        if (!row["replaces"].toBool())
            keys << "blank";
        for (const QJsonValue &k : row["categories"].toArray())
            keys << k.toArray().at(0).toString();
        return keys;
    }
    return {"blank"};
}

class TemplatesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(m_name);
    }
    void useEdition(int e)
    {
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(QString::fromUtf8(EditionTables::row(e).displayName));
        DataCentre::runAppSpecificSetups();
        EditionSettings &s = EditionSettings::shared();
        s.tempWorkFolderPath = m_temp.path() + "/work";
        s.receivedPagesFolderName = "0000Received_Pages";
        s.tempSavePath = s.tempWorkFolderPath + "/0000Received_Pages/tempSave000000";
        QDir().mkpath(s.tempSavePath);
        QDir().mkpath(s.tempWorkFolderPath + "/tempFiles");
    }
    QTemporaryDir m_temp;
    EditionSettings m_saved = EditionSettings::shared();
    QString m_name = Bundle::displayName();
};

} // namespace

TEST_F(TemplatesTest, EveryCategoryOfEveryEditionHasPagesThatOpenWithTheirRecipesObjects)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString root = Bundle::resourcePath();
    QMap<QString, int> objectsOfDesign;
    const QJsonObject designs = json("templates.json")["designs"].toObject();
    for (auto it = designs.begin(); it != designs.end(); ++it)
        objectsOfDesign.insert(it.key(), it.value().toObject()["objects"].toArray().size());
    QMap<QString, QString> designOfPage; // page name -> design
    for (const QJsonValue &v : json("templates.json")["pages"].toArray())
        designOfPage.insert(v["name"].toString(), v["design"].toString());

    int checked = 0;
    QSet<QString> seen;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *tf = EditionTables::row(e).templateFolderName;
        if (!tf || !*tf)
            continue;
        useEdition(e);
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        for (const QString &key : categoriesOf(QString::fromUtf8(EditionTables::row(e).displayName))) {
            const QString folder = root + '/' + tf + '/' + key;
            const QStringList packages = QDir(folder).entryList({"*." + ext}, QDir::Files, QDir::Name);
            ASSERT_FALSE(packages.isEmpty()) << "no template in " << folder.toStdString();
            if (seen.contains(folder))
                continue;
            seen.insert(folder);
            for (const QString &package : packages) {
                const QString path = folder + '/' + package;
                const auto test = testsupport::run("unzip", {"-tq", path});
                EXPECT_EQ(test.exitCode, 0) << path.toStdString() << test.out.toStdString();
                QTemporaryDir unpacked;
                ASSERT_EQ(testsupport::run("unzip", {"-q", path, "-d", unpacked.path()}).exitCode, 0);
                const QString base = QFileInfo(package).completeBaseName();
                const QStringList pageFiles = QDir(unpacked.path()).entryList({"*.html", "*.php"}, QDir::Files);
                EXPECT_EQ(pageFiles.size(), 1) << path.toStdString() << ": " << pageFiles.join(", ").toStdString();
                EXPECT_TRUE(QFileInfo(unpacked.path() + '/' + base + "@2x.png").isFile()) << path.toStdString();

                SKTDocument doc;
                QString error;
                ASSERT_TRUE(doc.readFromURL(path, &error)) << path.toStdString() << ": " << error.toStdString();
                ASSERT_TRUE(designOfPage.contains(base)) << base.toStdString();
                EXPECT_EQ(doc.graphics().size(), objectsOfDesign.value(designOfPage.value(base))) << path.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 90);
}

TEST_F(TemplatesTest, NoTemplateBaseNamePrefixesAnotherInItsFolder)
{
    QDirIterator it(Bundle::resourcePath(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int folders = 0;
    while (it.hasNext()) {
        const QDir dir(it.next());
        QStringList bases;
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files))
            if (f.suffix() != "png" && f.suffix() != "js" && f.suffix() != "css" && f.suffix() != "html")
                bases << f.completeBaseName();
        for (const QString &a : bases)
            for (const QString &b : bases)
                if (a != b && b.startsWith(a) && b.at(a.size()) < QChar('.'))
                    ADD_FAILURE() << dir.path().toStdString() << ": " << a.toStdString() << " / " << b.toStdString();
        ++folders;
    }
    EXPECT_GT(folders, 29);
}
