#pragma once
// The scroll view that holds the canvas: a zoom pop-up at the left end of
// its horizontal scroll bar, zoom steps on the = / + and - keys, two rulers,
// and a click beside the canvas that ends editing and deselects.
#include <QPointer>
#include <QScrollArea>

class QComboBox;
class SKTCanvasHost;
class SKTGraphicView;
class SKTRulerView;

class SKTZoomingScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit SKTZoomingScrollView(QWidget *parent = nullptr);

    void setGraphicView(SKTGraphicView *view);
    SKTGraphicView *graphicView() const { return m_view; }
    void setHost(SKTCanvasHost *host) { m_host = host; }

    double factor() const { return m_factor; }
    // Applies a zoom factor (1.0 = 100 %) to this window's canvas only.
    void setFactor(double factor);
    // Applies the factor and shows `title` in the pop-up.
    void updateScale(const QString &title, float factor);
    QComboBox *factorPopUpButton();
    // A title's factor: "125%" gives 1.25 (single precision).
    static float factorForTitle(const QString &title);
    // The zoom a new canvas starts at: the one the user last chose, kept in
    // their settings (also across a restart), else the edition's start
    // zoom. A kept value that is not one of the zoom titles' is ignored.
    static float startFactor();
    // Whether the user chose a zoom that is kept.
    static bool hasKeptFactor();
    // Zooms out to the largest of the zoom titles at which the whole width
    // of the canvas shows, where it does not at this zoom; true when it did.
    bool fitCanvasWidth();

    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool visible);
    void showOrHideRulers() { setRulersVisible(!m_rulersVisible); }
    SKTRulerView *horizontalRuler() const { return m_horizontalRuler; }
    SKTRulerView *verticalRuler() const { return m_verticalRuler; }

Q_SIGNALS:
    void factorChanged(double factor);
    void rulersVisibleChanged(bool visible);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void validateFactorPopUpButton();
    void layoutRulers();
    void echoRect(const QRectF &rect);
    bool stepZoom(int direction);
    // Keeps the user's choice for the next start.
    static void keepChosenFactor(double factor);

    QPointer<SKTGraphicView> m_view;
    SKTCanvasHost *m_host = nullptr;
    double m_factor = 1.0;
    QComboBox *m_factorPopUpButton = nullptr;
    SKTRulerView *m_horizontalRuler = nullptr;
    SKTRulerView *m_verticalRuler = nullptr;
    bool m_rulersVisible = false;
};
