#pragma once
// The line holder record: one line rule of a stored page on its way to a
// line graphic. Plain stored values: getters and setters load and store and
// check nothing. A record fresh from initWithFrame has 0, false or none in
// every field (the reader sets -99 where it means "none") and alpha value 1.
#include "model/PlainRecordFields.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

// X(Type, name, Name, valueAfterInit)
// clang-format off
#define LINE_VIEW_FIELDS(X) \
    X(QPointF, beginPoint, BeginPoint, QPointF()) \
    X(QPointF, endPoint, EndPoint, QPointF()) \
    X(int, groupNumber, GroupNumber, 0) \
    X(int, moveLock, MoveLock, 0) \
    X(QString, templateName, TemplateName, QString()) \
    X(int, scrollFlag, ScrollFlag, 0) \
    X(int, manualLayerIndex, ManualLayerIndex, 0) \
    X(QString, borderStyle, BorderStyle, QString()) \
    X(int, borderWidth, BorderWidth, 0) \
    X(QString, borderHexColorString, BorderHexColorString, QString()) \
    X(int, tag, Tag, 0) \
    X(bool, drawBeginArrow, DrawBeginArrow, false) \
    X(bool, drawEndArrow, DrawEndArrow, false) \
    /* The view: its frame and alpha value (the line's opacity) */ \
    X(QRectF, frame, Frame, QRectF()) \
    X(double, alphaValue, AlphaValue, 1.0)
// clang-format on

class LineView
{
public:
    static std::shared_ptr<LineView> initWithFrame(const QRectF &frame);

    LINE_VIEW_FIELDS(ZIB_PLAIN_FIELD_ACCESSORS)

    // A line holder draws nothing of its own.
    void drawRect(const QRectF &) {}

private:
    LINE_VIEW_FIELDS(ZIB_PLAIN_FIELD_MEMBER)
};

using LineViewPtr = std::shared_ptr<LineView>;
