// Where a page's objects go when its print stock changes: the canvas's own
// change for positions and boxes, the smaller change (no more than the
// change of pixels per inch) for fonts and for what keeps its shape.
#include "print/StockRefit.h"

#include "edition/DataCentre.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"
#include "model/SKTImage.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <typeinfo>

namespace {

struct Change
{
    const char *name;
    QSizeF before;
    double beforePpi;
    QSizeF after;
    double afterPpi;
    double size; // the factor fonts and pictures take
};

void PrintTo(const Change &c, std::ostream *os)
{
    *os << c.name;
}

// Letter 30 (2.625 x 1 in at 600 px/in) and the stocks it is changed to.
const Change kChanges[] = {
    // Narrower on paper by a twentieth, taller by half: shrinks with the width.
    {"Letter30ToA4Of21", {1575, 600}, 600, {750, 450}, 300, 750.0 / 1575.0},
    // Larger on paper both ways: nothing grows, sizes keep their inches.
    {"Letter30ToLetter10", {1575, 600}, 600, {1200, 600}, 300, 0.5},
    // Unknown stocks: the smaller change of the canvas.
    {"UnknownStocks", {1000, 500}, 0, {500, 400}, 0, 0.5},
    // Turned canvas: wide becomes tall.
    {"Turned", {1575, 600}, 600, {600, 1575}, 600, 600.0 / 1575.0},
};

class StockRefitChange : public ::testing::TestWithParam<Change>
{
};

bool overlap(const QRectF &a, const QRectF &b)
{
    return a.intersected(b).width() > 1e-9 && a.intersected(b).height() > 1e-9;
}

} // namespace

TEST_P(StockRefitChange, KeepsPlacesApartInsideTheCanvasAndShrinksOnlyWhatMust)
{
    const Change c = GetParam();
    const StockRefit::Factors f = StockRefit::factors(c.before, c.beforePpi, c.after, c.afterPpi);
    EXPECT_NEAR(f.x, c.after.width() / c.before.width(), 1e-12);
    EXPECT_NEAR(f.y, c.after.height() / c.before.height(), 1e-12);
    EXPECT_NEAR(f.size, c.size, 1e-12);
    EXPECT_LE(f.size, std::min(f.x, f.y) + 1e-12);

    // A classic label: a letter block down the left edge, a name and an
    // address beside it, a photo under the name, a rule across the foot.
    const double W = c.before.width(), H = c.before.height();
    const QList<std::pair<QRectF, bool>> objects = {
        {QRectF(0, 0, W * 0.27, H), false},
        {QRectF(W * 0.30, H * 0.1, W * 0.66, H * 0.28), false},
        {QRectF(W * 0.30, H * 0.45, W * 0.30, H * 0.45), true},
        {QRectF(W * 0.64, H * 0.45, W * 0.32, H * 0.40), false},
        {QRectF(W * 0.05, H * 0.95, W * 0.9, H * 0.02), false},
    };
    const QRectF canvas(QPointF(0, 0), c.after);
    QList<QRectF> now;
    for (const auto &[was, keeps] : objects) {
        const QRectF r = StockRefit::refitted(was, f, keeps, c.after);
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(was.x()).arg(was.y()).arg(was.width()).arg(was.height()).toStdString());
        EXPECT_TRUE(canvas.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(r));
        if (keeps) {
            EXPECT_NEAR(r.width() / r.height(), was.width() / was.height(), 1e-9) << "the picture lost its shape";
            EXPECT_NEAR(r.width(), was.width() * f.size, 1e-9);
        } else {
            // A box has at least the room its scaled font needs.
            EXPECT_GE(r.width() + 1e-9, was.width() * f.size);
            EXPECT_GE(r.height() + 1e-9, was.height() * f.size);
        }
        now << r;
    }
    for (int i = 0; i < objects.size(); ++i)
        for (int j = i + 1; j < objects.size(); ++j) {
            EXPECT_EQ(overlap(now.at(i), now.at(j)), overlap(objects.at(i).first, objects.at(j).first))
                << "objects " << i << " and " << j;
            // What lay left of another (or above it) still does.
            EXPECT_EQ(now.at(i).center().x() < now.at(j).center().x(),
                      objects.at(i).first.center().x() < objects.at(j).first.center().x());
            EXPECT_EQ(now.at(i).center().y() < now.at(j).center().y(),
                      objects.at(i).first.center().y() < objects.at(j).first.center().y());
        }
}

