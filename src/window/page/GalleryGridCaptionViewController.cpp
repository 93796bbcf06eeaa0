/*
 * Builds a popup with a caption field, a link field and a Save button, and places it next to a
 * given rectangle. The class stores nothing itself: its creator fills the fields, connects the
 * button and reads the texts back before closing.
 */
#include "widgets/NamedWidget.h"
#include "widgets/PopoverPlace.h"
#include "window/page/GalleryGridCaptionViewController.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

GalleryGridCaptionViewController::GalleryGridCaptionViewController(QWidget *parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("GalleryGridCaptionViewController"));
    // Closing deletes the widget, so a new one is needed for each showing.
    setAttribute(Qt::WA_DeleteOnClose);
    PopoverPlace::returnFocusOnClose(this);
    auto *form = new QFormLayout(this);
    m_caption = makeNamed<QLineEdit>(QStringLiteral("captionTextField"), this);
    m_caption->setPlaceholderText(tr("Shown under the enlarged picture"));
    m_link = makeNamed<QLineEdit>(QStringLiteral("linkTextField"), this);
    m_link->setPlaceholderText(tr("https://"));
    m_save = makeNamed<QPushButton>(QStringLiteral("saveButton"), tr("Save"), this);
    m_save->setDefault(true);
    form->addRow(tr("Caption"), m_caption);
    form->addRow(tr("Link"), m_link);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    form->addRow(buttons);
    resize(591, 122);
}

void GalleryGridCaptionViewController::showBeside(const QRect &anchor)
{
    const QRect room = PopoverPlace::roomAt(anchor, parentWidget());
    QPoint topLeft(anchor.left() - width(), anchor.top());
    // With the room starting at 0 and a width of 591, an anchor at 700 gives x = 109; an anchor at
    // 400 would give -191, so the popover goes to the anchor's right side.
    if (topLeft.x() < room.left())
        topLeft.setX(anchor.right());
    move(PopoverPlace::keptInside(QRect(topLeft, size()), room));
    show();
    m_caption->setFocus();
}
