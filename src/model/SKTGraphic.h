#pragma once
// SKTGraphic: the base of every object on a page canvas, with its flat
// property set (model/SKTGraphicProperties.h), its PropertyDictionary form,
// change notification and the base behaviours its kinds override.
#include "model/SKTError.h"
#include "model/HolderViewList.h"
#include "model/SKTGraphicProperties.h"

#include <QByteArray>
#include <QImage>
#include <optional>

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class PageContext;
class QPainter;
class QTimer;
class SKTGraphic;

using SKTGraphicPtr = std::shared_ptr<SKTGraphic>;
using SKTGraphicWeak = std::weak_ptr<SKTGraphic>;
using SKTGraphicList = QList<SKTGraphicPtr>;
// The dictionary form of one graphic.
using PropertyDictionary = QVariantMap;

// Told of every change of a graphic's properties, with the old value (the
// new one is the graphic's current value). The key
// "keysForValuesToObserveForUndo" announces a change of the undo key set;
// its old value is the previous set as a QStringList.
class SKTGraphicObserver
{
public:
    virtual ~SKTGraphicObserver() = default;
    virtual void graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue) = 0;
    // The context of the page the observer holds the graphic on (its
    // document answers); null for other observers.
    virtual PageContext *observedPageContext() const { return nullptr; }
};

