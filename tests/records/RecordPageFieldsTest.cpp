// A new record made from a template page that already carries record
// fields (the shipped blank page holds empty ones): the record's own values
// are the ones read back, each field stored once.
#include "RecordsTestSupport.h"

#include "model/PageMarkerText.h"
#include "pagefile/PageMarkers.h"
#include "site/RecordPages.h"
#include "site/SiteSession.h"
#include "window/SKTWindowController.h"

namespace {

using RecordPageFields = recordstest::RecordsAppTest;

TEST_F(RecordPageFields, ANewRecordReplacesTheTemplatesEmptyFields)
{
    startEdition(QStringLiteral("Ruvanta Vet Edition"));
    const QString site = siteWith(root + QStringLiteral("/records"), {QStringLiteral("page1")});
    SKTWindowController *w = delegate->launchSelectedWebsite(site, false);
    ASSERT_NE(w, nullptr);
    // The shipped blank page, from the application's own resources.
    const QString blank = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/rva_templates/blank/Blank.rvaprofile");
    ASSERT_TRUE(QFileInfo(blank).isFile()) << blank.toStdString();
    bool found = false;
    PageMarkers::grabNamedBlockValue(pageFileText(blank), QStringLiteral("Pet Name"), &found);
    ASSERT_TRUE(found) << "the blank page carries no empty record fields: the case is gone";

    const QStringList fields = EditionSettings::shared().recordFieldNames;
    QString record;
    for (const QString &field : fields)
        record += QStringLiteral("\n\n") + PageMarkerText::generateFullString(field == QLatin1String("Pet Name") ? QStringLiteral("Rex") : field.left(3), field);
    SiteError error;
    ASSERT_TRUE(RecordPages::addRecordPage(w->siteSession(), blank, QStringLiteral("Rex.rvaprofile"), record,
                                           QStringLiteral("Ann Lee Rex"), &error))
        << error.text.toStdString();
    const QString text = pageFileText(site + QStringLiteral("/Rex.rvaprofile"));
    for (const QString &field : fields) {
        EXPECT_EQ(PageMarkers::grabNamedBlockValue(text, field),
                  field == QLatin1String("Pet Name") ? QStringLiteral("Rex") : field.left(3)) << field.toStdString();
        EXPECT_EQ(text.count(PageMarkerText::generateStartString(field)), 1) << field.toStdString();
    }
}

} // namespace
