// The canvas against the published page. Every bundled template page of the
// web designer and of a responsive edition, and a page with one object of
// each kind, is drawn on a real canvas offscreen and published; one headless
// Chromium loads all the published pages. At probe points of each object the
// two must agree: the fill in the padding, the border, ink where the text is,
// and each text box's lines with the same first word.
#include "CanvasFixture.h"

#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "insertion/ObjectInserter.h"
#include "model/FreeObjectDefaults.h"
#include "model/SKTCircle.h"
#include "model/SKTDrawing.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"
#include "model/myTextView.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/UndoManager.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <iostream>
#include <optional>
#include <typeinfo>

namespace {

// Carries one page from addPage() to compareAll(). It holds copies, not pointers into the
// document, because the documents are gone by the time the browser's results are read.
struct PageUnderTest
{
    QString name;             // for messages
    bool responsive = false;
    QString html;             // the published page
    QString png;              // where Chromium puts its shot
    QImage canvas;            // the canvas grabbed offscreen
    // In whole pixels, with the height capped in addPage(). The canvas is grabbed at this size and
    // the browser is given the same one.
    QSize size;
    // What the canvas holds, read before the document goes.
    struct Box
    {
        QString text;         // simplified
        QRectF bounds;
        QRectF textRect;      // where the canvas lays the text
        // Left empty for table cells, whose compareLines is false.
        QStringList firstWords;
        // True only where the fill is opaque. A translucent box still has its colour in fill, but
        // no pixel is expected to show exactly that colour.
        bool filled = false;
        QColor fill;
        bool solidBorder = false;
        int borderWidth = 0;
        QColor border;
        int padding = 0;
        bool compareLines = true; // cells: fill and ink only
    };
    QList<Box> boxes;
    // Pictures (their mean colour) and shapes (the fill most of their
    // middle shows) inside them.
    struct Area
    {
        QString what;
        QRectF bounds;
        // Set for shapes and unset for pictures; compareAll() chooses between the most frequent
        // colour and the mean by it.
        std::optional<QColor> fill{};
        // Shapes: the outline is published too (the box's corners stay the
        // page's), and a circle's border lies inside its box.
        bool outlined = false;
        // Set only for a circle with a solid border at least 4 wide, the case in which the border
        // is probed.
        std::optional<QColor> ovalBorder{};
        int borderWidth = 0;
    };
    QList<Area> areas;
};

// Text from the model and text from the page both pass through here, so that a box can be found on
// the page by comparing strings. Separators and line breaks become spaces, runs of spaces become
// one, and the ends are trimmed.
QString simplified(const QString &s)
{
    QString t = s;
    t.replace(QChar(0x2028), QLatin1Char(' '));
    t.replace(QChar(0x2029), QLatin1Char(' '));
    return t.simplified();
}

// The first word of every line the canvas lays out, as it draws the text; a
// line that goes on with a word broken at the side names that whole word.
QStringList canvasFirstWords(const SKTText &text, double width)
{
    QTextDocument doc;
    SKTTextLayout::fillDocument(doc, text);
    // The width decides where lines wrap. Asking for the size afterwards makes the document lay
    // itself out, and the lines read below exist only once that is done.
    doc.setTextWidth(width);
    (void)doc.size();
    QStringList words;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString all = block.text();
            // A line that begins inside a word walks back to the word's start. If "Harbourlight"
            // breaks after four letters, the second line starts at 4, walks back to 0 and reports
            // "Harbourlight" again. A line that begins after a space stays where it is.
            int start = line.textStart();
            while (start > 0 && !all.at(start - 1).isSpace())
                --start;
            // Lines holding nothing but spaces are left out. The word is then cut from the whole
            // block, not from the line, so a line that holds just the front half of a broken word
            // still names all of it.
            const QString part = all.mid(start, line.textStart() + line.textLength() - start).simplified();
            if (!part.isEmpty())
                words << all.mid(start).simplified().section(QLatin1Char(' '), 0, 0);
        }
    }
    return words;
}

// The outline a box is drawn with; pages read back carry "(null)" for none.
QString shapeOf(const SKTText &text)
{
    return text.bubbleShape() == QLatin1String("(null)") ? QString() : text.bubbleShape();
}

// The channels are judged one by one, and alpha is ignored. 4682B4 against 4080B0 differs by 6, 2
// and 4 and passes at the default of 10; a difference of 11 in one channel alone fails.
bool close(QRgb a, QRgb b, int tolerance = 10)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string hex(QRgb c)
{
    return QColor(c).name().toStdString();
}

// The colour most pixels of the area have (text ink is the minority).
QRgb dominant(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> count;
    // Clipped to the image, because pixel() may not be called outside it. An area wholly outside
    // counts nothing and comes back as black.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++count[image.pixel(x, y) & 0xF8F8F8u];
    QRgb best = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best | 0xFF000000u;
}

// Averages each channel on its own and cuts off the fraction. The count is at least 1, so an area
// outside the image gives black instead of a division by zero.
QRgb mean(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    double red = 0, green = 0, blue = 0;
    const double n = std::max<qint64>(1, qint64(r.width()) * r.height());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
        }
    return qRgb(int(red / n), int(green / n), int(blue / n));
}

