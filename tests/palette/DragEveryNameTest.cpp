// Every row of every side-bar edition dragged with the mouse and dropped on
// the canvas of an empty page inserts what its insertion makes; the page of
// all of them saves, opens again and regenerates the same StoredPage.
#include "PaletteTestSupport.h"

#include "canvas/SKTCanvasDropHandler.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTTable.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "PublishedPages.h"
#include "pagefile/PreviewStaging.h"
#include "publish/PublishList.h"
#include "window/ObjectPaletteCatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

using namespace palettetest;

namespace {

bool waitsForAnotherPart(const QString &name)
{
    return !ObjectInserter::isPaletteItem(name);
}

// The items whose drop asks for files (or opens a window) before adding anything.
bool opensPanel(const QString &name)
{
    return name.startsWith(QLatin1String("zib_backgroundpattern")) || name == QLatin1String("zib_photo")
           || name == QLatin1String("zib_pdf");
}

class DragEveryName : public SideBarWindow
{
protected:
    // Drops every row the side bar offers (one menu, no panel) below what
    // the page holds so far.
    static void dropEveryRowBelowTheOthers(SKTWindowController *w, const EditionSettings &e,
                                           const QString &alreadyDropped = QString())
    {
        SKTGraphicView *canvas = w->graphicView();
        int k = 0;
        for (DragIconView *entry : w->sideBarEntries().dragIconViews()) {
            const QString name = entry->dragAndDropCodeName;
            // One menu per page; the panels are cancelled here.
            if (waitsForAnotherPart(name) || name == QLatin1String("zib_dropdownmenu") || opensPanel(name)
                || name == alreadyDropped)
                continue;
            double bottom = 0;
            for (const SKTGraphicPtr &g : w->document()->graphics())
                bottom = std::max(bottom, g->bounds().bottom());
            const QPointF canvasPoint(e.responsiveMode ? 0.5 * e.defaultSectionWidth : 40 + 30 * (k % 20), bottom + 60);
            const std::unique_ptr<QMimeData> data = dragOut(entry);
            ASSERT_TRUE(data);
            ASSERT_TRUE(dropOn(canvas, *data, (canvasPoint * canvas->zoomFactor()).toPoint())) << name.toStdString();
            ++k;
        }
    }
    // One display name per type code of the side-bar editions.
    // The rows the side bar of a new page of `edition` offers.
    QStringList offeredRows(const QString &edition)
    {
        QStringList names;
        for (const ObjectPaletteRow &row :
             ObjectPaletteCatalogue::offeredRows(useEdition(edition).editionTypeCode, QString()))
            names << row.dragAndDropCodeName;
        return names;
    }
    QList<QString> sideBarEditions()
    {
        QList<QString> out;
        QSet<QString> codes;
        for (const QString &name : DataCentre::editionDisplayNames()) {
            const EditionSettings &e = useEdition(name);
            if (e.dragAndDropEditor && !codes.contains(e.editionTypeCode)) {
                codes.insert(e.editionTypeCode);
                out << name;
            }
        }
        return out;
    }
};

// What one drop of `name` puts on an empty page (sections made for the drop aside).
int graphicsMade(const QString &name)
{
    static const QHash<QString, int> several = {
        {"zib_textfield", 2},      {"zib_emailtextfield", 2}, {"zib_paragraph", 2}, {"zib_multiplechoice", 9},
        {"zib_checkboxes", 9},     {"zib_submitbutton", 1},   {"zib_botchecker", 3}, {"zib_link", 2},
        {"zib_individual", 3},
    };
    if (name.startsWith(QLatin1String("zib_circle_markup_")) && name.endsWith(QLatin1String("_bubble")))
        return 2;
    return several.value(name, 1);
}

} // namespace

// One side-bar edition per type code, twenty in all.
constexpr int kSideBarEditions = 20;

// The twenty editions' side bars offer over three hundred rows that a drop inserts.
TEST_F(DragEveryName, TwentyTypesOfSideBarEditionWithOverThreeHundredRows)
{
    const QList<QString> editions = sideBarEditions();
    EXPECT_EQ(editions.size(), kSideBarEditions);
    int draggable = 0;
    for (const QString &edition : editions)
        for (const QString &name : offeredRows(edition))
            draggable += !waitsForAnotherPart(name);
    EXPECT_GT(draggable, 300);
}

