// Objects put on a template page as a user puts them. One user action is
// one undo step: an object goes onto the page by one road (a palette drop,
// Add New, Paste or Duplicate), the Edit menu names that action, and one
// Ctrl+Z gives back the page as it was, on the canvas and in the page saved
// and read again; Redo gives the action back. Objects added from Add New
// one after the other cover no other object while the page has room, and
// show where they went.
#include "RoadTest.h"

#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "pagefile/PageFileSave.h"
#include "platform/UndoManager.h"

#include <QMenu>
#include <QMenuBar>

#include <iostream>

using namespace e2e;

namespace {

enum class Way { Drop, AddNew, Paste, Duplicate };

struct UndoCase
{
    const char *edition;
    // The template the design starts from, one with objects on it.
    const char *templateFile;
    // The palette's text item; none: a picture file is dropped.
    const char *textItem;
    Way way;
};

const char *wayName(Way w)
{
    switch (w) {
    case Way::Drop:
        return "Drop";
    case Way::AddNew:
        return "AddNew";
    case Way::Paste:
        return "Paste";
    case Way::Duplicate:
        return "Duplicate";
    }
    return "";
}

void PrintTo(const UndoCase &c, std::ostream *os)
{
    *os << c.edition << " " << wayName(c.way);
}

// Every graphic of a page, front first: kind, frame, text and, for
// tables, each cell's size: what one Ctrl+Z must give back.
QStringList pageState(const SKTGraphicList &graphics)
{
    QStringList out;
    for (const SKTGraphicPtr &g : graphics) {
        const QRectF b = g->bounds();
        QString line = QStringLiteral("%1 (%2,%3 %4x%5)")
                           .arg(g->className())
                           .arg(b.x())
                           .arg(b.y())
                           .arg(b.width())
                           .arg(b.height());
        if (auto *t = dynamic_cast<const SKTText *>(g.get()))
            line += QStringLiteral(" \"%1\"").arg(t->textString().left(40));
        if (auto *t = dynamic_cast<const SKTTable *>(g.get()))
            for (const myTextViewPtr &cell : t->cellHelperArray())
                if (cell)
                    line += QStringLiteral(" [%1x%2]").arg(cell->width()).arg(cell->height());
        out << line;
    }
    return out;
}

// The same, rounded to whole points, for a page read back from its file.
QStringList storedState(const SKTGraphicList &graphics)
{
    QStringList out;
    for (const SKTGraphicPtr &g : graphics) {
        const QRect b = g->bounds().toRect();
        QString line = QStringLiteral("%1 (%2,%3 %4x%5)").arg(g->className()).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
        if (auto *t = dynamic_cast<const SKTText *>(g.get()))
            line += QStringLiteral(" \"%1\"").arg(t->textString().left(40));
        out << line;
    }
    return out;
}

} // namespace

class InsertionRoad : public RoadTest
{
protected:
    // The Edit menu as the user opens it: its Undo item's title.
    static QString undoTitle(SKTWindowController *w)
    {
        QMenu *edit = nullptr;
        for (QAction *a : w->menuBar()->actions())
            if (a->menu() && a->isVisible() && a->text().remove(u'&') == QLatin1String("Edit"))
                edit = a->menu();
        if (!edit)
            return QStringLiteral("(no Edit menu)");
        edit->popup(w->mapToGlobal(QPoint(10, 10)));
        Road::waitFor([edit] { return edit->isVisible(); }, 5000);
        QString title = QStringLiteral("(no Undo item)");
        for (QAction *a : edit->actions())
            if (a->text().startsWith(QLatin1String("Undo")))
                title = a->text().remove(u'&');
        edit->hide();
        Road::settle();
        return title;
    }

    // Saves the page and reads its file again, as opening it does.
    QStringList savedAndReadAgain(SKTWindowController *w, const QString &name)
    {
        const QString path = root + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
        QString error;
        EXPECT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        SKTWindowController reader;
        EXPECT_TRUE(reader.openPage(path, &error)) << error.toStdString();
        return storedState(reader.document()->graphics());
    }

