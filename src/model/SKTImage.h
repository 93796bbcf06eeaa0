#pragma once
#include "model/OriginalPictureBytes.h"
#include "model/PictureOnDemand.h"
#include "model/RetinaCopy.h"
#include "model/SKTGraphic.h"

#include <QDeadlineTimer>
#include <QImage>

#include <atomic>
#include <functional>
#include <mutex>

// X(Type, name, Name, init, virt) — the image's own properties.
#define SKT_IMAGE_PROPERTIES(X) \
    X(bool, flippedHorizontally, FlippedHorizontally, false, ) \
    X(bool, flippedVertically, FlippedVertically, false, ) \
    X(int, bubbleFlag, BubbleFlag, 0, ) \
    X(QPainterPath, bubbleShapeBezierPath, BubbleShapeBezierPath, QPainterPath(), ) \
    X(bool, forceNonRetinaFlag, ForceNonRetinaFlag, false, ) \
    X(QString, originalImagePath, OriginalImagePath, QString(), ) \
    X(QRectF, originalImageRect, OriginalImageRect, QRectF(), )

// A picture on the page: the input image as placed, the shown image (with
// its reflection), an optional mask, flips and a bubble clip.
class SKTImage : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTImage"); }

    SKT_IMAGE_PROPERTIES(SKT_DECLARE_PROPERTY)
public:
    QVariant value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;

    // The shown image, the input image and the mask. A picture of a page
    // just opened is read from its file by the first of these that asks.
    QImage contents() const
    {
        readPictureNow();
        return m_contents;
    }
    void set_contents(const QImage &image)
    {
        readPictureNow();
        m_contents = image;
        takeDrawnCopyAhead();
    }
    // The shown image as the screen and the paper draw it: in sRGB when
    // the picture carries another colour space (made once for each picture).
    QImage drawnContents() const;
    QImage inputImage() const
    {
        readPictureNow();
        return m_inputImage;
    }
    // A new picture: any reduced copy and its full picture's source go.
    void setInputImage(const QImage &image)
    {
        forgetPictureOnDemand();
        m_inputImage = image;
        m_heldReduced = false;
        m_fullPicturePath.clear();
        m_unreadablePictureReason.clear();
        m_retinaCopyAhead.reset();
    }
    QImage maskImage() const { return m_maskImage; }
    void setMaskImage(const QImage &image) { m_maskImage = image; }
    // The file bytes the input image was read from (see OriginalPictureBytes).
    const OriginalPictureBytes &originalImageData() const
    {
        readPictureNow();
        return m_originalData;
    }
    void setOriginalImageData(const OriginalPictureBytes &data)
    {
        readPictureNow();
        m_originalData = data;
    }

    // Everything the picture is made of: the shown and input pictures, the
    // bytes they came as and the source of a copy held reduced. A step that
    // exchanges the picture takes it and puts it back.
    struct PictureState
    {
        QImage contents;
        QImage input;
        OriginalPictureBytes original;
        bool heldReduced = false;
        QString fullPicturePath;
        std::shared_ptr<const retinacopy::MadeAhead> retinaCopyAhead;
    };
    PictureState pictureState() const;
    // Tells the observers (the canvas redraws).
    void setPictureState(const PictureState &state);

    // A camera photo is held as a copy of about the size the page shows,
    // its full picture decoded again from the file's bytes (or read from
    // `path`) only while a copy is written from it.
    void holdReduced(const QImage &reduced, const QByteArray &bytes, const QString &path);
    bool holdsReduced() const
    {
        readPictureNow();
        return m_heldReduced;
    }
    QString fullPicturePath() const
    {
        readPictureNow();
        return m_fullPicturePath;
    }
    // The same full picture, now found at `path`.
    void fullPictureMovedTo(const QString &path)
    {
        readPictureNow();
        if (m_heldReduced)
            m_fullPicturePath = path;
    }
    // The retina copy made from the same read as the held picture, for the
    // next save; any other picture makes it stale (its key no longer fits).
    std::shared_ptr<const retinacopy::MadeAhead> retinaCopyMadeAhead() const { return m_retinaCopyAhead; }
    void setRetinaCopyMadeAhead(std::shared_ptr<const retinacopy::MadeAhead> copy) { m_retinaCopyAhead = std::move(copy); }
    // Once a save has written the copy its bytes go; what it was made from
    // stays, so a save of the unchanged picture reads nothing again.
    void dropRetinaCopyBytes();
    // A picture placed now and read on the pool (`picture` gives it with the
    // bytes it came as): until it is read the canvas draws the rest of the
    // image and goes on; pictureWasRead() then draws it.
    void holdOnDemand(const PictureOnDemandPtr &picture);
    // Tells the observers the picture is in (the canvas draws it).
    void pictureWasRead();
    // Why a picture placed from a file could not be read; empty otherwise.
    QString unreadablePictureReason() const
    {
        readPictureNow();
        return m_unreadablePictureReason;
    }
    // A page's picture not yet read from its file (nothing has drawn or
    // asked for it since the page was opened).
    bool waitsToReadItsPicture() const { return m_pictureWaits.load(std::memory_order_acquire); }
    // Reads such a picture now; any thread may ask, one reads it.
    void readPictureNow() const
    {
        if (waitsToReadItsPicture())
            takePictureOnDemand();
    }
    // Starts reading the waiting pictures of those of `graphics` that are
    // `drawn` (all when not given) on the thread pool, in the order a
    // drawing goes (back to front); a drawing that reaches one first waits
    // for it or reads it.
    static void startReadingPictures(const SKTGraphicList &graphics,
                                     const std::function<bool(const SKTGraphic &)> &drawn = {});
    // The input image at its full size: decoded again when held reduced
    // (the held copy when its source cannot be read), else itself. With
    // `atMost`, decoded no larger than that (in its proportions).
    QImage fullInputImage(const QSize &atMost = QSize()) const;
    // The shown image (with its reflection) made from fullInputImage.
    QImage fullContents() const;
    // The same decoded only as large as covers `pixels` across and down (in
    // its proportions): a copy of that size needs no more of a camera photo.
    QImage fullContentsCovering(const QSize &pixels) const;
    // Where the full picture of a picture held reduced is read from, taken
    // on the thread that owns the graphic and read on any.
    struct FullPictureSource
    {
        QByteArray bytes;
        QString path;
        double reflection = 0;
        bool isEmpty() const { return bytes.isEmpty() && path.isEmpty(); }
        // The shown image (with its reflection) read covering `pixels`;
        // null when the source holds no picture.
        QImage readCovering(const QSize &pixels) const;
    };
    // Empty when the picture is held whole.
    FullPictureSource fullPictureSource() const;
    // Copies of pictures at the size a drawing shows them, for pictures held
    // smaller: the canvas sets one for its paint, so a zoom past the held
    // size is drawn sharp. A source answers at once: a copy it has, or a
    // null image while it reads one. Drawing elsewhere sets none.
    class SharperCopies
    {
    public:
        virtual ~SharperCopies() = default;
        virtual QImage copyCovering(const SKTImage &image, const QSize &pixels) = 0;
    };
    // For the drawing on the calling thread; nullptr ends it.
    static void setSharperCopies(SharperCopies *copies);
    // How long the canvas drawing on the calling thread may wait for the
    // pictures of a page just opened: those not read by then are drawn once
    // they are in. Without a deadline it waits for each.
    static void setPictureWaitDeadline(const QDeadlineTimer &deadline);
    // The full picture's size in pixels, from its file's header when held
    // reduced.
    QSize fullPictureSize() const;

    PropertyDictionary properties() const override;
    void initWithProperties(const PropertyDictionary &dict) override;
    SKTGraphicPtr copy() const override;

    bool isDrawingFill() const override { return false; }
    bool isDrawingStroke() const override { return false; }
    void setBounds(const QRectF &rect) override;
    void makeNaturalSize() override;
    void flipHorizontally() override { setFlippedHorizontally(!flippedHorizontally()); }
    void flipVertically() override { setFlippedVertically(!flippedVertically()); }

    QStringList keysForValuesToObserveForUndo() const override;
    QString presentablePropertyNameForKey(const QString &key) const override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;

    // Rebuilds the shown image after the reflection changed.
    void applyReflection();
    void updateOriginalRect();
    // The picture with a fading mirror image below it; `fraction` is
    // clamped to (0, 1]. A null image for a fraction of 0 or less.
    static QImage addReflection(const QImage &image, double fraction);
    // Reflection values from outside (pages, inspector) are kept in [0, 1].
    static double clampedReflection(double r);

    // --- Drawing (model/SKTImage_draw.cpp) ---
    // The outline (drawRect, or the bubble shape); settles an empty bubble
    // shape to "circle" and a border width without a style to "solid".
    QPainterPath bezierPathForDrawing() override;
    // Shadow, border and the picture with flips, bubble clip or mask,
    // opacity and rotation.
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;