namespace {
class DragEveryRow : public DragEveryName, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(DragEveryRow, InsertsWhatItsInsertionMakes)
{
    const QList<QString> editions = sideBarEditions();
    ASSERT_EQ(editions.size(), kSideBarEditions);
    const QString edition = editions.at(GetParam());
    SCOPED_TRACE(edition.toStdString());
    int dragged = 0;
    QStringList refusedRows;
    {
        const EditionSettings &e = useEdition(edition);
        SKTWindowController *w = makeWindow();
        SKTGraphicView *canvas = w->graphicView();
        // Inside the band where responsive pages take drops.
        const QPointF canvasPoint(e.responsiveMode ? 0.5 * e.defaultSectionWidth : 120, 80);
        const QPoint at = (canvasPoint * canvas->zoomFactor()).toPoint();
        const QList<DragIconView *> entries = w->sideBarEntries().dragIconViews();
        ASSERT_FALSE(entries.isEmpty()) << edition.toStdString();
        for (DragIconView *entry : entries) {
            const QString name = entry->dragAndDropCodeName;
            if (waitsForAnotherPart(name)) {
                refusedRows << name;
                continue;
            }
            w->document()->removeGraphicsAtIndexes([&] {
                QList<int> all;
                for (int i = 0; i < int(w->document()->graphics().size()); ++i)
                    all << i;
                return all;
            }());
            const std::unique_ptr<QMimeData> data = dragOut(entry);
            ASSERT_TRUE(data) << name.toStdString();
            if (opensPanel(name)) {
                // Its panel, cancelled here, adds nothing; a background video
                // beside every section asks for nothing at all.
                FilePanel::clearRecorded();
                dropOn(canvas, *data, at);
                EXPECT_EQ(FilePanel::recorded().size(), name.endsWith(QLatin1String("_video")) ? 0 : 1)
                    << edition.toStdString() << " " << name.toStdString();
                for (const SKTGraphicPtr &g : w->document()->graphics())
                    EXPECT_TRUE(g->isSectionOrTemplate()) << edition.toStdString() << " " << name.toStdString();
                ++dragged;
                continue;
            }
            ASSERT_TRUE(dropOn(canvas, *data, at)) << edition.toStdString() << " " << name.toStdString();
            int sections = 0;
            for (const SKTGraphicPtr &g : w->document()->graphics())
                sections += g->isSectionOrTemplate();
            const bool sectionItem = name.startsWith(QLatin1String("zib_section"));
            EXPECT_EQ(sections, e.responsiveMode || sectionItem ? 1 : 0) << edition.toStdString() << " " << name.toStdString();
            EXPECT_EQ(int(w->document()->graphics().size()) - sections, sectionItem ? 0 : graphicsMade(name))
                << edition.toStdString() << " " << name.toStdString();
            ++dragged;
        }
        windows.clear();
    }
    // Every row of the edition's catalogue was dragged or waits for another part.
    EXPECT_EQ(dragged + refusedRows.size(), offeredRows(edition).size());
    EXPECT_TRUE(Alert::recorded().isEmpty());
    for (const QString &name : refusedRows)
        EXPECT_TRUE(name == QLatin1String("zib_mother") || name == QLatin1String("zib_father")
                    || name == QLatin1String("zib_brother") || name == QLatin1String("zib_sister")
                    || name == QLatin1String("zib_sibling"))
            << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(SideBarEditions, DragEveryRow, ::testing::Range(0, kSideBarEditions));

TEST_F(DragEveryName, APageOfEveryRowSavesAndOpensTheSame)
{
    for (const char *edition : {"Pelorin Markup", "Brask"}) {
        const EditionSettings &e = useEdition(QString::fromLatin1(edition));
        SKTWindowController *w = makeWindow();
        dropEveryRowBelowTheOthers(w, e);
        ASSERT_GT(w->document()->graphics().size(), 30);
        const QString page = QStringLiteral("every");
        const QString file = page + QLatin1Char('.') + e.pageDocumentExtension;
        QDir().mkpath(docs + QStringLiteral("/again"));
        w->document()->setPageName(page);
        QString error;
        ASSERT_TRUE(w->pageSave().saveThisPage(docs + QLatin1Char('/') + file, false, &error)) << error.toStdString();

        // Opened and saved twice: the second save writes what the first read.
        QString saved = docs + QLatin1Char('/') + file;
        QByteArray previous;
        for (const char *round : {"again", "third"}) {
            SKTWindowController *again = makeWindow();
            ASSERT_TRUE(again->openPage(saved, &error)) << error.toStdString();
            EXPECT_EQ(again->document()->graphics().size(), w->document()->graphics().size()) << edition;
            again->document()->updateChangeCount(SKTDocument::ChangeType::Done);
            const QString folder = docs + QLatin1Char('/') + QLatin1String(round);
            QDir().mkpath(folder);
            saved = folder + QLatin1Char('/') + file;
            ASSERT_TRUE(PageFileSave(*again->document()).saveThisPage(saved, false, &error)) << error.toStdString();
            // The StoredPage inside the package, as unzip reads it.
            const auto stored = testsupport::run(QStringLiteral("unzip"), {"-p", saved, page + QStringLiteral(".html")});
            ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
            EXPECT_GT(stored.out.size(), 1000);
            if (!previous.isEmpty()) {
                EXPECT_EQ(stored.out.toStdString(), previous.toStdString()) << edition;
            }
            previous = stored.out;
        }
        windows.clear();
    }
}

// A Brask page holding every row of the palette, and a menu in a column of
// three, published and served: no wider than a wide or a phone-sized
// window, no script error, and nested as an HTML parser reads it.
TEST_F(DragEveryName, APublishedPageOfEveryRowFitsTheWindowAndNestsValidly)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    ZIB_REQUIRE_PROGRAM("tidy");
    ZIB_REQUIRE_PROGRAM("php");
    const EditionSettings &e = useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    const std::shared_ptr<SKTTable> columns = w->inserter()->addSection(
        {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, 60));
    ASSERT_TRUE(columns);
    columns->drawBoxModel();
    const QRectF third = QRectF(columns->grabSelectedCellRect(0, 2));
    QString menu;
    for (DragIconView *entry : w->sideBarEntries().dragIconViews())
        if (entry->objectTitle == QLatin1String("Menu"))
            menu = entry->dragAndDropCodeName;
    ASSERT_FALSE(menu.isEmpty());
    ASSERT_TRUE(dropItem(w, menu.toLatin1().constData(), third.center()));
    dropEveryRowBelowTheOthers(w, e, menu);
    ASSERT_GT(w->document()->graphics().size(), 30);