// Each test calls startBrowser(), then a helper that fills m_pages through addPage(), then
// compareAll(). The helpers share the temporary folder, where the pages, the shots and the probe's
// results are written.
class CanvasAgainstBrowser : public ::testing::Test
{
protected:
    // Done once, before anything is measured: with a fallback font the canvas would break its
    // lines in other places than the page.
    static void SetUpTestSuite() { FontActivation::activateFontsInFolder(Bundle::resourcePath() + "/fonts"); }
    void SetUp() override
    {
        // The settings and the display name belong to the whole process. This copy is what
        // TearDown() puts back, and useEdition() also starts from it.
        m_saved = EditionSettings::shared();
        m_name = Bundle::displayName();
        UserDefaults::standard().setBool(false, QStringLiteral("drawGridFlag"));
    }
    void TearDown() override
    {
        // A test that stops before compareAll() leaves the probe waiting for its job. After
        // compareAll() it has ended already, and nothing is left to do here.
        if (m_probe && m_probe->state() != QProcess::NotRunning) {
            // No job: the probe closes its browser and ends.
            m_probe->closeWriteChannel();
            m_probe->waitForFinished(testsupport::scaledMs(30000));
        }
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(m_name);
    }

    // Chromium starts while the canvas draws and publishes the pages;
    // compareAll() hands it the job.
    void startBrowser()
    {
        m_probe = std::make_unique<QProcess>();
        // The last argument is the file from which compareAll() reads the results. The job itself
        // is written to the process's standard input.
        m_probe->start(testsupport::systemPython(),
                       {testsupport::fixturePath(QStringLiteral("../peers/chromium_probe.py")), QStringLiteral("-"),
                        m_temp.path() + "/out.json"});
    }

    void useEdition(const QString &name)
    {
        // Starts from the saved settings, so that nothing set for an earlier edition stays. The
        // name must be in place before the edition's setups run, and the folders and the zoom are
        // set after them so that these values win.
        EditionSettings::shared() = m_saved;
        Bundle::setDisplayName(name);
        DataCentre::runAppSpecificSetups();
        EditionSettings &s = EditionSettings::shared();
        s.tempWorkFolderPath = m_temp.path() + "/work";
        s.receivedPagesFolderName = "0000Received_Pages";
        s.tempSavePath = s.tempWorkFolderPath + "/0000Received_Pages/tempSave000000";
        // At a zoom of 1, one canvas unit is one pixel of the grab, which the probe points below
        // count on.
        s.currentZoomFactor = 1.0f;
        QDir().mkpath(s.tempSavePath);
        QDir().mkpath(s.tempWorkFolderPath + "/tempFiles");
    }

    // Draws the page on a real canvas and publishes it into its own folder.
    void addPage(SKTDocument &doc, const QString &name)
    {
        PageUnderTest page;
        page.name = name;
        page.responsive = EditionSettings::shared().responsiveMode;
        const QSizeF canvasSize = doc.canvasSize();
        // Sizes round up, so that a fraction of a pixel at the edge is kept, and the height stops
        // at 2000. A canvas of 959.2 x 3200 gives a picture of 960 x 2000.
        page.size = QSize(int(std::ceil(canvasSize.width())), int(std::ceil(std::min(canvasSize.height(), 2000.0))));

        {
            // The block ends the editor's life before the page is published. Locals go in reverse
            // order, so the scroll view is destroyed before the editor, the grid, the selection
            // and the host it was set up with.
            RecordingHost host;
            SKTSelection selection;
            SKTGrid grid;
            SKTCanvasEditor editor;
            editor.setHost(&host);
            host.editor = &editor;
            editor.setSelection(&selection);
            editor.setDocument(&doc);
            editor.setGrid(&grid);
            SKTZoomingScrollView scroll;
            scroll.setHost(&host);
            auto *view = new SKTGraphicView(&editor);
            scroll.setGraphicView(view);
            view->setCanvasSize(QSizeF(page.size));
            // White here and FFFFFF in the generator's inputs must stay the same: the ink and
            // corner checks take white as the ground wherever an object has no fill of its own.
            view->setPageColor(Qt::white);
            view->setPageColorHexString(QStringLiteral("FFFFFF"));
            // The browser's shot is converted to this format too, so pixel() gives comparable
            // opaque values for both.
            page.canvas = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The document belongs to the caller and outlives this editor, so the editor lets go
            // of it first.
            editor.setDocument(nullptr);
        }

        // Collects only what can be compared by upright rectangles. Objects that do not qualify
        // are passed over without a failure, so a new kind of object is not checked until a branch
        // here takes it in.
        for (const SKTGraphicPtr &g : doc.graphics()) {
            // A turned object does not fill its upright bounds, and a responsive page may move
            // things, so neither is recorded as an area. The type's name serves for messages
            // alone.
            if (!page.responsive && g->rotationAngle() == 0
                && (dynamic_cast<SKTImage *>(g.get()) || dynamic_cast<SKTRectangle *>(g.get())
                    || dynamic_cast<SKTCircle *>(g.get())))
                page.areas << PageUnderTest::Area{QString::fromUtf8(typeid(*g).name()), g->bounds()};
            if (auto *table = dynamic_cast<SKTTable *>(g.get()); table && !page.responsive) {
                // A fixed page publishes each cell as a box of its own.
                for (const myTextViewPtr &cell : table->cellHelperArray()) {
                    PageUnderTest::Box box;
                    box.text = simplified(cell->text());
                    // A box is found on the page by its text, so an empty cell could not be
                    // matched.
                    if (box.text.isEmpty())
                        continue;
                    box.bounds = QRectF(table->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot()));
                    box.textRect = box.bounds;
                    box.compareLines = false;
                    if (const auto fill = SKTTextLayout::colorOfHex(cell->backgroundHexColorString())) {
                        // A table that is partly transparent mixes the cell's colour with the
                        // ground, so its fill is not held to the stored value.
                        box.filled = table->opacity() >= 1;
                        box.fill = *fill;
                    }
                    page.boxes << box;
                }
            }
            auto *text = dynamic_cast<SKTText *>(g.get());
            // A text box with an outline is compared as a shape, by colour, and is turned away
            // from the text checks further down. It must be opaque, upright and no form field,
            // since its fill is compared with the stored colour.
            if (text && !page.responsive && !shapeOf(*text).isEmpty() && text->formType().isEmpty()
                && text->rotationAngle() == 0 && text->opacity() >= 1) {
                if (const auto fill = SKTTextLayout::colorOfHex(text->backgroundHexColorString())) {
                    PageUnderTest::Area area{"shape " + text->bubbleShape(), text->bounds(), *fill};
                    // A rectangle fills its corners, so the check that the corners stay white is
                    // not for it.
                    area.outlined = text->bubbleShape() != QLatin1String("rectangle");
                    // At a width of 4 the probe in the middle of the border has about 2 pixels of
                    // border on either side; a thinner line would leave mostly blended pixels
                    // there.
                    if (text->bubbleShape() == QLatin1String("circle") && text->borderStyle() == QLatin1String("solid")
                        && text->borderWidth() >= 4)
                        if (const auto border = SKTTextLayout::colorOfHex(text->borderHexColorString())) {
                            area.ovalBorder = *border;
                            area.borderWidth = text->borderWidth();
                        }
                    page.areas << area;
                }
            }
            if (!text || SKTTextLayout::isBlankText(text->textString()) || !text->formType().isEmpty()
                || !shapeOf(*text).isEmpty() || text->rotationAngle() != 0)
                continue;
            PageUnderTest::Box box;
            box.text = simplified(text->textString());
            // The two kinds of page use different rectangles. Both values must come from the same
            // kind: the first places the box, and the width of the second decides where the canvas
            // wraps the lines that are compared with the page's.
            box.bounds = page.responsive ? text->noMarginRect() : text->bounds();
            box.textRect = page.responsive ? text->contentRect() : text->publishedTextRect();
            box.firstWords = canvasFirstWords(*text, box.textRect.width());
            if (const auto fill = SKTTextLayout::colorOfHex(text->backgroundHexColorString())) {
                // On a responsive page the background has an opacity of its own, and both must be
                // full before the pixels can equal the stored colour.
                box.filled = text->opacity() >= 1 && (!page.responsive || text->backgroundOpacity() >= 1);
                box.fill = *fill;
            }
            box.solidBorder = text->borderStyle() == QLatin1String("solid") && text->opacity() >= 1;
            // The width counts for every stroked style, because it keeps the fill probe clear of
            // the border. The colour is probed for solid borders only: the probe point could fall
            // in the gap of a dashed one.
            box.borderWidth = SKTDrawing::isStrokedBorderStyle(text->borderStyle()) ? text->borderWidth() : 0;
            box.border = DataCentre::colorWithHexString(text->borderHexColorString());
            box.padding = page.responsive ? 0 : SKTTextLayout::publishedPadding(text->textString(), box.bounds.height());
            page.boxes << box;
        }

