// The responsive road of "Brask": a site from a template, a section of
// three columns holding a text box, a picture and a navigation bar dragged
// from the palette, published over SFTP to a loopback sshd (its host key
// confirmed once), and laid out by Chromium with every public host refused,
// without an error, side by side at 1280 px and stacked at 375 px, where the
// navigation toggle opens the menu.
#include "RoadTest.h"
#include "ChromiumPages.h"

#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTTable.h"
#include "widgets/SegmentedControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

using namespace e2e;

namespace {

QRectF box(const QJsonObject &boxes, const QString &selector, int index = 0)
{
    const QJsonArray a = boxes.value(selector).toArray().at(index).toArray();
    return a.size() == 4 ? QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble())
                         : QRectF();
}

} // namespace

using ResponsiveRoad = RoadTest;

TEST_F(ResponsiveRoad, ThreeColumnsPublishedOverSftpStackOnAPhone)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    ZIB_REQUIRE_ROOT_PEER(QStringLiteral("/usr/sbin/sshd"));
    Road road(QStringLiteral("responsive"));
    SKTWindowController *w = makeSite(road, QStringLiteral("Brask"), QStringLiteral("Brask Bakery"));
    ASSERT_NE(w, nullptr);
    road.shot(w, QStringLiteral("site-opened"));

    // The Objects tab of the side bar.
    SegmentedControl *tabs = w->sidebarSwitchSegmentedControl();
    ASSERT_NE(tabs, nullptr);
    Road::click(tabs->segment(0));

    // A three-column section below what the page holds.
    double bottom = 0;
    for (const auto &g : w->document()->graphics())
        bottom = std::max(bottom, g->bounds().bottom());
    const QPoint below = w->graphicView()->widgetRectFromCanvas(QRectF(120, bottom + 40, 1, 1)).topLeft();
    w->scrollView()->ensureVisible(below.x(), below.y(), 50, 200);
    Road::settle();
    ASSERT_TRUE(dragFromPalette(w, QStringLiteral("zib_section3"), below)) << alertTitles().join(u';').toStdString();
    std::shared_ptr<SKTTable> section;
    for (const auto &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->bounds().top() >= bottom)
            section = t;
    ASSERT_TRUE(section) << "no section was made";
    road.shot(w, QStringLiteral("section"));

    // A text box, a picture and a navigation bar, one per column.
    const QRectF s = section->bounds();
    const QStringList items{QStringLiteral("zib_textbox_body_pelorin_rich"), QStringLiteral("zib_photo"),
                            QStringLiteral("zib_navbar_fixed")};
    for (int column = 0; column < 3; ++column) {
        QRectF cell = section->grabSelectedCellRect(0, column);
        if (!s.contains(cell.center()))
            cell.translate(s.topLeft());
        const QPoint p = w->graphicView()->widgetRectFromCanvas(QRectF(cell.center(), QSizeF(1, 1))).topLeft();
        const SKTGraphicList before = w->document()->graphics();
        if (column == 1) {
            // The palette's Photo entry waits for the picture chooser; a
            // picture file dropped from the file manager goes in instead.
            const QString png = root + QStringLiteral("/Pictures/harbour.png");
            QDir().mkpath(QFileInfo(png).path());
            QImage harbour(300, 200, QImage::Format_RGB32);
            harbour.fill(QColor(0x30, 0x70, 0xA0));
            ASSERT_TRUE(harbour.save(png));
            ASSERT_TRUE(dropFiles(w->graphicView(), {png}, p)) << alertTitles().join(u';').toStdString();
            EXPECT_GT(w->document()->graphics().size(), before.size());
            continue;
        }
        ASSERT_TRUE(dragFromPalette(w, items.at(column), p))
            << items.at(column).toStdString() << " at " << cell.center().x() << "," << cell.center().y() << " in "
            << s.x() << "," << s.y() << " " << s.width() << "x" << s.height() << "; alerts "
            << alertTitles().join(u';').toStdString();
        EXPECT_GT(w->document()->graphics().size(), before.size()) << items.at(column).toStdString();
    }
    road.shot(w, QStringLiteral("three-columns"));

    // Publishing settings for the loopback sshd, then the website.
    publishpeer::SystemPeer sshd(QStringLiteral("sshd_peer.sh"), {});
    ASSERT_TRUE(sshd.running()) << sshd.errorOutput().toStdString();
    Server server;
    server.type = 1;
    server.port = sshd.port();
    server.user = sshd.user();
    server.password = sshd.password();
    server.remotePath = QStringLiteral("www");
    server.baseUrl = QStringLiteral("http://127.0.0.1:9/");
    enterPublishingSettings(road, w, server);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Alert::clearRecorded();
        bool published = false;
        ASSERT_TRUE(publish(w, QStringLiteral("Publish Website"), &published, 180000));
        road.shotAll(QStringLiteral("published"));
        EXPECT_TRUE(published) << alertTitles().join(u';').toStdString();
        // The server's key is asked about the first time only.
        EXPECT_EQ(alertTitles().count(QStringLiteral("Unknown Server Key")), run == 0 ? 1 : 0)
            << alertTitles().join(u';').toStdString();
    }

    // The published page, as Chromium lays it out.
    const QString www = sshd.home() + QStringLiteral("/www");
    const QString page = www + u'/' + QFileInfo(w->document()->fileURL()).completeBaseName() + QStringLiteral(".html");
    ASSERT_TRUE(QFileInfo::exists(page)) << filesBelow(sshd.home()).join(u',').toStdString();
    // Kept beside the pictures for review.
    QFile::remove(road.shotFolder() + QStringLiteral("/published.html"));
    QFile::copy(page, road.shotFolder() + QStringLiteral("/published.html"));
    const QString columns = QStringLiteral(".row > [class*=col-]");
    // Every public host is refused: the page runs on the libraries and
    // fonts published with it.
    for (const char *sent : {"jquery-2.2.2.min.js", "bootstrap.min.js", "bootstrap.min.css"})
        EXPECT_TRUE(QFileInfo::exists(www + u'/' + QLatin1String(sent))) << sent;
    // One browser: the page wide, then narrow before and after a click on the
    // navigation toggle, once the menu stopped unfolding.
    const QString collapse = QStringLiteral(".navbar-collapse");
    testsupport::ChromiumPage widePage(page, 1280, 800, {columns}), narrowPage(page, 375, 667);
    QJsonObject beforeClick, afterClick;
    beforeClick.insert(QStringLiteral("boxes"), QJsonArray{columns, collapse});
    afterClick.insert(QStringLiteral("click"), QStringLiteral(".navbar-toggle"));
    afterClick.insert(QStringLiteral("waitFor"),
                      QStringLiteral("document.querySelector('.navbar-collapse.in') && !document.querySelector('.collapsing')"));
    afterClick.insert(QStringLiteral("boxes"), QJsonArray{columns, collapse});
    narrowPage.steps = QJsonArray{beforeClick, afterClick};
    QString why;
    const auto laid = testsupport::loadInChromium({widePage, narrowPage}, &why);
    ASSERT_EQ(laid.size(), 2) << why.toStdString();
    for (const testsupport::ChromiumPageResult &load : laid)
        for (const QString &error : load.errors)
            if (!error.startsWith(QLatin1String("console.log")))
                ADD_FAILURE() << error.toStdString();
    const QJsonObject wideBoxes = laid.at(0).boxes;
    const QJsonArray wideCols = wideBoxes.value(columns).toArray();
    ASSERT_GE(wideCols.size(), 3) << QJsonDocument(wideBoxes).toJson().toStdString();
    const QJsonArray narrow = laid.at(1).steps;
    ASSERT_EQ(narrow.size(), 2) << QJsonDocument(narrow).toJson().toStdString();
    const QJsonObject before = narrow.at(0).toObject().value(QStringLiteral("boxes")).toObject();
    const QJsonObject after = narrow.at(1).toObject().value(QStringLiteral("boxes")).toObject();
    // The last three columns are ours: side by side wide, stacked narrow.
    const int n = int(wideCols.size());
    for (int i = n - 2; i < n; ++i) {
        const QRectF left = box(wideBoxes, columns, i - 1), right = box(wideBoxes, columns, i);
        EXPECT_DOUBLE_EQ(left.top(), right.top()) << i;
        EXPECT_LT(left.left(), right.left()) << i;
        const QRectF upper = box(before, columns, i - 1), lower = box(before, columns, i);
        EXPECT_DOUBLE_EQ(upper.left(), lower.left()) << i;
        EXPECT_LE(upper.bottom(), lower.top() + 0.5) << i;
    }
    EXPECT_TRUE(narrow.at(1).toObject().value(QStringLiteral("clicked")).toBool()) << "no navigation toggle at 375 px";
    EXPECT_LT(box(before, collapse).height(), 1.0);
    EXPECT_GT(box(after, collapse).height(), 20.0) << QJsonDocument(narrow).toJson().toStdString();
    EXPECT_TRUE(narrow.at(1).toObject().value(QStringLiteral("waited")).toBool())
        << "waited for the menu to unfold: " << QJsonDocument(narrow).toJson().toStdString();
}
