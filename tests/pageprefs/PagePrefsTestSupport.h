#pragma once
// A site of pages saved by our own page code, opened in a real document
// window, with scripted alerts and file panels.
#include "window/WindowPageSettings.h"
#include "../sitewindow/SiteWindowTestSupport.h"

#include "platform/FilePanel.h"
#include "window/page/PageSettingsWindowController.h"
#include "window/page/ResponsivePageSettingsWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/site/WebsiteSettingsWindowController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pageprefstest {

class PagePrefsTest : public sitewindowtest::SiteWindowTest
{
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        EditionSettings &e = EditionSettings::shared();
        e.usesPageTitles = true;
        e.showWebsiteDescription = false;
        e.lockPageFileNameField = false;
        e.lockPageTitleField = false;
        e.maxImageSizeOverride = 0;
        FilePanel::setResponder(FilePanel::defaultTestResponder());
        FilePanel::clearRecorded();
    }

    void trigger(const char *selector)
    {
        QAction *a = window->actionForSelector(QString::fromUtf8(selector));
        ASSERT_TRUE(a) << selector;
        window->validateActions();
        ASSERT_TRUE(a->isEnabled()) << selector;
        a->trigger();
        QCoreApplication::processEvents();
    }

    PageSettingsWindowController *openSheet()
    {
        trigger("showPagePreferences:");
        PageSettingsWindowController *c = window->pageSettings().pageSettingsWindowController();
        EXPECT_TRUE(c && c->isVisible());
        return c;
    }

    // Replaces a field's text by typing, as the user does.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    static void press(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The page file inside a package, as `unzip -p` reads it.
    QString pageFileOf(const QString &package, const QString &pageFile) const
    {
        const auto r = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, pageFile});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return PageTextFile::decode(r.out);
    }

    // A picture of a window, kept where ZIB_GRAB_DIR says (for a look by eye).
    static void grabbed(QWidget *w, const char *name)
    {
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZIB_GRAB_DIR");
        if (!folder.isEmpty())
            image.save(folder + "/" + QString::fromLatin1(name) + ".png");
    }

    QStringList alertTitles() const
    {
        QStringList titles;
        for (const Alert::Record &r : Alert::recorded())
            titles << r.title;
        return titles;
    }
};

} // namespace pageprefstest
