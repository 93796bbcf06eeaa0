#include "model/SKTTable.h"

#include "edition/DataCentre.h"
#include "model/SKTPropertyForms.h"

namespace {
const QString kCellArray = QStringLiteral("cellArray");
const QString kImageArray = QStringLiteral("imageArray");
const QString kBackgroundArray = QStringLiteral("tableBackgroundArray");

template <class Ptr>
QList<Ptr> listFromValue(const QVariant &value)
{
    using Record = typename Ptr::element_type;
    if (value.metaType() == QMetaType::fromType<QList<Ptr>>())
        return value.value<QList<Ptr>>();
    QList<Ptr> out;
    if (value.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            out.append(Record::fromVariantMap(entry.toMap()));
    }
    return out;
}

template <class Ptr>
QVariant copiedList(const QList<Ptr> &list)
{
    QList<Ptr> out;
    out.reserve(list.size());
    for (const Ptr &p : list) {
        if (p)
            out.append(p->clone());
    }
    return QVariant::fromValue(out);
}
} // namespace

myTextViewList SKTTable::cellListFromValue(const QVariant &value)
{
    return listFromValue<myTextViewPtr>(value);
}

TransformViewList SKTTable::imageListFromValue(const QVariant &value)
{
    return listFromValue<TransformViewPtr>(value);
}

PropertyDictionary SKTTable::properties() const
{
    PropertyDictionary d = SKTGraphic::properties();
    d.insert(QStringLiteral("numOfColumns"), SKTForms::intString(numOfColumns()));
    d.insert(QStringLiteral("numOfRows"), SKTForms::intString(numOfRows()));
    d.insert(QStringLiteral("padding"), SKTForms::intString(m_padding));
    if (!m_gridType.isNull())
        d.insert(QStringLiteral("gridType"), m_gridType);
    d.insert(kCellArray, copiedList(m_cellHelperArray));
    d.insert(kImageArray, copiedList(m_imageArray));
    if (!m_tableBackgroundArray.isEmpty())
        d.insert(kBackgroundArray, copiedList(m_tableBackgroundArray));
    return d;
}

void SKTTable::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    m_numOfColumns = SKTForms::toInt(dict.value(QStringLiteral("numOfColumns")));
    m_numOfRows = SKTForms::toInt(dict.value(QStringLiteral("numOfRows")));
    m_padding = SKTForms::toInt(dict.value(QStringLiteral("padding")));
    const auto grid = dict.constFind(QStringLiteral("gridType"));
    m_gridType = grid != dict.constEnd() ? grid->toString() : QStringLiteral("table");

    m_tableBackgroundImage.reset();
    if (dict.contains(kBackgroundArray)) {
        m_tableBackgroundArray = imageListFromValue(dict.value(kBackgroundArray));
        if (!m_tableBackgroundArray.isEmpty())
            m_tableBackgroundImage = m_tableBackgroundArray.first();
    }
    m_cellHelperArray = cellListFromValue(dict.value(kCellArray));
    m_imageArray = imageListFromValue(dict.value(kImageArray));

    if (m_cellHelperArray.isEmpty() || !m_cellHelperArray.first())
        return;
    // The table takes its style from its first cell record.
    myTextView &cell = *m_cellHelperArray.first();
    const QString bg = cell.backgroundHexColorString();
    m_fillColor = (bg.isEmpty() || bg == QLatin1String("CLEAR0")) ? QColor(Qt::transparent)
                                                                  : DataCentre::colorWithHexString(bg);
    m_backgroundHexColorString = bg;
    if (cell.backgroundOpacity() == 0.0f)
        cell.setBackgroundOpacity(1.0f);
    m_backgroundOpacity = cell.backgroundOpacity();
    m_opacity = cell.alphaValue();
    m_fontColor = DataCentre::colorWithHexString(cell.textColorString());
    m_fontFamily = cell.familyName();
    m_fontSize = cell.fontSize();
    m_shadowFlag = cell.shadowFlag() ? 1 : 0;
    m_hoverTextColorString = cell.hoverTextColorString();
    m_hoverColorString = cell.hoverColorString();
    m_textHexColorString = cell.textColorString();
    m_cornerRadius = cell.cornerRadius();
    m_borderStyle = cell.borderLine();
    m_borderWidth = cell.borderWidth();
    m_borderHexColorString = cell.borderHexColorString();
    m_borderColor = DataCentre::colorWithHexString(cell.borderHexColorString());
    const QString align = cell.textAlignment();
    m_fontAlignment = align == QLatin1String("center") ? 1
                      : align == QLatin1String("right") ? 2
                      : align == QLatin1String("justify") ? 3
                                                          : 0;
    m_lineSpacing = cell.lineSpacing();
    m_responsiveResizeFlag = cell.responsiveResizeFlag();
    m_responsiveAlignment = cell.responsiveAlignment();
    m_sectionNumber = cell.sectionNumber();
    m_sectionRowSpot = cell.sectionRowSpot();
    m_sectionColumnSpot = cell.sectionColumnSpot();
    m_verticalAlignment = cell.verticalAlignment();
}

QSet<QString> SKTTable::keyPathsForValuesAffectingDrawingContents() const
{
    QSet<QString> keys = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
    keys.unite({kImageArray, QStringLiteral("numOfRows"), QStringLiteral("numOfColumns"), QStringLiteral("padding"),
                QStringLiteral("borderStyle"), QStringLiteral("borderWidth"), QStringLiteral("borderHexColorString"),
                QStringLiteral("topPadding"), QStringLiteral("bottomPadding"), QStringLiteral("leftPadding"),
                QStringLiteral("rightPadding"), QStringLiteral("backgroundOpacity")});
    return keys;
}

myTextViewPtr SKTTable::grabSelectedTableCellHelper(int row, int column) const
{
    for (const myTextViewPtr &c : m_cellHelperArray) {
        if (c && c->rowSpot() == row && c->columnSpot() == column)
            return c;
    }
    return {};
}

TransformViewPtr SKTTable::grabSelectedImageAtSpot(int row, int column) const
{
    for (const TransformViewPtr &i : m_imageArray) {
        if (i && i->rowSpot() == row && i->columnSpot() == column)
            return i;
    }
    return {};
}

bool SKTTable::isThereACellCurrentlySelected() const
{
    return std::any_of(m_cellHelperArray.begin(), m_cellHelperArray.end(),
                       [](const myTextViewPtr &c) { return c && c->selected(); });
}
