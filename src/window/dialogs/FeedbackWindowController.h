#pragma once
// The feedback sheet: the user rates the program and writes a few lines;
// sending hands a ready-made message to the user's mail program. One sheet
// per run, reused; its text is reset at every opening.
#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class FeedbackWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit FeedbackWindowController(QWidget *parent = nullptr);

    // The sheet of this run, or null before the first opening.
    static FeedbackWindowController *shared();
    // Opens the sheet over `mainWindow` (made on first use).
    static void launchFeedbackModalSheet(QWidget *mainWindow);
    static void cancelFeedbackModalSheet();
    // Closes the sheet and opens the message in the mail program.
    static void sendFeedback();
    static void suggestFeature();

    static QString presetText();
    // The title of the selected rating.
    QString experienceTitle() const;
    // The message's subject and plain-text body.
    static QString feedbackSubject();
    QString feedbackBody() const;

    QPlainTextEdit *feedbackTextView = nullptr;
    QPushButton *sendEmailButton = nullptr;
    QWidget *experienceMatrix = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    QButtonGroup *m_experience = nullptr;
};
