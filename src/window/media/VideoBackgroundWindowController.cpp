#include "window/media/VideoBackgroundWindowController.h"

#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VideoBackgroundWindowController::VideoBackgroundWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VideoBackgroundWindowController"));
    contentView = new QWidget(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    selectVideoButton = new QPushButton(contentView);
    selectVideoButton->setObjectName(QStringLiteral("selectVideoButton"));
    selectImageButton = new QPushButton(contentView);
    selectImageButton->setObjectName(QStringLiteral("selectImageButton"));
    saveBackgroundButton = new QPushButton(StringTables::localized(QStringLiteral("Save")), contentView);
    saveBackgroundButton->setObjectName(QStringLiteral("saveBackgroundButton"));
    saveBackgroundButton->setDefault(true);
    videoPathLabel = new QLabel(contentView);
    videoPathLabel->setObjectName(QStringLiteral("videoPathLabel"));
    imagePathLabel = new QLabel(contentView);
    imagePathLabel->setObjectName(QStringLiteral("imagePathLabel"));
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
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(contentView);
}