        // Folders are numbered by the pages kept so far. A page dropped below as a repeat does not
        // raise the number, so the next page is written to the same folder.
        const QString folder = m_temp.path() + "/pages/" + QString::number(m_pages.size());
        QDir().mkpath(folder);
        if (page.responsive) {
            EXPECT_TRUE(testsupport::copyWebLibraries(folder));
        }
        doc.setTempSavePathLocal(folder);
        doc.setPageFileExtension(QStringLiteral("html"));
        GeneratorInputs in;
        in.internetConnection = false;
        in.preparingPresentationFlag = true;
        in.pageColorHexString = QStringLiteral("FFFFFF");
        in.cleanUpPageFolder = false;
        const QString html = PageGenerator::generateSourceCode(doc, QStringLiteral("page"), true, true, in);
        // One check per distinct page: bundled templates repeat across categories.
        const QByteArray digest = QCryptographicHash::hash(html.toUtf8(), QCryptographicHash::Sha1);
        // The digest covers the published HTML and not the name, so of several equal pages the
        // first one gives the name used in messages. The canvas picture of a repeat is dropped
        // with it.
        if (m_seen.contains(digest))
            return;
        m_seen.insert(digest);
        page.html = folder + "/page.html";
        page.png = folder + "/page-chromium.png";
        ASSERT_TRUE(testsupport::writeFile(page.html, html.toUtf8()));
        page.canvas.save(folder + "/page-canvas.png");
        m_pages << page;
    }

    void addTemplatesOf(const QString &edition)
    {
        useEdition(edition);
        const EditionSettings &s = EditionSettings::shared();
        const QString root = Bundle::resourcePath() + '/' + s.templateFolderName;
        QStringList files;
        QDirIterator it(root, {"*." + s.pageDocumentExtension}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // A folder is listed in no fixed order; sorting gives the same page order, and so the same
        // folder numbers, on each run.
        files.sort();
        // Without this, a wrong folder or extension would leave the loop with nothing to load.
        ASSERT_FALSE(files.isEmpty()) << root.toStdString();
        for (const QString &file : files) {
            SKTDocument doc;
            QString error;
            ASSERT_TRUE(PageFileRead(doc).readFromURL(file, &error)) << file.toStdString() << ": " << error.toStdString();
            // The name is the path below the root; the 1 skips the slash. With a root of "/r/T",
            // the file "/r/T/a/b.x" becomes "a/b.x".
            addPage(doc, file.mid(root.size() + 1));
        }
    }

    // Loads every page in one Chromium and checks each box of each page.
    void compareAll(bool withPictures)
    {
        // The pages go out in the order of m_pages, and the results are matched to them by index,
        // which is why the two counts must be equal below.
        QJsonArray jobPages;
        for (const PageUnderTest &p : m_pages)
            jobPages.append(QJsonObject{{"file", p.html}, {"width", p.size.width()}, {"height", p.size.height()},
                                        {"png", p.png}});
        const QString out = m_temp.path() + "/out.json";
        ASSERT_TRUE(m_probe) << "startBrowser() was not called";
        ASSERT_TRUE(m_probe->waitForStarted(testsupport::scaledMs(10000))) << "chromium_probe.py did not start";
        m_probe->write(QJsonDocument(QJsonObject{{"pages", jobPages}}).toJson());
        // Closing the channel marks the end of the job; a reader waiting for the end of its input
        // would otherwise never go on.
        m_probe->closeWriteChannel();
        const int limit = testsupport::scaledMs(120000);
        const bool finished = m_probe->waitForFinished(limit);
        // On a timeout the process is killed before the ASSERT leaves this function.
        if (!finished)
            m_probe->kill();
        ASSERT_TRUE(finished) << "chromium_probe.py did not finish " << m_pages.size() << " pages within " << limit / 1000 << " s";
        // An exit code means something only after a normal exit, so a crash is turned into -1 and
        // fails the check for 0.
        const int exitCode = m_probe->exitStatus() == QProcess::NormalExit ? m_probe->exitCode() : -1;
        ASSERT_EQ(exitCode, 0) << m_probe->readAllStandardError().toStdString();
        // A missing or damaged result file turns into an empty array, which the size check on the
        // next line reports.
        const QJsonArray results = QJsonDocument::fromJson(testsupport::readFile(out)).object().value("pages").toArray();
        ASSERT_EQ(results.size(), m_pages.size());

        int boxesChecked = 0, areasChecked = 0;
        for (int i = 0; i < m_pages.size(); ++i) {
            const PageUnderTest &page = m_pages.at(i);
            const QImage browser = QImage(page.png).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(browser.isNull()) << page.name.toStdString();
            const QJsonArray elements = results.at(i).toObject().value("elements").toArray();
            QList<QPointF> offsets; // where the page puts the canvas's origin
            for (const PageUnderTest::Box &box : page.boxes) {
                // The published element holding the same text, alone.
                QJsonObject match;
                // The text must occur exactly once. If two elements both read "Read more", nothing
                // tells which belongs to this box, so the box is noted on standard error and
                // skipped. The count at the end makes sure that not every box went this way.
                int found = 0;
                for (const QJsonValue &v : elements) {
                    const QJsonObject e = v.toObject();
                    if (simplified(e.value("text").toString()) == box.text) {
                        ++found;
                        match = e;
                    }
                }
                if (found != 1) {
                    std::cerr << page.name.toStdString() << ": \"" << box.text.toStdString() << "\" found " << found
                              << " of " << elements.size() << "\n";
                    continue;
                }
                ++boxesChecked;
                const std::string where = page.name.toStdString() + " \"" + box.text.left(30).toStdString() + "\"";
                const QJsonArray r = match.value("rect").toArray();
                const QRectF element(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
                // With the box at (20, 20) on the canvas and its element at (28, 20) on the page,
                // the offset is (8, 0). The first one found also places the pictures and shapes
                // further down.
                offsets << element.topLeft() - box.bounds.topLeft();
                // Where a point of the canvas box falls in the browser's box.
                auto inBrowser = [&](const QPointF &canvasPoint) {
                    // Keeps the distance from the box's top left corner: for the same two corners,
                    // the canvas point (22, 65) is looked up at (30, 65) in the browser's shot.
                    return (canvasPoint - box.bounds.topLeft() + element.topLeft()).toPoint();
                };
                auto pixels = [&](const QPointF &canvasPoint) {
                    const QPoint b = inBrowser(canvasPoint);
                    const QPoint c = canvasPoint.toPoint();
                    // The point must lie in both pictures before either is read. Otherwise both
                    // colours are 0 and would agree, so callers have to look at the first value.
                    const bool inside = page.canvas.rect().contains(c) && browser.rect().contains(b);
                    return std::make_tuple(inside, inside ? page.canvas.pixel(c) : 0u, inside ? browser.pixel(b) : 0u);
                };

                // The fill: the colour that covers most of the box on both.
                if (box.filled) {
                    // Steps over the border and 2 more pixels of blended edge. A box of 360 x 90
                    // with a border of 4 is judged on its inner 348 x 78.
                    const double inset = box.borderWidth + 2;
                    const QRect onCanvas = box.bounds.adjusted(inset, inset, -inset, -inset).toAlignedRect();
                    const QRect onPage = element.adjusted(inset, inset, -inset, -inset).toAlignedRect();
                    const QRgb canvas = dominant(page.canvas, onCanvas), chromium = dominant(browser, onPage);
                    EXPECT_TRUE(close(canvas, chromium)) << where << " fill: canvas " << hex(canvas) << " page " << hex(chromium);
                    // The canvas is also held to the stored colour, since canvas and page could
                    // agree on a wrong one.
                    EXPECT_TRUE(close(canvas, box.fill.rgb())) << where << " fill: canvas " << hex(canvas) << " wanted "
                                                                << hex(box.fill.rgb());
                }
                // The border, in the middle of its width.
                if (box.solidBorder && box.borderWidth >= 2) {
                    // Halfway down the left side, clear of rounded corners. For a box at (20, 20)
                    // of 360 x 90 with a border of 4, this is the point (22, 65).
                    const QPointF p(box.bounds.left() + box.borderWidth / 2.0, box.bounds.center().y());
                    const auto [inside, canvas, chromium] = pixels(p);
                    if (inside) {
                        EXPECT_TRUE(close(canvas, chromium, 24)) << where << " border: canvas " << hex(canvas) << " page " << hex(chromium);
                    }
                }

                // The lines: same count, same first words, where the box is as wide.
                const QJsonArray lines = match.value("lines").toArray();
                EXPECT_FALSE(lines.isEmpty()) << where << " shows no text on the page";
                QStringList published;
                for (const QJsonValue &l : lines)
                    published << l.toObject().value("first").toString();
                // A responsive page may give the box another width: its lines
                // are compared where the page keeps the canvas's width.
                const bool sameWidth = std::abs(element.width() - box.bounds.width()) <= 1;
                if (sameWidth && box.compareLines) {
                    // Comparing the lists checks the number of lines and their order as well as
                    // the words.
                    EXPECT_EQ(box.firstWords, published) << where << "\n canvas: " << box.firstWords.join(" | ").toStdString()
                                                         << "\n page:   " << published.join(" | ").toStdString();
                }

                // Ink on the canvas where the page shows the first line.
                if (sameWidth && !lines.isEmpty()) {
                    const QJsonObject first = lines.at(0).toObject();
                    // The way back from inBrowser(): a position on the page is turned into one on
                    // the canvas.
                    const QPointF topLeft =
                        QPointF(first.value("left").toDouble(), first.value("top").toDouble()) - element.topLeft() + box.bounds.topLeft();
                    const QRect band = QRectF(topLeft, QSizeF(first.value("right").toDouble() - first.value("left").toDouble(),
                                                              first.value("bottom").toDouble() - first.value("top").toDouble()))
                                           .toAlignedRect()
                                           .intersected(page.canvas.rect());
                    // A box that is not counted as filled is judged against the white of the page.
                    const QRgb ground = box.filled ? box.fill.rgb() : qRgb(255, 255, 255);
                    int ink = 0;
                    for (int y = band.top(); y <= band.bottom(); ++y)
                        for (int x = band.left(); x <= band.right(); ++x)
                            if (!close(page.canvas.pixel(x, y), ground, 60))
                                ++ink;
                    // More than one pixel in fifty must differ from the ground: a first line of
                    // 300 x 20 needs over 120. A band that lies wholly outside the grab is empty,
                    // and 0 is not greater than 0, so that fails too.
                    EXPECT_GT(ink, band.width() * band.height() / 50) << where << " no ink on the canvas at the first line";
                }
            }
            // Pictures and shapes: the same colours inside them.
            const QPointF offset = offsets.isEmpty() ? QPointF() : offsets.first();
            for (const PageUnderTest::Area &area : page.areas) {
                // The middle half of the object, away from its border and outline. A circle box of
                // 160 x 100 at (560, 200) is judged on 80 x 50 at (600, 225). The corners of that
                // part still lie inside the ellipse: (40/80)² + (25/50)² = 0.5, below 1.
                const QRectF inner = area.bounds.adjusted(area.bounds.width() / 4, area.bounds.height() / 4,
                                                          -area.bounds.width() / 4, -area.bounds.height() / 4);
                // A shape has one colour with text over it, so the most frequent colour finds the
                // fill. A picture may have no leading colour, so its mean is compared.
                const QRgb canvas = area.fill ? dominant(page.canvas, inner.toAlignedRect()) : mean(page.canvas, inner.toAlignedRect());
                const QRgb chromium = area.fill ? dominant(browser, inner.translated(offset).toAlignedRect())
                                                : mean(browser, inner.translated(offset).toAlignedRect());
                if (area.fill) {
                    EXPECT_TRUE(close(canvas, area.fill->rgb())) << page.name.toStdString() << " " << area.what.toStdString()
                                                                 << ": canvas " << hex(canvas) << " wanted " << hex(area.fill->rgb());
                }
                EXPECT_TRUE(close(canvas, chromium, 24)) << page.name.toStdString() << " " << area.what.toStdString()
                                                         << ": canvas " << hex(canvas) << " page " << hex(chromium);
                if (area.outlined) {
                    // The corners of the box lie outside the outline on both.
                    const QRectF corner(area.bounds.topLeft() + QPointF(1, 1), QSizeF(4, 4));
                    const QRgb onCanvas = dominant(page.canvas, corner.toAlignedRect());
                    const QRgb onPage = dominant(browser, corner.translated(offset).toAlignedRect());
                    EXPECT_TRUE(close(onCanvas, qRgb(255, 255, 255)) && close(onPage, qRgb(255, 255, 255)))
                        << page.name.toStdString() << " " << area.what.toStdString() << " corner: canvas " << hex(onCanvas)
                        << " page " << hex(onPage);
                }
                if (area.ovalBorder) {
                    // Middle of the border at the oval's leftmost point, where it touches the box:
                    // for x 560 and a border of 6 this is x 563.
                    const QPointF left(area.bounds.left() + area.borderWidth / 2.0, area.bounds.center().y());
                    const QRgb onCanvas = page.canvas.pixel(left.toPoint());
                    const QRgb onPage = browser.pixel((left + offset).toPoint());
                    EXPECT_TRUE(close(onCanvas, area.ovalBorder->rgb(), 24) && close(onPage, area.ovalBorder->rgb(), 24))
                        << page.name.toStdString() << " " << area.what.toStdString() << " border: canvas " << hex(onCanvas)
                        << " page " << hex(onPage) << " wanted " << hex(area.ovalBorder->rgb());
                }
                ++areasChecked;
            }
        }
        // Boxes without a unique match are skipped, so a run that compared nothing would otherwise
        // pass.
        EXPECT_GT(boxesChecked, 0);
        // addPage() records areas for fixed pages only, so tests of responsive pages pass false.
        if (withPictures) {
            EXPECT_GT(areasChecked, 0);
        }
    }

    // One text box of each look, a table with filled cells and a picture.
    void addPageOfEachKind()
    {
        useEdition(QStringLiteral("HTML Zib Pro"));
        SKTDocument doc;
        doc.setPageName(QStringLiteral("EachKind"));
        doc.setPageFileExtension(QStringLiteral("html"));
        // The defaults go in before the caller sets its own values, so the caller's win. Each
        // object is inserted at index 0, which puts the newest first in the document's list.
        auto add = [&](const SKTGraphicPtr &g) {
            giveFreeObjectDefaults(*g, QStringLiteral("EachKind"));
            g->setGalleryNumber(SKTNone);
            doc.insertGraphic(g, 0);
        };
        auto text = [&](const QRectF &bounds, const QString &words) {
            auto t = std::make_shared<SKTText>();
            add(t);
            t->setTextType(QStringLiteral("Text"));
            t->setBounds(bounds);
            t->setTextString(words);
            t->setFontFamily(QStringLiteral("Lato"));
            t->setFontSize(18);
            t->setLineSpacing(1.2f);
            // The colour is kept twice, as a colour and as a hex string, and the two are given the
            // same value here and wherever a box below changes them.
            t->setFontColor(Qt::black);
            t->setTextHexColorString(QStringLiteral("000000"));
            t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
            t->setBorderHexColorString(QStringLiteral("000000"));
            t->setBackgroundOpacity(1.0);
            t->setOpacity(1.0);
            t->setFormType(QStringLiteral(""));
            t->setSelectable(true);
            return t;
        };
        // This box takes the fill, border and line checks together. Its corner radius of 12 stays
        // clear of the border probe, which is halfway down the side.
        auto banner = text(QRectF(20, 20, 360, 90), QStringLiteral("Fresh bread every morning from our wood oven"));
        banner->setBackgroundHexColorString(QStringLiteral("4682B4"));
        banner->setTextHexColorString(QStringLiteral("FFFFFF"));
        banner->setFontColor(Qt::white);
        banner->setBorderStyle(QStringLiteral("solid"));
        banner->setBorderWidth(4);
        banner->setBorderHexColorString(QStringLiteral("8B0000"));
        banner->setBorderColor(QColor(0x8B, 0, 0));
        banner->setCornerRadius(12);
        auto quiet = text(QRectF(420, 20, 300, 140),
                          QStringLiteral("Opening hours are seven until three on weekdays and eight until one at weekends."));
        quiet->setBorderStyle(QStringLiteral("none"));
        // Its border of 2 widens the inset of the fill probe to 4, but the dashes themselves are
        // not probed for colour.
        auto dashed = text(QRectF(20, 160, 260, 70), QStringLiteral("Order cakes two days ahead"));
        dashed->setBackgroundHexColorString(QStringLiteral("FFE4B5"));
        dashed->setBorderStyle(QStringLiteral("dashed"));
        dashed->setBorderWidth(2);
        auto faint = text(QRectF(300, 200, 220, 60), QStringLiteral("Half seen"));
        faint->setBackgroundHexColorString(QStringLiteral("228B22"));
        // At half opacity the stored colours no longer show as they are, so this box is compared
        // by its lines and its ink alone.
        faint->setOpacity(0.5);

        // A word wider than its box breaks at the side on both.
        text(QRectF(20, 440, 220, 120),
             QStringLiteral("Harbourlight Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaft"));

        auto shape = text(QRectF(560, 200, 160, 100), QStringLiteral("Sale"));
        shape->setBubbleShape(QStringLiteral("circle"));
        shape->setShapeFlag(1);
        shape->setBackgroundHexColorString(QStringLiteral("9370DB"));
        shape->setBorderStyle(QStringLiteral("solid"));
        // Wide enough, at 6, for addPage() to record the circle's border as well as its fill.
        shape->setBorderWidth(6);
        shape->setBorderHexColorString(QStringLiteral("006400"));
        shape->setBorderColor(QColor(0, 0x64, 0));
        auto star = text(QRectF(560, 320, 120, 120), QStringLiteral("New"));
        star->setBubbleShape(QStringLiteral("star"));
        star->setShapeFlag(1);
        star->setBackgroundHexColorString(QStringLiteral("FFA500"));
        star->setBorderStyle(QStringLiteral("solid"));
        star->setBorderWidth(2);

        auto table = std::make_shared<SKTTable>();
        add(table);
        table->setGridType(QStringLiteral("table"));
        table->setNumOfRows(2);
        table->setNumOfColumns(2);
        myTextViewList cells;
        // Picked by row * 2 + column: the cell in row 1, column 0 takes index 2, "F08080", and
        // reads "Cell B 1".
        const QStringList fills = {"FFD700", "87CEEB", "F08080", "98FB98"};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                auto cell = std::make_shared<myTextView>();
                cell->setRowSpot(r);
                cell->setColumnSpot(c);
                cell->setWidth(140);
                cell->setHeight(60);
                cell->setText(QStringLiteral("Cell %1 %2").arg(QChar('A' + r)).arg(c + 1));
                cell->setBackgroundHexColorString(fills.at(r * 2 + c));
                cell->setFamilyName(QStringLiteral("Lato"));
                cell->setLineSpacing(1.2f);
                // The last cell was never given a size, a colour or an
                // alignment: it shows as the others do, on both.
                if (r * 2 + c < 3) {
                    cell->setFontSize(16);
                    cell->setTextColorString(QStringLiteral("000000"));
                    cell->setTextHexColorString(QStringLiteral("000000"));
                    cell->setTextAlignment(QStringLiteral("left"));
                }
                cells.append(cell);
            }
        table->setCellHelperArray(cells);
        // Two columns of 140 and two rows of 60 make exactly this 280 x 120.
        table->setBounds(QRectF(20, 300, 280, 120));

        auto image = std::make_shared<SKTImage>();
        add(image);
        QImage pixels(120, 80, QImage::Format_RGB32);
        // One flat colour, at the size the object has on the page, so that the mean does not
        // depend on how either side scales a picture.
        pixels.fill(QColor(0xC0, 0x30, 0x60));
        image->setInputImage(pixels);
        image->set_contents(pixels);
        image->setBounds(QRectF(340, 300, 120, 80));
        image->setImageName(QStringLiteral("image1"));
        image->setImageType(QStringLiteral("PNG"));
        image->setOpacity(1.0);

        // Saved and read back, as a user would reopen the page.
        const QString archive = m_temp.path() + "/EachKind." + EditionSettings::shared().pageDocumentExtension;
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(archive, false, &error)) << error.toStdString();
        SKTDocument reread;
        ASSERT_TRUE(PageFileRead(reread).readFromURL(archive, &error)) << error.toStdString();
        // An object lost in saving or reading is caught here; afterwards nothing would look for
        // it.
        ASSERT_EQ(reread.graphics().size(), doc.graphics().size());
        addPage(reread, QStringLiteral("one of each kind"));
    }

    // A responsive page made as a user makes one from the palette: a
    // navigation bar, a section of two columns with a text box in each, a
    // text carousel and a collapsible panel.
    void addResponsivePageOfEachKind()
    {
        useEdition(QStringLiteral("Brask"));
        SKTDocument doc;
        const QString name = QStringLiteral("EachKindR");
        doc.setPageName(name);
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setPageOfficialName(QStringLiteral(""));
        doc.setEncodingType(QStringLiteral("UTF-8"));
        QDir().mkpath(m_temp.path() + "/pw/" + name);
        doc.setPagePath(m_temp.path() + "/pw/" + name + ".html");
        doc.undoManager()->setGroupsByEvent(false);
        ObjectInserter inserter(&doc);
        // A plain list takes the place of an editor's selection. The hooks hold it by reference,
        // so it has to live as long as drops are made.
        QList<int> selection;
        ObjectInserter::Hooks hooks;
        hooks.selectionIndexes = [&selection] { return selection; };
        hooks.changeSelectionIndexes = [&selection](const QList<int> &s) { selection = s; };
        inserter.setHooks(hooks);
        // What one palette drop adds.
        auto drop = [&](const char *item, const QPointF &at) {
            // One drop may add several objects, so what it added is found by comparing the
            // document's list before and after.
            const SKTGraphicList before = doc.graphics();
            EXPECT_TRUE(inserter.dropPaletteItem(QString::fromLatin1(item), at, 1.0)) << item;
            SKTGraphicList added;
            for (const SKTGraphicPtr &g : doc.graphics())
                if (!before.contains(g))
                    added << g;
            return added;
        };
        // The lower edge of the lowest object, or 0 on an empty page. Dropping 40 below it keeps
        // the objects apart: with a lowest edge of 60 the next drop is at y 100.
        auto lowest = [&doc] {
            double y = 0;
            for (const SKTGraphicPtr &g : doc.graphics())
                y = std::max(y, g->bounds().bottom());
            return y;
        };
        drop("zib_navbar", QPointF(300, 10));
        std::shared_ptr<SKTTable> section;
        // A drop can return other objects too; only a table that calls itself a section will do,
        // and the lines below need one.
        for (const SKTGraphicPtr &g : drop("zib_section2", QPointF(300, lowest() + 40)))
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
                section = t;
        ASSERT_TRUE(section);
        section->drawBoxModel();
        const QStringList words = {QStringLiteral("Our bakery opens early every morning with fresh bread"),
                                   QStringLiteral("Cakes are made to order two days ahead")};
        for (int column = 0; column < 2; ++column) {
            // Read again for each column, because the first drop may change the section's layout.
            const QRectF cell = section->grabSelectedCellRect(0, column);
            for (const SKTGraphicPtr &g : drop("zib_textbox", cell.center())) {
                auto t = std::dynamic_pointer_cast<SKTText>(g);
                if (!t)
                    continue;
                t->setTextString(words.at(column));
                // One column has a fill and the other has none, so both cases are compared. The
                // full background opacity is needed for addPage() to count the box as filled.
                if (column == 1) {
                    t->setBackgroundHexColorString(QStringLiteral("FFE4B5"));
                    t->setBackgroundOpacity(1.0);
                }
            }
        }
        drop("zib_text_carousel", QPointF(300, lowest() + 40));
        drop("zib_collapsible_text_panel", QPointF(300, lowest() + 40));

        const QString archive = m_temp.path() + "/" + name + "." + EditionSettings::shared().pageDocumentExtension;
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(archive, false, &error)) << error.toStdString();
        SKTDocument reread;
        ASSERT_TRUE(PageFileRead(reread).readFromURL(archive, &error)) << error.toStdString();
        ASSERT_EQ(reread.graphics().size(), doc.graphics().size());
        // Takes the first cell below row 0 that has text. It is read here because the document
        // ends with this function, while the test looks for the text and the ink after
        // compareAll().
        for (const SKTGraphicPtr &g : reread.graphics())
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->gridType() == QLatin1String("collapsible_text_panel"))
                for (const myTextViewPtr &cell : t->cellHelperArray())
                    if (cell->rowSpot() > 0 && !simplified(cell->text()).isEmpty() && m_panelBodyText.isEmpty()) {
                        m_panelBodyText = simplified(cell->text());
                        m_panelBodyRect = QRectF(t->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot()));
                    }
        addPage(reread, QStringLiteral("responsive one of each kind"));
    }

    // Declared first and so destroyed last: the process that writes into this folder is gone
    // before the folder is.
    QTemporaryDir m_temp;
    std::unique_ptr<QProcess> m_probe; // chromium_probe.py, started early
    EditionSettings m_saved;
    QString m_name;
    QList<PageUnderTest> m_pages;
    // Digests of the pages kept so far in this test; googletest makes a new fixture object for
    // each test.
    QSet<QByteArray> m_seen;
    QString m_panelBodyText; // the collapsible panel's body, as the canvas holds it
    // In canvas coordinates, so it can be used on the grabbed picture as it stands.
    QRectF m_panelBodyRect;
};

