#pragma once
// CodeWidgetHelper: the code fragment every object writer returns for one
// object or widget: its CSS, HTML and script text, plus the rectangle and
// flags the responsive arrangement needs to place it in a section column and
// to order the page. Plain data; a new record has every string unset (null
// QString), every number 0 and the zero rectangle.
//
// Writers create one record per object (std::make_shared<CodeWidgetHelper>())
// and fill the fields they produce. The driver keeps records of objects inside
// sections in GeneratorRun::sourceCodeArray and those outside every section in
// GeneratorRun::topLevelFragments (htmlgen/ObjectWriters.h).
//
// An unset string joined into a page is written as "(null)" in the design
// form and as "" in published pages (htmlgen/HtmlFormat.h does that).
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>

class CodeWidgetHelper
{
public:
    QString headerString;      // CSS rules for the page's style text
    QString tableHeaderString; // CSS rule of a table fragment, rewritten per column
    QString bodyString;        // HTML
    QString javaScriptString;  // script text
    QRectF rect;               // where the object lies on the page (flipped canvas points)
    QString originalXString;   // unset by every writer
    QString originalYString;   // unset by every writer
    int originY = 0;           // sort key "originY": top first
    bool addedToGrid = false;
    bool addedToGridBody = false;
    QString formResponseBody;  // PHP text of the field for the response mail
    QString formMessageBody;   // PHP text of the field for the message mail
    bool partOfTableFlag = false;
    int responsiveResizeFlag = 0;
    bool noMarginAddOnFlag = false;
    QString objectType;        // "dropdownmenu", "menu" or unset
    int fixedNavigationMenuFlag = 0;

    // Key access, so fragments sort with DataCentre::sortArray(list, "originY", true).
    QVariant value(const QString &key) const;
    bool setValue(const QString &key, const QVariant &value);
};

using CodeWidgetHelperPtr = std::shared_ptr<CodeWidgetHelper>;
using CodeWidgetHelperList = QList<CodeWidgetHelperPtr>;