// Accessors of a property-table row: a getter, a setter that notifies
// observers with the old value, and the stored member.
#define SKT_DECLARE_PROPERTY(Type, name, Name, init, virt, ...)                 \
public:                                                                          \
    virt Type name() const { return m_##name; }                                  \
    virt void set##Name(const Type &value)                                       \
    {                                                                            \
        if (m_observers.empty()) {                                               \
            m_##name = value;                                                    \
            return;                                                              \
        }                                                                        \
        Type old = m_##name;                                                     \
        m_##name = value;                                                        \
        notifyChange(QStringLiteral(#name), QVariant::fromValue(old));          \
    }                                                                            \
                                                                                 \
protected:                                                                       \
    Type m_##name = init;

class SKTGraphic : public std::enable_shared_from_this<SKTGraphic>
{
public:
    SKTGraphic();
    virtual ~SKTGraphic();
    SKTGraphic(const SKTGraphic &) = delete;
    SKTGraphic &operator=(const SKTGraphic &) = delete;

    // Class name as it appears under "className".
    virtual QString className() const { return QStringLiteral("SKTGraphic"); }

    // --- The property set ---
    SKT_GRAPHIC_PROPERTIES(SKT_DECLARE_PROPERTY)
public:
    virtual bool isDrawingFill() const { return drawingFill(); }
    virtual bool isDrawingStroke() const { return drawingStroke(); }

    // Derived from bounds; the setters go through setBounds().
    double xPosition() const { return bounds().x(); }
    double yPosition() const { return bounds().y(); }
    double width() const { return bounds().width(); }
    double height() const { return bounds().height(); }
    void setXPosition(double x);
    void setYPosition(double y);
    void setWidth(double w);
    void setHeight(double h);

    // --- Get and set by key ---
    // Every key of the property table, in table order.
    static const QStringList &propertyKeys();
    // How `key` travels in a PropertyDictionary (NotCarried for unknown keys).
    static SKTDictForm dictFormForKey(const QString &key);
    // The value of `key` (kinds add their own keys); invalid for an unknown key.
    virtual QVariant value(const QString &key) const;
    // Sets `key` through its setter, so observers are told. An invalid
    // value (the null marker) sets nothing. False for an unknown key.
    virtual bool setValue(const QString &key, const QVariant &value);
    // Copies every property of the table from `other` (no notification).
    void copyAllPropertiesFrom(const SKTGraphic &other);

    // --- Change notification ---
    void addObserver(SKTGraphicObserver *observer);
    void removeObserver(SKTGraphicObserver *observer);
    bool hasObservers() const { return !m_observers.empty(); }

    virtual QStringList keysForValuesToObserveForUndo() const;
    // Display name of an undo key ("Fill Color"), empty for other keys.
    virtual QString presentablePropertyNameForKey(const QString &key) const;
    // Keys whose change moves the drawing bounds / needs a redraw.
    virtual QSet<QString> keyPathsForValuesAffectingDrawingBounds() const;
    virtual QSet<QString> keyPathsForValuesAffectingDrawingContents() const;

    // --- PropertyDictionary ---
    // The dictionary form (without "className"). Writing never changes the graphic.
    virtual PropertyDictionary properties() const;
    // Reads a dictionary over the values after init; never fails.
    virtual void initWithProperties(const PropertyDictionary &dict);
    // The dictionary key a page read sets when the page held no form type
    // ("(null)"), so that the page is written back as it stood.
    static const QString kFormTypeStoredUnsetKey;
    // Set alike when the page held an opacity of 0, read as full.
    static const QString kBackgroundOpacityStoredZeroKey;
    // The values as the page file held them where the read took them for
    // others: an opacity of 0 reads as full, "(null)" as no form type. A page
    // only opened is written back the same.
    double backgroundOpacityAsStored() const
    {
        return m_backgroundOpacityStoredZero && backgroundOpacity() == 1.0 ? 0.0 : backgroundOpacity();
    }
    QString formTypeAsStored() const { return m_formTypeStoredUnset && formType().isEmpty() ? QString() : formType(); }
    // A new graphic of the class named in `className`, or null for an unknown name.
    static SKTGraphicPtr makeGraphicOfClass(const QString &className);
    static bool isKnownClassName(const QString &className);
    // A new graphic of `className` read from `dict`; null for an unknown class.
    // `onPage` names the page the graphic is read into (none: no page):
    // objects of the base template are selectable only on the base template
    // page itself.
    static SKTGraphicPtr graphicWithProperties(const QString &className, const PropertyDictionary &dict,
                                               const std::optional<QString> &onPage = std::nullopt);
    // A new graphic of the class `dict`'s "className" names, read from `dict`;
    // null when it names no known class.
    static SKTGraphicPtr graphicWithDictionary(const PropertyDictionary &dict,
                                               const std::optional<QString> &onPage = std::nullopt);
    // Whether an object of template `templateName` can be selected on the
    // page `onPage`.
    static bool isSelectableOnPage(const QString &templateName, const std::optional<QString> &onPage);
    static QList<PropertyDictionary> propertiesWithGraphics(const SKTGraphicList &graphics);
    // Dictionaries (with "className") to graphics; entries that are no
    // dictionary or name no known class are skipped, the others keep their order.
    static SKTGraphicList graphicsWithProperties(const QVariantList &dictionaries);
    // The holders of one stored-page read as dictionaries, one per object
    // in holder order, each naming its class; fills the holders' gaps with
    // their defaults (pagefile/SKTGraphic_convert.cpp).
    static QVariantList convertArrayToProperties(const HolderViewList &holders, const QString &templateName);
    // Graphics of the holders of one stored-page read, as the above's
    // dictionaries give them, each made as its dictionary is.
    static SKTGraphicList graphicsWithProperties(const HolderViewList &holders, const QString &templateName,
                                                 const std::optional<QString> &onPage = std::nullopt);

    // --- Clipboard block (model/SKTGraphic_clipboard.cpp) ---
    // The block of the graphics' dictionaries (with "className"), in order;
    // nothing when a value has no plain form.
    static std::optional<QByteArray> pasteboardDataWithGraphics(const SKTGraphicList &graphics);
    // New graphics from a block; nothing plus the error of code 2 when the
    // data hold no array of graphics. Any program can put data there: every
    // value is checked before use.
    static std::optional<SKTGraphicList> graphicsWithPasteboardData(const QByteArray &data, SKTError *error = nullptr,
                                                                    const std::optional<QString> &onPage = std::nullopt);
    // Dictionaries to new graphics with the paste adjustment (sections of
    // responsive editions take the group number -8888); pasted onto
    // `onPage`, they become that page's own objects.
    static SKTGraphicList graphicsWithPropertiesPasted(const QVariantList &dictionaries,
                                                       const std::optional<QString> &onPage = std::nullopt);

    // --- Copying ---
    // New graphic of the same kind with bounds, fill and stroke copied.
    virtual SKTGraphicPtr copy() const;

    // --- Bounds ---
    // The zoom every drawing off the canvas (pictures, prints, thumbnails)
    // is made at, whatever any window shows.
    static constexpr float kUnzoomed = 1.0f;
    // The area drawn on a canvas at `zoom`, the handles included (they keep
    // their size on screen, so the area depends on the zoom).
    virtual QRectF drawingBounds(float zoom) const;
    static QRectF boundsOfGraphics(const SKTGraphicList &graphics);
    static QRectF drawingBoundsOfGraphics(const SKTGraphicList &graphics, float zoom = kUnzoomed);

    // --- Geometry: box model, handles, moving and resizing ---
    // (model/SKTGraphic_geometry.cpp, _handles.cpp, _move.cpp, _resize.cpp)
    // An SKTTable whose gridType is "section" or "sectionTemplate" / exactly "section".
    bool isSectionOrTemplate() const;
    bool isExactSection() const;
    // Recomputes the points values of margins and paddings and the derived
    // rectangles from the current bounds. drawingBounds() also does this.
    void drawBoxModel();
    // Applies the eight level strings; the content keeps its height and a
    // section pushes what lies below. `edge`: "top", "bottom", "left", "right".
    void applyPaddingAndMargin(const QString &edge);
    void autoConvertLeftMargins() {}
    // Drawn handle size and handle hit square side on a canvas at `zoom`.
    static float handleSize(float zoom);
    static float handleHitSize(float zoom);
    // Handles: 1 upper left, 2 upper middle, 3 upper right, 4 middle left,
    // 5 middle right, 6 lower left, 7 lower middle, 8 lower right; 0 none.
    QPointF grabHandlePoint(int handle) const;
    QPointF grabHandlePoint_noRotation(int handle) const;
    bool isHandleAtPoint(const QPointF &handlePoint, const QPointF &point, float zoom) const;
    virtual int handleUnderPoint(const QPointF &point, float zoom) const;
    // Changes nothing: the inspector follows the selection, not the hit test.
    virtual bool isContentsUnderPoint(const QPointF &point) const;
    // Moves the edges of `handle` to `point`; answers the handle the pointer
    // holds afterwards (it changes when the graphic is turned over).
    virtual int resizeByMovingHandle(int handle, const QPointF &point);
    // Moves graphics by (dx, dy) under the section rules of the edition.
    static void translateGraphics(const SKTGraphicList &graphics, double dx, double dy);
    void swapWithAboveSection();
    void swapWithBelowSection();
    void moveSection(int amount);
    static bool isGraphicOutsideOfSection(const SKTGraphic &graphic, int amount);
    static bool isGraphicContainedWithinSection(const SKTGraphic &graphic, const QRectF &rect);
    // The delayed overlap check; translateGraphics schedules it 0.2 s after a move.
    static void checkforOverlap(const SKTGraphicPtr &graphic);
    static bool hasPendingOverlapCheck(const SKTGraphic &graphic);

    // --- Base behaviours that kinds override ---
    virtual bool canSetDrawingFill() const { return true; }
    virtual bool canSetDrawingStroke() const { return true; }
    virtual bool canMakeNaturalSize() const { return bounds().width() != bounds().height(); }
    virtual void makeNaturalSize() {}
    virtual void flipHorizontally() {}
    virtual void flipVertically() {}
    virtual int creationSizingHandle() const { return 8; }
    // Drawing hooks: the base draws nothing; painting comes with the canvas.
    virtual void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited);
    virtual QPainterPath bezierPathForDrawing();

    // --- Drawing (model/SKTGraphic_draw.cpp) ---
    // Handles and dashed outline of a selected graphic on a canvas at `zoom`.
    virtual void drawHandlesInView(QPainter *painter, float zoom);
    // One handle: a red ring round a white dot (sections: their strips).
    void drawHandleInView(QPainter *painter, const QPointF &point, float zoom);
    // Paints graphics back to front (the last one first), each clipped to its
    // drawing bounds in its own painter state; handles for those in
    // `selected`. Unzoomed: the picture is the same whatever a window shows.
    static void drawGraphics(QPainter *painter, const SKTGraphicList &graphics,
                             const SKTGraphicList &selected = {});
    // The graphics rendered into a transparent image of their drawing bounds'
    // union (null when that is empty), as copies and drags show them.
    static QImage imageWithGraphics(const SKTGraphicList &graphics);
    // The drop of a colour from the colour panel: fill on, then the colour.
    void setColor(const QColor &color);
    // Text form of the dictionary, for logs.
    QString description() const;

    // --- Questions to the page ---
    // The context of the page the graphic lies on; null off any page or on
    // a page that no canvas shows.
    PageContext *pageContext() const;
    QPointF getLastTouchPoint() const;

protected:
    void notifyChange(const QString &key, const QVariant &oldValue);
    // Announces a change of keysForValuesToObserveForUndo (old set given).
    void notifyUndoKeySetChange(const QStringList &oldKeys);

    std::vector<SKTGraphicObserver *> m_observers;

private:
    // The points values of the eight margins and paddings on the box b.
    void measureBoxSides(const QRectF &b);

    bool m_backgroundOpacityStoredZero = false;
    bool m_formTypeStoredUnset = false;

    // Starts (or restarts) a graphic's delayed overlap check.
    static void scheduleOverlapCheck(const SKTGraphicPtr &graphic);
    // Deletes the timer through its own thread's event loop: a page may be
    // freed on another thread than the one its graphics were moved on.
    struct OverlapTimerDeleter
    {
        void operator()(QTimer *timer) const;
    };
    // The pending overlap check of this graphic, restarted on every move;
    // null when none waits.
    std::unique_ptr<QTimer, OverlapTimerDeleter> m_overlapCheck;
};

// Registry of the graphic classes by name.
void registerSKTGraphicClass(const QString &className, std::function<SKTGraphicPtr()> factory);
