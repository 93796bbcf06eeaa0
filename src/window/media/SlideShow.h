#pragma once
// The "Slides" window: the slides of one slideshow side by side in a strip
// that shows one at a time, with "<" and ">" over its edges, a caption at
// its top and a context menu that adds, deletes, replaces and links slides
// and switches automatic play. It holds no slides of its own: its host (the
// document window, over a slideshow graphic) keeps and changes them.
#include "model/TransformView.h"

#include <QScrollArea>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;

// The strip the slides sit in.
class ZozaClipView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void refreshMe() { update(); }
};

class SlideShow : public QScrollArea
{
    Q_OBJECT
public:
    // What the view asks of the one that holds the slides. `index` is the
    // view's slide position.
    struct Host
    {
        std::function<TransformViewArray()> slides;
        std::function<void(const QStringList &paths)> addSlides;
        std::function<void(int index, const QString &path)> replaceSlide;
        std::function<void(int index)> deleteSlide;
        std::function<void(int index)> linkSlide;
        std::function<int()> slideShowAutomaticFlag;
        std::function<void(int)> setSlideShowAutomaticFlag;
    };

    explicit SlideShow(const QRect &frame, QWidget *parent = nullptr);
    void setHost(Host host);

    int slideNumber() const { return m_slideNumber; }
    int numberOfSlides() const;
    void reAlignImageSize();
    void moveSlide(bool forward);
    void showNext();
    void showPrevious();
    void adjustButtons();
    void adjustTextView();
    void addNewSlide();
    void replaceCurrentSlide();
    void deleteCurrentSlide();
    void linkCurrentSlide();
    void switchSlideshowAsAutomatic();

    ZozaClipView *clipView() const { return m_clip; }
    QLabel *textView = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *previousButton = nullptr;
    QLabel *placeholder = nullptr;
    QMenu *slideshowMenu = nullptr;

    static constexpr int arrowWidth = 40;
    static constexpr int arrowHeight = 50;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();

    Host m_host;
    ZozaClipView *m_clip = nullptr;
    int m_slideNumber = 0;
};
