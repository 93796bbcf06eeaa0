// The application's alert as a user meets it: a short alert is wide enough
// for its window title (the edition's name) to show whole in the frame.
#include "platform/Alert.h"
#include "platform/AlertWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AlertWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { m_name = QApplication::applicationDisplayName(); }
    void TearDown() override
    {
        QApplication::setApplicationDisplayName(m_name);
        Alert::setResponder(Alert::defaultTestResponder());
    }
    QString m_name;
};

} // namespace

TEST_F(AlertWindowTest, AShortAlertShowsTheEditionsNameWholeInItsTitle)
{
    AlertWindow::install();
    struct Case { const char *edition, *title, *text; };
    for (const Case &c : {Case{"HTML Zib Pro", "OK?", ""}, Case{"Pelorin Responsive Form Designer", "Saved", "Done."},
                          Case{"Ossel RED Email Designer", "No template selected", "Please select a template"}}) {
        QApplication::setApplicationDisplayName(QString::fromUtf8(c.edition));
        int width = 0;
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            shownTitle = box->windowTitle();
            box->buttons().first()->click();
        });
        Alert::run(QString::fromUtf8(c.title), QString::fromUtf8(c.text), {QStringLiteral("OK")});
        EXPECT_EQ(shownTitle, QString::fromUtf8(c.edition));
        EXPECT_GE(width, AlertWindow::titleRoom(shownTitle, QApplication::font())) << c.edition;
    }
}

// Escape (and the frame's close button, which Qt gives the same button)
// answers with the button that does nothing further; with none, the alert
// cannot be left without a choice.
TEST_F(AlertWindowTest, EscapeAnswersWithTheButtonThatDoesNothingFurther)
{
    AlertWindow::install();
    struct Case { QStringList buttons; int answer; };
    for (const Case &c : {Case{{QStringLiteral("Don't Save"), QStringLiteral("Save Anyway")}, Alert::FirstButton},
                          Case{{QStringLiteral("Save"), QStringLiteral("Cancel")}, Alert::SecondButton},
                          Case{{QStringLiteral("OK")}, Alert::FirstButton}}) {
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            closed = !box->isVisible();
            if (!closed)
                box->buttons().last()->click();
        });
        const int answer = Alert::run(QStringLiteral("Question"), QString(), c.buttons);
        EXPECT_TRUE(closed) << c.buttons.join(u'/').toStdString();
        EXPECT_EQ(answer, c.answer) << c.buttons.join(u'/').toStdString();
    }
}