    // The welcome window's first button and the template `templateFile`
    // (or the first of the category "name/").
    SKTWindowController *designFrom(Road &road, const QString &edition, const QString &templateFile)
    {
        WelcomeWindowController *welcome = startApplication(edition);
        Road::click(welcome->addNewWebsiteButton());
        EXPECT_TRUE(Road::waitFor([this] {
            return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                   && !delegate->isPreparingTemplates();
        }));
        TemplateWindowController *chooser = delegate->templateWindow();
        if (!chooser)
            return nullptr;
        if (!EditionSettings::shared().singleDocumentMode)
            FilePanel::queueAnswer(root + QStringLiteral("/Site"));
        // "category/" names the first template of a category.
        const bool category = templateFile.endsWith(u'/');
        return chooseTemplate(road, chooser, category ? QString() : templateFile, category ? templateFile.chopped(1) : QString())
                   ? selectTemplate(chooser)
                   : nullptr;
    }

    // A point of the page below every object, where the user drops,
    // pastes or clicks beside what is there.
    static QPoint besideEverything(SKTWindowController *w)
    {
        QRectF used(0, 0, 1, 1);
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (!g->isSectionOrTemplate())
                used |= g->bounds();
        return w->graphicView()->widgetRectFromCanvas(QRectF(QPointF(std::max(100.0, used.left() + 30), used.bottom() + 40), QSizeF(1, 1)))
            .topLeft();
    }
};

class InsertionUndoRoad : public InsertionRoad, public ::testing::WithParamInterface<UndoCase>
{
};

TEST_P(InsertionUndoRoad, OneCtrlZTakesBackWhatTheActionAdded)
{
    const UndoCase c = GetParam();
    Road road(QStringLiteral("undo-") + QString::fromLatin1(c.edition).remove(u' ') + wayName(c.way));
    SKTWindowController *w = designFrom(road, QString::fromLatin1(c.edition), QString::fromLatin1(c.templateFile));
    ASSERT_NE(w, nullptr);
    SKTDocument *doc = w->document();
    QWidget *view = canvas(w);

    // A label starts blank: its first box comes from Add New.
    if (doc->graphics().isEmpty()) {
        choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
        Road::click(view, besideEverything(w));
    }
    // What the page file must hold again: the page as it is now.
    const QStringList storedBefore = storedState(doc->graphics());
    // Paste and Duplicate work on an object of the template, selected
    // with a click and copied from the Edit menu; the paste goes where
    // the user then clicks, beside every object.
    if (c.way == Way::Paste || c.way == Way::Duplicate) {
        SKTGraphicPtr pick;
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!pick && !g->isSectionOrTemplate() && dynamic_cast<SKTText *>(g.get()) && g->selectable()
                && g->textType() != QLatin1String("handleBar"))
                pick = g;
        ASSERT_TRUE(pick) << "the template holds no text box";
        Road::click(view, centreOf(w, *pick));
        ASSERT_EQ(selected(w).size(), 1) << "the click selected nothing";
        if (c.way == Way::Paste) {
            choose(w, QStringLiteral("Edit"), QStringLiteral("Copy"));
            Road::click(view, besideEverything(w));
        }
    }
    const QStringList before = pageState(doc->graphics());
    ASSERT_FALSE(before.isEmpty()) << "an empty page";

    QString expected;
    switch (c.way) {
    case Way::Drop: {
        if (!*c.textItem) {
            // An edition without the palette: a picture from the file manager.
            const QString picture = root + QStringLiteral("/dropped.png");
            QImage tile(120, 80, QImage::Format_RGB32);
            tile.fill(QColor(0x20, 0x60, 0x90));
            ASSERT_TRUE(tile.save(picture));
            ASSERT_TRUE(dropFiles(view, {picture}, besideEverything(w)));
            expected = QStringLiteral("Undo Add Image");
            break;
        }
        DragIconView *entry = nullptr;
        QStringList names;
        for (DragIconView *e : w->sideBarEntries().dragIconViews()) {
            names << e->dragAndDropCodeName;
            if (e->dragAndDropCodeName == QLatin1String(c.textItem) && !entry)
                entry = e;
        }
        ASSERT_NE(entry, nullptr) << "no " << c.textItem << " on the palette: " << names.join(u' ').toStdString();
        ASSERT_TRUE(dragFromPalette(w, QString::fromLatin1(c.textItem), besideEverything(w)));
        expected = QStringLiteral("Undo Add ") + entry->objectTitle;
        break;
    }
    case Way::AddNew:
        choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
        expected = QStringLiteral("Undo Add Text Box");
        break;
    case Way::Paste:
        choose(w, QStringLiteral("Edit"), QStringLiteral("Paste"));
        expected = QStringLiteral("Undo Paste");
        break;
    case Way::Duplicate:
        choose(w, QStringLiteral("Edit"), QStringLiteral("Duplicate"));
        expected = QStringLiteral("Undo Duplicate");
        break;
    }
    if (HasFatalFailure())
        return;
    Road::settle();
    ASSERT_GT(doc->graphics().size(), before.size()) << "nothing was added";
    EXPECT_EQ(undoTitle(w), expected);
    const QStringList done = pageState(doc->graphics());

    const auto type = [&](Qt::KeyboardModifiers modifiers) {
        w->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        Road::waitFor([w] { return w->isActiveWindow(); }, 5000);
        QTest::keyClick(view, Qt::Key_Z, modifiers);
        Road::settle();
    };
    type(Qt::ControlModifier);
    const QStringList after = pageState(doc->graphics());
    EXPECT_EQ(after, before) << "after one Ctrl+Z the page holds\n  " << after.join(QStringLiteral("\n  ")).toStdString()
                             << "\nand held before\n  " << before.join(QStringLiteral("\n  ")).toStdString()
                             << "\nEdit shows \"" << undoTitle(w).toStdString() << "\"";
    // Redo gives the action back whole, and Undo takes it back again.
    type(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageState(doc->graphics()), done) << "after Redo";
    type(Qt::ControlModifier);
    EXPECT_EQ(pageState(doc->graphics()), before) << "after the second Ctrl+Z";
    EXPECT_EQ(savedAndReadAgain(w, QStringLiteral("after")), storedBefore) << "the saved page differs";
}

