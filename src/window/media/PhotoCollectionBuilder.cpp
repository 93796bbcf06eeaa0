/*
 * Turns a list of photo files into day pages and an index page, driving the document window as a
 * user would: open a page, add boxes, save, move on. start() prepares the run and queues step(),
 * which handles one file, then queues itself again until the files run out or m_cancel is set.
 * openDayPage selects the page and sets m_position, the height where the next photo goes, and
 * addPhotoToPage returns the photo's lower edge. Files of one day should be adjacent, since each
 * change of day saves one page and opens another. restoreDrawGraphicFlag ends the run and reports
 * what gathered in m_failures.
 */
#include "window/media/PhotoCollectionBuilder.h"

#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/PictureMemory.h"
#include "platform/StringTables.h"
#include "site/SiteSession.h"
#include "window/JobWindow.h"
#include "window/SKTWindowController_runState.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/PageFileAnswers.h"

#include <QMainWindow>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QTimer>

namespace {

// Larger files are not photos a page can carry.
constexpr qint64 kMaxPhotoBytes = qint64(256) << 20;

// Gives day titles, captions and the index heading one common look; callers vary the text, frame
// and point size, and the day title adds its link afterwards.
TextBoxRequest darkBox(const QString &text, const QRectF &frame, double pointSize)
{
    TextBoxRequest r;
    r.text = text;
    r.frame = frame;
    r.backgroundHex = QStringLiteral("555555");
    r.textHex = QStringLiteral("FFFFFF");
    r.font.family = QStringLiteral("Cabin");
    r.font.pointSize = pointSize;
    r.borderStyle = QStringLiteral("none");
    r.borderWidth = 0;
    r.borderHex = QStringLiteral("000000");
    r.alignment = QStringLiteral("left");
    r.textType = QStringLiteral("Text");
    r.opacity = 1.0f;
    r.groupNumber = -99;
    return r;
}

// The canvas shows the box's whole text as the published page does: where
// the font's line is taller than the box, the box grows down to it.
void growToItsText(const SKTGraphicPtr &graphic)
{
    auto text = std::dynamic_pointer_cast<SKTText>(graphic);
    for (int i = 0; text && i < 100 && text->textOverflows(); ++i)
        text->setHeight(text->height() + 2);
}

} // namespace

// The main window is the parent, so destroying it destroys the builder too, and Qt then drops the
// queued step.
PhotoCollectionBuilder::PhotoCollectionBuilder(JobWindow *window, const ZibFileList &files, const Options &options)
    : QObject(window->mainWindow()), m_window(window), m_windowAlive(window->mainWindow()), m_files(files), m_options(options)
{
}

PhotoCollectionBuilder *PhotoCollectionBuilder::start(JobWindow *window, const ZibFileList &files,
                                                      const Options &options)
{
    // All refusals come before any change, so a null result means the canvas was not paused and no
    // progress window was opened.
    if (!window || files.isEmpty() || window->siteSession().openWebsiteFolderPath.isEmpty())
        return nullptr;
    auto *builder = new PhotoCollectionBuilder(window, files, options);
    windowrun::pauseDrawGraphicsForRun(*window);
    DataCentre::showProgressIndicator();
    // Must exist before the first step, which reads it without a null check.
    builder->m_cancel = std::make_shared<std::atomic_bool>(false);
    // Asked for after showProgressIndicator, so that the indicator just shown can be found.
    // Without one the run goes on but cannot be cancelled.
    if (ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current()) {
        progress->setCancellable(true);
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, builder,
                [builder] { builder->m_cancel->store(true); });
    }
    // Queued rather than called, so the caller gets the pointer back and can connect to finished()
    // before any photo is handled.
    QTimer::singleShot(0, builder, &PhotoCollectionBuilder::step);
    return builder;
}

QSize PhotoCollectionBuilder::limitedSize(QSize picture, int widthLimit)
{
    // Only the width is limited. With a limit of 600, a 2400 x 1800 picture has ratio 4 and
    // becomes 600 x 450, while 500 x 2000 stays as it is. The height loses its fraction.
    const int limit = widthLimit > 0 ? widthLimit : 600;
    if (picture.width() <= limit)
        return picture;
    const float ratio = float(picture.width()) / float(limit);
    return QSize(limit, int(float(picture.height()) / ratio));
}

QString PhotoCollectionBuilder::captionText(const ZibFileHelper &file, const Options &options)
{
    const QString date = options.timestamp
                             ? QLocale().toString(file.fileModDate, QStringLiteral("MMM dd yyyy hh:mm a dddd"))
                             : QString();
    const QString path = options.filepath ? file.filePath : QString();
    // The line break is there whatever the options, so the date is on the first line and the path
    // on the second; with both off the text is a lone line break.
    return date + u'\n' + path;
}

