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
    setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout(this);
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("captionTextField"));
    m_caption->setPlaceholderText(tr("Shown under the enlarged picture"));
    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("linkTextField"));
    m_link->setPlaceholderText(tr("https://"));
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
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
    QPoint topLeft(anchor.left() - width(), anchor.top());
    if (const QScreen *screen = QGuiApplication::screenAt(anchor.center())) {
        if (topLeft.x() < screen->availableGeometry().left())
            topLeft.setX(anchor.right());
    }
    move(topLeft);
    show();
    m_caption->setFocus();
}
