#pragma once
// The object palette's catalogue: every insertable object in its fixed
// order, with the edition type codes it is offered to, and the rule that
// picks an edition's rows. Headless: the Objects tab lays the rows out.
#include <QList>
#include <QString>
#include <QStringList>

struct ObjectPaletteRow
{
    int number = 0; // place in the catalogue, from 1
    QString title;  // English; the string-table key of the shown title
    QString imageName;
    QString dragAndDropCodeName;
    QStringList typeArray;
    QString objectDescription;
    bool createOwnImageFlag = false;
    bool shapeFlag = false;
    bool zoomBubbleImageFlag = false;

    // Form components show only on form pages.
    bool isFormComponent() const { return imageName == QLatin1String("form_checkbox"); }
};

class ObjectPaletteCatalogue
{
public:
    // Offered to every edition when it stands in a row's type list.
    static constexpr const char *kAllTypeCode = "All";

    // The 188 rows, in order.
    static const QList<ObjectPaletteRow> &rows();
    // Whether `row` is placed for an edition of `typeCode` on a page whose
    // file extension is `pageFileExtension` (empty while unsaved).
    static bool isOffered(const ObjectPaletteRow &row, const QString &typeCode, const QString &pageFileExtension);
    // The rows placed, in catalogue order.
    static QList<ObjectPaletteRow> offeredRows(const QString &typeCode, const QString &pageFileExtension);
};
