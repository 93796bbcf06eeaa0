/*
 * Scrolls a canvas widget and keeps its zoom in step with a pop-up, two rulers and a host object.
 * The pop-up, the zoom keys and the width fit all end in setFactor, which stores the factor,
 * passes it to the host and the canvas, moves the pop-up to the matching entry and emits
 * factorChanged. Only a pick in the pop-up or a key step is also written to the user's settings,
 * where startFactor looks for it when the next view is built. The rulers lie in the viewport's
 * margins, so they are placed again after a resize and repainted after a scroll.
 */
#include "canvas/SKTZoomingScrollView.h"

#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTRulerView.h"
#include "edition/EditionSettings.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

const QString kKeptZoomFactorKey = QStringLiteral("zoomFactor");

} // namespace

// The order matters here: updateScale ends in setFactor, which uses the pop-up and both rulers
// without a null check, so these must exist first. No canvas or host is set yet, so the factor is
// only stored until setGraphicView hands it to a canvas.
SKTZoomingScrollView::SKTZoomingScrollView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("zoomingScrollView"));
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Dark);
    m_horizontalRuler = new SKTRulerView(Qt::Horizontal, this);
    m_verticalRuler = new SKTRulerView(Qt::Vertical, this);
    m_horizontalRuler->hide();
    m_verticalRuler->hide();
    validateFactorPopUpButton();
    m_factor = startFactor();
    updateScale(QStringLiteral("%1%").arg(int(m_factor * 100)), float(m_factor));
}

// Only whole percentages work: "75%" gives 75 / 100 = 0.75, while "12.5%" or text without a number
// fails in toInt and gives 0. Callers must therefore treat 0 as no factor.
float SKTZoomingScrollView::factorForTitle(const QString &title)
{
    QString number = title;
    number.remove(QLatin1Char('%'));
    return float(number.toInt()) / 100.0f;
}

// The factor is narrowed to single precision before it is stored, so that startFactor can compare
// it for equality with what factorForTitle returns.
void SKTZoomingScrollView::keepChosenFactor(double factor)
{
    UserDefaults::standard().setDouble(double(float(factor)), kKeptZoomFactorKey);
}

float SKTZoomingScrollView::startFactor()
{
    const EditionSettings &settings = EditionSettings::shared();
    UserDefaults &defaults = UserDefaults::standard();
    // Exact float comparison is sound because a float survives the trip through double unchanged.
    // A kept value that matches no title falls through to the edition's zoom, and to 100 % if that
    // is not positive.
    if (defaults.hasStoredValue(kKeptZoomFactorKey)) {
        const float kept = float(defaults.doubleForKey(kKeptZoomFactorKey));
        for (const QString &title : std::as_const(settings.zoomFactorTitles))
            if (factorForTitle(title) == kept)
                return kept;
    }
    return settings.currentZoomFactor > 0 ? settings.currentZoomFactor : 1.0f;
}

bool SKTZoomingScrollView::hasKeptFactor()
{
    return UserDefaults::standard().hasStoredValue(kKeptZoomFactorKey);
}

// Only ever zooms out. With a canvas 1000 wide, 700 pixels of room and a factor of 1.0, a 75%
// title needs 750 and is passed over, while 50% needs 500 and is taken. The result is not stored
// as the user's choice, and nothing changes when no title fits.
bool SKTZoomingScrollView::fitCanvasWidth()
{
    if (!m_view)
        return false;
    const double width = m_view->canvasSize().width();
    const int room = viewport()->width();
    if (width <= 0 || room <= 0 || width * m_factor <= room)
        return false;
    QString best;
    float bestFactor = 0;
    for (const QString &title : std::as_const(EditionSettings::shared().zoomFactorTitles)) {
        const float f = factorForTitle(title);
        if (f > 0 && f < m_factor && width * f <= room && f > bestFactor) {
            bestFactor = f;
            best = title;
        }
    }
    if (best.isEmpty())
        return false;
    updateScale(best, bestFactor);
    return true;
}

// Builds the pop-up once; later calls return at once. Each entry shows the localized title but
// carries its factor as data, a float widened to double, which is the form setFactor searches for.
void SKTZoomingScrollView::validateFactorPopUpButton()
{
    if (m_factorPopUpButton)
        return;
    m_factorPopUpButton = new QComboBox(this);
    m_factorPopUpButton->setObjectName(QStringLiteral("_factorPopUpButton"));
    QFont small = m_factorPopUpButton->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_factorPopUpButton->setFont(small);
    m_factorPopUpButton->setFocusPolicy(Qt::NoFocus);
    for (const QString &title : EditionSettings::shared().zoomFactorTitles)
        m_factorPopUpButton->addItem(StringTables::localized(title, QStringLiteral("SKTZoomingScrollView")),
                                     double(factorForTitle(title)));
    m_factorPopUpButton->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addScrollBarWidget(m_factorPopUpButton, Qt::AlignLeft);
    // The activated signal comes only from the user's own pick, not from setCurrentIndex, so zooms
    // set by code do not overwrite the kept choice.
    connect(m_factorPopUpButton, &QComboBox::activated, this,
            [this](int index) {
                setFactor(m_factorPopUpButton->itemData(index).toDouble());
                keepChosenFactor(m_factor);
            });
}

QComboBox *SKTZoomingScrollView::factorPopUpButton()
{
    validateFactorPopUpButton();
    return m_factorPopUpButton;
}

// The scroll area takes ownership of the canvas widget, and m_view merely tracks it. A new canvas
// receives the current factor here, since setFactor may have run before there was one.
void SKTZoomingScrollView::setGraphicView(SKTGraphicView *view)
{
    m_view = view;
    setWidget(view);
    m_horizontalRuler->setGraphicView(view);
    m_verticalRuler->setGraphicView(view);
    if (view) {
        view->setZoomFactor(m_factor);
        connect(view, &SKTGraphicView::echoRectChanged, this, &SKTZoomingScrollView::echoRect);
    }
}

