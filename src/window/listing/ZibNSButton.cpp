/*
 * Draws one tile and puts off the costly parts of it, the thumbnail and the text labels, until
 * they are needed. A thumbnail is either an image in memory or a pending path with a size, and the
 * first image() call, such as the one in paintEvent, turns the second into the first. The texts
 * are plain strings until label() makes widgets for them; setLabelText then changes both together.
 * Presses pass through mouseDown, which in edit mode marks the tile in place of a click, and
 * longer drags go to the parent cell.
 */
#include "window/listing/ZibNSButton.h"
#include "platform/FontActivation.h"
#include "window/listing/ListingIconView.h"

#include "edition/DataCentre.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ZibNSButton::ZibNSButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

PageTileLooks::PageTileLooks()
{
    title = FontActivation::font(QStringLiteral("Heiti TC"));
    title.setPointSize(12);
    small = FontActivation::font(QStringLiteral("Heiti TC"));
    small.setPointSize(10);
    // A temporary label supplies the palette that labels get in this application, so the two sets
    // differ from it only in the roles changed below.
    const QPalette base = QLabel().palette();
    plain = base;
    plain.setColor(QPalette::WindowText, QColor(Qt::darkGray));
    plain.setColor(QPalette::Window, QColor(Qt::transparent));
    highlighted = base;
    highlighted.setColor(QPalette::WindowText, QColor(Qt::white));
    highlighted.setColor(QPalette::Window, QColor(Qt::blue));
}

ZibNSButton::~ZibNSButton()
{
    deleteLooseLabels();
}

// A label has one owner at a time: its parent while it has one, otherwise this tile. The QPointer
// is null once a parent has deleted the label, so it is not deleted twice.
void ZibNSButton::deleteLooseLabels()
{
    // Labels not in a cell any more belong to no one else.
    for (const QPointer<QLabel> &label : m_labels)
        if (label && !label->parent())
            delete label.data();
}

QImage ZibNSButton::image() const
{
    // The path is cleared even when loading fails, so an unreadable file gives a null image and is
    // not tried again at every paint. The aspect ratio is not kept: an 800 by 600 picture with a
    // pending size of 100 by 100 comes out as 100 by 100.
    if (!m_pendingPath.isEmpty()) {
        QImage image;
        if (image.load(m_pendingPath))
            image = image.scaled(m_pendingSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_image = image;
        m_pendingPath.clear();
    }
    return m_image;
}

void ZibNSButton::setImage(const QImage &image)
{
    m_image = image;
    // A path left here would make the next image() call replace the new image with the old pending
    // file.
    m_pendingPath.clear();
    m_thumbnailKey.clear();
    update();
}

void ZibNSButton::setThumbnail(const QImage &image, const QString &key)
{
    m_image = image;
    m_pendingPath.clear();
    m_thumbnailKey = key;
    update();
}

void ZibNSButton::setThumbnailFile(const QString &path, const QSize &size, const QString &key)
{
    m_image = QImage();
    m_pendingPath = path;
    m_pendingSize = size;
    m_thumbnailKey = key;
    update();
}

namespace {
// A tile's label: it keeps its whole text and draws it as the cell does,
// shortened at one end when the tile is narrow.
class PageTileTextLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        ListingIconView::drawLabelText(p, contentsRect(), text(), palette(), isEnabled(), this);
    }
};
} // namespace

// While a file is pending this is the size asked for. If the load then fails, the answer becomes 0
// by 0, so it can change after the first paint.
QSize ZibNSButton::thumbnailSize() const
{
    return m_pendingPath.isEmpty() ? m_image.size() : m_pendingSize;
}

// A pending file is not read here: each of the two tiles loads it for itself later. An image
// already read is shared by QImage, without copying its pixels.
void ZibNSButton::shareThumbnail(const ZibNSButton &other)
{
    m_image = other.m_image;
    m_pendingPath = other.m_pendingPath;
    m_pendingSize = other.m_pendingSize;
    m_thumbnailKey = other.m_thumbnailKey;
    update();
}

void ZibNSButton::setLabelTexts(const std::array<QString, kLabelCount> &texts, bool titleHighlighted, bool nameHighlighted,
                                std::shared_ptr<const PageTileLooks> looks)
{
    // This must run before m_labels is emptied, since those pointers are what leads to the labels
    // without a parent. Labels that still have a parent are only forgotten here and stay the
    // parent's to delete.
    deleteLooseLabels();
    m_labels = {};
    m_labelTexts = texts;
    m_labelHighlighted = {titleHighlighted, nameHighlighted, false};
    m_looks = std::move(looks);
    showWholeLabelTexts();
}

