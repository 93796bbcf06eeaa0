// A camera photo at the zoom pop-up's 400 %, against a sharp rendering of
// its file at the size shown, one process a run (see BenchOnce.h).
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../tests/common/SharpRendering.h"
#include "../tests/e2e/Road.h"

#include "app/SKTAppDelegate.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "platform/FilePanel.h"
#include "window/SKTWindowController.h"

#include <QComboBox>
#include <QImageReader>

#include <cstdio>
#include <memory>

using e2e::Road;

namespace benchonce {

// Places a photo on a page, zooms to 400 % through the pop-up and prints how far the view's
// picture is from the photo file itself. For comparison it prints the same figure for the image's
// held copy, simply enlarged. The path is the user's: open the page, choose the photo from the
// menu, pick the zoom, then grab the view. It returns 2 for a wrong number of arguments, 1 when a
// step does not work and 0 once the figures are out.
int zoomPhoto(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "--zoom-photo EDITION PAGE PHOTO\n");
        return 2;
    }
    std::unique_ptr<SKTAppDelegate> delegate = benchroad::startEdition(args.at(0));
    if (!delegate->openHandedOver(args.at(1))) {
        std::fprintf(stderr, "the page did not open\n");
        return 1;
    }
    SKTWindowController *w = nullptr;
    // The window is looked up again at each try, so w is set as soon as there is one. It must also
    // be visible before the menu is used.
    if (!Road::waitFor([&] { return (w = benchroad::lastWindow(*delegate)) && w->isVisible(); })) {
        std::fprintf(stderr, "no page window\n");
        return 1;
    }
    const qsizetype before = w->document()->images().size();
    FilePanel::queueAnswer({args.at(2)});
    if (!benchroad::choose(w, "Add New", "Photo...") || w->document()->images().size() != before + 1) {
        std::fprintf(stderr, "the photo was not placed\n");
        return 1;
    }
    // The first image in the list is taken as the one just placed. The cast gives null for another
    // kind of object, which is tested below together with a missing zoom entry.
    const auto image = std::dynamic_pointer_cast<SKTImage>(w->document()->images().first());
    QComboBox *zoom = w->scrollView()->factorPopUpButton();
    const int index = zoom->findText(QStringLiteral("400%"));
    if (!image || index < 0) {
        std::fprintf(stderr, "no photo or no 400 %% in the zoom pop-up\n");
        return 1;
    }
    zoom->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
    // emitted by hand.
    Q_EMIT zoom->activated(index);
    SKTGraphicView *view = w->graphicView();
    if (!Road::waitFor([&] { return view->zoomFactor() == 4.0; })) {
        std::fprintf(stderr, "the zoom pop-up did not zoom\n");
        return 1;
    }
    // Two pixels are left off on each side to keep the photo's edge out of the comparison. At zoom
    // 4 that is half a canvas point, the same 0.5 cut from the file's picture below.
    const QRect area = view->widgetRectFromCanvas(image->bounds()).adjusted(2, 2, -2, -2);
    // This first grab makes the view paint at the new zoom. Its picture is replaced by the second
    // grab, taken once no sharper copies are being read.
    QImage shown = view->grab(area).toImage();
    Road::waitFor([&] { return view->sharperCopiesBeingRead() == 0; });
    shown = view->grab(area).toImage();
    QImageReader reader(args.at(2));
    // Must be set before read(), so that a photo stored turned on its side comes out upright, with
    // the width the scale needs.
    reader.setAutoTransform(true);
    const QImage full = reader.read();
    const QRectF b = image->bounds();
    // File pixels for each canvas point. A photo 4000 pixels wide on 500 points gives 8, so the
    // cut starts at pixel 4 and is 499 * 8 = 3992 pixels wide.
    const double scale = full.width() / b.width();
    const QImage sharp = full.copy(QRectF(QPointF(0.5, 0.5) * scale, (b.size() - QSizeF(1, 1)) * scale).toRect());
    const QImage enlarged = image->contents().scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .copy(QRectF(QPointF(0.5, 0.5) * scale, (b.size() - QSizeF(1, 1)) * scale).toRect())
                                .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::printf("At 400 %% the photo is %.2f from a sharp rendering (its held copy enlarged: %.2f)\n",
                meanErrorAgainstSharp(shown, sharp), meanErrorAgainstSharp(enlarged, sharp));
    std::fflush(stdout);
    benchroad::quitEdition(delegate);
    return 0;
}

} // namespace benchonce
