#pragma once
// ListingIconView: one cell of the page listing's grid, holding a page tile
// and drawing the texts under it (or holding their labels once these were
// made). A press on a label counts as a press on the tile; in
// editions that reorder pages by dragging, dragging the tile carries
// "DragAndDrop/<pageName>" under the listing's own MIME type.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

class QMimeData;
class QPainter;
class ZibNSButton;

class ListingIconView : public QWidget
{
    Q_OBJECT
public:
    explicit ListingIconView(QWidget *parent = nullptr);

    ZibNSButton *zibButton() const;
    void setZibButton(ZibNSButton *tile);

    static constexpr int kLabelHeight = 18;
    // Where the title, name and time go, in the cell; an empty frame hides
    // its text.
    void setLabelFrames(const QRect &title, const QRect &name, const QRect &time);
    // Puts the tile's made labels in their frames.
    void placeLabels();
    // `font`, made smaller where `text` would not fit `width` (down to 7
    // points).
    static QFont fittedFont(const QFont &font, const QString &text, int width);
    // Draws a label's text centred in `frame`, in a smaller size where it is
    // too long; a text too long even then loses its beginning to an
    // ellipsis, so the ends that tell pages apart (the copy's number, the
    // time of day) stay in view.
    static void drawLabelText(QPainter &painter, const QRect &frame, const QString &text, const QPalette &palette,
                              bool enabled, const QWidget *widget);

    // The MIME type of a dragged page tile; its data is "DragAndDrop/<pageName>".
    static QString pageTileMimeType();
    static constexpr const char *kDragPrefix = "DragAndDrop";

    // Starts the drag of the cell's tile from `point` (in the cell); false in
    // editions without drag-and-drop reordering.
    bool startDrag(const QPoint &point);

    // How a drag is run: by default a QDrag of the tile's image. Tests
    // install their own to see the drag's data.
    using DragStarter = std::function<void(QWidget *source, QMimeData *data, const QPixmap &image, const QPoint &hotSpot)>;
    static void setDragStarter(DragStarter starter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool onLabel(const QPoint &point) const;
    QPointer<ZibNSButton> m_zibButton;
    std::array<QRect, 3> m_labelFrames;
    bool m_labelPressed = false;
};
