/*
 * Lays out three centred labels and a close button in a fixed square, and wraps that square in a
 * painted popover placed beside an anchor point. New values go into the labels first and the fonts
 * are fitted afterwards, since the size depends on the text. The popover becomes the content's
 * parent, so the content is deleted with it unless it is given another parent before the close.
 */
#include "window/choosers/ProfileViewController.h"
#include "platform/FontActivation.h"

#include "platform/StringTables.h"
#include "widgets/FontFit.h"
#include "widgets/NamedWidget.h"

#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
const char *const kLabelFont = "Heiti TC";
constexpr int kMargin = 4;
} // namespace

ProfileViewController::ProfileViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfileViewController"));
    setFixedSize(kSize, kSize);
    // The labels start at y = 15, 65 and 115 and are 40 high, so the last ends at 155, above the
    // button at 165.
    int y = 15;
    for (QLabel **label : {&labelTextField, &labelTextField2, &labelTextField3}) {
        *label = new QLabel(this);
        // A record's values are shown as typed, never read as markup.
        (*label)->setTextFormat(Qt::PlainText);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setGeometry(10, y, 180, 40);
        y += 50;
    }
    labelTextField->setObjectName(QStringLiteral("labelTextField"));
    labelTextField2->setObjectName(QStringLiteral("labelTextField2"));
    labelTextField3->setObjectName(QStringLiteral("labelTextField3"));
    closeButton = makeNamed<QPushButton>(QStringLiteral("closeButton"),
                                         StringTables::localized(QStringLiteral("Close")), this);
    closeButton->setGeometry(60, 165, 80, 26);
}

void ProfileViewController::setValues(const QString &first, const QString &second, const QString &third)
{
    labelTextField->setText(first);
    labelTextField2->setText(second);
    labelTextField3->setText(third);
    adjustFontSize();
}

void ProfileViewController::adjustFontSize()
{
    const QString family = QString::fromLatin1(kLabelFont);
    for (QLabel *label : {labelTextField, labelTextField2, labelTextField3}) {
        QFont font = FontActivation::font(family);
        // Only the size of the geometry counts for the fit, so each label is measured against its
        // own 180 by 40 box and the three may end up with different sizes.
        font.setPointSize(calcFontSizeToFitRect(label->text(), family, label->geometry()));
        label->setFont(font);
    }
}

int ProfileViewController::calcFontSizeToFitRect(const QString &text, const QString &fontName, const QRectF &rect)
{
    return FontFit::largestFittingPointSize(text, fontName, rect.size());
}

ProfilePopover::ProfilePopover(ProfileViewController *content, QWidget *scrollView)
    : QWidget(scrollView), m_content(content)
{
    setObjectName(QStringLiteral("profilePopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The margin is added on both sides: 200 + 2 * 4 makes a 208 point square.
    setFixedSize(ProfileViewController::kSize + 2 * kMargin, ProfileViewController::kSize + 2 * kMargin);
    // The scroll view below has a dark background role, whose text colour
    // (light) the labels would take over: the popover is a window of its own.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    content->setParent(this);
    content->move(kMargin, kMargin);
    // The record's values show a little lighter than the page, still readable.
    auto *faint = new QGraphicsOpacityEffect(content);
    faint->setOpacity(0.6);
    // The content takes ownership of the effect and deletes the one it had before, so wrapping the
    // same content again does not stack opacities.
    content->setGraphicsEffect(faint);
    // Changing the parent hides a widget, so the content has to be shown again explicitly.
    content->show();
}

void ProfilePopover::setPositioningPoint(const QPoint &anchor)
{
    m_anchor = anchor;
    // With a width and height of 208, an anchor at (300, 200) puts the top left corner at (92,
    // 96).
    move(anchor.x() - width(), anchor.y() - height() / 2);
    raise();
}

void ProfilePopover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 0, 60));
    p.setBrush(palette().window());
    // The half point inset centres the one point outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
