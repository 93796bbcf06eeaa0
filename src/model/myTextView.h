#pragma once
// The cell record of a grid (one per row and column of a table): plain
// stored values with no side effects. The stored-page reader fills it; the
// table and the generator read it.
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <memory>

// X(Type, name, Name, init)
// clang-format off
#define MY_TEXT_VIEW_FIELDS(X) \
    X(int, rowSpot, RowSpot, 0) \
    X(int, columnSpot, ColumnSpot, 0) \
    X(int, width, Width, 0) \
    X(int, height, Height, 0) \
    X(int, originX, OriginX, 0) \
    X(int, originY, OriginY, 0) \
    X(int, textHeight, TextHeight, 0) \
    X(int, fixedWidthFlag, FixedWidthFlag, 0) \
    X(int, fixedHeightFlag, FixedHeightFlag, 0) \
    X(int, fontSize, FontSize, 0) \
    X(int, borderWidth, BorderWidth, 0) \
    X(int, formTag, FormTag, 0) \
    X(int, formOptionTag, FormOptionTag, 0) \
    X(int, formRequiredFlag, FormRequiredFlag, 0) \
    X(int, groupNumber, GroupNumber, -99) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, shapeFlag, ShapeFlag, 0) \
    X(int, responsiveResizeFlag, ResponsiveResizeFlag, 0) \
    X(int, responsiveAlignment, ResponsiveAlignment, 0) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(int, sectionNumber, SectionNumber, -99) \
    X(int, sectionRowSpot, SectionRowSpot, -99) \
    X(int, sectionColumnSpot, SectionColumnSpot, -99) \
    X(int, verticalAlignment, VerticalAlignment, 0) \
    X(int, xsGridColumns, XsGridColumns, 0) \
    X(int, smallGridColumns, SmallGridColumns, 0) \
    X(int, mediumGridColumns, MediumGridColumns, 0) \
    X(int, largeGridColumns, LargeGridColumns, 0) \
    X(int, xsGridColumns_shift, XsGridColumns_shift, 0) \
    X(int, smallGridColumns_shift, SmallGridColumns_shift, 0) \
    X(int, mediumGridColumns_shift, MediumGridColumns_shift, 0) \
    X(int, largeGridColumns_shift, LargeGridColumns_shift, 0) \
    X(bool, selected, Selected, false) \
    X(bool, shadowFlag, ShadowFlag, false) \
    X(bool, snippetFormatFlag, SnippetFormatFlag, false) \
    X(bool, selectable, Selectable, true) \
    X(bool, partOfTableFlag, PartOfTableFlag, false) \
    X(float, opacity, Opacity, 1.0f) \
    X(float, cornerRadius, CornerRadius, 0.0f) \
    X(float, tableCellCornerRadius, TableCellCornerRadius, 0.0f) \
    X(float, lineSpacing, LineSpacing, 0.0f) \
    X(float, strokeWidth, StrokeWidth, 0.0f) \
    X(float, backgroundOpacity, BackgroundOpacity, 0.0f) \
    X(QString, backgroundHexColorString, BackgroundHexColorString, QString()) \
    X(QString, colorString, ColorString, QString()) \
    X(QString, textColorString, TextColorString, QString()) \
    X(QString, textHexColorString, TextHexColorString, QString()) \
    X(QString, hoverColorString, HoverColorString, QString()) \
    X(QString, hoverTextColorString, HoverTextColorString, QString()) \
    X(QString, borderHexColorString, BorderHexColorString, QString()) \
    X(QString, borderStyle, BorderStyle, QString()) \
    X(QString, familyName, FamilyName, QString()) \
    X(QString, textAlignment, TextAlignment, QString()) \
    X(QString, textType, TextType, QString()) \
    X(QString, templateName, TemplateName, QString()) \
    X(QString, link, Link, QString()) \
    X(QString, formType, FormType, QString()) \
    X(QString, xsGridColumns_shiftType, XsGridColumns_shiftType, QString()) \
    X(QString, smallGridColumns_shiftType, SmallGridColumns_shiftType, QString()) \
    X(QString, mediumGridColumns_shiftType, MediumGridColumns_shiftType, QString()) \
    X(QString, largeGridColumns_shiftType, LargeGridColumns_shiftType, QString()) \
    /* the cell's text (its text storage) */ \
    X(QString, text, Text, QString()) \
    /* border style word of the inner text view */ \
    X(QString, borderLine, BorderLine, QString()) \
    /* the view's alpha value */ \
    X(double, alphaValue, AlphaValue, 1.0)
// clang-format on

class myTextView
{
public:
#define MY_TEXT_VIEW_ACCESSORS(Type, name, Name, init) \
    Type name() const { return m_##name; }             \
    void set##Name(const Type &v) { m_##name = v; }
    MY_TEXT_VIEW_FIELDS(MY_TEXT_VIEW_ACCESSORS)
#undef MY_TEXT_VIEW_ACCESSORS

    // Plain form for the clipboard; fromVariantMap takes values of the
    // right type only, so foreign data cannot smuggle anything else in.
    QVariantMap toVariantMap() const;
    static std::shared_ptr<myTextView> fromVariantMap(const QVariantMap &map);
    std::shared_ptr<myTextView> clone() const;

private:
#define MY_TEXT_VIEW_MEMBER(Type, name, Name, init) Type m_##name = init;
    MY_TEXT_VIEW_FIELDS(MY_TEXT_VIEW_MEMBER)
#undef MY_TEXT_VIEW_MEMBER
};

using myTextViewPtr = std::shared_ptr<myTextView>;