INSTANTIATE_TEST_SUITE_P(
    EditionsAndWays, InsertionUndoRoad,
    ::testing::ValuesIn([] {
        std::vector<UndoCase> cases;
        // Brask and Ossel RED offer no Duplicate; HTML Zib Pro no palette.
        const Way all[] = {Way::Drop, Way::AddNew, Way::Paste, Way::Duplicate};
        const Way noDuplicate[] = {Way::Drop, Way::AddNew, Way::Paste};
        for (Way way : noDuplicate)
            cases.push_back({"Brask", "Starter.qmt", "zib_textbox_body_pelorin_rich", way});
        for (Way way : all)
            cases.push_back({"HTML Zib Pro", "Starter.varudid", "", way});
        for (Way way : all)
            cases.push_back({"Pelorin Label Maker", "Blank.pressvane", "zib_textbox_label", way});
        for (Way way : noDuplicate)
            cases.push_back({"Ossel RED Email Designer", "Newsletter.xlv", "zib_textbox_body_pelorin_rich", way});
        return cases;
    }()),
    [](const ::testing::TestParamInfo<UndoCase> &info) {
        return QString::fromLatin1(info.param.edition).remove(u' ').toStdString() + wayName(info.param.way);
    });

namespace {

struct ClearCase
{
    const char *edition;
    const char *templateFile;
};

void PrintTo(const ClearCase &c, std::ostream *os)
{
    *os << c.edition;
}

// A user sees an object of its own unless it is a row of the page (a
// section), a section's grip, or the backdrop under everything.
bool seenAsAnObject(const SKTGraphic &g, const QSizeF &page)
{
    const QRectF b = g.bounds();
    return !g.isSectionOrTemplate() && g.textType() != QLatin1String("handleBar") && !b.isEmpty()
           && b.width() * b.height() < 0.75 * page.width() * page.height();
}

// Whether a rectangle of `size` fits somewhere on the page, inside it and
// over none of `others` (looked for every 10 points).
bool pageHasRoomFor(const QSizeF &size, const QSizeF &page, const QList<QRectF> &others)
{
    double bottom = 0;
    for (const QRectF &o : others)
        bottom = std::max(bottom, o.bottom());
    const double lowest = std::min(page.height() - size.height(), bottom + 20);
    for (double y = 0; y <= lowest; y += 10)
        for (double x = 0; x + size.width() <= page.width(); x += 10) {
            const QRectF r(QPointF(x, y), size);
            if (std::none_of(others.begin(), others.end(), [&r](const QRectF &o) { return r.intersects(o); }))
                return true;
        }
    return false;
}

// The items of Add New that put objects on the page at once, through
// every submenu: no command that asks first ("..."), save a photo, and
// none that changes the selected object.
QStringList placingItems(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString title = a->text().remove(u'&');
        if (a->menu()) {
            out += placingItems(a->menu());
            continue;
        }
        const bool asksFirst = title.endsWith(QLatin1String("...")) || title.endsWith(QChar(0x2026));
        if ((asksFirst && title != QLatin1String("Photo...")) || title.contains(QLatin1String("Arrow"))
            || title.contains(QLatin1String("Zoom Bubble")) || title == QLatin1String("Form Object"))
            continue;
        out << title;
    }
    return out;
}

} // namespace

