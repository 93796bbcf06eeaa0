// The small sheets and windows of the document window: canvas size, page
// title, the background video window and the slide link window.
#include "window/WindowSheets.h"

#include "window/SKTWindowController.h"
#include "window/WindowPrintStock.h"

#include "pagefile/PageFileSave.h"
#include "widgets/FlippedNSView.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "canvas/SKTSelection.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "model/SKTDocument.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "edition/LabelHelper.h"
#include "print/PrintStockShape.h"
#include "window/page/AdjustCanvasSizeWindowController.h"
#include "window/dialogs/FeedbackWindowController.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "window/choosers/HyperLinkViewController.h"
#include "window/choosers/HyperLinkWindowController.h"
#include "window/page/PageNumberWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/media/VideoBackgroundWindowController.h"
#include "window/listing/ZibNSButton.h"
#include "window/PageFileAnswers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Cancel and save end a sheet the same way: ordered out with code 1.
void endSheet(QDialog *sheet)
{
    // A null sheet or one already closed is left alone, so the save handlers can end a sheet
    // without checking its state first.
    if (sheet && sheet->isVisible())
        sheet->done(1);
}

// open() returns at once, so the sheet's answer arrives through its buttons' signals. Window
// modality blocks only the document window and its parents meanwhile.
void beginSheet(QDialog *sheet)
{
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

// Replaces the window's earlier sheet of a kind by a fresh one.
template <typename Sheet>
Sheet *freshSheet(QPointer<Sheet> &slot, QWidget *window)
{
    // The old sheet is deleted from the event loop rather than here, because one of its own
    // signals may still be running. The new sheet starts without connections or values, so the
    // caller must connect and fill it each time.
    if (slot)
        slot->deleteLater();
    slot = new Sheet(window);
    return slot;
}

// The size is settled first, since the position depends on it. With an available area of 1920 by
// 1040 at the origin and a window of 400 by 300, the centres are (959, 519) and (199, 149), so the
// window moves to (760, 370).
void centre(QWidget *window)
{
    window->adjustSize();
    if (const QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

// The document window is kept by reference and must outlive this object.
WindowSheets::WindowSheets(SKTWindowController &window) : m_window(window)
{
}

WindowSheets::~WindowSheets() = default;

// Null until showAdjustCanvasSheet() has run. Each later run there replaces the sheet, so the
// pointer should not be kept from one opening to the next.
AdjustCanvasSizeWindowController *WindowSheets::adjustCanvasSizeWindowController() const
{
    return m_adjustCanvasSheet;
}

PageNumberWindowController *WindowSheets::pageNumberWindowController() const
{
    return m_pageNumberSheet;
}

VideoBackgroundWindowController *WindowSheets::videoBackgroundWindowController() const
{
    return m_videoWindow;
}

// Null until a slide link is first edited; after that the same window is used again.
HyperLinkWindowController *WindowSheets::hyperLinkWindowController() const
{
    return m_slideLinkWindow;
}

// ------------------------------------------------------------ canvas size

void WindowSheets::showAdjustCanvasSheet()
{
    AdjustCanvasSizeWindowController *sheet = freshSheet(m_adjustCanvasSheet, &m_window);
    connect(sheet->cancelButton, &QPushButton::clicked, this, &WindowSheets::cancelAdjustCanvasWindowControllerSheet);
    connect(sheet->saveButton, &QPushButton::clicked, this, &WindowSheets::saveAdjustCanvasWindowControllerSheet);
    const SKTDocument &doc = *m_window.document();
    // A fixed page shows its stored size. Otherwise the fields show the extent the document
    // reports plus a margin: a width of 600 appears as 650, or as 600 when the edition sets
    // exactContentExtent.
    const bool fixed = doc.docSpecificFixedCanvasFlag() == 1;
    int width = doc.docSpecificPageWidth();
    int height = doc.docSpecificPageHeight();
    if (!fixed) {
        const int margin = EditionSettings::shared().exactContentExtent ? 0 : 50;
        width = doc.findMaxScreenWidth() + margin;
        height = doc.findMaxScreenHeight() + margin;
    }
    sheet->widthTextField->setText(QString::number(width));
    sheet->heightTextField->setText(QString::number(height));
    // Segment 1 is the fixed size and segment 0 the automatic one, the same numbers the save
    // handler writes to the document's flag.
    sheet->adjustmentSegmentedControl->setSelectedSegment(fixed ? 1 : 0);
    sheet->updateTypeOfCanvasSize();
    beginSheet(sheet);
}

void WindowSheets::cancelAdjustCanvasWindowControllerSheet()
{
    endSheet(m_adjustCanvasSheet);
}

void WindowSheets::saveAdjustCanvasWindowControllerSheet()
{
    AdjustCanvasSizeWindowController *sheet = m_adjustCanvasSheet;
    if (!sheet)
        return;
    // Closing the sheet only hides it, so its fields can still be read below.
    cancelAdjustCanvasWindowControllerSheet();
    SKTDocument &doc = *m_window.document();
    // A control with no segment chosen may report a negative number, which then counts as 0, the
    // automatic size.
    const int flag = std::max(0, sheet->adjustmentSegmentedControl->selectedSegment());
    // In automatic mode the width and height are stored as 0, so no earlier fixed size stays
    // behind in the document.
    const int width = flag == 1 ? sheet->widthValue() : 0;
    const int height = flag == 1 ? sheet->heightValue() : 0;
    // The comparison has to come before the setters, which would make both sides equal. Saving the
    // sheet with nothing altered therefore does not mark the document as changed.
    const bool changed = doc.docSpecificFixedCanvasFlag() != flag || doc.docSpecificPageWidth() != width
                         || doc.docSpecificPageHeight() != height;
    doc.setDocSpecificFixedCanvasFlag(flag);
    doc.setDocSpecificPageHeight(height);
    doc.setDocSpecificPageWidth(width);
    if (changed)
        doc.updateChangeCount(SKTDocument::ChangeType::Done);
    // The canvas is sized again even when nothing changed. An automatic page takes the size of its
    // print stock, or the edition's start canvas when it has none of its own.
    if (flag == 1) {
        setConfirmedCanvasSize(width, height);
    } else {
        const QSize canvas = m_window.printStock().pageCanvasSize();
        setConfirmedCanvasSize(canvas.width(), canvas.height());
    }
}

// Applies a size to the view, the scroll area and the rulers, then gives the canvas the outline of
// the page's stock. It does not write to the document, so callers that want the size kept must
// store it themselves.
void WindowSheets::setConfirmedCanvasSize(int width, int height)
{
    // Zero or negative sides become 1, so the canvas is never empty.
    const QSizeF size(std::max(1, width), std::max(1, height));
    m_window.graphicView()->setCanvasSize(size);
    m_window.resetZoomScrollViewSize();
    const std::shared_ptr<LabelHelper> row = m_window.printStock().pageStockRow();
    // The rulers measure the page's own stock.
    const float pixelsPerInch = row ? row->canvasPixelFactor : 0.0f;
    // Without a catalogue row for the stock, both rulers receive 0 pixels per inch.
    m_window.scrollView()->horizontalRuler()->setStockPixelsPerInch(pixelsPerInch);
    m_window.scrollView()->verticalRuler()->setStockPixelsPerInch(pixelsPerInch);
    if (!row)
        return;
    // Each case sets both the oval flag and the corner radius, so nothing of the previous stock's
    // shape remains when the kind changes.
    switch (PrintStockShape::kindOf(row.get())) {
    case PrintStockShape::Kind::Round:
        m_window.graphicView()->setOvalPathFlag(false);
        // The radius comes from the size just applied, so it has to be worked out again whenever
        // the canvas is resized.
        m_window.graphicView()->setCornerRadius(PrintStockShape::cornerRadius(size));
        break;
    case PrintStockShape::Kind::Oval:
        m_window.graphicView()->setCornerRadius(0);
        // The path is set before the flag is switched on, so the view does not use an outline made
        // for an earlier size.
        m_window.graphicView()->setOvalPath(PrintStockShape::outline(row.get(), size));
        m_window.graphicView()->setOvalPathFlag(true);
        break;
    case PrintStockShape::Kind::Plain:
        m_window.graphicView()->setOvalPathFlag(false);
        m_window.graphicView()->setCornerRadius(0);
        break;
    }
}

// Brings the canvas back to what the document says, without changing the document.
void WindowSheets::resetCanvasSize()
{
    const SKTDocument &doc = *m_window.document();
    // The fixed size counts only when both sides are positive. A page with the flag set but a
    // width or height of 0 falls back to its stock's canvas.
    if (doc.docSpecificFixedCanvasFlag() == 1 && doc.docSpecificPageWidth() > 0 && doc.docSpecificPageHeight() > 0) {
        setConfirmedCanvasSize(doc.docSpecificPageWidth(), doc.docSpecificPageHeight());
        return;
    }
    const QSize canvas = m_window.printStock().pageCanvasSize();
    setConfirmedCanvasSize(canvas.width(), canvas.height());
}

// ------------------------------------------------------------ page title

void WindowSheets::showAdjustPageNumberSheet()
{
    PageNumberWindowController *sheet = freshSheet(m_pageNumberSheet, &m_window);
    connect(sheet->cancelButton, &QPushButton::clicked, this,
            &WindowSheets::cancelAdjustPageNumberWindowControllerSheet);
    connect(sheet->saveButton, &QPushButton::clicked, this, &WindowSheets::saveAdjustPageNumberWindowControllerSheet);
    // Both names are shown, but only the title is read back on saving.
    sheet->pageTitleTextField->setText(m_window.document()->pageOfficialName());
    sheet->pageFileNameTextField->setText(m_window.document()->pageName());
    beginSheet(sheet);
}

void WindowSheets::cancelAdjustPageNumberWindowControllerSheet()
{
    endSheet(m_pageNumberSheet);
}

void WindowSheets::saveAdjustPageNumberWindowControllerSheet()
{
    PageNumberWindowController *sheet = m_pageNumberSheet;
    if (!sheet)
        return;
    cancelAdjustPageNumberWindowControllerSheet();
    const QString title = sheet->pageTitleTextField->text();
    // An unchanged title ends here, so the page file is not written for nothing.
    if (title == m_window.document()->pageOfficialName())
        return;
    m_window.document()->setPageOfficialName(title);
    // Unlike a new canvas size, which only marks the document as changed, a new title is saved at
    // once.
    PageFileAnswers::savePage(*m_window.document(), m_window.savePanel());
    // The page's tile shows the new title.
    const QString package = QFileInfo(m_window.document()->fileURL()).fileName();
    // Tiles are matched by the file name the page has after the save. The tile's stored info
    // changes along with its label, and a tile without a label gets the info alone.
    for (ZibNSButton *tile : m_window.pageTiles())
        if (tile->pageName() == package) {
            tile->tileInfo().pageTitle = title;
            if (QLabel *label = tile->pageTitleLabel())
                label->setText(title);
        }
}

// ------------------------------------------------------------ background video

std::shared_ptr<SKTGraphic> WindowSheets::sectionForVideo() const
{
    // The first section among the selected graphics wins. Selected graphics of other kinds are
    // passed over, and null means there is no section to take the video.
    const SKTGraphicList selected = m_window.editor()->selectedGraphics();
    for (const SKTGraphicPtr &g : selected)
        if (auto *t = dynamic_cast<SKTTable *>(g.get()); t && t->isSection())
            return g;
    // The inserter's table is the second choice. It must still be found in the document, since a
    // table taken off the page could not show a video.
    if (const std::shared_ptr<SKTTable> table = m_window.inserter()->selectedTable())
        if (table->isSection() && m_window.document()->indexOfGraphic(table.get()) >= 0)
            return table;
    return nullptr;
}

void WindowSheets::launchVideoBackgroundWindowController(const std::shared_ptr<SKTGraphic> &section)
{
    // This window is built once and then reused, unlike the sheets, so its buttons are connected
    // only here. Connecting them on each launch would run every handler several times per click.
    if (!m_videoWindow) {
        m_videoWindow = new VideoBackgroundWindowController(&m_window);
        m_videoWindow->setWindowFlag(Qt::Window);
        m_videoWindow->setWindowTitle(localized("Add background video"));
        m_videoWindow->selectVideoButton->setText(localized("Select Video"));
        m_videoWindow->selectImageButton->setText(localized("Select Image"));
        connect(m_videoWindow->selectVideoButton, &QPushButton::clicked, this,
                &WindowSheets::addSectionBackgroundVideo);
        connect(m_videoWindow->selectImageButton, &QPushButton::clicked, this,
                &WindowSheets::addSectionBackgroundImageForVideo);
        connect(m_videoWindow->saveBackgroundButton, &QPushButton::clicked, this,
                &WindowSheets::dismissVideoBackgroundWindowController);
        centre(m_videoWindow);
    }
    // The section is settled when the window opens, so later changes of selection do not redirect
    // the video. It is held weakly, which lets the final step notice that it has gone.
    m_videoSection = section ? section : sectionForVideo();
    VideoBackgroundWindowController *w = m_videoWindow;
    // The labels and the stored paths are cleared together, so a choice from an earlier launch
    // cannot be applied to this section.
    w->videoPathLabel->clear();
    w->imagePathLabel->clear();
    w->videoPathLabel->repaint();
    w->imagePathLabel->repaint();
    w->videoPath.clear();
    w->imagePath.clear();
    w->show();
    w->raise();
}

void WindowSheets::addSectionBackgroundVideo()
{
    const QString path = FilePanel::openFile(localized("Select Video"), QString(),
                                             {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")});
    // An empty path means no file was chosen, and the earlier choice stays.
    if (!path.isEmpty())
        selectVideoBackground(path);
}

void WindowSheets::addSectionBackgroundImageForVideo()
{
    const QString path = ObjectInserter::chooseSectionBackgroundImageFile();
    if (!path.isEmpty())
        selectImageBackground(path);
}

void WindowSheets::selectVideoBackground(const QString &path)
{
    if (!m_videoWindow)
        return;
    m_videoWindow->videoPathLabel->setText(QStringLiteral("Selected video file path: %1").arg(path));
    // The later steps read this path; the label only displays it.
    m_videoWindow->videoPath = path;
    m_videoWindow->contentView->update();
    m_videoWindow->raise();
}

void WindowSheets::selectImageBackground(const QString &path)
{
    if (!m_videoWindow)
        return;
    m_videoWindow->imagePathLabel->setText(QStringLiteral("Selected image file path: %1").arg(path));
    m_videoWindow->imagePath = path;
    m_videoWindow->contentView->update();
    m_videoWindow->raise();
}

// Handles the save button. Both files are required, the image being asked for first, and the
// window stays open after either message so that the missing one can be chosen.
void WindowSheets::dismissVideoBackgroundWindowController()
{
    if (!m_videoWindow)
        return;
    if (m_videoWindow->imagePath.isEmpty()) {
        Alert::run(QStringLiteral("Please select image"),
                   QStringLiteral("Background image is displayed before video loads and on browsers that do not "
                                  "support video backgrounds."),
                   {QStringLiteral("OK")});
        return;
    }
    if (m_videoWindow->videoPath.isEmpty()) {
        Alert::run(QStringLiteral("Please select video"), QStringLiteral("Please select a video file in mp4 or mov format"),
                   {QStringLiteral("OK")});
        return;
    }
    cancelVideoBackgroundController();
}

// Despite its name, this is the step that adds the video. It checks the section, the folder and
// both files, copies the video under a temporary name, applies the still image, and only then
// moves the copy into place and records its name. The window closes on success or when the section
// is gone; other failures leave it open for another try.
void WindowSheets::cancelVideoBackgroundController()
{
    VideoBackgroundWindowController *w = m_videoWindow;
    const SKTGraphicPtr sectionGraphic = m_videoSection.lock();
    auto *section = dynamic_cast<SKTTable *>(sectionGraphic.get());
    // A section that was deleted, or that exists but is no longer in the document, ends up with
    // position -1 and is refused.
    const int position = sectionGraphic ? m_window.document()->indexOfGraphic(sectionGraphic.get()) : -1;
    if (!section || position < 0) {
        Alert::run(localized("Background video not added"), localized("The section is no longer on the page."),
                   {localized("OK")});
        w->hide();
        return;
    }
    const QString folder = insertion::pageFolder(*m_window.document());
    // A page read from a package without pictures has no folder yet.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // The image is decoded here only to find out whether it can be read. The section's background
    // is made later from the file path.
    QImageReader reader(w->imagePath);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QString problem;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        problem = localized("Save the page first: the video is kept in the page's folder.");
    else if (image.isNull())
        problem = localized("The image \"%1\" cannot be read.").arg(QFileInfo(w->imagePath).fileName());
    else if (!QFileInfo(w->videoPath).isFile())
        problem = localized("The video \"%1\" cannot be read.").arg(QFileInfo(w->videoPath).fileName());
    // Nothing on the page has changed yet, so returning here needs no clean-up.
    if (!problem.isEmpty()) {
        Alert::run(localized("Background video not added"), problem, {localized("OK")});
        return;
    }
    // A number no other section's video uses, so no copy replaces another's.
    QStringList taken;
    // The section's own present name is left out of the list, so a new video for the same section
    // may take that name again.
    for (const SKTGraphicPtr &g : m_window.document()->graphics())
        if (auto *t = dynamic_cast<SKTTable *>(g.get()); t && t != section && !t->videoBackground().isEmpty())
            taken << t->videoBackground();
    // Counts from the end of the graphics list: with 5 graphics and the section at index 2 the
    // number starts at 3. If other sections use the names for 3 and 4, the loop below stops at 5.
    // On a page named "home" the video is then "home_background5.mov".
    int number = int(m_window.document()->graphics().size()) - position;
    auto nameFor = [this](int n) { return QStringLiteral("%1_background%2.mov").arg(m_window.document()->pageName()).arg(n); };
    while (taken.contains(nameFor(number)))
        ++number;
    const QString name = nameFor(number);

    // The page keeps its own copy of the video under that name.
    const QString target = folder + u'/' + name;
    // Copying to a side file first means a failed copy leaves a video already stored under the
    // final name untouched. A leftover side file is removed beforehand because QFile::copy does
    // not overwrite.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(w->videoPath, partial)) {
        QFile::remove(partial);
        Alert::run(localized("Background video not added"),
                   localized("The video could not be copied into the page's folder."), {localized("OK")});
        return;
    }
    // The still image is the section's background; when it fails the
    // section keeps what it had.
    const std::shared_ptr<SKTTable> table = std::static_pointer_cast<SKTTable>(sectionGraphic);
    // Kept so that the old picture can be put back if the video cannot be moved into place after
    // the new one has been applied.
    const TransformViewPtr oldBackground = section->tableBackgroundImage();
    QString error;
    if (!m_window.inserter()->applySectionBackgroundImage(w->imagePath, table, &error)) {
        QFile::remove(partial);
        Alert::run(localized("Background video not added"),
                   localized("The background picture could not be applied: %1").arg(error), {localized("OK")});
        return;
    }
    // QFile::rename does not replace an existing file, so an earlier video of that name has to be
    // removed first.
    if ((QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        section->setTableBackgroundImage(oldBackground);
        section->setNumOfColumns(section->numOfColumns());
        Alert::run(localized("Background video not added"),
                   localized("The video could not be copied into the page's folder."), {localized("OK")});
        return;
    }
    // The name is recorded only once the file is in place, so a failed attempt does not leave the
    // section pointing to a video that was never stored.
    section->setVideoBackground(name);
    m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
    m_window.graphicView()->update();
    w->hide();
}

// ------------------------------------------------------------ slide link

void WindowSheets::linkCurrentSlide()
{
    // Acts only when exactly one graphic is selected; with none or several it does nothing.
    const SKTGraphicList selected = m_window.editor()->selectedGraphics();
    if (selected.size() == 1)
        linkSlideOf(selected.first());
}

void WindowSheets::linkSlideOf(const SKTGraphicPtr &graphic)
{
    // A graphic that is not a slideshow, or a null one, is ignored and no window opens.
    auto *show = dynamic_cast<SKTSlideshow *>(graphic.get());
    if (!show)
        return;
    // Set on every call, since the one link window serves all slideshows and saving must reach the
    // latest. It is held weakly, so an open window does not keep a deleted slideshow alive.
    m_linkedSlideshow = graphic;
    if (!m_slideLinkWindow) {
        m_slideLinkWindow = new HyperLinkWindowController(&m_window);
        m_slideLinkWindow->setWindowFlag(Qt::Window);
        m_slideLinkWindow->setWindowTitle(QStringLiteral("Apply Hyper Link"));
        connect(m_slideLinkWindow->saveLinkButton, &QPushButton::clicked, this, &WindowSheets::saveSlideLink);
        // A slide carries only its address.
        m_slideLinkWindow->setLinkOptionsVisible(false);
        centre(m_slideLinkWindow);
    }
    const int index = show->currentImageIndex();
    // An index outside the image list, as with an empty slideshow, gives a null slide, and the
    // text box is then emptied rather than left with the previous address.
    const TransformViewPtr slide =
        index >= 0 && index < show->imageArray().size() ? show->imageArray().at(index) : nullptr;
    m_slideLinkWindow->linkTextbox->setText(slide ? slide->link() : QString());
    m_slideLinkWindow->show();
    m_slideLinkWindow->raise();
}

void WindowSheets::saveSlideLink()
{
    if (!m_slideLinkWindow)
        return;
    const SKTGraphicPtr graphic = m_linkedSlideshow.lock();
    auto *show = dynamic_cast<SKTSlideshow *>(graphic.get());
    // The slideshow may have left the page while the window was open.
    if (show && m_window.document()->indexOfGraphic(show) >= 0) {
        // The index is read and checked again because the slideshow's images may have changed
        // since the window was opened.
        const int index = show->currentImageIndex();
        if (index >= 0 && index < show->imageArray().size() && show->imageArray().at(index)) {
            show->imageArray().at(index)->setLink(m_slideLinkWindow->linkTextbox->text());
            m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
        }
    }
    // The window closes even when there was no slide left to take the address.
    m_slideLinkWindow->hide();
}
