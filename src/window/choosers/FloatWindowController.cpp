/*
 * Builds a window-modal sheet with a scroll area above a Cancel button. The scroll area starts
 * empty; setContentView puts the caller's view in and then sizes the area and the dialog around
 * it. Closing the sheet deletes it, and the view with it.
 */
#include "window/choosers/FloatWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

FloatWindowController::FloatWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FloatWindowController"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_scroll = makeNamed<QScrollArea>(QStringLiteral("mainView"), this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cancel = makeNamed<QPushButton>(QStringLiteral("cancelButton"),
                                      StringTables::localized(QStringLiteral("Cancel")), this);
    // Keeps the Enter key from triggering Cancel while another control has the focus.
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll);
    layout->addLayout(buttons);
}

void FloatWindowController::setContentView(QWidget *view, int visibleHeight)
{
    // The sheet's own colour behind the swatches, white ones included.
    view->setAttribute(Qt::WA_TranslucentBackground, false);
    view->setAttribute(Qt::WA_NoSystemBackground, false);
    view->setAutoFillBackground(true);
    // The scroll area takes ownership of the view and deletes one set earlier. The view needs its
    // final size before this call, because the sizes below are read from it.
    m_scroll->setWidget(view);
    const int height = qMin(view->height(), visibleHeight);
    const bool scrolls = view->height() > visibleHeight;
    // Horizontal scrolling is off, so the bar's width is added instead of covering the content. A
    // view 300 x 500 with 400 visible gives an area 400 high and 300 plus the bar wide.
    const int bar = scrolls ? m_scroll->verticalScrollBar()->sizeHint().width() : 0;
    m_scroll->setFixedSize(view->width() + bar, height);
    adjustSize();
}

QWidget *FloatWindowController::mainView() const
{
    return m_scroll->widget();
}
