// Which files lie in the received-pages folder (emptied at every start):
// inside it at any depth, never the folder itself, a neighbour whose name
// only begins the same, or a path that climbs out; nothing without a work
// folder.
#include <gtest/gtest.h>
#include "edition/EditionSettings.h"
#include "edition/ReceivedPages.h"

TEST(ReceivedPages, ContainsOnlyPathsInsideTheFolder)
{
    const EditionSettings saved = EditionSettings::shared();
    EditionSettings &e = EditionSettings::shared();
    e.tempWorkFolderPath = QStringLiteral("/tmp/zibwork");
    e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
    const struct
    {
        const char *path;
        bool inside;
    } cases[] = {
        {"/tmp/zibwork/0000Received_Pages/120126101010/page1/page1.html", true},
        {"/tmp/zibwork/0000Received_Pages/page.png", true},
        {"/tmp/zibwork//0000Received_Pages/./a/../b.html", true},
        {"/tmp/zibwork/0000Received_Pages", false},
        {"/tmp/zibwork/0000Received_Pages2/page.html", false},
        {"/tmp/zibwork/0000Received_Pages/../site/page.html", false},
        {"/tmp/zibwork/Scratch/page.html", false},
        {"/home/user/Sites/page.varudid", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReceivedPages::contains(QString::fromUtf8(c.path)), c.inside) << c.path;
    e.tempWorkFolderPath.clear();
    EXPECT_FALSE(ReceivedPages::contains(QStringLiteral("/0000Received_Pages/page.html")));
    EditionSettings::shared() = saved;
}
