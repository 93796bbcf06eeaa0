// The record profile popover of a document window: shown by its
// notification or menu command, placed by the scroll view's lower right
// corner, following resizes, and hidden again.
#include "../window/WindowTestSupport.h"
#include "ChooserTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTDocument.h"
#include "platform/NotificationCenter.h"
#include "window/choosers/ProfileViewController.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

using choosertest::settle;

// Drives a real document window and checks what a user would see of its record popover. The
// fixture turns the feature on, builds the window and fills in a record; a test then posts a
// notification or triggers the menu action, lets events settle, and reads the popover's geometry,
// texts, visibility or pixels. The popover is fetched from the window again after each action,
// since showing it again makes a new widget. The last test needs no window and checks the font
// fitting on its own.
class ProfilePopoverTest : public windowtest::EditionWindowTest
{
protected:
    void SetUp() override
    {
        EditionWindowTest::SetUp();
        // The flag is switched on before makeWindow(), so the window is built with the popover
        // already enabled.
        useEdition(QStringLiteral("HTML Zib Pro")).profilePopoverEnabled = true;
        window = makeWindow();
        window->resize(1100, 800);
        settle();
        QVariantMap record;
        record.insert(QStringLiteral("Owner First Name"), QStringLiteral("Ada"));
        record.insert(QStringLiteral("Owner Last Name"), QStringLiteral("Lindqvist"));
        record.insert(QStringLiteral("Pet Chart Number"), QStringLiteral("C-1042"));
        record.insert(QStringLiteral("Pet Name"), QStringLiteral("Pip"));
        window->document()->setProfileDictionary(record);
        window->document()->setPageName(QStringLiteral("profile1"));
    }
    // Passes the document as the notification's object, which is how a window tells its own
    // requests from another's. Settling here lets callers check the outcome straight away.
    void post(const char *name, SKTDocument *doc)
    {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name), doc);
        settle();
    }
    // The point the popover points at, in the scroll view: its right edge
    // there, centred on it.
    static QPoint anchorOf(const QWidget *popover)
    {
        const QRect g = popover->geometry();
        // QRect::right() is left + width - 1, hence the + 1: a popover at x 700 and 220 wide has
        // right() 919 and its edge at 920.
        return QPoint(g.right() + 1, g.top() + g.height() / 2);
    }
    QWidget *scroll() const { return window->scrollView(); }
    // 10 points left of the visible area's right edge (clear of the scroll
    // bar), 150 above the scroll view's bottom.
    QPoint expectedAnchor() const
    {
        // Worked out afresh on each call, so it holds after a resize too. With a viewport 1000
        // wide at x 0 in a scroll view 760 high, the point is (999 + 1 - 10, 760 - 150) = (990,
        // 610).
        return QPoint(window->scrollView()->viewport()->geometry().right() + 1 - 10, scroll()->height() - 150);
    }

    SKTWindowController *window = nullptr;
};

TEST_F(ProfilePopoverTest, NotificationShowsTheRecordBesideTheLowerRightCorner)
{
    post("displayProfilePopover", window->document());
    QWidget *popover = window->profilePopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    // anchorOf() relies on this parent: geometry() is relative to it, so only then are both
    // anchors in the same coordinates.
    EXPECT_EQ(popover->parentWidget(), scroll());
    EXPECT_EQ(anchorOf(popover), expectedAnchor());
    ProfileViewController *content = window->profileViewController();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(200, 200));
    EXPECT_EQ(content->labelTextField->text(), QStringLiteral("Ada"));
    EXPECT_EQ(content->labelTextField2->text(), QStringLiteral("Lindqvist"));
    EXPECT_EQ(content->labelTextField3->text(), QStringLiteral("C-1042"));
    // calcFontSizeToFitRect() answers 4 when nothing fits, so 5 is the smallest size that means a
    // real fit.
    EXPECT_GE(content->labelTextField->font().pointSize(), 5);
    choosertest::shoot(window, QStringLiteral("profile-popover-window"));
    // Each value reads clearly against the popover: a contrast of at least
    // 4.5 : 1 between the background and the text's strongest pixel.
    // Read off the window, as the user sees the popover over the page.
    const QImage shown = window->grab().toImage();
    // Relative luminance from 0 (black) to 1 (white): each channel is made linear first, then
    // weighted, and the weights add up to 1.
    const auto luminance = [](QRgb c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
    };
    for (QLabel *label : {content->labelTextField, content->labelTextField2, content->labelTextField3}) {
        // Clipped to the picture, so that pixel() is never asked for a point outside it.
        const QRect area = QRect(label->mapTo(window, QPoint(0, 0)), label->size()) & shown.rect();
        // The label's top left pixel stands for the background, which holds as long as no glyph
        // reaches that corner.
        const double background = luminance(shown.pixel(area.topLeft()));
        double darkest = background, lightest = background;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                darkest = std::min(darkest, luminance(shown.pixel(x, y)));
                lightest = std::max(lightest, luminance(shown.pixel(x, y)));
            }
        // Takes the better of dark text on light and light text on dark. Black on white gives 1.05
        // / 0.05 = 21; a label with nothing drawn gives 1 and fails.
        const double contrast = std::max((background + 0.05) / (darkest + 0.05), (lightest + 0.05) / (background + 0.05));
        EXPECT_GE(contrast, 4.5) << label->text().toStdString();
    }

    // It follows the scroll view's corner when the window is resized.
    window->resize(900, 650);
    settle();
    ASSERT_TRUE(window->profilePopover() && window->profilePopover()->isVisible());
    EXPECT_EQ(anchorOf(window->profilePopover()), expectedAnchor());

    post("hideProfilePopover", window->document());
    EXPECT_TRUE(window->profilePopover() == nullptr || !window->profilePopover()->isVisible());
    // The content stays for the next showing.
    ASSERT_NE(window->profileViewController(), nullptr);
}

