#include "insertion/FormBuilders.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

namespace {

// Side of the square option markers (radio buttons, checkboxes).
constexpr int kOptionMarkerSide = 15;
constexpr int kLabelWidth = 300;
constexpr int kLabelHeight = 40;
constexpr int kBotCheckerLabelWidth = 110;

const QString kFieldGrey = QStringLiteral("4f4c4c");
const QString kWhiteHex = QStringLiteral("FFFFFF");
const QString kButtonGrey = QStringLiteral("808080");

QColor darkGrey()
{
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f);
}

QFont fontOf(const QString &family, int pointSize)
{
    QFont font(family);
    font.setPointSize(pointSize);
    return font;
}

// What every builder starts from: a holder with the frame, no shadow, kind "Text".
myTextViewPtr newFormHolder(int x, int y, int width, int height)
{
    auto h = myTextView::initWithFrame(QRectF(x, y, width, height));
    h->setTextType(QStringLiteral("Text"));
    h->setShadowFlag(false);
    h->setShadowRadius(0.0f);
    h->setShadowHorizontalOffset(0.0f);
    h->setShadowVerticalOffset(0.0f);
    h->setLineSpacing(1.25f);
    return h;
}

// A framed piece is framed one point wide on the canvas as on the page,
// whether the inserter or the page reader built it.
void setFrameLine(myTextView &h)
{
    h.setBorderLine(QStringLiteral("solid"));
    h.setBorderWidth(1);
    h.textView().setBorderWidth(1);
}

// The look shared by the paragraph, checkbox and radio button.
void setFieldColours(myTextView &h)
{
    h.textView().setBackgroundColor(Qt::white);
    h.textView().setTextColor(darkGrey());
    h.setTextColorString(kFieldGrey);
    h.setBorderHexColorString(kFieldGrey);
    h.setColorString(kWhiteHex);
    h.setBackgroundHexColorString(kWhiteHex);
    setFrameLine(h);
}

void setLabelLook(myTextView &h)
{
    h.textView().setBackgroundColor(Qt::transparent);
    h.textView().setTextColor(darkGrey());
    h.setTextColorString(kFieldGrey);
    h.setBorderHexColorString(kFieldGrey);
    h.textView().setFont(fontOf(QStringLiteral("Actor"), 14));
    h.setBorderLine(QStringLiteral("none"));
    h.setCornerRadius(0.0f);
}

// Option markers are stored by place alone: what else they have on the page
// comes from here, for the inserter and the page reader alike.
void setMarkerLayout(myTextView &h)
{
    const QString percent = QStringLiteral("%");
    h.setTopPaddingType(percent);
    h.setBottomPaddingType(percent);
    h.setLeftPaddingType(percent);
    h.setRightPaddingType(percent);
    h.setTopMarginType(percent);
    h.setBottomMarginType(percent);
    h.setLeftMarginType(percent);
    h.setRightMarginType(percent);
}

} // namespace

myTextViewPtr FormBuilders::createNewTextField(int x, int y, int width, int height)
{
    auto h = newFormHolder(x, y, width, height);
    h->setFormType(QStringLiteral("text"));
    h->setFormOptionTag(SKTNone);
    setFieldColours(*h);
    h->setTextHexColorString(kFieldGrey);
    h->textView().setFont(fontOf(QStringLiteral("Actor"), 14));
    return h;
}

myTextViewPtr FormBuilders::createNewParagraph(int x, int y, int width, int height)
{
    auto h = newFormHolder(x, y, width, height);
    h->setFormType(QStringLiteral("textarea"));
    h->setFormOptionTag(SKTNone);
    setFieldColours(*h);
    return h;
}

namespace {

// A checkbox or radio button marker of `formType`.
myTextViewPtr newOptionMarker(int x, int y, const QString &formType)
{
    auto h = newFormHolder(x, y, kOptionMarkerSide, kOptionMarkerSide);
    h->setFormType(formType);
    setFieldColours(*h);
    setMarkerLayout(*h);
    h->textView().setFont(fontOf(QStringLiteral("Actor"), 1));
    // The hidden caption asks for no web font.
    h->setFamilyName(QStringLiteral("Helvetica Neue"));
    return h;
}

} // namespace

myTextViewPtr FormBuilders::createCheckbox(int x, int y)
{
    return newOptionMarker(x, y, QStringLiteral("checkbox"));
}

myTextViewPtr FormBuilders::createRadioButton(int x, int y)
{
    auto h = newOptionMarker(x, y, QStringLiteral("radio"));
    h->setCornerRadius(7.0f);
    return h;
}

myTextViewPtr FormBuilders::createSubmitButton(const SKTDocument &document, int x, int y, int width, int height)
{
    auto h = newFormHolder(x, y, width, height);
    h->setFormType(QStringLiteral("submit"));
    h->setFormTag(document.findNextFormTag());
    h->setGroupNumber(document.findNextGroupNumber());
    h->textView().setBackgroundColor(Qt::white);
    h->textView().setTextColor(QColor(0x80, 0x80, 0x80));
    h->setTextColorString(kButtonGrey);
    h->setBorderHexColorString(kButtonGrey);
    h->setColorString(kWhiteHex);
    h->setBackgroundHexColorString(kWhiteHex);
    h->textView().setFont(fontOf(QStringLiteral("Oxygen"), 20));
    h->setFamilyName(QStringLiteral("Oxygen"));
    setFrameLine(*h);
    // A page without a caption of its own (null) leaves the button empty;
    // an empty caption is a caption.
    if (!document.formSubmitButtonValue().isNull())
        h->textView().setString(document.formSubmitButtonValue());
    h->textView().setAlignment(int(Qt::AlignHCenter));
    h->setTextAlignment(QStringLiteral("center"));
    h->setVerticalAlignment(1);
    return h;
}

myTextViewPtr FormBuilders::createNewTextLabel(int x, int y)
{
    const EditionSettings &e = EditionSettings::shared();
    const int height = e.forcedGridFlag ? e.forcedGridSpacing : kLabelHeight;
    auto h = newFormHolder(x, y, kLabelWidth, height);
    setLabelLook(*h);
    return h;
}

myTextViewPtr FormBuilders::createNewBotCheckerTextLabel(int x, int y)
{
    auto h = newFormHolder(x, y, kBotCheckerLabelWidth, kLabelHeight);
    setLabelLook(*h);
    h->textView().setAlignment(int(Qt::AlignRight));
    return h;
}
