/*
 * Checks how the application picks its edition name and derives an identifier from it, how
 * resource files are looked up, and how alerts are answered by script. The name, the resource path
 * and the alert record are shared by the whole process, so the tests put back or clear what they
 * use.
 */
#include <gtest/gtest.h>
#include "platform/Bundle.h"
#include "platform/Alert.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(Bundle, EditionComesFromOptionThenExecutableThenDefault)
{
    struct Case { QString chosen; QString executable; QString expected; };
    const QList<Case> cases = {
        {"", "/usr/bin/zib", "HTML Zib Pro"},
        {"Brask Forms", "/usr/bin/zib", "Brask Forms"},
        {"Scolan 2", "/opt/Brask", "Scolan 2"},
        {"", "/opt/Brask", "Brask"},
        {"Not An Edition", "/usr/bin/zib", "Not An Edition"},
    };
    for (const Case &c : cases) {
        // A chosen name wins even if it is not in the list. Otherwise the executable's file name
        // counts if it is listed: "/opt/Brask" gives "Brask", while "zib" is not listed and falls
        // back to the default.
        Bundle::chooseEdition(c.chosen, c.executable, {"Brask", "Scolan 2", "Brask Forms"});
        EXPECT_EQ(Bundle::displayName(), c.expected) << (c.chosen + u' ' + c.executable).toStdString();
    }
    // The identifier keeps the name's ASCII letters and digits, in lower case.
    const QList<QPair<QString, QString>> identifiers = {{Bundle::kDefaultDisplayName, "org.zib.htmlzibpro"},
                                                        {"Scolan 2: Forms!", "org.zib.scolan2forms"},
                                                        {QStringLiteral("\u00C9dition \u00DCber"), "org.zib.ditionber"},
                                                        {QStringLiteral("\u2014 \u00E9"), "org.zib.app"}};
    for (const auto &[name, identifier] : identifiers) {
        Bundle::setDisplayName(name);
        EXPECT_EQ(Bundle::identifier(), identifier) << name.toStdString();
    }
    // Later tests in the same process read this name too.
    Bundle::setDisplayName(Bundle::kDefaultDisplayName);
    EXPECT_FALSE(Bundle::version().isEmpty());
}

TEST(Bundle, ResourceLookupStaysInsideTheResourceFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/res/sub");
    QFile f(dir.path() + "/res/sub/labels.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // This file really exists, so the empty result for "../secret" below comes from the refusal
    // and not from a missing file.
    QFile outside(dir.path() + "/secret.txt");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    const QString saved = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path() + "/res");
    EXPECT_EQ(Bundle::pathForResource("labels", "csv", "sub"), dir.path() + "/res/sub/labels.csv");
    // Without the subfolder the file is not found: the lookup does not search deeper by itself.
    EXPECT_TRUE(Bundle::pathForResource("labels", "csv").isEmpty());
    EXPECT_TRUE(Bundle::pathForResource("../secret", "txt").isEmpty());
    // Reached even if a check above fails, since EXPECT, unlike ASSERT, lets the test go on.
    Bundle::setResourcePath(saved);
}

TEST(Alert, ScriptedResponderAnswersAndRecords)
{
    // Drops alerts recorded by earlier tests, so the count of 2 below holds.
    Alert::clearRecorded();
    // One answer serves one alert. The second alert finds none queued and gets the first button;
    // given no buttons, it shows "OK".
    Alert::queueResponse(Alert::SecondButton);
    EXPECT_EQ(Alert::run("Delete", "Delete the page?", {"Delete", "Cancel"}), Alert::SecondButton);
    EXPECT_EQ(Alert::run("Done", "Saved."), Alert::FirstButton);
    const auto rec = Alert::recorded();
    ASSERT_EQ(rec.size(), 2);
    EXPECT_EQ(rec[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(rec[1].buttons, QStringList{"OK"});
}