void ZibNSButton::showWholeLabelTexts()
{
    // The labels may be shortened; the tile's tip holds them whole.
    QStringList whole;
    for (const QString &text : m_labelTexts)
        if (!text.isEmpty())
            whole.append(text);
    setToolTip(whole.join(u'\n'));
}

// A made label shows the new text itself. Without one the cell draws the text, so the cell has to
// be repainted, not the tile.
void ZibNSButton::setLabelText(LabelKind kind, const QString &text)
{
    if (m_labelTexts[kind] == text)
        return;
    m_labelTexts[kind] = text;
    showWholeLabelTexts();
    if (QLabel *made = m_labels[kind])
        made->setText(text);
    else if (QWidget *cell = parentWidget())
        cell->update();
}

// Asking for one missing label makes all the missing ones, and those that still exist are kept.
// They start without a parent and are given to the cell after the loop, when all three pointers
// are set. If the parent is no ListingIconView they stay loose, and the tile deletes them.
QLabel *ZibNSButton::label(LabelKind kind) const
{
    if (!m_looks)
        return nullptr;
    if (!m_labels[kind]) {
        const char *const names[kLabelCount] = {"pageTitleLabel", "pageNameLabel", "fileTimeLabel"};
        for (int i = 0; i < kLabelCount; ++i) {
            if (m_labels[i])
                continue;
            const bool highlighted = m_labelHighlighted[i];
            auto *made = new PageTileTextLabel(m_labelTexts[i]);
            made->setObjectName(QString::fromLatin1(names[i]));
            made->setAlignment(Qt::AlignCenter);
            made->setTextFormat(Qt::PlainText);
            made->setFont(i == TitleLabel ? m_looks->title : m_looks->small);
            // Clicks on a label are clicks on its tile (the cell answers them).
            made->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Only a highlighted label fills its background; a plain one lets the cell show
            // through.
            made->setAutoFillBackground(highlighted);
            made->setPalette(highlighted ? m_looks->highlighted : m_looks->plain);
            made->resize(0, ListingIconView::kLabelHeight);
            m_labels[i] = made;
        }
        if (auto *cell = qobject_cast<ListingIconView *>(parentWidget()))
            cell->placeLabels();
    }
    return m_labels[kind];
}

void ZibNSButton::detachLabels()
{
    for (const QPointer<QLabel> &made : m_labels)
        if (made) {
            // Without a parent the label belongs to the tile again, and deleteLooseLabels will
            // delete it unless a cell takes it back first.
            made->setParent(nullptr);
            made->hide();
        }
}

// Painted from back to front: white, the image, the border, then the button colour, which lies
// over everything else when it is set.
void ZibNSButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    if (const QImage shown = image(); !shown.isNull())
        p.drawImage(r, shown);
    // Edit mode lasts until the tile is next drawn.
    m_editModeFlag = false;
    if (m_borderFlag) {
        QPen pen(DataCentre::colorWithHexString(QString::fromLatin1(kBorderHexColor)));
        pen.setWidth(kBorderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (m_buttonColor.isValid())
        p.fillRect(r, m_buttonColor);
}

// In edit mode the first press sets the border, asks for a repaint and returns false. That repaint
// clears the edit flag, so the next press returns true and is handled as a normal click.
bool ZibNSButton::mouseDown()
{
    if (!m_editModeFlag)
        return true;
    m_borderFlag = true;
    update();
    return false;
}

void ZibNSButton::mousePressEvent(QMouseEvent *event)
{
    if (!mouseDown()) {
        // The base class does not see this press, so the button does not go down, no click follows
        // and mouseMoveEvent starts no drag from it.
        event->accept();
        return;
    }
    m_pressPoint = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void ZibNSButton::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging a page tile reorders the pages: the cell starts the drag.
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both directions: with a start distance of 10, a move of 6 across
    // and 4 down is enough.
    if (isDown() && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        if (auto *cell = qobject_cast<ListingIconView *>(parentWidget())) {
            if (cell->startDrag(mapTo(cell, pos))) {
                // Releasing the button state keeps the end of the drag from counting as a click
                // and further moves from starting a second drag.
                setDown(false);
                event->accept();
                return;
            }
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}