    SKTDocument *doc = w->document();
    doc->setPageName(QStringLiteral("every"));
    QString error;
    ASSERT_TRUE(PageFileSave(*doc).saveThisPage(docs + QStringLiteral("/every.") + e.pageDocumentExtension, false, &error))
        << error.toStdString();
    // Published as the Publish menu does (its upload list and FTP transfer,
    // to pyftpdlib), served by php -S, every public host refused.
    testsupport::PublishedSite served(docs + QStringLiteral("/served"));
    QString why;
    ASSERT_TRUE(served.running(&why)) << why.toStdString();
    ASSERT_TRUE(PreviewStaging::prepForPresentation(*doc, true, &error)) << error.toStdString();
    const QList<UploadItem> items = PublishList::singlePage(*doc, true, PublishEnvironment::current(), &error);
    ASSERT_FALSE(items.isEmpty()) << error.toStdString();
    ASSERT_TRUE(served.upload(items, &why)) << why.toStdString();
    const QString name = items.last().remoteFileName;
    testsupport::PublishedPage page{QStringLiteral("every"), served.folder() + u'/' + name, served.url(name)};
    // The payment button shows the payment service's own picture.
    page.services = {QStringLiteral("www.paypal.com")};
    testsupport::expectPagesFitAndNestValidly({page});
}
