// The picture rows of the canvas's context menu: slides, the picture of an
// image (replace, crop, click to enlarge), photo-grid and cell pictures,
// and the "Slides" window over the selected slideshow.
#include "window/SKTWindowController.h"
#include "window/WindowSheets.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "platform/StringTables.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/media/CropImageSheet.h"
#include "window/media/SlideShow.h"

#include <QPushButton>

// Ties the picture rows of the canvas's context menu to the inserter, and opens the crop sheet and
// the slides window. The plain rows run through insert() at once. The two windows open first, and
// their picture changes go through insert() later, when the user accepts or acts. Both hold their
// graphic weakly and look it up in the document again before touching it, and they select it in
// the inserter before a command that works on the selection.
void SKTWindowController::installMediaCommands()
{
    // The rows below capture this bare pointer, so the inserter must live as long as the menu can
    // run them.
    ObjectInserter *ins = m_inserter.get();
    // Each row runs as an insertion: the inserter learns the last click first.
    auto row = [this](const char *action, std::function<void()> command) {
        m_canvasMenu->setCommand(QString::fromLatin1(action), [this, command] { insert(command); });
    };
    row("addSlideshowImage:", [ins] { ins->addSlideshowImage(); });
    row("deleteSlide:", [ins] { ins->deleteSlide(); });
    row("replaceSlide:", [ins] { ins->replaceSlide(); });
    row("launchReplaceImage:", [ins] { ins->launchReplaceImage(); });
    row("addGalleryImage:", [ins] { ins->addGalleryImage(); });
    row("deleteGalleryImage:", [ins] { ins->deleteGalleryImage(); });
    row("replaceGalleryImage:", [ins] { ins->replaceGalleryImage(); });
    row("addGalleryImageToTable:", [ins] { ins->addGalleryImageToTable(); });
    row("deleteTableImage:", [ins] { ins->deleteTableImage(); });
    m_canvasMenu->setCommand(QStringLiteral("launchCropImagePanel:"), [this] { launchCropImagePanel(); });
    m_canvasMenu->setCommand(QStringLiteral("showSlidesWindow:"), [this] { showSlidesWindow(); });
}

void SKTWindowController::launchCropImagePanel()
{
    const std::shared_ptr<SKTImage> image = m_inserter->selectedImage();
    if (!image)
        return;
    // Deletion waits for the event loop, so a handler of the earlier sheet that is still running
    // can finish.
    if (m_cropSheet)
        m_cropSheet->deleteLater();
    // A photo held reduced is cropped from its full picture.
    const QImage picture = image->holdsReduced()        ? image->fullInputImage()
                           : image->inputImage().isNull() ? image->contents()
                                                          : image->inputImage();
    m_cropSheet = new CropImageSheet(picture, this);
    // The handler keeps this sheet's own pointer, because m_cropSheet names another sheet once
    // cropping is launched again.
    CropImageSheet *sheet = m_cropSheet;
    const std::weak_ptr<SKTImage> target = image;
    connect(sheet, &QDialog::accepted, this, [this, sheet, target] {
        const std::shared_ptr<SKTImage> image = target.lock();
        // A successful lock only shows that something still owns the image; the index shows
        // whether it is still in the document.
        if (!image || m_document->indexOfGraphic(image.get()) < 0)
            return;
        // The result is copied out here, so the insertion does not depend on the sheet.
        const QImage output = sheet->outputImage();
        insert([this, image, output] {
            m_inserter->setSelectedImage(image);
            m_inserter->replaceImage(output);
        });
    });
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once; the crop arrives through the accepted handler above.
    sheet->open();
}

void SKTWindowController::showSlidesWindow()
{
    const std::shared_ptr<SKTSlideshow> show = m_inserter->selectedSlideshow();
    if (!show)
        return;
    if (m_slidesWindow)
        m_slidesWindow->deleteLater();
    const QRectF b = show->bounds();
    // Sized like the slideshow but at least 200 by 150: bounds of 120.7 by 400 give 200 by 400.
    m_slidesWindow = new SlideShow(QRect(0, 0, std::max(200, int(b.width())), std::max(150, int(b.height()))), this);
    m_slidesWindow->setWindowFlag(Qt::Window);
    const std::weak_ptr<SKTSlideshow> graphic = show;
    // The window works on this slideshow while it is on the page.
    auto live = [this, graphic]() -> std::shared_ptr<SKTSlideshow> {
        auto s = graphic.lock();
        return s && m_document->indexOfGraphic(s.get()) >= 0 ? s : nullptr;
    };
    auto atSlide = [this, live](int index, const std::function<void()> &command) {
        const auto s = live();
        if (!s)
            return;
        // The commands take no index, so the slide they act on is made current first.
        s->setCurrentImageIndex(index);
        insert([this, s, command] {
            m_inserter->setSelectedSlideshow(s);
            command();
        });
    };
    SlideShow::Host host;
    host.slides = [live] {
        const auto s = live();
        return s ? s->imageArray() : TransformViewArray();
    };
    host.addSlides = [this, live](const QStringList &paths) {
        if (const auto s = live())
            insert([this, s, paths] {
                m_inserter->setSelectedSlideshow(s);
                m_inserter->proceedsToAddSlideshowImage(paths);
            });
    };
    host.replaceSlide = [this, atSlide](int index, const QString &path) {
        atSlide(index, [this, path] { m_inserter->replaceSlideWithFile(path); });
    };
    host.deleteSlide = [this, atSlide](int index) { atSlide(index, [this] { m_inserter->deleteSlide(); }); };
    // Linking goes to the sheets with the slideshow itself, so it needs neither insert() nor the
    // inserter's selection.
    host.linkSlide = [this, live](int index) {
        const auto s = live();
        if (!s)
            return;
        s->setCurrentImageIndex(index);
        m_sheets->linkSlideOf(s);
    };
    host.slideShowAutomaticFlag = [live] {
        const auto s = live();
        return s ? s->slideShowAutomaticFlag() : 0;
    };
    host.setSlideShowAutomaticFlag = [this, live](int flag) {
        if (const auto s = live()) {
            s->setSlideShowAutomaticFlag(flag);
            // The flag is set directly, outside insert(), so the change is counted here.
            m_document->updateChangeCount(SKTDocument::ChangeType::Done);
        }
    };
    // The host is in place before the window shows and can ask for slides; it is moved from, so
    // add callbacks above this line.
    m_slidesWindow->setHost(std::move(host));
    m_slidesWindow->show();
    m_slidesWindow->raise();
}

CropImageSheet *SKTWindowController::cropImageSheet() const
{
    return m_cropSheet;
}

SlideShow *SKTWindowController::slidesWindow() const
{
    return m_slidesWindow;
}
