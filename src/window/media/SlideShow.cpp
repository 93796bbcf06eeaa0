/*
 * Shows pictures as one long strip, each in a slot as wide as the view, and scrolls to the slot of
 * m_slideNumber. The slides belong to the host, reached through the callbacks in m_host; without
 * them the view counts zero slides and shows its placeholder. Adding, replacing and deleting
 * follow one path: call the host, correct m_slideNumber, rebuild the strip with reAlignImageSize,
 * then scroll with moveSlide. The rebuild has to come first because the scroll range depends on
 * the strip's width.
 */
#include "window/media/SlideShow.h"

#include "edition/DataCentre.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace {
const QStringList kSlidePictureTypes = {"jpg", "JPG", "png", "PNG", "jpeg", "JPEG", "GIF", "gif"};

// Callers take an empty list to mean that nothing was chosen and leave the slides alone.
QStringList chooseSlides(FilePanel::Mode mode)
{
    FilePanel::Request request;
    request.mode = mode;
    request.prompt = QStringLiteral("Add New");
    request.extensions = kSlidePictureTypes;
    return FilePanel::run(request);
}

QPushButton *arrowButton(const QString &title, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    b->setFlat(true);
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(40);
    b->setFont(font);
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,153); color: white; border: none; }"));
    b->setFixedSize(SlideShow::arrowWidth, SlideShow::arrowHeight);
    return b;
}
} // namespace

