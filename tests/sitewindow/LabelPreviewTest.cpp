// The label maker's toolbar Preview shows the label as a browser shows the
// page: its picture and its text, and none of the stock lines the page file
// keeps for itself.
#include "TestSupport.h"
#include "ChromiumPages.h"
#include "../window/WindowTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "window/DocumentWindows.h"
#include "window/WindowPrintStock.h"
#include "window/site/WebPreviewWindowController.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QToolBar>
#include <QToolButton>

namespace {

// Adds nothing to the base fixture; it gives the test a suite name of its own.
class LabelPreview : public windowtest::EditionWindowTest
{
};

} // namespace

TEST_F(LabelPreview, ToolbarPreviewShowsThePictureAndNoStockLines)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const EditionSettings &e = useEdition(QStringLiteral("Pelorin Label Maker"));
    SKTWindowController *w = makeWindow();
    // A label page of its own, open in the window.
    const QString path = docs + QStringLiteral("/label.") + e.pageDocumentExtension;
    w->document()->setPageName(QStringLiteral("label"));
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
    // Opens the file just written, so the window works on a page that is already on disk when the
    // later save comes.
    ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
    // Without a stock, finding no stock lines in the preview would prove nothing.
    ASSERT_FALSE(w->printStock().pageStock().isEmpty()) << "the label maker prints on a stock";
    ObjectInserter *inserter = w->inserter();
    TextBoxRequest text;
    text.text = QStringLiteral("Ada Lovelace");
    text.frame = QRectF(10, 10, 200, 40);
    ASSERT_TRUE(inserter->addTextBox(text));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ImageRequest image;
    image.image = picture;
    image.imageType = QStringLiteral("PNG");
    image.point = QPointF(10, 60);
    image.pixelSize = picture.size();
    // Equal pixel and display sizes mean no scaling, which is why the browser is expected to show
    // 120 by 80.
    image.displaySize = picture.size();
    // The text box ends at y = 10 + 40 = 50, so a picture starting at 60 does not cover it.
    image.frame = QRectF(10, 60, 120, 80);
    ASSERT_TRUE(inserter->addImageIntoArray(image));
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    ASSERT_TRUE(w->pageSave().askPageToSaveItself());

    // The toolbar's Preview button, clicked.
    QAction *preview = w->previewToolbarItem();
    ASSERT_NE(preview, nullptr);
    QToolButton *button = nullptr;
    // widgetForAction gives null for a bar without the action, and the cast passes null on. Hidden
    // buttons are passed over because the click below needs a visible one.
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(preview)); b && b->isVisible())
            button = b;
    ASSERT_NE(button, nullptr) << "Preview is on the toolbar";
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Nothing waits here, so the controller must exist by the time the click returns.
    const auto controller = DocumentWindowSlots::of(*w->document()).webPreviewWindowController();
    ASSERT_TRUE(controller);
    const QString previewed = controller->webURLString();
    controller->close();
    // Checked after the close, because the browser loads this file once the preview window is
    // gone.
    ASSERT_TRUE(QFileInfo::exists(previewed)) << previewed.toStdString();

    testsupport::ChromiumPage page(previewed, 1000, 700);
    // complete is also true for an image that failed to load, so the wait cannot hang on a broken
    // one; naturalWidth tells the two apart. With no images, every returns true at once.
    page.steps = QJsonArray{QJsonObject{
        {"waitFor", "[].every.call(document.images, function (i) { return i.complete; })"},
        {"value", "JSON.stringify({text: document.body.innerText, pictures: [].map.call(document.images, function (i) {"
                  " var r = i.getBoundingClientRect(); return [i.naturalWidth, r.width, r.height]; })})"}}};
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium({page}, &why);
    ASSERT_EQ(loaded.size(), 1) << why.toStdString();
    // The script returns its findings as a JSON string, hence the second parse. A missing result
    // becomes an empty object, which fails the checks below instead of crashing.
    const QJsonObject seen =
        QJsonDocument::fromJson(loaded.first().steps.at(0).toObject().value("value").toString().toUtf8()).object();
    // innerText holds rendered text, so real HTML comments and hidden elements are not in it.
    const QString shownText = seen.value("text").toString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("Ada Lovelace"))) << shownText.toStdString();
    for (const char *marker : {"LABEL_", "//====", "==", "<!--"})
        EXPECT_FALSE(shownText.contains(QLatin1String(marker))) << marker << " in: " << shownText.toStdString();
    const QJsonArray pictures = seen.value("pictures").toArray();
    // Must be fatal, since the checks below index into the first picture.
    ASSERT_EQ(pictures.size(), 1) << QJsonDocument(seen).toJson().toStdString();
    EXPECT_GT(pictures.at(0).toArray().at(0).toInt(), 0) << "the picture loaded";
    // The entries are naturalWidth, width and height; a width from 119 to 121 passes.
    EXPECT_NEAR(pictures.at(0).toArray().at(1).toDouble(), 120, 1);
    EXPECT_NEAR(pictures.at(0).toArray().at(2).toDouble(), 80, 1);
    // Only messages with these two prefixes fail the test, so a failed load from a web address is
    // let through.
    for (const QString &error : loaded.first().errors)
        EXPECT_FALSE(error.startsWith(QLatin1String("failed: file:")) || error.startsWith(QLatin1String("error:")))
            << error.toStdString();
}
