// The scripted file panel answers from its queue, records what was asked and
// treats no answer as a cancel.
#include <gtest/gtest.h>
#include "platform/FilePanel.h"

TEST(FilePanel, ScriptedAnswersAreTakenInOrderAndRequestsRecorded)
{
    // Responder, queue and record are static and outlive a test, so the record is cleared first;
    // otherwise the count of three below could include earlier requests.
    FilePanel::setResponder(FilePanel::defaultTestResponder());
    FilePanel::clearRecorded();
    FilePanel::queueAnswer(QStringLiteral("/tmp/a.zoza"));
    // One queued list answers one panel. Its empty path is dropped, so three entries come back as
    // two files.
    FilePanel::queueAnswer(QStringList{QStringLiteral("/tmp/x.png"), QString(), QStringLiteral("/tmp/y.png")});

    EXPECT_EQ(FilePanel::saveFile("Save Page", "/tmp", "page", {"zoza"}), "/tmp/a.zoza");
    EXPECT_EQ(FilePanel::openFiles("Choose Files"), (QStringList{"/tmp/x.png", "/tmp/y.png"}));
    EXPECT_TRUE(FilePanel::chooseFolder("Choose a Folder", {}, "Open").isEmpty()); // nothing queued: cancelled

    const QList<FilePanel::Request> asked = FilePanel::recorded();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].mode, FilePanel::SaveFile);
    EXPECT_EQ(asked[0].suggestedName, "page");
    EXPECT_EQ(asked[0].extensions, QStringList{"zoza"});
    EXPECT_EQ(asked[1].mode, FilePanel::OpenFiles);
    EXPECT_EQ(asked[2].mode, FilePanel::OpenFolder);
    EXPECT_EQ(asked[2].prompt, "Open");
}

TEST(FilePanel, WithoutResponderEveryPanelIsCancelled)
{
    // An empty responder leaves nobody to answer, which counts as a cancel. The default one is put
    // back afterwards for the tests that follow.
    FilePanel::setResponder({});
    EXPECT_TRUE(FilePanel::openFile("Open").isEmpty());
    FilePanel::setResponder(FilePanel::defaultTestResponder());
}