class NewObjectsClearRoad : public InsertionRoad, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(NewObjectsClearRoad, EachKindFromAddNewCoversNothingWhileThePageHasRoom)
{
    const ClearCase c = GetParam();
    Road road(QStringLiteral("clear-") + QString::fromLatin1(c.edition).remove(u' '));
    SKTWindowController *w = designFrom(road, QString::fromLatin1(c.edition), QString::fromLatin1(c.templateFile));
    ASSERT_NE(w, nullptr);
    SKTDocument *doc = w->document();
    QMenu *addNew = nullptr;
    for (QAction *a : w->menuBar()->actions())
        if (a->menu() && a->isVisible() && a->text().remove(u'&') == QLatin1String("Add New"))
            addNew = a->menu();
    ASSERT_NE(addNew, nullptr);
    addNew->popup(w->mapToGlobal(QPoint(10, 10)));
    Road::waitFor([addNew] { return addNew->isVisible(); }, 5000);
    const QStringList items = placingItems(addNew);
    addNew->hide();
    Road::settle();
    ASSERT_TRUE(items.contains(QStringLiteral("Text Box"))) << items.join(QStringLiteral(", ")).toStdString();

    const QString picture = root + QStringLiteral("/photo.png");
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(0x50, 0x80, 0x30));
    ASSERT_TRUE(photo.save(picture));
    const QSizeF page = doc->canvasSize();
    int placed = 0;
    QStringList failures;
    for (const QString &item : items) {
        if (item == QLatin1String("Photo..."))
            FilePanel::queueAnswer(picture);
        const SKTGraphicList old = doc->graphics();
        QString why;
        if (!Road::chooseMenuItem(w, QStringLiteral("Add New"), item, &why))
            continue; // not offered for this page
        Road::settle();
        QRectF made;
        SKTGraphicList added;
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!old.contains(g) && !g->isSectionOrTemplate()) {
                added << g;
                made |= g->bounds();
            }
        if (added.isEmpty())
            continue;
        ++placed;
        QList<QRectF> others;
        QStringList covered;
        for (const SKTGraphicPtr &g : doc->graphics()) {
            if (added.contains(g) || !seenAsAnObject(*g, page))
                continue;
            others << g->bounds();
            for (const SKTGraphicPtr &n : std::as_const(added))
                if (n->bounds().intersects(g->bounds())) {
                    const QRectF b = g->bounds();
                    covered << QStringLiteral("%1 (%2,%3 %4x%5)").arg(g->className()).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
                }
        }
        // The user sees what was added, wherever it went.
        QWidget *port = w->scrollView()->viewport();
        const QRectF shown(w->graphicView()->canvasPointFromWidget(w->graphicView()->mapFrom(port, QPoint(0, 0))),
                           w->graphicView()->canvasPointFromWidget(
                               w->graphicView()->mapFrom(port, QPoint(port->width(), port->height()))));
        if (!shown.intersects(made))
            failures << QStringLiteral("%1 put at (%2,%3) out of view (%4,%5 %6x%7)")
                            .arg(item)
                            .arg(made.x())
                            .arg(made.y())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height());
        if (!covered.isEmpty() && pageHasRoomFor(made.size(), page, others))
            failures << QStringLiteral("%1 put at (%2,%3 %4x%5) covers %6")
                            .arg(item)
                            .arg(made.x())
                            .arg(made.y())
                            .arg(made.width())
                            .arg(made.height())
                            .arg(covered.join(QStringLiteral(", ")));
    }
    road.shot(w, QStringLiteral("added"));
    std::cout << c.edition << ": " << placed << " placed by " << items.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_GE(placed, 6) << "of " << items.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, NewObjectsClearRoad,
                         ::testing::Values(ClearCase{"Quova", "Blank.varudid"}, ClearCase{"Ossel RED Email Designer", "Newsletter.xlv"},
                                           ClearCase{"Pelorin Greeting Card Designer", "Starter.pressvane"},
                                           ClearCase{"Brask", "Starter.qmt"}),
                         [](const ::testing::TestParamInfo<ClearCase> &info) {
                             return QString::fromLatin1(info.param.edition).remove(u' ').toStdString();
                         });

// Every box of Add New > Personalization, one after the other, in each
// edition that offers them: no two frames alike and none over another
// object while the page has room; where it has none each box steps aside
// so that a corner of its own can be picked.
class PersonalisationBoxesRoad : public InsertionRoad, public ::testing::WithParamInterface<ClearCase>
{
};

