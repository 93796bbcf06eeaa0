// The record form's photo well takes a picture file dropped on it and
// refuses anything else.
#include "RecordsTestSupport.h"

#include "window/mail/RecordFormView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace {

using recordstest::RecordsAppTest;

// Sends hand-made drag events to the photo well of a record form and checks which files become the
// photo. dropOn() plays the enter and the drop in turn and reports the answer to each, and the
// test then reads the result from the form.
class PhotoWellDropTest : public RecordsAppTest
{
protected:
    // Drags `paths` over the well and drops them; whether the drop was taken.
    static bool dropOn(QWidget *well, const QStringList &paths, bool *enterAccepted)
    {
        // The events keep only a pointer to this data, so it has to outlive both sends.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        const QPoint at = well->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &enter);
        *enterAccepted = enter.isAccepted();
        // Sent even when the enter was refused, so the well must also turn the drop down by
        // itself.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &drop);
        return drop.isAccepted();
    }
};

TEST_F(PhotoWellDropTest, APictureFileBecomesThePhotoAndOtherFilesDoNot)
{
    RecordFormView form(RecordFormView::Kind::Human);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = root + QStringLiteral("/face.png");
    ASSERT_TRUE(picture.save(png));
    // Plain text under a .png name: a check of the extension alone would let it through.
    const QString text = root + QStringLiteral("/notes.png");
    ASSERT_TRUE(testsupport::writeFile(text, "not a picture"));

    bool entered = true;
    EXPECT_FALSE(dropOn(form.photoImageView, {text}, &entered));
    EXPECT_FALSE(entered);
    EXPECT_TRUE(form.photo().isNull());

    // The unreadable file comes first, so the well has to look past it to find the picture.
    EXPECT_TRUE(dropOn(form.photoImageView, {text, png}, &entered));
    EXPECT_TRUE(entered);
    ASSERT_FALSE(form.photo().isNull());
    EXPECT_EQ(form.photo().size(), QSize(40, 30));
    EXPECT_EQ(form.photo().pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