INSTANTIATE_TEST_SUITE_P(Changes, StockRefitChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

TEST(StockRefit, WhatReachedPastAnEdgeIsMovedInAndShrunkToTheCanvas)
{
    const StockRefit::Factors f = StockRefit::factors({1000, 500}, 300, {1000, 500}, 300);
    const QSizeF canvas(1000, 500);
    EXPECT_EQ(StockRefit::refitted(QRectF(900, 450, 300, 100), f, false, canvas), QRectF(700, 400, 300, 100));
    EXPECT_EQ(StockRefit::refitted(QRectF(-50, -20, 200, 100), f, true, canvas), QRectF(0, 0, 200, 100));
    EXPECT_EQ(StockRefit::refitted(QRectF(10, 10, 1400, 800), f, false, canvas), QRectF(0, 0, 1000, 500));
}

TEST(StockRefit, FontsRoundDownAndNeverVanish)
{
    StockRefit::Factors f;
    f.size = 0.5;
    EXPECT_EQ(StockRefit::refittedFontSize(60, f), 30);
    EXPECT_EQ(StockRefit::refittedFontSize(61, f), 30);
    EXPECT_EQ(StockRefit::refittedFontSize(1, f), 1);
    EXPECT_EQ(StockRefit::refittedFontSize(0, f), 0) << "no font of its own stays so";
    f.size = 750.0 / 1575.0;
    EXPECT_EQ(StockRefit::refittedFontSize(96, f), 45);
}

// Ovals keep their proportion whichever way they are drawn: a box rounded
// to a circle (the palette's circle), a zoom bubble's ellipse, an oval of
// the canvas; each scaled by the smaller change, a round one still round.
TEST(StockRefit, OvalsKeepTheirProportionAndRoundBoxesStayRound)
{
    struct Oval
    {
        const char *name;
        QString shape;
        QRectF bounds;
        double radius;
    };
    const QList<Oval> ovals{
        {"palette circle", QString(), QRectF(40, 40, 200, 200), 200},
        {"circle of the file", QStringLiteral("(null)"), QRectF(40, 40, 200, 200), 100},
        {"zoom bubble ellipse", QStringLiteral("circle"), QRectF(300, 100, 300, 150), 1000},
    };
    // 5160 to J8160, and growing from a small canvas to a larger one.
    const QList<StockRefit::Factors> changes{StockRefit::factors({1575, 600}, 600, {750, 450}, 300),
                                             StockRefit::factors({633, 316}, 72, {1575, 600}, 600)};
    for (const StockRefit::Factors &f : changes)
        for (const Oval &o : ovals) {
            SCOPED_TRACE(o.name);
            auto oval = std::make_shared<SKTText>();
            oval->setTextString(QStringLiteral(" "));
            oval->setBubbleShape(o.shape);
            oval->setCornerRadius(o.radius);
            oval->setBounds(o.bounds);
            const QSizeF canvas = f.x < 1 ? QSizeF(750, 450) : QSizeF(1575, 600);
            StockRefit::refitGraphics({oval}, f, canvas);
            const QRectF now = oval->bounds();
            EXPECT_NEAR(now.width() / now.height(), o.bounds.width() / o.bounds.height(), 0.01)
                << now.width() << " x " << now.height();
            EXPECT_NEAR(now.width(), std::min(o.bounds.width() * f.size, canvas.width()), 1.0);
            if (o.shape != QLatin1String("circle")) {
                EXPECT_GE(oval->cornerRadius() * 2, std::max(now.width(), now.height()) - 0.01) << "no longer round";
            }
        }
}

// Shapes of equal sides stay so on every family's stock change (the star,
// polygon and rounded square of the palette, a plain square), scaled by the
// smaller change and centred where their box went; a picture keeps its own
// proportion. A text box with words still takes the canvas's own change.
TEST(StockRefit, ShapesOfEqualSidesAndPicturesKeepTheirProportion)
{
    DataCentre::loadPrintLabels();
    auto row = [](const char *description) -> std::shared_ptr<LabelHelper> {
        for (const std::shared_ptr<LabelHelper> &r : PrintStockCatalogue::shared())
            if (r->printDescription == QLatin1String(description))
                return r;
        return nullptr;
    };
    const QList<std::pair<const char *, const char *>> changes{
        {"Label - 30 Per Letter Sheet", "Label - 21 Per A4 Sheet"},
        {"Card - Letter Sheet Horizontal Quarter Fold (5.5\" x 4.25\")", "Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")"},
        {"Envelope DL 4.4\" x 8.8\"", "Monarch 3.875\" x 7.5\""},
    };
    for (const auto &[from, to] : changes) {
        SCOPED_TRACE(to);
        const std::shared_ptr<LabelHelper> a = row(from), b = row(to);
        ASSERT_TRUE(a && b);
        const QSizeF before(a->canvasWidth, a->canvasHeight), after(b->canvasWidth, b->canvasHeight);
        const StockRefit::Factors f = StockRefit::factors(before, a->canvasPixelFactor, after, b->canvasPixelFactor);
        ASSERT_GT(std::abs(f.x - f.y), 0.02) << "the change keeps the canvas's proportion: no test";

        auto outlined = [](const char *shape, const QRectF &r) {
            auto t = std::make_shared<SKTText>();
            t->setTextString(QStringLiteral(" "));
            t->setBubbleShape(QString::fromLatin1(shape));
            t->setCornerRadius(1000);
            t->setBounds(r);
            return t;
        };
        auto rounded = std::make_shared<SKTText>();
        rounded->setTextString(QStringLiteral(" "));
        rounded->setCornerRadius(20);
        rounded->setBounds(QRectF(before.width() * 0.5, 10, 160, 160));
        auto square = std::make_shared<SKTRectangle>();
        square->setBounds(QRectF(before.width() * 0.7, 30, 120, 120));
        auto picture = std::make_shared<SKTImage>();
        picture->setBounds(QRectF(20, before.height() * 0.5, 150, 100));
        auto words = std::make_shared<SKTText>();
        words->setTextString(QStringLiteral("Ada"));
        words->setFontSize(10);
        words->setBounds(QRectF(before.width() * 0.3, before.height() * 0.5, 120, 120));
        const QList<std::pair<const char *, SKTGraphicPtr>> graphics{
            {"star", outlined("star", QRectF(10, 10, 100, 100))},
            {"polygon", outlined("polygon6", QRectF(before.width() * 0.25, 10, 100, 100))},
            {"rounded square", rounded},
            {"square", square},
            {"picture", picture},
            {"text box", words},
        };
        QList<QRectF> was;
        SKTGraphicList page;
        for (const auto &[name, g] : graphics) {
            was << g->bounds();
            page << g;
        }
        StockRefit::refitGraphics(page, f, after);
        for (int i = 0; i < graphics.size(); ++i) {
            const char *name = graphics.at(i).first;
            SCOPED_TRACE(name);
            const QRectF now = graphics.at(i).second->bounds();
            const double ratio = (now.width() / now.height()) / (was.at(i).width() / was.at(i).height());
            if (QLatin1String(name) == QLatin1String("text box")) {
                EXPECT_NEAR(now.width() / was.at(i).width(), f.x, 1e-6);
                EXPECT_NEAR(now.height() / was.at(i).height(), f.y, 1e-6);
                continue;
            }
            EXPECT_NEAR(ratio, 1.0, 0.02) << now.width() << " x " << now.height();
            EXPECT_NEAR(now.width(), was.at(i).width() * f.size, 0.5);
            // Centred in the room the canvas's own change gave it.
            EXPECT_NEAR(now.center().x(), was.at(i).center().x() * f.x, 0.5);
            EXPECT_NEAR(now.center().y(), was.at(i).center().y() * f.y, 0.5);
        }
    }
}

// A page changed to another stock and back is the design the user had,
// fonts and shapes included, though each change alone rounds fonts down
// and keeps shapes whole; an object the user moved in between is refitted
// from where the user put it.
TEST(StockRefit, ChangedBackThePageIsTheDesignAndWhatTheUserMovedStaysMoved)
{
    const QSizeF letter(1575, 600), a4(750, 450);
    auto words = [](const QRectF &r, int size) {
        auto t = std::make_shared<SKTText>();
        t->setTextString(QStringLiteral("Ada"));
        t->setFontSize(size);
        t->setBounds(r);
        return t;
    };
    auto kept = words(QRectF(60, 60, 700, 300), 25);
    auto moved = words(QRectF(800, 60, 700, 300), 25);
    auto square = std::make_shared<SKTRectangle>();
    square->setBounds(QRectF(100, 400, 160, 160));
    const SKTGraphicList page{kept, moved, square};
    QByteArray file;

    StockRefit::refitPage(file, page, letter, 600, a4, 300);
    ASSERT_LT(kept->fontSize(), 25);
    ASSERT_LT(square->bounds().width(), 160);
    const QRectF movedTo(400, 200, moved->bounds().width(), moved->bounds().height());
    moved->setBounds(movedTo);
    StockRefit::refitPage(file, page, a4, 300, letter, 600);

    EXPECT_EQ(kept->bounds(), QRectF(60, 60, 700, 300));
    EXPECT_EQ(kept->fontSize(), 25);
    EXPECT_EQ(square->bounds(), QRectF(100, 400, 160, 160));
    EXPECT_NEAR(moved->bounds().x(), movedTo.x() * letter.width() / a4.width(), 1.0);
    EXPECT_NEAR(moved->bounds().y(), movedTo.y() * letter.height() / a4.height(), 1.0);
}

// The kept designs name each object's kind as page files do, so that a
// new build of the program still finds them.
TEST(StockRefit, KeptDesignsNameEachKindByItsClass)
{
    const QSizeF letter(1575, 600), a4(750, 450);
    auto words = std::make_shared<SKTText>();
    words->setTextString(QStringLiteral("Ada"));
    words->setBounds(QRectF(60, 60, 700, 300));
    auto box = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(100, 400, 200, 100));
    auto picture = std::make_shared<SKTImage>();
    picture->setBounds(QRectF(900, 100, 300, 200));
    const SKTGraphicList page{words, box, picture};
    QByteArray kept;
    StockRefit::refitPage(kept, page, letter, 600, a4, 300);

    const QJsonArray designs = QJsonDocument::fromJson(kept)
                                   .object()
                                   .value(QStringLiteral("designs"))
                                   .toArray();
    ASSERT_EQ(designs.size(), page.size());
    for (qsizetype i = 0; i < page.size(); ++i)
        for (const char *look : {"design", "refitted"})
            EXPECT_EQ(designs.at(i).toObject().value(QLatin1String(look)).toObject().value(QStringLiteral("kind")).toString().toStdString(),
                      page.at(i)->className().toStdString())
                << look;
}

