#pragma once
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

using myTextViewList = QList<myTextViewPtr>;
using TransformViewList = QList<TransformViewPtr>;

// Every grid on a page: tables, sections, navigation bars, menus, carousels,
// panels. `gridType` names the kind; cells are myTextView records and cell
// images TransformView records.
class SKTTable : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTTable"); }

    // Its own dictionary keys: "numOfColumns", "numOfRows", "padding",
    // "gridType", and the record lists "cellArray", "imageArray" and
    // "tableBackgroundArray". The lists are written as copies of the records,
    // so a table made from the dictionary never shares cells with this one.
    PropertyDictionary properties() const override;
    void initWithProperties(const PropertyDictionary &dict) override;
    QSet<QString> keyPathsForValuesAffectingDrawingContents() const override;

    const myTextViewList &cellHelperArray() const { return m_cellHelperArray; }
    void setCellHelperArray(const myTextViewList &cells) { m_cellHelperArray = cells; }
    const TransformViewList &imageArray() const { return m_imageArray; }
    void setImageArray(const TransformViewList &images) { m_imageArray = images; }
    void addIntoImageArray(const TransformViewPtr &image) { m_imageArray.append(image); }
    const TransformViewList &tableBackgroundArray() const { return m_tableBackgroundArray; }
    void setTableBackgroundArray(const TransformViewList &list) { m_tableBackgroundArray = list; }
    TransformViewPtr tableBackgroundImage() const { return m_tableBackgroundImage; }
    void setTableBackgroundImage(const TransformViewPtr &image) { m_tableBackgroundImage = image; }

    int padding() const { return m_padding; }
    void setPadding(int v) { m_padding = v; }
    QString gridType() const { return m_gridType; }
    void setGridType(const QString &v) { m_gridType = v; }
    bool interimCopyFlag() const { return m_interimCopyFlag; }
    void setInterimCopyFlag(bool v) { m_interimCopyFlag = v; }
    int interimTranslatedY() const { return m_interimTranslatedY; }
    void setInterimTranslatedY(int v) { m_interimTranslatedY = v; }

    bool isSection() const { return m_gridType == QLatin1String("section"); }

    // First record at a place (list order wins), or null.
    myTextViewPtr grabSelectedTableCellHelper(int row, int column) const;
    TransformViewPtr grabSelectedImageAtSpot(int row, int column) const;
    bool isThereACellCurrentlySelected() const;

    // The record lists of a dictionary in either form: shared records as the
    // insertion path builds them, or plain maps as the clipboard carries them.
    static myTextViewList cellListFromValue(const QVariant &value);
    static TransformViewList imageListFromValue(const QVariant &value);

private:
    myTextViewList m_cellHelperArray;
    TransformViewList m_imageArray;
    TransformViewList m_tableBackgroundArray;
    TransformViewPtr m_tableBackgroundImage;
    int m_padding = 0;
    QString m_gridType;
    bool m_interimCopyFlag = false;
    int m_interimTranslatedY = 0;
};
