#pragma once
// The text holder record: every setting of one text object of a page (text
// box, shape, snippet, form field, or one cell of a grid), with its inner
// text view (text, font, alignment, colours, border word) and, for cells,
// its text storage. Plain stored values: getters and setters load and store
// and check nothing. A record fresh from initWithFrame has 0, false or an
// empty value in every field (creators set -99 where they mean "none"),
// the empty string in colorString and textColorString, and alpha value 1.
#include "model/BoxModelFields.h"
#include "model/PlainRecordFields.h"
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <memory>

class QTextDocument;

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define MY_TEXT_VIEW_FIELDS(X) \
    /* Kind, identity, grouping and locking */ \
    X(QString, textType, TextType, QString()) \
    X(int, nlines, Nlines, 0) \
    X(bool, selected, Selected, false) \
    X(bool, moveLock, MoveLock, false) \
    X(int, tag, Tag, 0) \
    X(int, shapeFlag, ShapeFlag, 0) \
    X(int, groupNumber, GroupNumber, 0) \
    X(QString, templateName, TemplateName, QString()) \
    X(bool, toRemoveFlag, ToRemoveFlag, false) \
    X(bool, selectable, Selectable, false) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(bool, snippetFormatFlag, SnippetFormatFlag, false) \
    X(int, zoomBubbleFlag, ZoomBubbleFlag, 0) \
    X(QString, bubbleShape, BubbleShape, QString()) \
    X(int, containsLinkFlag, ContainsLinkFlag, 0) \
    X(int, hTag, HTag, 0) \
    X(bool, infoShownFlag, InfoShownFlag, false) \
    /* Geometry and placement */ \
    X(int, originX, OriginX, 0) \
    X(int, originY, OriginY, 0) \
    X(int, width, Width, 0) \
    X(int, height, Height, 0) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, indentFlag, IndentFlag, 0) \
    X(int, maxWidth, MaxWidth, 0) \
    X(bool, matchScreenFlag, MatchScreenFlag, false) \
    X(int, fixedWidthFlag, FixedWidthFlag, 0) \
    X(int, fixedHeightFlag, FixedHeightFlag, 0) \
    X(float, rotationAngle, RotationAngle, 0.0f) \
    X(int, verticalAlignment, VerticalAlignment, 0) \
    X(int, textHeight, TextHeight, 0) \
    /* Text and font */ \
    X(QString, familyName, FamilyName, QString()) \
    X(int, fontSize, FontSize, 0) \
    X(QString, textAlignment, TextAlignment, QString()) \
    X(QString, textContent, TextContent, QString()) \
    X(float, lineSpacing, LineSpacing, 0.0f) \
    X(QString, textLineBreakType, TextLineBreakType, QString()) \
    /* Colours and opacity */ \
    X(QString, colorString, ColorString, QStringLiteral("")) \
    X(QString, textColorString, TextColorString, QStringLiteral("")) \
    X(QString, backgroundHexColorString, BackgroundHexColorString, QString()) \
    X(QString, textHexColorString, TextHexColorString, QString()) \
    X(QString, hoverColorString, HoverColorString, QString()) \
    X(QString, hoverTextColorString, HoverTextColorString, QString()) \
    X(float, opacity, Opacity, 0.0f) \
    X(float, backgroundOpacity, BackgroundOpacity, 0.0f) \
    /* Border and shadow */ \
    X(bool, shadowFlag, ShadowFlag, false) \
    X(QColor, borderColor, BorderColor, QColor()) \
    X(float, cornerRadius, CornerRadius, 0.0f) \
    X(float, tableCellCornerRadius, TableCellCornerRadius, 0.0f) \
    X(float, strokeWidth, StrokeWidth, 0.0f) \
    X(int, borderWidth, BorderWidth, 0) \
    X(QString, borderHexColorString, BorderHexColorString, QString()) \
    X(float, shadowRadius, ShadowRadius, 0.0f) \
    X(float, shadowHorizontalOffset, ShadowHorizontalOffset, 0.0f) \
    X(float, shadowVerticalOffset, ShadowVerticalOffset, 0.0f) \
    X(QString, borderStyle, BorderStyle, QString()) \
    /* Links and actions */ \
    X(QString, link, Link, QString()) \
    X(QString, linkOption, LinkOption, QString()) \
    X(QString, linkType, LinkType, QString()) \
    X(QString, onClickHideString, OnClickHideString, QString()) \
    X(QString, onClickShowString, OnClickShowString, QString()) \
    /* Web-form fields */ \
    X(QString, formType, FormType, QString()) \
    X(int, formTag, FormTag, 0) \
    X(int, formOptionTag, FormOptionTag, 0) \
    X(int, formRequiredFlag, FormRequiredFlag, 0) \
    X(int, markAsReplyToEmailFlag, MarkAsReplyToEmailFlag, 0) \
    /* Table, section and grid placement */ \
    X(int, rowSpot, RowSpot, 0) \
    X(int, columnSpot, ColumnSpot, 0) \
    X(int, tableNumber, TableNumber, 0) \
    X(bool, partOfTableFlag, PartOfTableFlag, false) \
    X(int, xsGridColumns, XsGridColumns, 0) \
    X(int, smallGridColumns, SmallGridColumns, 0) \
    X(int, mediumGridColumns, MediumGridColumns, 0) \
    X(int, largeGridColumns, LargeGridColumns, 0) \
    X(int, responsiveResizeFlag, ResponsiveResizeFlag, 0) \
    X(int, responsiveAlignment, ResponsiveAlignment, 0) \
    X(int, sectionNumber, SectionNumber, 0) \
    X(int, sectionRowSpot, SectionRowSpot, 0) \
    X(int, sectionColumnSpot, SectionColumnSpot, 0) \
    X(int, xsGridColumns_shift, XsGridColumns_shift, 0) \
    X(int, smallGridColumns_shift, SmallGridColumns_shift, 0) \
    X(int, mediumGridColumns_shift, MediumGridColumns_shift, 0) \
    X(int, largeGridColumns_shift, LargeGridColumns_shift, 0) \
    X(QString, xsGridColumns_shiftType, XsGridColumns_shiftType, QString()) \
    X(QString, smallGridColumns_shiftType, SmallGridColumns_shiftType, QString()) \
    X(QString, mediumGridColumns_shiftType, MediumGridColumns_shiftType, QString()) \
    X(QString, largeGridColumns_shiftType, LargeGridColumns_shiftType, QString()) \
    /* Box model */ \
    ZIB_BOX_MODEL_FIELDS(X) \
    X(float, topMarginInPx, TopMarginInPx, 0.0f) \
    X(float, bottomMarginInPx, BottomMarginInPx, 0.0f) \
    X(float, leftMarginInPx, LeftMarginInPx, 0.0f) \
    X(float, rightMarginInPx, RightMarginInPx, 0.0f) \
    X(float, topPaddingInPx, TopPaddingInPx, 0.0f) \
    X(float, bottomPaddingInPx, BottomPaddingInPx, 0.0f) \
    X(float, leftPaddingInPx, LeftPaddingInPx, 0.0f) \
    X(float, rightPaddingInPx, RightPaddingInPx, 0.0f) \
    X(QString, topPaddingLevelString, TopPaddingLevelString, QString()) \
    X(QString, bottomPaddingLevelString, BottomPaddingLevelString, QString()) \
    X(QString, leftPaddingLevelString, LeftPaddingLevelString, QString()) \
    X(QString, rightPaddingLevelString, RightPaddingLevelString, QString()) \
    X(QString, topMarginLevelString, TopMarginLevelString, QString()) \
    X(QString, bottomMarginLevelString, BottomMarginLevelString, QString()) \
    X(QString, leftMarginLevelString, LeftMarginLevelString, QString()) \
    X(QString, rightMarginLevelString, RightMarginLevelString, QString()) \
    /* The view: its frame and alpha value */ \
    X(QRectF, frame, Frame, QRectF()) \
    X(double, alphaValue, AlphaValue, 1.0)