// Ink (not white) in a canvas area: text drawn there.
int inkIn(const QImage &image, const QRect &area)
{
    // A pixel counts once a channel is more than 60 away from white: a grey of 200 is 55 away and
    // does not count, one of 190 is 65 away and does.
    int ink = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!close(image.pixel(x, y), qRgb(255, 255, 255), 60))
                ++ink;
    return ink;
}

} // namespace

// Three groups, so that CTest can run them side by side: each starts one
// Chromium for all its pages.
TEST_F(CanvasAgainstBrowser, EachKindLooksTheSameOnTheCanvasAndThePage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    startBrowser();
    addPageOfEachKind();
    // A failed ASSERT inside the helper ends the helper alone. No page has been added then, and
    // this line stops the test before the comparison.
    ASSERT_EQ(m_pages.size(), 1);
    compareAll(true);
}

TEST_F(CanvasAgainstBrowser, FixedTemplatePagesLookTheSameOnTheCanvasAndThePage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    startBrowser();
    addTemplatesOf(QStringLiteral("HTML Zib Pro"));
    // Counted after repeats were dropped, so these are distinct pages.
    ASSERT_GE(m_pages.size(), 3);
    compareAll(true);
}

TEST_F(CanvasAgainstBrowser, ResponsiveTemplatePagesLookTheSameOnTheCanvasAndThePage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    startBrowser();
    addTemplatesOf(QStringLiteral("Brask"));
    ASSERT_GE(m_pages.size(), 1);
    compareAll(false);
}

