// The ready-made address boxes of personalised designs: the full-address
// block of merge tags dropped from the palette, and the label editions'
// "Enter address here" placeholder; the family tree's individual card.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "insertion/PersonalizationBoxes.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/Bundle.h"

#include <algorithm>

using namespace insertion;

TextBoxRequest ObjectInserter::addressBoxRequest(const QPointF &point, const QString &text, const QString &alignment) const
{
    // Sized from the page's canvas, which the print editions take from its
    // stock: one box fills most of a label.
    const int W = m_document->pageDefaultCanvasWidth();
    const int H = m_document->pageDefaultCanvasHeight();
    TextBoxRequest s;
    s.text = text;
    s.frame = QRectF(point, QSizeF(whole(0.75 * W), whole(0.6 * H)));
    s.groupNumber = -99;
    // Single precision, as the font size was always computed: 288 gives 10.
    s.font = {QStringLiteral("Helvetica Neue"), double(whole(double(float(W) / 500.0f * 18.0f)))};
    s.textHex = QStringLiteral("000000");
    s.backgroundHex = QStringLiteral("CLEAR0");
    s.alignment = alignment;
    return s;
}

SKTGraphicPtr ObjectInserter::addFullAddress_drag(const QPointF &point)
{
    // The title tag is left out: labels rarely print it.
    const QString tags =
        QStringLiteral("[FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n[COMPANY_NAME]\n[STREET]\n[CITY] [STATE] [ZIPCODE]");
    return addTextBox(addressBoxRequest(point, tags, QStringLiteral("left")));
}

SKTGraphicPtr ObjectInserter::addLabelPlaceholder_drag(const QPointF &point)
{
    return addTextBox(addressBoxRequest(point, QStringLiteral("Enter address here"), QStringLiteral("center")));
}

QList<SKTGraphicPtr> ObjectInserter::addIndividual_drag(const QPointF &point)
{
    UndoStepGuard step(m_document);
    const int x = whole(point.x());
    const int y = whole(point.y());
    // The three share one new group, so they select and move together.
    const int group = m_document->findNextGroupNumber();
    QList<SKTGraphicPtr> made;

    TextBoxRequest card;
    card.text = QStringLiteral("");
    card.backgroundHex = QStringLiteral("FDF5E6");
    card.frame = QRectF(x, y, 300, 200);
    card.font = {QStringLiteral("Helvetica Neue"), 15};
    card.cornerRadius = 10;
    card.groupNumber = group;
    made << addTextBox(card);

    TextBoxRequest details = card;
    details.text = QStringLiteral("First Name Last Name\nBirth Date\nLocation\nProfile Details");
    details.backgroundHex = QStringLiteral("CLEAR0");
    details.frame = QRectF(x + 100, y, 200, 200);
    details.cornerRadius = 5;
    made << addTextBox(details);

    ImageRequest photo;
    const QString path =
        Bundle::pathForResource(QStringLiteral("person_contacts"), QStringLiteral("png"), QStringLiteral("images"));
    photo.image = path.isEmpty() ? QImage() : QImage(path);
    if (photo.image.isNull())
        photo.image = samplePicture(QStringLiteral("person_contacts"));
    photo.imageType = QStringLiteral("PNG");
    photo.point = QPointF(x, y);
    photo.pixelSize = photo.image.size();
    photo.groupNumber = group;
    photo.displaySize = QSizeF(100, 100);
    int w = 100;
    int h = 100;
    const int setWidth = EditionSettings::shared().defaultImageWidth;
    const int imageWidth = setWidth == 0 ? 600 : setWidth;
    if (imageWidth < 100) {
        w = imageWidth;
        const float ratio = 100.0f / float(w);
        h = whole(100.0 / double(ratio));
    }
    photo.frame = QRectF(x, y, w, h);
    if (SKTGraphicPtr picture = addImageIntoArray(photo))
        made << picture;
    return made;
}

// ------------------------------------------------------------ merge-tag boxes

namespace {

// A box of the default size would run off a small canvas (a card, a
// label) with its text unseen and unmarked: box and font shrink together
// until the box ends inside the canvas, so its text fits as it would have.
void keepOnCanvas(const SKTDocument &page, TextBoxRequest &s)
{
    const int width = page.pageDefaultCanvasWidth();
    const int height = page.pageDefaultCanvasHeight();
    const double roomWidth = width - s.frame.x();
    const double roomHeight = height - s.frame.y();
    if (width <= 0 || height <= 0 || roomWidth <= 0 || roomHeight <= 0
        || s.frame.isEmpty())
        return;
    const double f = std::min({1.0, roomWidth / s.frame.width(), roomHeight / s.frame.height()});
    if (f >= 1.0)
        return;
    s.frame.setSize(QSizeF(whole(s.frame.width() * f), whole(s.frame.height() * f)));
    s.font.pointSize = std::max(1, whole(s.font.pointSize * f));
}

// A left-aligned, see-through text box of the edition's type size in a
// group of its own, kept on the canvas.
SKTGraphicPtr addPersonTextBox(ObjectInserter &inserter, const QString &text, const QRectF &frame, const QString &textHex)
{
    TextBoxRequest s;
    s.text = text;
    s.groupNumber = inserter.document()->findNextGroupNumber();
    s.frame = frame;
    s.font = {QStringLiteral("Helvetica Neue"), double(EditionSettings::shared().defaultFontSize)};
    s.textHex = textHex;
    s.backgroundHex = QStringLiteral("CLEAR0");
    s.alignment = QStringLiteral("left");
    keepOnCanvas(*inserter.document(), s);
    return inserter.addTextBox(s);
}

} // namespace

SKTGraphicPtr PersonalizationBoxes::addPersonalizationTag(ObjectInserter &inserter, const QString &tag,
                                                          const QPointF &point)
{
    const int size = EditionSettings::shared().defaultFontSize;
    return addPersonTextBox(inserter, tag, QRectF(whole(point.x()) + 55, whole(point.y()) + 10, 10 * size, 3 * size),
                            QStringLiteral("555555"));
}

SKTGraphicPtr PersonalizationBoxes::addPersonTag(ObjectInserter &inserter, const QString &tag)
{
    return addPersonalizationTag(inserter, tag, inserter.visibleMenuPoint(QPointF(100, 100)));
}

SKTGraphicPtr PersonalizationBoxes::addPerson_FullAddress(ObjectInserter &inserter)
{
    const QPointF o = inserter.visibleMenuPoint(QPointF(10, 10));
    const int size = EditionSettings::shared().defaultFontSize;
    return addPersonTextBox(inserter,
                            QStringLiteral("[TITLE] [FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n[COMPANY_NAME]\n[STREET]\n[CITY] [STATE] [ZIPCODE]"),
                            QRectF(o.x(), o.y(), 20 * size, 7 * size), QStringLiteral("000000"));
}
