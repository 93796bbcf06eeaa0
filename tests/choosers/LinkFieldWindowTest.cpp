// The inspector's link field takes a page document dropped on it as the
// link of every selected graphic.
#include "../inspector/InspectorFixture.h"
#include "ChooserTestSupport.h"

#include "widgets/ZibNSTextField.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Drops a real file on the inspector's link field and follows the link into the selected graphics.
// The drop is played as enter, move and drop events, and the test then reads the field, both
// graphics and the result of one undo. The edition's extensions decide that the page document is
// renamed to its .html page.
class LinkFieldWindow : public inspectortest::InspectorWindow
{
protected:
    void configureEdition(EditionSettings &e) override
    {
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QStringLiteral("");
    }
    void drop(QWidget *field, const QString &file)
    {
        // The events hold only a pointer to this data. A local object is enough because
        // sendEvent() returns after the event was handled.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = field->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        // A failed assertion leaves this helper only; the test carries on with its own checks.
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &dropped);
        settle();
    }
};

TEST_F(LinkFieldWindow, DroppedPageDocumentBecomesTheLinkOfTheSelection)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Site"));
    const QString page = dir.filePath(QStringLiteral("Site/About.varudid"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    // Two graphics of different kinds are selected, so the link must reach both of them.
    select({text, image});
    auto *field = qobject_cast<ZibNSTextField *>(controls()->control(QStringLiteral("hyperLinkTextField")));
    ASSERT_NE(field, nullptr);
    drop(field, page);
    EXPECT_EQ(field->text(), QStringLiteral("About.html"));
    EXPECT_EQ(text->link(), QStringLiteral("About.html"));
    EXPECT_EQ(image->link(), QStringLiteral("About.html"));
    // One undo step takes the link back.
    document()->undoManager()->closeEventGroup();
    document()->undoManager()->undo();
    EXPECT_NE(text->link(), QStringLiteral("About.html"));
}

} // namespace