private:
    static SharperCopies *sharperCopies();
    static bool pictureWaitIsOver();
    // Reads the waiting picture on the pool, then tells the observers (the
    // canvas draws it); once however many drawings skipped it.
    void redrawOnceRead();
    void takePictureOnDemand() const;
    // The drawn copy the reader made of the shown image, when it made one.
    void takeDrawnCopyAhead();
    void forgetPictureOnDemand();

    // What the picture read on demand fills in once it is read.
    mutable QImage m_contents;
    mutable QImage m_inputImage;
    QImage m_maskImage;
    mutable OriginalPictureBytes m_originalData;
    mutable bool m_heldReduced = false;
    mutable QString m_fullPicturePath;
    mutable QString m_unreadablePictureReason;
    mutable PictureOnDemandPtr m_pictureOnDemand;
    std::shared_ptr<const retinacopy::MadeAhead> m_retinaCopyAhead;
    mutable std::mutex m_pictureMutex;
    mutable std::atomic<bool> m_pictureWaits{false};
    // The drawn copy of m_contents and the key of the contents it is of.
    mutable QImage m_drawnContents;
    mutable qint64 m_drawnContentsKey = 0;
    mutable std::mutex m_drawnMutex;
    // The canvas does not wait for this picture: it is drawn once read.
    std::atomic<bool> m_drawnOnceRead{false};
    std::atomic<bool> m_redrawOnceRead{false};
};