// clang-format on

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define MTEXT_VIEW_FIELDS(X) \
    X(QString, string, String, QStringLiteral("")) \
    X(QFont, font, Font, QFont()) \
    X(int, alignment, Alignment, 0) \
    X(QColor, textColor, TextColor, QColor()) \
    X(QColor, backgroundColor, BackgroundColor, QColor()) \
    X(QRectF, frame, Frame, QRectF()) \
    X(QString, borderLine, BorderLine, QString()) \
    X(float, BorderRed, BorderRed, 0.0f) \
    X(float, BorderBlue, BorderBlue, 0.0f) \
    X(float, BorderGreen, BorderGreen, 0.0f) \
    X(QString, textLink, TextLink, QString()) \
    X(int, borderWidth, BorderWidth, 0)
// clang-format on

// The inner text view of a text holder: its text, font, paragraph alignment
// (Qt::Alignment bits), text and background colours, and the border word.
class MTextView
{
public:
    MTEXT_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

    QVariantMap toVariantMap() const;
    void readVariantMap(const QVariantMap &map);

private:
    MTEXT_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
};

class myTextView
{
public:
    myTextView();
    ~myTextView();
    // Copies are deep: the copy has its own inner view and its own text
    // storage, so editing one never edits the other.
    myTextView(const myTextView &other);
    myTextView &operator=(const myTextView &other);

