#pragma once
// One window's small sheets and windows: the canvas size and page title
// sheets, the background video window and the slide link window. Each is
// made when first shown and lives with the window.
#include <QObject>
#include <QPointer>
#include <memory>

class AdjustCanvasSizeWindowController;
class HyperLinkWindowController;
class PageNumberWindowController;
class SKTGraphic;
class SKTWindowController;
class VideoBackgroundWindowController;

class WindowSheets : public QObject
{
public:
    explicit WindowSheets(SKTWindowController &window);
    ~WindowSheets() override;

    void showAdjustCanvasSheet();
    void saveAdjustCanvasWindowControllerSheet();
    void cancelAdjustCanvasWindowControllerSheet();
    void showAdjustPageNumberSheet();
    void saveAdjustPageNumberWindowControllerSheet();
    void cancelAdjustPageNumberWindowControllerSheet();
    void setConfirmedCanvasSize(int width, int height);
    // The page's fixed canvas when it has one, else the default canvas.
    void resetCanvasSize();
    AdjustCanvasSizeWindowController *adjustCanvasSizeWindowController() const;
    PageNumberWindowController *pageNumberWindowController() const;

    // The section a background video goes to: the selected one, else the
    // table the inserter has selected; null without one.
    std::shared_ptr<SKTGraphic> sectionForVideo() const;
    // For `section`, else for the selected section.
    void launchVideoBackgroundWindowController(const std::shared_ptr<SKTGraphic> &section = nullptr);
    void addSectionBackgroundVideo();
    void addSectionBackgroundImageForVideo();
    void selectVideoBackground(const QString &path);
    void selectImageBackground(const QString &path);
    void dismissVideoBackgroundWindowController();
    VideoBackgroundWindowController *videoBackgroundWindowController() const;

    void linkCurrentSlide();
    // The slide link window for the current slide of `slideshow`.
    void linkSlideOf(const std::shared_ptr<SKTGraphic> &slideshow);
    void saveSlideLink();
    HyperLinkWindowController *hyperLinkWindowController() const;

private:
    void cancelVideoBackgroundController();

    SKTWindowController &m_window;
    QPointer<AdjustCanvasSizeWindowController> m_adjustCanvasSheet;
    QPointer<PageNumberWindowController> m_pageNumberSheet;
    QPointer<VideoBackgroundWindowController> m_videoWindow;
    std::weak_ptr<SKTGraphic> m_videoSection;
    QPointer<HyperLinkWindowController> m_slideLinkWindow;
    std::weak_ptr<SKTGraphic> m_linkedSlideshow;
};
