#pragma once
// A small page of sections and graphics for the geometry tests, with the
// edition switches they need restored afterwards.
#include "edition/EditionSettings.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QPointF &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace geotest {

// A section whose bounds are taken as given: the cell layout of tables is
// not what these tests are about.
class PlainSection : public SKTTable
{
public:
    PlainSection() { setGridType(QStringLiteral("section")); }
    void setBounds(const QRectF &rect) override { SKTGraphic::setBounds(rect); }
};

// Keeps the edition fields the geometry reads and puts them back.
class EditionGuard
{
public:
    EditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        m_zoom = e.currentZoomFactor;
        m_responsive = e.responsiveMode;
        m_constrained = e.sectionConstrainedEditing;
        m_viewer = e.templateViewerMode;
        m_buttonSize = e.sectionButtonSize;
        e.currentZoomFactor = 1.0f;
        e.responsiveMode = false;
        e.sectionConstrainedEditing = false;
        e.templateViewerMode = false;
        e.sectionButtonSize = 30;
    }
    ~EditionGuard()
    {
        EditionSettings &e = EditionSettings::shared();
        e.currentZoomFactor = m_zoom;
        e.responsiveMode = m_responsive;
        e.sectionConstrainedEditing = m_constrained;
        e.templateViewerMode = m_viewer;
        e.sectionButtonSize = m_buttonSize;
    }

private:
    float m_zoom;
    bool m_responsive, m_constrained, m_viewer;
    int m_buttonSize;
};

// A page: a document whose graphics ask this context, answering the
// section queries through the real list-based implementation, and
// recording the realignment requests that belong to the canvas.
class Page : public PageGraphicsContext
{
public:
    Page()
        : PageGraphicsContext([this] { return document.graphics(); },
                              [this](const SKTGraphic &g) { return selection.contains(&g); })
    {
        document.attachPageContext(this);
    }

    SKTDocument document;
    QSet<const SKTGraphic *> selection;
    int formRealigns = 0;
    int sectionRealigns = 0;
    int sameGridChecks = 0;

    void reAlignFormOptions() override { ++formRealigns; }
    void reAlignSectionObjects(SKTGraphic &) override { ++sectionRealigns; }
    void isObjectStillInSameSectionGrid(SKTGraphic &, const QPointF &) override { ++sameGridChecks; }

    template <class T = SKTGraphic>
    std::shared_ptr<T> add(const QRectF &bounds, int sectionNumber = SKTNone)
    {
        auto g = std::make_shared<T>();
        g->setSelectable(true);
        g->setBounds(bounds);
        g->setSectionNumber(sectionNumber);
        document.addInGraphics(g);
        return g;
    }

    std::shared_ptr<SKTTable> addSection(const QRectF &bounds, int number)
    {
        return add<PlainSection>(bounds, number);
    }
};

} // namespace geotest