TEST_P(PersonalisationBoxesRoad, EveryBoxFromAddNewLandsApart)
{
    const ClearCase c = GetParam();
    Road road(QStringLiteral("tags-") + QString::fromLatin1(c.edition).remove(u' '));
    SKTWindowController *w = designFrom(road, QString::fromLatin1(c.edition), QString::fromLatin1(c.templateFile));
    ASSERT_NE(w, nullptr);
    SKTDocument *doc = w->document();
    QMenu *addNew = nullptr, *tags = nullptr;
    for (QAction *a : w->menuBar()->actions())
        if (a->menu() && a->isVisible() && a->text().remove(u'&') == QLatin1String("Add New"))
            for (QAction *b : a->menu()->actions())
                if (b->menu() && b->isVisible() && b->text().remove(u'&') == QLatin1String("Personalization")) {
                    addNew = a->menu();
                    tags = b->menu();
                }
    ASSERT_NE(tags, nullptr) << "Add New shows no Personalization";
    QList<QAction *> items;
    for (QAction *a : tags->actions())
        if (!a->isSeparator() && a->isVisible() && !a->menu() && !a->text().endsWith(QLatin1String("...")))
            items << a;
    ASSERT_GE(items.size(), 5);

    const QSizeF page = doc->canvasSize();
    QStringList failures;
    for (QAction *action : std::as_const(items)) {
        const QString item = action->text().remove(u'&');
        const SKTGraphicList old = doc->graphics();
        // Add New opened (which validates it), then the item clicked in
        // its submenu: other submenus hold items of the same titles.
        addNew->popup(w->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(Road::waitFor([addNew] { return addNew->isVisible(); }, 5000));
        addNew->hide();
        tags->popup(w->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(Road::waitFor([tags] { return tags->isVisible(); }, 5000));
        ASSERT_TRUE(action->isEnabled()) << item.toStdString();
        const QPoint at = tags->actionGeometry(action).center();
        QTest::mouseMove(tags, at);
        QTest::mouseClick(tags, Qt::LeftButton, {}, at);
        Road::settle();
        SKTGraphicList made;
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!old.contains(g))
                made << g;
        ASSERT_EQ(made.size(), 1) << item.toStdString();
        const QRectF box = made.first()->bounds();
        QList<QRectF> others;
        QStringList covered, same;
        for (const SKTGraphicPtr &g : doc->graphics()) {
            if (g == made.first() || !seenAsAnObject(*g, page))
                continue;
            others << g->bounds();
            const QRectF b = g->bounds();
            const QString named =
                QStringLiteral("%1 (%2,%3 %4x%5)").arg(g->className()).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
            if (b == box)
                same << named;
            else if (b.intersects(box))
                covered << named;
        }
        const QString placed = QStringLiteral("%1 at (%2,%3 %4x%5)").arg(item).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
        if (!same.isEmpty())
            failures << placed + QStringLiteral(" has the frame of ") + same.join(QStringLiteral(", "));
        if (!covered.isEmpty() && pageHasRoomFor(box.size(), page, others))
            failures << placed + QStringLiteral(" covers ") + covered.join(QStringLiteral(", "));
    }
    road.shot(w, QStringLiteral("tags"));
    EXPECT_TRUE(failures.isEmpty()) << c.edition << " (" << page.width() << "x" << page.height() << "):\n"
                                    << failures.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Editions, PersonalisationBoxesRoad,
    ::testing::Values(ClearCase{"Krandel Mails Pro 2", ""}, ClearCase{"Krandel Mails Express", ""},
                      ClearCase{"Postrel Pro", ""}, ClearCase{"Pennoc Ambrel", ""},
                      ClearCase{"Pelorin Label Maker", "Blank.pressvane"}, ClearCase{"Pelorin Rivuz Iruda Zur", ""},
                      ClearCase{"Pelorin Greeting Card Designer", "Starter.pressvane"}, ClearCase{"Pelorin Markup", ""},
                      ClearCase{"Pirrow Image Notes", ""},
                      ClearCase{"Pelorin PDF Author", ""}, ClearCase{"Pelorin Family Tree Maker", ""},
                      ClearCase{"Ossel RED Email Designer", ""}, ClearCase{"Nimbel Email Templates", ""},
                      ClearCase{"Pelorin Responsive Form Designer", ""}),
    [](const ::testing::TestParamInfo<ClearCase> &info) {
        return QString::fromLatin1(info.param.edition).remove(u' ').toStdString();
    });
