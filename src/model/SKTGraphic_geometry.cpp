// Drawing bounds and the box model of a graphic: margins outside a border
// outside paddings around the content.
#include "model/SKTGraphic.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/PageContext.h"
#include "model/SKTTable.h"

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The move-button strip on the right of a section is no part of its box.
constexpr double kSectionButtonStripWidth = 50.0;
// Lines draw their arrow heads well outside their bounds.
constexpr double kLineDrawingOutset = 50.0;

struct Level
{
    const char *name;
    int vertical;   // top and bottom, unit "pixel"
    int horizontal; // left and right, unit "%"
};

constexpr std::array<Level, 7> kLevels = {{{"None", 0, 0},
                                           {"Tiny", 10, 2},
                                           {"Small", 20, 5},
                                           {"Medium", 30, 10},
                                           {"Large", 50, 15},
                                           {"XL", 75, 20},
                                           {"XXL", 100, 30}}};

const Level *levelNamed(const QString &name)
{
    for (const Level &l : kLevels) {
        if (name == QLatin1String(l.name))
            return &l;
    }
    return nullptr;
}

float inPoints(int value, const QString &unit, double measure)
{
    if (unit == QLatin1String("%"))
        return float(value / 100.0 * measure);
    return float(value);
}

// A rectangle whose size never goes below zero, so large margins or
// paddings give an empty box instead of a turned-over one.
QRectF boxRect(double x, double y, double w, double h)
{
    return QRectF(x, y, std::max(0.0, w), std::max(0.0, h));
}

} // namespace

bool SKTGraphic::isSectionOrTemplate() const
{
    const auto *table = dynamic_cast<const SKTTable *>(this);
    return table
           && (table->gridType() == QLatin1String("section") || table->gridType() == QLatin1String("sectionTemplate"));
}

bool SKTGraphic::isExactSection() const
{
    const auto *table = dynamic_cast<const SKTTable *>(this);
    return table && table->gridType() == QLatin1String("section");
}

float SKTGraphic::handleSize(float zoom)
{
    const float z = zoom > 0 ? zoom : kUnzoomed;
    return float(std::max(10.0 / z, 5.0));
}

float SKTGraphic::handleHitSize(float zoom)
{
    const float z = zoom > 0 ? zoom : kUnzoomed;
    return float(10.0 / z);
}

QRectF SKTGraphic::drawingBounds(float zoom) const
{
    const double outset = className() == QLatin1String("SKTLine") ? kLineDrawingOutset : handleSize(zoom) / 2.0;
    QRectF r = bounds().adjusted(-outset - 2, -outset - 2, outset + 2, outset + 2);
    if (isSectionOrTemplate()) {
        const double w = sectionHandleWidth();
        r.adjust(-2, -w, 2, w);
    }
    QPainterPath path;
    path.addRect(r);
    if (rotationAngle() > 0)
        path = DataCentre::transformRotatingAroundPoint(r.center(), rotationAngle(), QTransform()).map(path);

    // The rotated path and the box model are caches refreshed on every
    // redraw; they are not observed properties, so nobody is told.
    auto *self = const_cast<SKTGraphic *>(this);
    self->m_rotatedBoundingPath = path;
    const QRectF result = path.boundingRect();
    self->drawBoxModel();
    return result;
}

// Percentages are of the height for top and bottom, of the width for left and right.
void SKTGraphic::measureBoxSides(const QRectF &b)
{
    m_topMarginInPx = inPoints(m_topMargin, m_topMarginType, b.height());
    m_bottomMarginInPx = inPoints(m_bottomMargin, m_bottomMarginType, b.height());
    m_rightMarginInPx = inPoints(m_rightMargin, m_rightMarginType, b.width());
    m_leftMarginInPx = inPoints(m_leftMargin, m_leftMarginType, b.width());
    m_topPaddingInPx = inPoints(m_topPadding, m_topPaddingType, b.height());
    m_bottomPaddingInPx = inPoints(m_bottomPadding, m_bottomPaddingType, b.height());
    m_rightPaddingInPx = inPoints(m_rightPadding, m_rightPaddingType, b.width());
    m_leftPaddingInPx = inPoints(m_leftPadding, m_leftPaddingType, b.width());
}