    // A new record with `frame`; the inner text view gets the same frame.
    static std::shared_ptr<myTextView> initWithFrame(const QRectF &frame);

    MY_TEXT_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

    // The inner text view, owned by the record.
    MTextView &textView() { return m_textView; }
    const MTextView &textView() const { return m_textView; }
    // Its border style word.
    QString borderLine() const { return m_textView.borderLine(); }
    void setBorderLine(const QString &v) { m_textView.setBorderLine(v); }

    // A cell's text as a separate rich text, none until a creator sets one.
    // Shared with an in-place editor while the cell is edited.
    std::shared_ptr<QTextDocument> textStorage() const { return m_textStorage; }
    void setTextStorage(const std::shared_ptr<QTextDocument> &storage) { m_textStorage = storage; }

    // The text: the text storage's plain text when there is one, else the
    // inner view's string. setText gives the record a text storage when it
    // has none and sets both.
    QString text() const;
    void setText(const QString &text);

    // The partner holder of a web-form option.
    std::shared_ptr<myTextView> optionTextView() const { return m_optionTextView; }
    // The rule held "(null)" for the form type, read as the empty string.
    bool formTypeStoredUnset() const { return m_formTypeStoredUnset; }
    void setFormTypeStoredUnset(bool v) { m_formTypeStoredUnset = v; }
    // The rule held an opacity of 0 (read as full).
    bool backgroundOpacityStoredZero() const { return m_backgroundOpacityStoredZero; }
    void setBackgroundOpacityStoredZero(bool v) { m_backgroundOpacityStoredZero = v; }
    void setOptionTextView(const std::shared_ptr<myTextView> &v) { m_optionTextView = v; }

    // Drawing a holder only gives the inner view and the cover view `rect`
    // as their frame.
    void drawRect(const QRectF &rect);
    QRectF coverViewFrame() const { return m_coverViewFrame; }

    // Plain form for the clipboard; fromVariantMap takes values of the
    // right type only, so foreign data cannot smuggle anything else in.
    QVariantMap toVariantMap() const;
    static std::shared_ptr<myTextView> fromVariantMap(const QVariantMap &map);
    std::shared_ptr<myTextView> clone() const;

private:
    MY_TEXT_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
    MTextView m_textView;
    QRectF m_coverViewFrame;
    std::shared_ptr<QTextDocument> m_textStorage;
    std::shared_ptr<myTextView> m_optionTextView;
    bool m_formTypeStoredUnset = false;
    bool m_backgroundOpacityStoredZero = false;
};

using myTextViewPtr = std::shared_ptr<myTextView>;