TEST_F(ProfilePopoverTest, ShowingAgainReplacesThePopoverAndOtherDocumentsAreIgnored)
{
    SKTWindowController *other = makeWindow();
    post("displayProfilePopover", other->document());
    EXPECT_EQ(window->profilePopover(), nullptr);

    post("displayProfilePopover", window->document());
    // A QPointer turns null if the widget is deleted, so the old popover can still be asked about
    // after the command replaces it.
    QPointer<QWidget> first = window->profilePopover();
    ASSERT_NE(first, nullptr);
    QAction *command = window->actionForSelector(QStringLiteral("showProfilePopOver:"));
    ASSERT_NE(command, nullptr);
    window->validateActions();
    // Triggering a disabled action does nothing, so this must hold for the next step to mean
    // anything.
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    settle();
    ASSERT_NE(window->profilePopover(), nullptr);
    // If the first popover is already deleted, data() is null and differs from the non-null new
    // one; a new widget at the same address cannot be mistaken for it.
    EXPECT_NE(window->profilePopover(), first.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(window->profilePopover()->isVisible());

    // The popover's own close button hides it.
    QTest::mouseClick(window->profileViewController()->closeButton, Qt::LeftButton);
    settle();
    EXPECT_TRUE(window->profilePopover() == nullptr || !window->profilePopover()->isVisible());
}

TEST_F(ProfilePopoverTest, BaseTemplateHidesItAndTheCommandNeedsTheEdition)
{
    // The edition's flag is still on here, so the page name alone must keep the popover away.
    window->document()->setPageName(QStringLiteral("basetemplate"));
    post("displayProfilePopover", window->document());
    EXPECT_TRUE(window->profilePopover() == nullptr || !window->profilePopover()->isVisible());

    EditionSettings::shared().profilePopoverEnabled = false;
    // The setting changed under a live window; the action's state is read only after this refresh.
    window->validateActions();
    QAction *command = window->actionForSelector(QStringLiteral("showProfilePopOver:"));
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->isEnabled());
    // Resizing with no popover shown shows none.
    window->resize(950, 700);
    settle();
    EXPECT_TRUE(window->profilePopover() == nullptr || !window->profilePopover()->isVisible());
}

TEST(ProfileViewControllerFit, LargestSizeThatFitsOrFourWhenNothingFits)
{
    const QString font = QStringLiteral("DejaVu Sans");
    const int size = ProfileViewController::calcFontSizeToFitRect(QStringLiteral("Ada"), font, QRectF(0, 0, 180, 40));
    // Strictly inside both ends, so neither the fallback 4 nor the upper limit 299 can pass for a
    // fitted size.
    EXPECT_GT(size, 5);
    EXPECT_LT(size, 299);
    QFont fits(font);
    fits.setPointSize(size);
    const QSizeF at = QFontMetricsF(fits).size(Qt::TextSingleLine, QStringLiteral("Ada"));
    EXPECT_LE(at.width(), 180);
    EXPECT_LE(at.height(), 40);
    QFont over(font);
    // One point more must overflow in at least one direction, which proves the answer is the
    // largest fit and not merely a fit.
    over.setPointSize(size + 1);
    const QSizeF above = QFontMetricsF(over).size(Qt::TextSingleLine, QStringLiteral("Ada"));
    EXPECT_TRUE(above.width() > 180 || above.height() > 40);

    // 200 letters in a width of 50 leave a quarter of a unit each, so no size fits and the
    // fallback comes back, although it does not fit either.
    EXPECT_EQ(ProfileViewController::calcFontSizeToFitRect(QString(200, QLatin1Char('W')), font, QRectF(0, 0, 50, 40)), 4);
    // Empty text has no width and the box is far taller than any line, so only the upper limit
    // stops the growth.
    EXPECT_EQ(ProfileViewController::calcFontSizeToFitRect(QString(), font, QRectF(0, 0, 5000, 5000)), 299);
}

} // namespace