void SKTGraphic::drawBoxModel()
{
    QRectF b = bounds();
    if (isSectionOrTemplate())
        b.setWidth(b.width() - kSectionButtonStripWidth);
    m_boundsWithoutHandle = b;

    measureBoxSides(b);

    const double ML = m_leftMarginInPx, MT = m_topMarginInPx, MR = m_rightMarginInPx, MB = m_bottomMarginInPx;
    const double PL = m_leftPaddingInPx, PT = m_topPaddingInPx, PR = m_rightPaddingInPx, PB = m_bottomPaddingInPx;
    const int bw = m_borderWidth;

    m_drawRect = boxRect(b.x() + bw / 2, b.y() + bw / 2, b.width() - bw, b.height() - bw);
    m_noMarginRect = boxRect(b.x() + ML, b.y() + MT, b.width() - ML - MR, b.height() - MT - MB);
    m_noMarginNoBorderRect =
        boxRect(b.x() + ML + bw, b.y() + MT + bw, b.width() - ML - MR - 2 * bw, b.height() - MT - MB - 2 * bw);
    m_noPaddingNoMarginRect =
        boxRect(b.x() + ML + PL, b.y() + MT + PT, b.width() - ML - MR - PL - PR, b.height() - MT - MB - PT - PB);
    double contentWidth = b.width() - ML - MR - PL - PR - 2 * bw;
    // A section's content takes one more point per column.
    if (isSectionOrTemplate())
        contentWidth = std::max(0.0, contentWidth) + m_numOfColumns;
    m_contentRect = boxRect(b.x() + ML + PL + bw, b.y() + MT + PT + bw, contentWidth,
                            b.height() - MT - MB - PT - PB - 2 * bw);
}

void SKTGraphic::applyPaddingAndMargin(const QString &edge)
{
    const QString pixel = QStringLiteral("pixel");
    const QString percent = QStringLiteral("%");
    struct Side
    {
        QString (SKTGraphic::*level)() const;
        void (SKTGraphic::*setValue)(const int &);
        void (SKTGraphic::*setType)(const QString &);
        bool vertical;
    };
    static const Side sides[] = {
        {&SKTGraphic::topMarginLevelString, &SKTGraphic::setTopMargin, &SKTGraphic::setTopMarginType, true},
        {&SKTGraphic::bottomMarginLevelString, &SKTGraphic::setBottomMargin, &SKTGraphic::setBottomMarginType, true},
        {&SKTGraphic::rightMarginLevelString, &SKTGraphic::setRightMargin, &SKTGraphic::setRightMarginType, false},
        {&SKTGraphic::leftMarginLevelString, &SKTGraphic::setLeftMargin, &SKTGraphic::setLeftMarginType, false},
        {&SKTGraphic::topPaddingLevelString, &SKTGraphic::setTopPadding, &SKTGraphic::setTopPaddingType, true},
        {&SKTGraphic::bottomPaddingLevelString, &SKTGraphic::setBottomPadding, &SKTGraphic::setBottomPaddingType, true},
        {&SKTGraphic::rightPaddingLevelString, &SKTGraphic::setRightPadding, &SKTGraphic::setRightPaddingType, false},
        {&SKTGraphic::leftPaddingLevelString, &SKTGraphic::setLeftPadding, &SKTGraphic::setLeftPaddingType, false},
    };
    for (const Side &side : sides) {
        if (const Level *l = levelNamed((this->*side.level)())) {
            (this->*side.setValue)(side.vertical ? l->vertical : l->horizontal);
            (this->*side.setType)(side.vertical ? pixel : percent);
        }
    }

    // Percentages are measured on the box of the last drawing, from before this change.
    const QRectF b = m_boundsWithoutHandle;
    measureBoxSides(b);

    // The content keeps its height; margins and paddings grow around it.
    const double contentHeight = m_contentRect.height();
    const double newHeight =
        double(m_topMarginInPx) + m_topPaddingInPx + contentHeight + m_bottomMarginInPx + m_bottomPaddingInPx;
    const QRectF r = bounds();
    const int d = int(std::trunc((r.y() + newHeight) - (r.y() + r.height())));

    if (isSectionOrTemplate()) {
        PageContext *ctx = pageContext();
        const bool topEdge = edge == QLatin1String("top");
        if (ctx && d > 0) {
            if (topEdge)
                ctx->pushSectionObjectsDown(sectionNumber(), d);
            ctx->identifyAndPushSectionsDownwardByDifference(QRectF(r.x(), r.y() + r.height(), r.width(), d));
        } else if (ctx && topEdge && d < 0) {
            ctx->pushSectionObjectsDown(sectionNumber(), d);
        }
    }
    setBounds(QRectF(r.x(), r.y(), r.width(), newHeight));
}
