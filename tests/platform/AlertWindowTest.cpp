// The application's alert as a user meets it: a short alert is wide enough
// for its window title (the edition's name) to show whole in the frame.
#include "platform/Alert.h"
#include "platform/AlertWindow.h"

#include <QApplication>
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