void SKTZoomingScrollView::setFactor(double factor)
{
    // Written as a negated test so that NaN is refused along with zero and negative factors.
    if (!(factor > 0))
        return;
    m_factor = factor;
    // This window's own controller: another window keeps its zoom.
    if (m_host)
        m_host->setZoomFactor(factor);
    if (m_view)
        m_view->setZoomFactor(factor);
    // Narrowed to float first: a plain double 1.1 differs from the widened 1.1f held by the entry
    // and would not be found. A factor that belongs to no entry still applies, and the pop-up
    // keeps its previous row.
    const int index = m_factorPopUpButton->findData(double(float(factor)));
    if (index >= 0) {
        const QSignalBlocker block(m_factorPopUpButton);
        m_factorPopUpButton->setCurrentIndex(index);
    }
    m_horizontalRuler->update();
    m_verticalRuler->update();
    Q_EMIT factorChanged(factor);
}

// The entries hold localized text, so the title must go through the same string table before the
// search. A title that is not found leaves the row setFactor chose.
void SKTZoomingScrollView::updateScale(const QString &title, float factor)
{
    setFactor(factor);
    const int index = m_factorPopUpButton->findText(StringTables::localized(title, QStringLiteral("SKTZoomingScrollView")));
    if (index >= 0) {
        const QSignalBlocker block(m_factorPopUpButton);
        m_factorPopUpButton->setCurrentIndex(index);
    }
}

// Steps from the row shown in the pop-up, not from the factor itself. The row number is also used
// as an index into the edition's titles, so the pop-up must keep their order and count. Returns
// false beyond either end, and the key handler then ignores the event so that a parent may take
// it.
bool SKTZoomingScrollView::stepZoom(int direction)
{
    const int index = m_factorPopUpButton->currentIndex();
    const int last = m_factorPopUpButton->count() - 1;
    const int next = index + direction;
    if (index < 0 || next < 0 || next > last)
        return false;
    const QString title = EditionSettings::shared().zoomFactorTitles.value(next);
    updateScale(title, factorForTitle(title));
    keepChosenFactor(m_factor);
    return true;
}

bool SKTZoomingScrollView::focusNextPrevChild(bool next)
{
    // A scroll area brings the widget it last gave the keys to into view;
    // the canvas is larger than the view, so each Tab out of it scrolled the
    // page to its middle. What sits on the canvas is still brought into view.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    QWidget *now = QApplication::focusWidget();
    // The canvas itself is left out of this test; only a widget inside it is scrolled into view.
    if (now && m_view && now != m_view && m_view->isAncestorOf(now))
        ensureWidgetVisible(now);
    return true;
}

void SKTZoomingScrollView::keyPressEvent(QKeyEvent *event)
{
    // The keys of "=" (also "+") and "-", whatever modifiers are held.
    switch (event->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (!stepZoom(1))
            event->ignore();
        return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (!stepZoom(-1))
            event->ignore();
        return;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

void SKTZoomingScrollView::mousePressEvent(QMouseEvent *event)
{
    // Reached only for clicks beside the canvas.
    if (m_view)
        m_view->stopEditing();
    if (m_host) {
        m_host->stopEditingInGraphicView();
        m_host->deSelectAllObjects();
        m_host->graphicTouched();
    }
    QScrollArea::mousePressEvent(event);
}

void SKTZoomingScrollView::setRulersVisible(bool visible)
{
    // Without this return a repeated call would emit rulersVisibleChanged although nothing
    // changed.
    if (visible == m_rulersVisible)
        return;
    // Set before layoutRulers runs, which does nothing while the flag is false.
    m_rulersVisible = visible;
    setViewportMargins(visible ? SKTRulerView::kThickness : 0, visible ? SKTRulerView::kThickness : 0, 0, 0);
    m_horizontalRuler->setVisible(visible);
    m_verticalRuler->setVisible(visible);
    layoutRulers();
    Q_EMIT rulersVisibleChanged(visible);
}

// The viewport's geometry already leaves out the margins, so the rulers go just outside it. With
// the viewport at (t, t), the horizontal ruler starts at (t, 0) and the vertical one at (0, t).
void SKTZoomingScrollView::layoutRulers()
{
    if (!m_rulersVisible)
        return;
    const QRect vp = viewport()->geometry();
    const int t = SKTRulerView::kThickness;
    m_horizontalRuler->setGeometry(vp.x(), vp.y() - t, vp.width(), t);
    m_verticalRuler->setGeometry(vp.x() - t, vp.y(), t, vp.height());
    m_horizontalRuler->update();
    m_verticalRuler->update();
}

void SKTZoomingScrollView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the rulers are measured against the viewport's new
    // geometry.
    QScrollArea::resizeEvent(event);
    layoutRulers();
}

void SKTZoomingScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    m_horizontalRuler->update();
    m_verticalRuler->update();
}

void SKTZoomingScrollView::echoRect(const QRectF &rect)
{
    // A rectangle is null only when both its sides are zero, so a flat line still gets markers.
    if (rect.isNull() || !m_rulersVisible) {
        m_horizontalRuler->setMarkers({});
        m_verticalRuler->setMarkers({});
        return;
    }
    // Marks both edges and the centre: x 10 with width 40 gives 10, 30 and 50.
    m_horizontalRuler->setMarkers({rect.left(), rect.center().x(), rect.right()});
    m_verticalRuler->setMarkers({rect.top(), rect.center().y(), rect.bottom()});
}