TEST_F(CanvasAgainstBrowser, ResponsiveKindsLookTheSameOnTheCanvasAndThePage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    startBrowser();
    addResponsivePageOfEachKind();
    ASSERT_EQ(m_pages.size(), 1);
    compareAll(false);
    const PageUnderTest &page = m_pages.first();
    QString published;
    // A colour may be written in the page or in a style sheet beside it, so the files of both
    // kinds in the page's folder are searched as one text.
    for (const QFileInfo &f : QFileInfo(page.html).dir().entryInfoList({"*.html", "*.css"}, QDir::Files))
        published += QString::fromUtf8(testsupport::readFile(f.filePath()));
    // Unset cell colours write no colour at all.
    EXPECT_FALSE(published.contains(QLatin1String("color:#;"))) << "an empty colour is published";
    EXPECT_FALSE(published.contains(QLatin1String("color:#(null)"))) << "a null colour is published";
    // The panel opens only on the page: the canvas shows its body for editing,
    // the page publishes it collapsed until its heading is clicked.
    ASSERT_FALSE(m_panelBodyText.isEmpty()) << "the panel has no body text";
    // One pixel of ink is enough here, since the question is whether the body is drawn at all.
    EXPECT_GT(inkIn(page.canvas, m_panelBodyRect.toAlignedRect()), 0) << "the canvas hides the panel body";
    const qsizetype collapse = published.indexOf(QLatin1String("class=\"panel-collapse collapse\""));
    ASSERT_GE(collapse, 0) << "the panel is not published collapsible";
    // The search starts at the collapsible part, so the same words further up do not count, and a
    // text that is not found gives -1 and fails. Twenty characters are enough to know the body by.
    EXPECT_GT(published.indexOf(m_panelBodyText.left(20), collapse), collapse) << "the panel body is not inside the collapsed part";
    // With ZIB_KEEP set to a folder, the page's files are copied there before the temporary folder
    // is removed. Subfolders are not copied, and QFile::copy() leaves a file that already exists
    // as it is.
    if (!qEnvironmentVariableIsEmpty("ZIB_KEEP")) {
        const QString to = qEnvironmentVariable("ZIB_KEEP");
        QDir().mkpath(to);
        const QFileInfo html(m_pages.first().html);
        for (const QString &f : html.dir().entryList(QDir::Files))
            QFile::copy(html.dir().filePath(f), to + "/" + f);
    }
}