// A page refits only from the designs it keeps itself: a new page whose
// object looks just like what a stock change made of another page's object
// is refitted from what it is, never given the other page's design.
TEST(StockRefit, ANewPageNeverTakesTheDesignsAnotherPageKept)
{
    const QSizeF letter(1575, 600), a4(750, 450);
    auto words = [](const QRectF &r) {
        auto t = std::make_shared<SKTText>();
        t->setTextString(QStringLiteral("Ada"));
        t->setFontSize(25);
        t->setBounds(r);
        return t;
    };
    auto first = words(QRectF(60, 60, 700, 300));
    QByteArray firstKept;
    StockRefit::refitPage(firstKept, {first}, letter, 600, a4, 300);
    ASSERT_FALSE(firstKept.isEmpty());

    // The next page starts where the first one's object went.
    auto next = words(first->bounds());
    next->setFontSize(first->fontSize());
    const auto fresh = words(first->bounds());
    fresh->setFontSize(first->fontSize());
    QByteArray nextKept, freshKept;
    StockRefit::refitPage(nextKept, {next}, a4, 300, letter, 600);
    StockRefit::refitPage(freshKept, {fresh}, a4, 300, letter, 600);
    EXPECT_EQ(next->bounds(), fresh->bounds());
    EXPECT_EQ(next->fontSize(), fresh->fontSize());
    EXPECT_LT(next->fontSize(), 25);
    EXPECT_EQ(nextKept, freshKept);
}

