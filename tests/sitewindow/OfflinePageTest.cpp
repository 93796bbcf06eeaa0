// A responsive page with a navigation bar and three columns, previewed and
// exported to a folder, then loaded by headless Chromium with every host
// unreachable: the libraries come from the copies beside the page, the
// columns sit side by side on a wide screen and stack on a phone.
#include "TestSupport.h"
#include "ChromiumPages.h"
#include "ZibBuildPaths.h"
#include "../window/WindowTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "window/DocumentWindows.h"
#include "window/site/WebPreviewWindowController.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class OfflinePage : public windowtest::EditionWindowTest
{
protected:
    static QList<QRectF> boxes(const QJsonObject &measured, const QString &selector)
    {
        QList<QRectF> out;
        for (const QJsonValue &v : measured.value(selector).toArray()) {
            const QJsonArray a = v.toArray();
            out << QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
        }
        return out;
    }
    // Every library the pages ask for loads, and the three columns lay out
    // side by side at 1280 px and one under another at 400 px. One browser
    // for every page and both widths.
    static void checkOffline(const QStringList &pages)
    {
        const QString columns = QStringLiteral(".row > [class*=col-]");
        QList<testsupport::ChromiumPage> loads;
        for (const QString &page : pages) {
            SCOPED_TRACE(page.toStdString());
            ASSERT_TRUE(QFileInfo::exists(page));
            const QString html = QString::fromUtf8(testsupport::readFile(page));
            EXPECT_FALSE(html.contains(QLatin1String("code.jquery.com")));
            EXPECT_FALSE(html.contains(QLatin1String("bootstrapcdn")));
            loads << testsupport::ChromiumPage(page, 1280, 800, {columns}) << testsupport::ChromiumPage(page, 400, 700, {columns});
        }
        QString why;
        const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(loads, &why);
        ASSERT_EQ(loaded.size(), loads.size()) << why.toStdString();
        for (int k = 0; k < int(pages.size()); ++k) {
            SCOPED_TRACE(pages.at(k).toStdString());
            for (const testsupport::ChromiumPageResult &load : {loaded.at(2 * k), loaded.at(2 * k + 1)}) {
                EXPECT_TRUE(load.loaded);
                for (const QString &error : load.errors)
                    EXPECT_FALSE(error.contains(QLatin1String(".js")) || error.contains(QLatin1String(".css")))
                        << error.toStdString();
            }
            const QList<QRectF> side = boxes(loaded.at(2 * k).boxes, columns);
            ASSERT_GE(side.size(), 3) << QJsonDocument(loaded.at(2 * k).boxes).toJson().toStdString();
            const QList<QRectF> stacked = boxes(loaded.at(2 * k + 1).boxes, columns);
            ASSERT_EQ(stacked.size(), side.size());
            const int n = int(side.size());
            for (int i = n - 2; i < n; ++i) {
                EXPECT_DOUBLE_EQ(side.at(i - 1).top(), side.at(i).top()) << i;
                EXPECT_LT(side.at(i - 1).right(), side.at(i).left() + 1) << i;
                EXPECT_DOUBLE_EQ(stacked.at(i - 1).left(), stacked.at(i).left()) << i;
                EXPECT_LE(stacked.at(i - 1).bottom(), stacked.at(i).top() + 0.5) << i;
            }
        }
    }
};

} // namespace

TEST_F(OfflinePage, PreviewAndFolderExportLoadWithoutTheInternet)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    ObjectInserter *inserter = w->inserter();
    ASSERT_TRUE(inserter->dropPaletteItem(QStringLiteral("zib_navbar"), QPointF(40, 20), 1.0));
    double bottom = 0;
    for (const auto &g : w->document()->graphics())
        bottom = std::max(bottom, g->bounds().bottom());
    const std::shared_ptr<SKTTable> section =
        inserter->addSection({QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, bottom + 30));
    ASSERT_TRUE(section);
    section->drawBoxModel();
    for (int column = 0; column < 3; ++column) {
        const QRectF cell = section->grabSelectedCellRect(0, column);
        ASSERT_TRUE(inserter->dropPaletteItem(QStringLiteral("zib_textbox_body_pelorin_rich"),
                                              cell.topLeft() + QPointF(10, 10), 1.0));
    }
    const QString path = docs + QStringLiteral("/offline.") + EditionSettings::shared().pageDocumentExtension;
    w->document()->setPageName(QStringLiteral("offline"));
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();

    // The preview, as the menu item makes it.
    QAction *preview = w->actionForSelector(QStringLiteral("showWebPreview:"));
    ASSERT_NE(preview, nullptr);
    preview->trigger();
    ASSERT_TRUE(DocumentWindowSlots::of(*w->document()).webPreviewWindowController());
    const QString previewed = DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->webURLString();
    ASSERT_TRUE(QFileInfo::exists(previewed)) << previewed.toStdString();
    DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->close();

    // The folder export, as the menu item makes it.
    const QString folder = temp.path() + QStringLiteral("/exported");
    QDir().mkpath(folder);
    FilePanel::queueAnswer(folder);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    QAction *exportItem = w->actionForSelector(QStringLiteral("exportFileTo:"));
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_EQ(Alert::recorded().last().title, QStringLiteral("Export Complete"));
    // The preview's page stays where it was made: both load in one browser.
    checkOffline({previewed, folder + QStringLiteral("/offline.html")});
}
