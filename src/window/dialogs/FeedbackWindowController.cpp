#include "window/dialogs/FeedbackWindowController.h"
#include "window/ApplicationOwned.h"

#include "edition/EditionSettings.h"
#include "platform/Logging.h"
#include "platform/SharingService.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"
#include "window/dialogs/SheetButtons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FeedbackWindowController::FeedbackWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FeedbackWindowController"));
    setWindowTitle(localized("Feedback"));
    experienceMatrix = new QWidget(this);
    experienceMatrix->setObjectName(QStringLiteral("experienceMatrix"));
    m_experience = new QButtonGroup(experienceMatrix);
    auto *row = new QHBoxLayout(experienceMatrix);
    row->setContentsMargins(0, 0, 0, 0);
    int id = 0;
    for (const char *title : {"Excellent", "Good", "Average", "Poor"}) {
        auto *cell = new QRadioButton(localized(title), experienceMatrix);
        cell->setObjectName(QStringLiteral("experienceCell%1").arg(id));
        m_experience->addButton(cell, id++);
        row->addWidget(cell);
    }
    m_experience->button(0)->setChecked(true);
    feedbackTextView = new QPlainTextEdit(this);
    feedbackTextView->setObjectName(QStringLiteral("feedbackTextView"));
    feedbackTextView->setMinimumSize(420, 160);
    QHBoxLayout *buttons = sheetbuttons::cancelAndConfirmRow(this, cancelButton, sendEmailButton, localized("Send"),
                                                             QStringLiteral("sendEmailButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localized("How is your experience so far?"), this));
    layout->addWidget(experienceMatrix);
    layout->addWidget(feedbackTextView, 1);
    layout->addLayout(buttons);
}

FeedbackWindowController *FeedbackWindowController::shared()
{
    return applicationWindow<FeedbackWindowController>();
}

QString FeedbackWindowController::presetText()
{
    return QStringLiteral("Please tell us how we can improve.  Thanks.");
}

void FeedbackWindowController::launchFeedbackModalSheet(QWidget *mainWindow)
{
    auto &sheet = applicationWindow<FeedbackWindowController>();
    if (!sheet) {
        sheet = new FeedbackWindowController(mainWindow);
        connect(sheet->cancelButton, &QPushButton::clicked, sheet.data(), [] { cancelFeedbackModalSheet(); });
        connect(sheet->sendEmailButton, &QPushButton::clicked, sheet.data(), [] { sendFeedback(); });
    } else if (mainWindow && sheet->parentWidget() != mainWindow) {
        sheet->setParent(mainWindow, sheet->windowFlags());
    }
    sheet->feedbackTextView->setPlainText(presetText());
    sheet->setWindowModality(mainWindow ? Qt::WindowModal : Qt::ApplicationModal);
    sheet->open();
}

void FeedbackWindowController::cancelFeedbackModalSheet()
{
    auto &sheet = applicationWindow<FeedbackWindowController>();
    if (sheet && sheet->isVisible())
        sheet->done(1);
}

QString FeedbackWindowController::experienceTitle() const
{
    QAbstractButton *cell = m_experience->checkedButton();
    return cell ? cell->text() : QString();
}

QString FeedbackWindowController::feedbackSubject()
{
    const EditionSettings &e = EditionSettings::shared();
    return QStringLiteral("Feedback - %1 v%2").arg(e.editionName(), e.bundleVersion);
}

QString FeedbackWindowController::feedbackBody() const
{
    // Plain text: the user's words go out as typed, markup included.
    return QStringLiteral("Experience summary:\n%1\n\nFeedback details:\n%2")
        .arg(experienceTitle(), feedbackTextView->toPlainText());
}

void FeedbackWindowController::sendFeedback()
{
    auto &sheet = applicationWindow<FeedbackWindowController>();
    if (!sheet)
        return;
    cancelFeedbackModalSheet();
    const QUrl url = SharingService::mailtoURL(feedbackSubject(), sheet->feedbackBody(),
                                               EditionSettings::shared().supportEmailAddress);
    // The mail program reports nothing back.
    if (!Workspace::openURL(url))
        qCWarning(lcPlatform) << "no mail program took the feedback message";
}

void FeedbackWindowController::suggestFeature()
{
    qCInfo(lcPlatform) << "suggest feature";
}
