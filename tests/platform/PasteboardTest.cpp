/*
 * Covers the pasteboard that lies over Qt's clipboard and drag data. Callers declare types by
 * name, fill in data and read it back, while names that are not MIME types travel under a private
 * MIME type made from the name. The general board shares the system clipboard and notices when its
 * contents are replaced; other boards collect data for a drag or read what a drop brings.
 * Declaring comes before setting data, and a type is listed once it has data.
 */
#include <gtest/gtest.h>
#include "platform/Pasteboard.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QColor>

namespace {
const QString kTextBox = "Quillane Text Box";
const QString kSketch = "Apple Sketch 2 pasteboard type";
} // namespace

TEST(Pasteboard, TypeNamesMapToMimeTypes)
{
    struct Case { QString type, mime; };
    // Private names are put in lower case, each run of other characters becomes one dash, and the
    // ends are trimmed: "  Odd//Name__2 " gives odd-name-2 after the prefix.
    const QList<Case> cases = {
        {kTextBox, "application/x-zib-quillane-text-box"},
        {kSketch, "application/x-zib-apple-sketch-2-pasteboard-type"},
        {"  Odd//Name__2 ", "application/x-zib-odd-name-2"},
        {"application/pdf", "application/pdf"},
        {"Image/PNG", "image/png"},
        {"text/plain", "text/plain"},
        {"a b/c", "application/x-zib-a-b-c"}, // a blank makes it no MIME type
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Pasteboard::mimeTypeForType(c.type), c.mime) << c.type.toStdString();
        // Only names that got a private MIME type are turned back. Case and blanks are lost in
        // that type, so the exact spelling can return only because the first call remembered it.
        if (!c.type.contains('/') || c.type.contains(' ')) {
            EXPECT_EQ(Pasteboard::typeForMimeType(c.mime), c.type);
        }
    }
    EXPECT_NE(Pasteboard::mimeTypeForType(kTextBox), Pasteboard::mimeTypeForType(kSketch));
}

TEST(Pasteboard, CopyDeclaresTypesAndPasteReadsThemBack)
{
    Pasteboard &pb = Pasteboard::general();
    const qint64 before = pb.changeCount();
    // The length is given because the bytes include a zero: 8 letters and 4 more bytes make 12,
    // where a plain C string would end after 10.
    const QByteArray block("bplist00\x01\x02\x00\xff", 12);
    const qint64 afterDeclare = pb.declareTypes({kTextBox, kSketch, Pasteboard::PDFType, Pasteboard::TIFFType});
    EXPECT_EQ(afterDeclare, before + 1);
    EXPECT_TRUE(pb.types().isEmpty());
    ASSERT_TRUE(pb.setData(block, kTextBox));
    ASSERT_TRUE(pb.setData(block, kSketch));
    ASSERT_TRUE(pb.setData("%PDF-1.4 fake", Pasteboard::PDFType));
    ASSERT_TRUE(pb.setData("II*\0fake", Pasteboard::TIFFType));
    EXPECT_EQ(pb.changeCount(), afterDeclare); // filling in data is the same contents

    EXPECT_EQ(pb.types(), (QStringList{kTextBox, kSketch, Pasteboard::PDFType, Pasteboard::TIFFType}));
    // The answer is the first of the wanted types that the board has; no file names were put up,
    // so the sketch type is found.
    EXPECT_EQ(pb.availableTypeFromArray({kSketch, Pasteboard::FileNamesType}), kSketch);
    EXPECT_EQ(pb.dataForType(kSketch), block);
    EXPECT_EQ(pb.dataForType(Pasteboard::PDFType), QByteArray("%PDF-1.4 fake"));
    // Other programs see the private MIME type.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-zib-apple-sketch-2-pasteboard-type"));

    // Another program replaces the contents: a new change count, our types gone.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("from elsewhere ✓"));
    // Declaring counted once and filling in data not at all, so the foreign text is just one step
    // further.
    EXPECT_EQ(pb.changeCount(), afterDeclare + 1);
    EXPECT_TRUE(pb.availableTypeFromArray({kSketch, Pasteboard::FileNamesType}).isEmpty());
    // Data set earlier under this type must not be handed out once the clipboard holds something
    // else.
    EXPECT_TRUE(pb.dataForType(kSketch).isEmpty());
    EXPECT_EQ(pb.stringForType(Pasteboard::StringType), QString::fromUtf8("from elsewhere ✓"));
}

