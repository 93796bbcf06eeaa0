// The link field's handling of dropped files and typed links, and the
// geometry of the picture-and-text list cell.
#include "ChooserTestSupport.h"

#include "edition/EditionSettings.h"
#include "widgets/AAPLImageAndTextCell.h"
#include "widgets/ZibNSTextField.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using choosertest::settle;

// Checks the link field and the list cell as separate widgets, without a document window. For the
// field, a table first covers how a dropped path becomes a link, and then drag events sent to a
// shown field cover what its text does when a drag drops or leaves. For the cell, the text
// rectangle, the size hint and painted pixels are compared with figures worked out from the
// picture's width. The drop tests change the shared edition settings, so their fixture saves and
// restores them.
struct RewriteCase
{
    const char *path;
    const char *page;
    const char *legacy;
    const char *expected;
};

// Only the last extension is replaced, it must match in case, and the folder part is dropped:
// "a.b.varudid" gives "a.b.html", while "About.VARUDID" keeps its name. The rows "About" and
// "trailing." have an empty extension and guard against an empty legacy setting matching them.
TEST(LinkField, DroppedFileNames)
{
    const RewriteCase cases[] = {
        {"/tmp/Site/About.varudid", "varudid", "", "About.html"},
        {"/tmp/Pictures/photo.png", "varudid", "", "photo.png"},
        {"/tmp/Site/About", "varudid", "", "About"},
        {"/tmp/Site/About.VARUDID", "varudid", "", "About.VARUDID"},
        {"/tmp/Site/Old.zib", "varudid", "zib", "Old.html"},
        {"/tmp/Site/trailing.", "varudid", "", "trailing."},
        {"/tmp/Site/Folder.varudid/", "varudid", "", "Folder.html"},
        {"/tmp/My Site/a.b.varudid", "varudid", "", "a.b.html"},
    };
    for (const RewriteCase &c : cases)
        EXPECT_EQ(ZibNSTextField::linkForDroppedFile(QString::fromUtf8(c.path), QString::fromUtf8(c.page),
                                                     QString::fromUtf8(c.legacy)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

// Fixture for drags over a visible field, with "varudid" as the page extension and an empty legacy
// extension.
class LinkFieldDrops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole settings object is copied before it is changed; TearDown puts it back so that
        // later tests in the same process do not see these extensions.
        saved = EditionSettings::shared();
        EditionSettings::shared().pageDocumentExtension = QStringLiteral("varudid");
        EditionSettings::shared().legacyPageDocumentExtension = QStringLiteral("");
        field.resize(300, 24);
        field.show();
        // A fatal failure in SetUp skips the test body, so no drag is sent to a field that never
        // appeared. TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        // QFile does not create folders, so realFile() needs this one for paths below "Site".
        QDir(dir.path()).mkpath(QStringLiteral("Site"));
    }
    void TearDown() override { EditionSettings::shared() = saved; }

    // Makes a one-byte file and returns its full path. The file is closed when f goes out of
    // scope, and an existing file of that name is overwritten, which the loop over typed links
    // relies on.
    QString realFile(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    // A drag that enters the field, moves and is dropped (or leaves).
    bool dragOver(const QMimeData &data, bool drop)
    {
        const QPoint at = field.rect().center();
        // The events go straight to the field in the order a real drag has: enter, move, then drop
        // or leave.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &move);
        bool accepted = move.isAccepted();
        // A drop is sent only if the move was accepted. A refused drag ends with a leave event
        // even when the caller asked for a drop, and the result is then false.
        if (drop && accepted) {
            QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&field, &dropEvent);
            accepted = dropEvent.isAccepted();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(&field, &leave);
        }
        settle();
        return accepted;
    }
    // The caller owns the returned object; the tests hold it in a unique_ptr until the drag is
    // over, since the events only point to it.
    static QMimeData *filesData(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }

    EditionSettings saved;
    QTemporaryDir dir;
    ZibNSTextField field;
};

TEST_F(LinkFieldDrops, DroppedPageDocumentBecomesItsPublishedPage)
{
    std::unique_ptr<QMimeData> data(filesData({realFile(QStringLiteral("Site/About.varudid"))}));
    int finished = 0;
    // QLineEdit itself emits this on Return or when focus is lost. The drop has to raise it too,
    // and exactly once.
    QObject::connect(&field, &QLineEdit::editingFinished, [&finished] { ++finished; });
    ASSERT_TRUE(dragOver(*data, true));
    EXPECT_EQ(field.text(), QStringLiteral("About.html"));
    EXPECT_EQ(finished, 1) << "the bound link takes the drop";

    std::unique_ptr<QMimeData> photo(filesData({realFile(QStringLiteral("photo.png"))}));
    ASSERT_TRUE(dragOver(*photo, true));
    EXPECT_EQ(field.text(), QStringLiteral("photo.png"));

    std::unique_ptr<QMimeData> capitals(filesData({realFile(QStringLiteral("Site/Contact.VARUDID"))}));
    ASSERT_TRUE(dragOver(*capitals, true));
    EXPECT_EQ(field.text(), QStringLiteral("Contact.VARUDID"));

    std::unique_ptr<QMimeData> bare(filesData({realFile(QStringLiteral("Site/About"))}));
    ASSERT_TRUE(dragOver(*bare, true));
    EXPECT_EQ(field.text(), QStringLiteral("About")) << "an empty legacy extension matches nothing";
}

TEST_F(LinkFieldDrops, TypedLinksSurviveDragsThatEndOverTheField)
{
    // The last of these is typed text that looks like a page document. Only drops are rewritten,
    // so it must stay as typed.
    for (const char *typed : {"https://example.com/a/b.html", "pages/contact.html", "Site/About.varudid"}) {
        field.clear();
        field.setFocus();
        QTest::keyClicks(&field, QString::fromUtf8(typed));
        ASSERT_EQ(field.text(), QString::fromUtf8(typed));
        std::unique_ptr<QMimeData> file(filesData({realFile(QStringLiteral("Site/About.varudid"))}));
        dragOver(*file, false); // enters and leaves
        QMimeData palette;
        // This data carries no URLs at all, while the next drag carries one that is not a local
        // file. Neither may change the text, whether the field refuses the drag or takes it.
        palette.setData(QStringLiteral("application/x-zib-palette-item"), "zib_text");
        dragOver(palette, true);
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/page.varudid"))});
        dragOver(remote, true);
        EXPECT_EQ(field.text(), QString::fromUtf8(typed));
    }
}

TEST(ImageAndTextCell, TextRectangleAndSizeWithoutAPicture)
{
    AAPLImageAndTextCell cell;
    // Without a picture the text starts 5 points in and 2 down, and loses 3 points of width and 4
    // of height: 100 x 20 becomes 97 x 16.
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 100, 20)), QRectF(5, 2, 97, 16));
    EXPECT_EQ(cell.titleRectForBounds(QRectF(10, 40, 200, 24)), QRectF(15, 42, 197, 20));

    // A plain text cell in the same small font is 3 points narrower.
    QFont small = QApplication::font();
    // The plain delegate has to measure in the same 11-point font, otherwise the widths would
    // differ by more than the margin.
    small.setPointSizeF(11);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Home"));
    model.setData(model.index(0, 0), small, Qt::FontRole);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    QStyledItemDelegate plain;
    const QSize base = plain.sizeHint(option, model.index(0, 0));
    const QSize size = cell.sizeHint(option, model.index(0, 0));
    EXPECT_EQ(size.width(), base.width() + 3);
    EXPECT_EQ(size.height(), base.height());
}

TEST(ImageAndTextCell, PictureWidensTheStripAndCopiesShareIt)
{
    AAPLImageAndTextCell cell;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    cell.setMyImage(icon);
    // The picture's 16 points move the text from 5 to 21 and narrow it from 97 to 81.
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 100, 20)), QRectF(21, 2, 81, 16));
    std::unique_ptr<AAPLImageAndTextCell> copy(cell.copy());
    // Equal cache keys mean that both cells share the same pixel data and no deep copy was made.
    EXPECT_EQ(copy->myImage().cacheKey(), icon.cacheKey());

    // Drawn at its own size, 2 points down, at the left; the text after it.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Page"));
    QImage canvas(120, 22, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 22);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    cell.paint(&p, option, model.index(0, 0));
    p.end();
    // A 16 x 16 picture drawn at (0, 2) ends at (15, 17). These two pixels are its opposite
    // corners, and the two after them lie just above and below it.
    EXPECT_EQ(canvas.pixelColor(0, 2), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(15, 17), QColor(Qt::blue));
    EXPECT_NE(canvas.pixelColor(8, 1), QColor(Qt::blue));
    EXPECT_NE(canvas.pixelColor(8, 19), QColor(Qt::blue));
}

} // namespace
