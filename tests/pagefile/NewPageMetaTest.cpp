// A page whose head says "(null)" for its meta values (as new pages and
// the pages made from them were written) is read as empty values, so the
// next save writes neither "(null)" keywords nor a "(null)" charset.
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "pagefile/PageSettingsReader.h"

#include <gtest/gtest.h>

namespace {

GeneratorInputs offlineInputs()
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.writeFiles = false;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    return in;
}

} // namespace

TEST(NewPageMeta, NullMetaValuesReadAsEmptyAndAreNotWrittenAgain)
{
    const EditionSettings saved = EditionSettings::shared();
    EditionSettings &e = EditionSettings::shared();
    e.editionName = QStringLiteral("HTML Zib Pro");
    e.responsiveMode = false;
    e.separateCSSFile = false;

    // A page written with nothing set, as a first save of a new page did.
    SKTDocument fresh;
    fresh.setPageFileExtension(QStringLiteral("html"));
    const QString written = fresh.generateSourceCode(QStringLiteral("Menu"), false, false, offlineInputs());
    ASSERT_TRUE(written.contains(QStringLiteral("<meta name=\"keywords\" content=\"(null)\">")));
    ASSERT_TRUE(written.contains(QStringLiteral("charset=(null)")));

    SKTDocument reread;
    PageSettingsReadInput in;
    in.pageText = written;
    in.templateName = QStringLiteral("Menu");
    PageSettingsReadResult result;
    QString error;
    ASSERT_TRUE(reread.readPageSettings(in, &result, &error)) << error.toStdString();
    EXPECT_TRUE(reread.metaKeywords().isEmpty());
    EXPECT_FALSE(reread.metaKeywords().isNull());
    EXPECT_FALSE(reread.metaDescription().isNull());
    EXPECT_EQ(reread.encodingType(), QStringLiteral("UTF-8"));

    const QString again = reread.generateSourceCode(QStringLiteral("Menu"), false, false, offlineInputs());
    const QString head = again.left(again.indexOf(QStringLiteral("</head>")));
    EXPECT_FALSE(head.contains(QStringLiteral("(null)\""))) << head.left(800).toStdString();
    EXPECT_FALSE(head.contains(QStringLiteral("charset=(null)")));
    EXPECT_TRUE(head.contains(QStringLiteral("<meta name=\"keywords\" content=\"\">")));
    EXPECT_TRUE(head.contains(QStringLiteral("charset=UTF-8")));

    // Real values still read as written.
    reread.setMetaKeywords(QStringLiteral("bread, buns"));
    const QString withKeywords = reread.generateSourceCode(QStringLiteral("Menu"), false, false, offlineInputs());
    SKTDocument third;
    in.pageText = withKeywords;
    ASSERT_TRUE(third.readPageSettings(in, &result, &error)) << error.toStdString();
    EXPECT_EQ(third.metaKeywords(), QStringLiteral("bread, buns"));
    EditionSettings::shared() = saved;
}