SlideShow::SlideShow(const QRect &frame, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("SlideShow"));
    setWindowTitle(localized("Slides"));
    setFrameShape(QFrame::NoFrame);
    // The bars are only hidden: moveSlide still sets the horizontal bar's value to move the strip.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setGeometry(frame);
    setFixedSize(frame.size());
    m_clip = new ZozaClipView;
    m_clip->setObjectName(QStringLiteral("contentView"));
    setWidget(m_clip);
    // The strip keeps the size reAlignImageSize gives it; a resizable widget would be fitted to
    // the view.
    setWidgetResizable(false);

    nextButton = arrowButton(QStringLiteral(">"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    previousButton = arrowButton(QStringLiteral("<"), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    connect(nextButton, &QPushButton::clicked, this, &SlideShow::showNext);
    connect(previousButton, &QPushButton::clicked, this, &SlideShow::showPrevious);

    placeholder = makeNamed<QLabel>(QStringLiteral("placeholder"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setText(localized("No slides"));
    placeholder->setStyleSheet(QStringLiteral("QLabel { color: #888; background: #EEE; }"));

    textView = makeNamed<QLabel>(QStringLiteral("textView"), this);
    textView->setAlignment(Qt::AlignCenter);
    QFont font = textView->font();
    font.setPixelSize(15);
    textView->setFont(font);
    textView->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,128); color: white; }"));

    slideshowMenu = makeNamed<QMenu>(QStringLiteral("slideshowMenu"), localized("Menu"), this);
    slideshowMenu->addAction(localized("Add Image"), this, &SlideShow::addNewSlide)->setObjectName(QStringLiteral("addNewSlide"));
    slideshowMenu->addAction(localized("Delete Image"), this, &SlideShow::deleteCurrentSlide)
        ->setObjectName(QStringLiteral("deleteCurrentSlide"));
    slideshowMenu->addAction(localized("Replace Image"), this, &SlideShow::replaceCurrentSlide)
        ->setObjectName(QStringLiteral("replaceCurrentSlide"));
    slideshowMenu->addAction(localized("Hyperlink Image"), this, &SlideShow::linkCurrentSlide)
        ->setObjectName(QStringLiteral("linkCurrentSlide"));
    slideshowMenu->addAction(localized("Set Automatic"), this, &SlideShow::switchSlideshowAsAutomatic)
        ->setObjectName(QStringLiteral("switchSlideshowAsAutomatic"));
    // No host is set yet, so this first layout produces the placeholder and hides both arrows.
    reAlignImageSize();
}

void SlideShow::setHost(Host host)
{
    m_host = std::move(host);
    // Reset before the layout, since an index from the earlier host may lie beyond the new slides.
    m_slideNumber = 0;
    reAlignImageSize();
    moveSlide(true);
}

int SlideShow::numberOfSlides() const
{
    return m_host.slides ? int(m_host.slides().size()) : 0;
}

void SlideShow::placeButtons()
{
    // The arrows, text bar and placeholder are children of the view, not of the strip, so they
    // stay in place while the slides scroll.
    const int w = width();
    const int h = height();
    nextButton->move(w - arrowWidth, h / 2);
    previousButton->move(0, h / 2);
    textView->setGeometry(0, 0, w, 30);
    placeholder->setGeometry(0, 0, w, h);
}

void SlideShow::reAlignImageSize()
{
    const TransformViewArray slides = m_host.slides ? m_host.slides() : TransformViewArray();
    const int w = width();
    const int h = height();
    placeholder->setVisible(slides.isEmpty());
    adjustButtons();
    adjustTextView();
    placeButtons();
    // Three slides in a view 600 wide give a strip of 1800. With no slides the width is kept at 1.
    m_clip->resize(std::max(1, int(slides.size()) * w), h);
    // Deleted at once rather than later, so old labels do not share the strip or the names
    // "slide0", "slide1" with the new ones.
    for (QLabel *old : m_clip->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        delete old;
    for (int i = 0; i < slides.size(); ++i) {
        const TransformViewPtr &slide = slides.at(i);
        // A null slide leaves its slot empty, so the slots after it still match the host's
        // indexes.
        if (!slide)
            continue;
        const QSize fitted = DataCentre::returnNewSize(slide->image().size(), w);
        QSize shown = fitted;
        // Fitted to the longer side of the view, then kept inside it.
        if (shown.height() > h)
            shown = shown.scaled(w, h, Qt::KeepAspectRatio);
        auto *label = new QLabel(m_clip);
        label->setObjectName(QStringLiteral("slide%1").arg(i));
        label->setPixmap(QPixmap::fromImage(slide->image().scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        // Centred in its slot. In a 600 x 400 view a fitted size of 600 x 600 shrinks to 400 x
        // 400, and slide 1 then sits at x = 100 + 600 = 700 and y = 0.
        label->setGeometry(std::max((w - shown.width()) / 2, 0) + i * w, (h - shown.height()) / 2, shown.width(),
                           shown.height());
        // Needed because a child added to a parent that is already visible stays hidden until it
        // is shown.
        label->show();
    }
    // The overlays stay above the strip.
    placeholder->raise();
    textView->raise();
    nextButton->raise();
    previousButton->raise();
    update();
}

void SlideShow::moveSlide(bool forward)
{
    adjustTextView();
    // Slide 2 in a view 600 wide scrolls to 1200. The scroll bar clamps values to its range.
    int x = m_slideNumber * width();
    if (!forward)
        x = std::max(0, x);
    horizontalScrollBar()->setValue(x);
    m_clip->refreshMe();
    adjustButtons();
    update();
}

void SlideShow::showNext()
{
    // Also returns when there are no slides, so the index does not move off 0.
    if (m_slideNumber + 1 >= numberOfSlides())
        return;
    ++m_slideNumber;
    moveSlide(true);
}

void SlideShow::showPrevious()
{
    if (m_slideNumber <= 0)
        return;
    --m_slideNumber;
    moveSlide(false);
}

void SlideShow::adjustButtons()
{
    const int n = numberOfSlides();
    // With three slides, index 0 shows only the next arrow, index 1 both and index 2 only the
    // previous one; a single slide shows neither.
    nextButton->setVisible(n > 0 && m_slideNumber < n - 1);
    previousButton->setVisible(n > 0 && m_slideNumber > 0);
}

void SlideShow::adjustTextView()
{
    const int n = numberOfSlides();
    // Counts from 1 for the reader: index 1 of three reads 2/3. The min gives 0/0 when there are
    // no slides.
    textView->setText(
        localized("Right click to edit slideshow (%1/%2)").arg(std::min(m_slideNumber + 1, n)).arg(n));
}

void SlideShow::addNewSlide()
{
    const QStringList paths = chooseSlides(FilePanel::OpenFiles);
    if (paths.isEmpty() || !m_host.addSlides)
        return;
    const int before = numberOfSlides();
    m_host.addSlides(paths);
    // Jumps to the last slide only if the count has grown; if the host took none of the files, the
    // current slide stays.
    if (numberOfSlides() > before)
        m_slideNumber = numberOfSlides() - 1;
    reAlignImageSize();
    moveSlide(true);
}

void SlideShow::replaceCurrentSlide()
{
    // Checked before the file panel opens, so the user is not asked for a picture that has no
    // slide to replace.
    if (m_slideNumber < 0 || m_slideNumber >= numberOfSlides() || !m_host.replaceSlide)
        return;
    const QString path = chooseSlides(FilePanel::OpenFile).value(0);
    if (path.isEmpty())
        return;
    m_host.replaceSlide(m_slideNumber, path);
    reAlignImageSize();
    moveSlide(true);
}

void SlideShow::deleteCurrentSlide()
{
    if (numberOfSlides() == 0 || !m_host.deleteSlide)
        return;
    // The host gets the index before it is lowered. Deleting index 2 of three leaves index 1
    // shown; deleting index 0 keeps 0, now the slide that followed.
    m_host.deleteSlide(m_slideNumber);
    // The slide before the deleted one is shown.
    if (m_slideNumber > 0)
        --m_slideNumber;
    reAlignImageSize();
    moveSlide(false);
}

void SlideShow::linkCurrentSlide()
{
    // The host does the linking; the strip is not rebuilt afterwards.
    if (m_slideNumber < numberOfSlides() && m_host.linkSlide)
        m_host.linkSlide(m_slideNumber);
}

void SlideShow::switchSlideshowAsAutomatic()
{
    // Needs both callbacks, as the new value comes from the current one: 0 becomes 1 and any other
    // value becomes 0.
    if (m_host.slideShowAutomaticFlag && m_host.setSlideShowAutomaticFlag)
        m_host.setSlideShowAutomaticFlag(m_host.slideShowAutomaticFlag() != 0 ? 0 : 1);
}

void SlideShow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, and the chosen action runs later through its connection.
    slideshowMenu->popup(event->globalPos());
}

void SlideShow::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only the overlays are placed again; the slides are laid out in reAlignImageSize alone.
    placeButtons();
}
