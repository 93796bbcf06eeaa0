/*
 * Builds the background video dialog in one pass: two rows, each with a choose button beside a
 * path label, above a Save button at the right. The constructor connects no signals, so the public
 * pointers it fills in are how a caller gives the buttons their actions and the labels their text.
 */
#include "window/media/VideoBackgroundWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VideoBackgroundWindowController::VideoBackgroundWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VideoBackgroundWindowController"));
    contentView = makeNamed<QWidget>(QStringLiteral("contentView"), this);
    selectVideoButton = makeNamed<QPushButton>(QStringLiteral("selectVideoButton"), contentView);
    selectImageButton = makeNamed<QPushButton>(QStringLiteral("selectImageButton"), contentView);
    saveBackgroundButton = makeNamed<QPushButton>(QStringLiteral("saveBackgroundButton"),
                                                  StringTables::localized(QStringLiteral("Save")), contentView);
    saveBackgroundButton->setDefault(true);
    videoPathLabel = makeNamed<QLabel>(QStringLiteral("videoPathLabel"), contentView);
    imagePathLabel = makeNamed<QLabel>(QStringLiteral("imagePathLabel"), contentView);
    // Both labels start empty, so minimum sizes hold their space open and the dialog need not grow
    // when a path is set.
    for (QLabel *label : {videoPathLabel, imagePathLabel}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(480);
        // Room for a long path wrapped over three lines.
        label->setMinimumHeight(3 * label->fontMetrics().lineSpacing());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto *layout = new QVBoxLayout(contentView);
    auto *video = new QHBoxLayout;
    video->addWidget(selectVideoButton);
    // Stretch 1 hands spare width to the label, and the button keeps its own size.
    video->addWidget(videoPathLabel, 1);
    auto *image = new QHBoxLayout;
    image->addWidget(selectImageButton);
    image->addWidget(imagePathLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveBackgroundButton);
    layout->addLayout(video);
    layout->addLayout(image);
    layout->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    // The layout of contentView has margins already; zero here avoids a second set around them.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(contentView);
}