TEST(Pasteboard, StringsFileNamesAndImages)
{
    Pasteboard &pb = Pasteboard::general();
    pb.declareTypes({Pasteboard::StringType});
    const QString log = QString::fromUtf8("Verbindung: Grüße\n220 ready");
    ASSERT_TRUE(pb.setString(log));
    EXPECT_EQ(pb.stringForType(), log);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), log);

    pb.declareTypes({Pasteboard::FileNamesType});
    ASSERT_TRUE(pb.setFileNames({"/tmp/a b.png", "DragAndDrop/Home"}));
    EXPECT_EQ(pb.fileNames(), (QStringList{"/tmp/a b.png", "DragAndDrop/Home"}));
    EXPECT_EQ(pb.types(), QStringList{Pasteboard::FileNamesType});
    const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
    // Only the absolute path becomes a file URL for other programs. The relative one is no local
    // file to them, yet fileNames above still returns both entries.
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.first().toLocalFile(), "/tmp/a b.png");

    // Unequal sides would reveal swapped width and height, and PNG is lossless, so the pixel read
    // back must match exactly.
    QImage img(7, 5, QImage::Format_ARGB32);
    img.fill(QColor(200, 10, 20));
    pb.declareTypes({Pasteboard::PNGType});
    ASSERT_TRUE(pb.setImage(img));
    EXPECT_TRUE(pb.hasType(Pasteboard::PNGType));
    const QImage back = QImage::fromData(pb.dataForType(Pasteboard::PNGType));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixelColor(3, 2), QColor(200, 10, 20));
    EXPECT_EQ(pb.image().size(), img.size());
    pb.clearContents();
    EXPECT_TRUE(pb.types().isEmpty());
    EXPECT_TRUE(pb.image().isNull());
}

TEST(Pasteboard, DragDataIsCollectedHandedOverAndReadOnDrop)
{
    Pasteboard drag;
    drag.declareTypes({Pasteboard::FileNamesType});
    drag.setFileNames({"zib_textbox"});
    drag.setData("x", kSketch);
    // takeMimeData empties the board and leaves the caller owning the data, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(drag.takeMimeData());
    ASSERT_TRUE(mime);
    EXPECT_TRUE(drag.types().isEmpty());

    // The board gets a plain pointer while the unique_ptr stays the owner; declared earlier, the
    // data is destroyed after the board that reads it.
    auto drop = Pasteboard::forMimeData(mime.get());
    EXPECT_EQ(drop->fileNames(), QStringList{"zib_textbox"});
    EXPECT_EQ(drop->availableTypeFromArray({Pasteboard::ColorType, Pasteboard::FileNamesType}), Pasteboard::FileNamesType);
    EXPECT_EQ(drop->dataForType(kSketch), "x");
    // A board made from dropped data can only be read: setting fails and the old value stays.
    EXPECT_FALSE(drop->setData("y", kSketch));
    EXPECT_EQ(drop->dataForType(kSketch), "x");
}

// Contents another process put up carry our private MIME types before this
// process has ever named those types (a paste or drop from another edition).
TEST(Pasteboard, PrivateTypesFromAnotherProcessAreFoundByName)
{
    struct Case { QString offeredMime, wanted; };
    const QList<Case> cases = {
        {"application/x-zib-fresh-graphics-board-type", "Fresh Graphics Board Type"},
        {"application/x-zib-other-text-box", "Other Text  Box"},
    };
    // The search goes from the wanted name to its MIME type and needs no earlier use of the name.
    // "Other Text  Box" has two blanks, yet they shrink to one dash and match other-text-box; the
    // answer keeps the caller's spelling.
    for (const Case &c : cases) {
        QMimeData fromElsewhere;
        fromElsewhere.setData(c.offeredMime, "[{}]");
        fromElsewhere.setData("image/png", "not looked at");
        auto board = Pasteboard::forMimeData(&fromElsewhere);
        EXPECT_EQ(board->availableTypeFromArray({c.wanted, Pasteboard::FileNamesType}), c.wanted) << c.offeredMime.toStdString();
        EXPECT_EQ(board->dataForType(c.wanted), "[{}]");
    }
}
