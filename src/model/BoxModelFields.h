#pragma once
// The box model's fields as the record views keep them (the text, picture
// and grid records): X(Type, name, Name, init), one list for every record
// that has them, in the order their records list them.
#include <QString>

#define ZIB_BOX_MODEL_FIELDS(X) \
    X(int, topPadding, TopPadding, 0) \
    X(int, bottomPadding, BottomPadding, 0) \
    X(int, leftPadding, LeftPadding, 0) \
    X(int, rightPadding, RightPadding, 0) \
    X(int, topMargin, TopMargin, 0) \
    X(int, bottomMargin, BottomMargin, 0) \
    X(int, leftMargin, LeftMargin, 0) \
    X(int, rightMargin, RightMargin, 0) \
    X(QString, topPaddingType, TopPaddingType, QString()) \
    X(QString, bottomPaddingType, BottomPaddingType, QString()) \
    X(QString, leftPaddingType, LeftPaddingType, QString()) \
    X(QString, rightPaddingType, RightPaddingType, QString()) \
    X(QString, topMarginType, TopMarginType, QString()) \
    X(QString, bottomMarginType, BottomMarginType, QString()) \
    X(QString, leftMarginType, LeftMarginType, QString()) \
    X(QString, rightMarginType, RightMarginType, QString())