namespace {

struct DamagedDesignCase
{
    const char *name;
    const char *field;  // of the kept design, changed in the page file
    QJsonValue value;   // what the file holds there
    bool givenBack;     // the design is still the one the change back gives
};

void PrintTo(const DamagedDesignCase &c, std::ostream *os)
{
    *os << c.name;
}

class StockRefitDamagedDesigns : public ::testing::TestWithParam<DamagedDesignCase>
{
};

} // namespace

// The designs read back from a page file refit the page only where they
// could be a page's: a damaged file's values leave the object to be refitted
// from what it is, whole and on the canvas, never given a frame of no height.
TEST_P(StockRefitDamagedDesigns, AreGivenBackOnlyWhereAPageCouldHoldThem)
{
    const DamagedDesignCase c = GetParam();
    const QSizeF letter(1575, 600), a4(750, 450);
    const QRectF design(60, 60, 700, 300);
    auto words = [&design] {
        auto t = std::make_shared<SKTText>();
        t->setTextString(QStringLiteral("Ada"));
        t->setFontSize(25);
        t->setBounds(design);
        return t;
    };
    const auto box = words(), twin = words();
    QByteArray page, twinPage;
    StockRefit::refitPage(page, {box}, letter, 600, a4, 300);
    StockRefit::refitPage(twinPage, {twin}, letter, 600, a4, 300);
    twinPage.clear();

    QJsonObject root = QJsonDocument::fromJson(page).object();
    QJsonArray designs = root.value(QStringLiteral("designs")).toArray();
    ASSERT_EQ(designs.size(), 1);
    QJsonObject kept = designs.at(0).toObject();
    const QString field = QString::fromLatin1(c.field);
    if (field == QLatin1String("canvas") || field == QLatin1String("pixelsPerInch")) {
        kept.insert(field, c.value);
    } else {
        // An object's kind is the same in its design and its last refit.
        const QStringList looks = field == QLatin1String("kind") ? QStringList{QStringLiteral("design"), QStringLiteral("refitted")}
                                                                : QStringList{QStringLiteral("design")};
        for (const QString &name : looks) {
            QJsonObject look = kept.value(name).toObject();
            look.insert(field, c.value);
            kept.insert(name, look);
        }
    }
    designs.replace(0, kept);
    root.insert(QStringLiteral("designs"), designs);
    page = QJsonDocument(root).toJson();

    StockRefit::refitPage(page, {box}, a4, 300, letter, 600);
    StockRefit::refitPage(twinPage, {twin}, a4, 300, letter, 600);
    const QRectF expected = c.givenBack ? design : twin->bounds();
    EXPECT_EQ(box->bounds(), expected);
    EXPECT_EQ(box->fontSize(), c.givenBack ? 25 : twin->fontSize());
    EXPECT_TRUE(QRectF(QPointF(0, 0), letter).contains(box->bounds()));
    EXPECT_GT(box->bounds().height(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StockRefitDamagedDesigns,
    ::testing::Values(DamagedDesignCase{"Intact", "kind", QString::fromLatin1(typeid(SKTText).name()), true},
                      DamagedDesignCase{"NamedKind", "kind", QStringLiteral("SKTText"), true},
                      // As files kept by earlier builds hold it.
                      DamagedDesignCase{"MangledKind", "kind", QStringLiteral("7SKTText"), true},
                      DamagedDesignCase{"OtherKind", "kind", QStringLiteral("SKTImage"), false},
                      DamagedDesignCase{"MangledOtherKind", "kind", QStringLiteral("8SKTImage"), false},
                      DamagedDesignCase{"LengthNotTheName", "kind", QStringLiteral("6SKTText"), false},
                      DamagedDesignCase{"NegativeHeight", "bounds", QJsonArray{0, 0, 1e9, -3}, false},
                      DamagedDesignCase{"FarAway", "bounds", QJsonArray{-5e8, 0, 100, 100}, false},
                      DamagedDesignCase{"NegativeType", "fontSize", -4, false},
                      DamagedDesignCase{"NegativeCorner", "cornerRadius", -1, false},
                      DamagedDesignCase{"TinyCanvas", "canvas", QJsonArray{1e-300, 1e-300}, false},
                      DamagedDesignCase{"NegativeResolution", "pixelsPerInch", -1, false}),
    [](const ::testing::TestParamInfo<DamagedDesignCase> &info) { return std::string(info.param.name); });