void PhotoCollectionBuilder::step()
{
    // Here m_window is left alone: nothing is saved, no index is made, and only the progress
    // display and the builder itself are wound up.
    if (!m_windowAlive) {
        DataCentre::dismissProgressIndicator();
        Q_EMIT finished(false);
        deleteLater();
        return;
    }
    // Checked ahead of the end of the list, so a cancel during the last photo still ends the run
    // as not completed.
    if (m_cancel->load()) {
        restoreDrawGraphicFlag(false);
        return;
    }
    if (m_index >= m_files.size()) {
        restoreDrawGraphicFlag(true);
        return;
    }
    const ZibFileHelper &file = m_files.at(m_index);
    // The 60 covers the caption's 50 and a gap of 10. A 600 x 450 photo at 110 ends at 560, its
    // caption fills 560 to 610, and the next photo starts at 620. When the page cannot be opened
    // the photo is skipped and the run continues.
    if (openDayPage(file))
        m_position = addPhotoToPage(file, m_position) + 60;
    DataCentre::updateProgressBar(m_index, m_files.size(), file.filePath);
    ++m_index;
    QTimer::singleShot(0, this, &PhotoCollectionBuilder::step);
}

bool PhotoCollectionBuilder::openDayPage(const ZibFileHelper &file)
{
    SKTDocument *doc = m_window->document();
    SiteSession &session = m_window->siteSession();
    const QString name = file.fileModDateString_fileNameFormat + u'.' + EditionSettings::shared().pageDocumentExtension;
    const QString path = QDir(session.openWebsiteFolderPath).filePath(name);
    // Further photos of the same day stop here and keep the running m_position.
    if (m_dayPath == path)
        return true;
    m_dayPath = path;
    if (QFileInfo(doc->fileURL()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
        // The window shows the day already: below what it holds.
        m_position = doc->findMaxScreenHeight() + 10;
        return true;
    }
    // The page being left is saved first, since openPage below puts another one in the window.
    if (!doc->fileURL().isEmpty())
        PageFileAnswers::savePage(*doc, m_window->savePanel());
    const bool existed = QFileInfo::exists(path);
    if (!existed) {
        SiteError error;
        if (!session.addBlankPage(name, &error)) {
            m_failures << path;
            // Forgetting the path makes the next photo of this day try again instead of taking the
            // page as open.
            m_dayPath.clear();
            return false;
        }
        // The listing learns of the page before the window can open it.
        m_window->refreshWebsite();
    }
    QString why;
    if (!m_window->openPage(path, &why)) {
        m_failures << path + QStringLiteral(": ") + why;
        m_dayPath.clear();
        return false;
    }
    // A page from an earlier run keeps its name, title and description; new photos start 10 below
    // its lowest content.
    if (existed) {
        m_position = doc->findMaxScreenHeight() + 10;
        return true;
    }
    doc->clearAllGraphics();
    doc->setPageOfficialName(file.fileModDateString);
    // Search engines and visitors read the day, never "(null)".
    const QString day = QLocale().toString(file.fileModDate, QStringLiteral("MMM dd yyyy dddd"));
    doc->setMetaDescription(localized("Photos of %1").arg(day));
    doc->setMetaKeywords(localized("photos, %1").arg(day));
    TextBoxRequest title = darkBox(QLocale().toString(file.fileModDate, QStringLiteral("MMM dd yyyy dddd")),
                                   QRectF(0, 0, 1100, 100), 50);
    title.link = QStringLiteral("index.html");
    title.linkType = QStringLiteral("shape");
    title.hoverColor = QStringLiteral("4682B4");
    title.hoverTextColor = QStringLiteral("FFFFFF");
    growToItsText(m_window->inserter()->addTextBox(title));
    // The title box is 100 high and a gap of 10 follows.
    m_position = 110;
    return true;
}

int PhotoCollectionBuilder::addPhotoToPage(const ZibFileHelper &file, int position)
{
    const QString suffix = QFileInfo(file.filePath).suffix();
    // GIF files are labelled PNG like the PNG ones; every other suffix gets the JPG label.
    const bool png = suffix == QLatin1String("png") || suffix == QLatin1String("PNG") || suffix == QLatin1String("gif")
                     || suffix == QLatin1String("GIF");
    QSize size;
    {
        // One picture at a time: released before the next photo. The file's
        // bytes go with it, so the page keeps the photo as the camera wrote it.
        QByteArray bytes;
        // A file above 268435456 bytes, or one that cannot be opened, leaves `bytes` empty. The
        // reader then works from the path, no reduction takes place and the request carries no
        // original data.
        if (QFile photo(file.filePath); photo.size() <= kMaxPhotoBytes && photo.open(QIODevice::ReadOnly))
            bytes = photo.readAll();
        QBuffer buffer(&bytes);
        QImageReader reader;
        if (!bytes.isEmpty() && buffer.open(QIODevice::ReadOnly))
            reader.setDevice(&buffer);
        else
            reader.setFileName(file.filePath);
        reader.setAutoTransform(true);
        // The page keeps a copy of twice the drawn size (fine screens and
        // zoom) beside the file's bytes, not the camera's full picture.
        const QSize stored = reader.size();
        // QImageReader reports the size as stored, before the rotation that setAutoTransform
        // applies, so a quarter turn has to swap the sides here. The bit is also part of the 270
        // degree value.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        bool reduced = false;
        if (!bytes.isEmpty() && upright.isValid()) {
            // Example with a limit of 600: a photo stored as 4000 x 3000 and turned is 3000 x 4000
            // upright, is drawn at 600 x 800 and held at 1200 x 1600. One that is 1000 wide is
            // below the doubled width and is not reduced.
            const QSize shown = limitedSize(upright, EditionSettings::shared().defaultImageWidth) * 2;
            if (upright.width() > shown.width() || upright.height() > shown.height()) {
                const QSize held = upright.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
                // The reader scales before it rotates, so the size goes back to the stored
                // orientation: 1600 x 1200 in that example.
                reader.setScaledSize(turned ? held.transposed() : held);
                reduced = true;
            }
        }
        QImage picture = picturememory::readPicture(reader);
        if (!picture.isNull()) {
            // A reduced picture is measured by its full upright size, so rounding in the smaller
            // copy does not affect the drawn size. This runs with thumbnails off too, and the
            // caption still moves down by the photo's height.
            size = limitedSize(reduced ? upright : picture.size(), EditionSettings::shared().defaultImageWidth);
            if (m_options.thumbnail) {
                ImageRequest r;
                r.image = picture;
                r.imageReduced = reduced;
                r.imageType = png ? QStringLiteral("PNG") : QStringLiteral("JPG");
                r.point = QPointF(100, position);
                r.pixelSize = size;
                r.displaySize = size;
                r.enlargeFlag = 1;
                r.link = QString();
                r.frame = QRectF(100, position, size.width(), size.height());
                r.originalData = bytes;
                m_window->inserter()->addImageIntoArray(r);
            }
        }
    }
    // Added outside the picture check, so a file that cannot be decoded still gets its caption.
    m_window->inserter()->addTextBox(darkBox(captionText(file, m_options),
                                             QRectF(100, position + size.height(), 800, 50), 15));
    return position + size.height();
}

// Used for both completed and cancelled runs. The last day page is saved before generateIndexSheet
// opens the index in the same window, and the index is made before the failures are shown, so its
// own failure is in the list.
void PhotoCollectionBuilder::restoreDrawGraphicFlag(bool completed)
{
    JobWindow *window = m_window;
    if (SKTDocument *doc = window->document(); doc && !doc->fileURL().isEmpty())
        PageFileAnswers::savePage(*doc, window->savePanel());
    DataCentre::dismissProgressIndicator();
    windowrun::restoreDrawGraphicFlag(*window);
    window->refreshWebsite();
    generateIndexSheet();
    // Shows the first ten entries at most, to keep the alert readable.
    if (!m_failures.isEmpty())
        Alert::run(localized("Some photos were not added"), m_failures.mid(0, 10).join(u'\n'), {localized("OK")});
    // A cancelled run skips this question, because && stops before Alert::run.
    if (completed
        && Alert::run(localized("Photos Added To Collection"),
                      localized("Would you like to launch preview?\n\nImage thumbnails and hyperlinks are active in "
                                "Preview, Exported and Published modes."),
                      {localized("Proceed"), localized("Not right now")})
               == Alert::FirstButton)
        window->showWebPreview();
    Q_EMIT finished(completed);
    deleteLater();
}

void PhotoCollectionBuilder::generateIndexSheet()
{
    SiteSession &session = m_window->siteSession();
    const QString name = QStringLiteral("index.") + EditionSettings::shared().pageDocumentExtension;
    const QString path = QDir(session.openWebsiteFolderPath).filePath(name);
    // An index that exists is reused; only a missing one is created, and if that fails the run
    // ends without an index.
    if (!QFileInfo::exists(path) && !session.addBlankPage(name)) {
        m_failures << path;
        return;
    }
    // Refreshed before opening so that the listing already includes a new index, as openDayPage
    // does for day pages.
    session.refreshWebsite();
    m_window->refreshWebsite();
    if (!m_window->openPage(path))
        return;
    SKTDocument *doc = m_window->document();
    // The index is the builder's own page: each run replaces its summary
    // and sitemap instead of adding more.
    doc->clearAllGraphics();
    doc->setPageOfficialName(QStringLiteral("Summary"));
    doc->setMetaDescription(localized("Summary"));
    doc->setMetaKeywords(localized("photos"));
    // The box starts 60 high and grows by 2 while its text overflows, for at most 100 rounds, so
    // it ends at 260 or less.
    growToItsText(m_window->inserter()->addTextBox(darkBox(QStringLiteral("Summary"), QRectF(0, 0, 600, 60), 40)));
    // The listing read the index before it had its name: its own tile is named here.
    QList<PageTile> tiles = m_window->inserter()->siteIconArray();
    // The dot is part of the match: "index." fits "index.html" but not "index2.html". Tiles that
    // already have a title keep it.
    const QString indexBase = QFileInfo(path).completeBaseName() + u'.';
    for (PageTile &tile : tiles)
        if (tile.pageTitle.trimmed().isEmpty() && tile.pagePublishFileName.startsWith(indexBase))
            tile.pageTitle = QStringLiteral("Summary");
    m_window->inserter()->addTableOfSitemap(false, tiles);
    PageFileAnswers::savePage(*doc, m_window->savePanel());
}
