// The form commands in the document window's context menu, and the form
// settings window, driven by mouse and keyboard.
#include "FormTestSupport.h"

#include "../window/WindowTestSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "platform/Alert.h"
#include "platform/SecretStore.h"
#include "window/page/FormSettingsWindowController.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/DocumentWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

using namespace formtest;

namespace {

// Drives the form commands with input events and reads the outcome from the document. FormWindow
// shows a window under a plain edition, inserts fields into its document, then selects a graphic,
// opens the context menu over it and clicks an entry. The order is click, rightClick, choose: the
// entries follow the selection, and choose needs the menu open. FormSettings works without a
// document window; it opens the settings window on a bare SKTDocument, fills fields found by
// object name, and compares the document, the secret store and the recorded alerts.
class FormWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edition.apply();
        // Set after edition.apply(), so that applying the edition cannot overwrite it, and before
        // the window exists.
        EditionSettings::shared().autoRealignFormOptions = true;
        window = windowtest::shownWindow();
        window->activateWindow();
        view = window->graphicView();
        menu = window->canvasMenu()->menu();
        doc().setPageFileExtension(QStringLiteral("php"));
        inserter = std::make_unique<ObjectInserter>(&doc());
    }
    // The order matters: the inserter was given a pointer to the window's document, so it goes
    // before the window, and the edition is restored last, so the window closes under the settings
    // it was made with.
    void TearDown() override
    {
        menu->hide();
        inserter.reset();
        window.reset();
        edition.restore();
    }
    SKTDocument &doc() { return *window->document(); }
    QAction *item(const char *action) { return window->canvasMenu()->item(QString::fromLatin1(action)); }
    // False for an entry that is absent, hidden or disabled alike. Tests that mean hidden in
    // particular ask item(...)->isVisible() instead.
    bool offered(const char *action)
    {
        QAction *a = item(action);
        return a && a->isVisible() && a->isEnabled();
    }
    // Bounds are in canvas coordinates while mouse events need widget coordinates, so the
    // rectangle is converted before its centre is taken.
    QPoint at(const SKTGraphicPtr &g) { return view->widgetRectFromCanvas(g->bounds()).center(); }
    void click(const SKTGraphicPtr &g)
    {
        // An open popup menu would stand in the way of the click, so it is closed first.
        menu->hide();
        QTest::mouseClick(view, Qt::LeftButton, {}, at(g));
    }
    // Opens the menu without changing the selection itself; tests call click first when another
    // graphic is to be selected. A failed ASSERT in here ends only this helper, not the test that
    // called it.
    void rightClick(const SKTGraphicPtr &g)
    {
        menu->hide();
        const QPoint local = at(g);
        // The event carries both positions: the local one tells the view what was hit, the global
        // one is where a menu can be placed on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu->isVisible(); }, testsupport::scaledMs(2000))) << "waited for: menu->isVisible()";
    }
    void choose(const char *action)
    {
        QAction *a = item(action);
        // Checked before clicking, because a hidden entry has no usable geometry and a click on a
        // disabled one would do nothing.
        ASSERT_TRUE(a && a->isVisible() && a->isEnabled()) << action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        // The click is taken once the menu has closed; what it posted runs next.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !menu->isVisible(); }, testsupport::scaledMs(2000)))
            << "the menu stayed open after choosing " << action;
        QCoreApplication::processEvents();
    }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    std::unique_ptr<ObjectInserter> inserter;
    // Both pointers are taken from the window in SetUp and are valid only while it lives.
    SKTGraphicView *view = nullptr;
    QMenu *menu = nullptr;
};

} // namespace

TEST_F(FormWindow, DeletingAnOptionLabelTakesItsMarkerAlong)
{
    FormInserter(*inserter).addMultipleChoice_drag(QPointF(200, 100));
    // The shared pointer keeps the graphic alive after the deletion, so the checks below look the
    // pieces up in the document again and do not ask label2.
    const auto label2 = piece(doc(), 1, QStringLiteral("textLabel"), 2);
    click(label2);
    rightClick(label2);
    // An option label offers the command for adding options, but not those that belong to a whole
    // input field.
    EXPECT_TRUE(offered("addNewMultipleChoiceOption:"));
    EXPECT_FALSE(offered("markAsReplyTo:"));
    EXPECT_FALSE(offered("makeFormMandatory:"));
    choose("delete:");
    EXPECT_FALSE(piece(doc(), 1, QStringLiteral("textLabel"), 2));
    EXPECT_FALSE(piece(doc(), 1, QStringLiteral("radio"), 2));
    // Other options keep both pieces.
    EXPECT_TRUE(piece(doc(), 1, QStringLiteral("radio"), 3));
    EXPECT_TRUE(piece(doc(), 1, QStringLiteral("textLabel"), 3));
}

TEST_F(FormWindow, MenuOffersFieldCommandsByTheSelection)
{
    FormInserter f(*inserter);
    f.addEmailTextField_drag(QPointF(100, 100));
    f.addParagraph_drag(QPointF(100, 300));
    // Tags count up from 1 in the order of insertion, so the e-mail field is 1 and the paragraph
    // 2.
    const auto email = piece(doc(), 1, QStringLiteral("text"));
    const auto paragraph = piece(doc(), 2, QStringLiteral("textarea"));
    click(email);
    rightClick(email);
    EXPECT_TRUE(offered("markAsReplyTo:"));
    EXPECT_TRUE(offered("makeFormMandatory:"));
    // The entry exists but is hidden: of the mandatory and optional commands, the menu shows the
    // one that would change the field's present state.
    EXPECT_FALSE(item("makeFormOptional:")->isVisible());
    choose("markAsReplyTo:");
    EXPECT_EQ(email->markAsReplyToEmailFlag(), 1);
    click(paragraph);
    rightClick(paragraph);
    EXPECT_FALSE(item("markAsReplyTo:")->isVisible());
    choose("makeFormMandatory:");
    EXPECT_EQ(paragraph->formRequiredFlag(), 1);
    // The paragraph is still selected, so no click is needed; reopening the menu is enough to swap
    // the two entries after the flag has changed.
    rightClick(paragraph);
    EXPECT_FALSE(item("makeFormMandatory:")->isVisible());
    EXPECT_TRUE(offered("makeFormOptional:"));
}

TEST_F(FormWindow, MovingAnOptionLabelBringsItsMarkerAlong)
{
    FormInserter(*inserter).addCheckboxes_drag(QPointF(200, 100));
    const auto label = piece(doc(), 1, QStringLiteral("textLabel"), 1);
    const auto marker = piece(doc(), 1, QStringLiteral("checkbox"), 1);
    click(label);
    // Taken once before the drag, since at(label) would follow the label as it moves.
    const QPoint from = at(label);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // Ten steps of 10,5 look like a real drag and end at an offset of 100,50, which is where the
    // button is released.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(view, from + QPoint(i * 10, i * 5));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(100, 50));
    const QRectF l = label->bounds();
    // Without this check, a drag that moved nothing would leave label and marker in line and the
    // test would still pass.
    ASSERT_NE(l.topLeft(), QPointF(200, 147));
    // The marker is measured from where the label ended, not from the mouse path: 30 to the left
    // and 8 down, so a label at 300,197 needs its marker at 270,205.
    EXPECT_EQ(marker->bounds().topLeft(), l.topLeft() + QPointF(-30, 8));
}

// --- The settings window ---

class FormSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Secrets go to a file in the temporary folder, which keeps the test out of the user's own
        // store.
        SecretStore::standard().setStoragePath(temp.path() + QStringLiteral("/secrets.json"));
        Alert::setResponder(Alert::defaultTestResponder());
        // The record of alerts is static and shared between tests, so it is emptied before a test
        // counts its entries.
        Alert::clearRecorded();
        doc.setPageFileExtension(QStringLiteral("php"));
        doc.setSiteFeedbackEmail(QStringLiteral("old@example.test"));
        doc.setFormSentResponse(QStringLiteral("Sent."));
        doc.setFormSubmitButtonValue(QStringLiteral("Go"));
    }
    // ASSERT needs a function returning void, so a missing child is reported by name with EXPECT
    // and null is returned.
    template <class T> T *find(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void type(QWidget *w, const char *name, const QString &text)
    {
        auto *e = find<QLineEdit>(w, name);
        // Selecting and deleting first makes the keys replace the present value instead of adding
        // to it.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    QTemporaryDir temp;
    SKTDocument doc;
};



TEST_F(FormSettings, SaveStoresEveryValueAndThePasswordOnlyInTheSecretStore)
{
    FormSettingsWindowController *w = FormSettingsWindowController::showFormPreferences(doc);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Form Settings"));
    EXPECT_EQ(find<QLineEdit>(w, "primaryResponseEmail")->text(), QStringLiteral("old@example.test"));
    EXPECT_EQ(find<QLineEdit>(w, "submitButtonValue")->text(), QStringLiteral("Go"));
    const QPixmap shot = w->grab();
    EXPECT_GT(shot.width(), 300);
    // The picture is kept only when the environment names a folder for it.
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        shot.save(qEnvironmentVariable("ZIB_GRAB_DIR") + QStringLiteral("/form-settings.png"));
    type(w, "primaryResponseEmail", QStringLiteral("me@example.test"));
    type(w, "secondaryResponseEmail", QStringLiteral("copy@example.test"));
    type(w, "formSubmissionResponse", QStringLiteral("Thank you!"));
    type(w, "missingFieldResponse", QStringLiteral("Missing."));
    type(w, "emailVerificationMsg", QStringLiteral("Bad address."));
    type(w, "botCheckerMsg", QStringLiteral("Bad sum."));
    type(w, "postSubmitURL", QStringLiteral("https://example.test/thanks"));
    type(w, "emailServerTextField", QStringLiteral("smtp.example.test:587"));
    type(w, "emailUsernameTextField", QStringLiteral("mailer"));
    type(w, "emailPasswordTextField", QStringLiteral("s3cret"));
    // The click goes to the corner at 5,5, where the box is drawn; the centre of a widget wider
    // than its caption could miss it.
    QTest::mouseClick(find<QCheckBox>(w, "formSubmitterIPCheckbox"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(find<QRadioButton>(w, "emailDisplayOptionColumn1"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(find<QPushButton>(w, "saveButton"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(doc.siteFeedbackEmail(), QStringLiteral("me@example.test"));
    EXPECT_EQ(doc.siteCCFeedbackEmail(), QStringLiteral("copy@example.test"));
    EXPECT_EQ(doc.formSentResponse(), QStringLiteral("Thank you!"));
    EXPECT_EQ(doc.formRequiredResponse(), QStringLiteral("Missing."));
    EXPECT_EQ(doc.formEmailVerificationMsg(), QStringLiteral("Bad address."));
    EXPECT_EQ(doc.formBotCheckerResponse(), QStringLiteral("Bad sum."));
    EXPECT_EQ(doc.formRedirectURL(), QStringLiteral("https://example.test/thanks"));
    EXPECT_EQ(doc.formEmailServer(), QStringLiteral("smtp.example.test:587"));
    EXPECT_EQ(doc.formEmailUsername(), QStringLiteral("mailer"));
    EXPECT_EQ(doc.grabIPFlag(), 1);
    EXPECT_EQ(doc.formOrderLayoutOption(), 1);
    // The password is filed under the kind, the server and the user name together, so all three
    // must match what was typed. An absent entry would give an empty optional and fail here.
    EXPECT_EQ(SecretStore::standard().secret({QStringLiteral("smtp"), QStringLiteral("smtp.example.test:587"),
                                              QStringLiteral("mailer")}),
              std::optional<QString>(QStringLiteral("s3cret")));
    // The page file carries no password; reopening brings it back from the store.
    GeneratorInputs in;
    in.internetConnection = true;
    in.writeFiles = false;
    in.cleanUpPageFolder = false;
    EXPECT_FALSE(PageGenerator::generateSourceCode(doc, QStringLiteral("page1"), false, false, in).contains(QStringLiteral("s3cret")));
    // The document's own copy is cleared, so the password shown on reopening can only come from
    // the store.
    doc.setFormEmailPassword(QString());
    FormSettingsWindowController *again = FormSettingsWindowController::showFormPreferences(doc);
    EXPECT_NE(again, w);
    EXPECT_EQ(find<QLineEdit>(again, "emailPasswordTextField")->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(find<QLineEdit>(again, "primaryResponseEmail")->text(), QStringLiteral("me@example.test"));
    EXPECT_TRUE(find<QCheckBox>(again, "formSubmitterIPCheckbox")->isChecked());
    EXPECT_TRUE(find<QRadioButton>(again, "emailDisplayOptionColumn1")->isChecked());
    again->hide();
}

TEST_F(FormSettings, CancelChangesNothingAndBadValuesAreRefused)
{
    FormSettingsWindowController *w = FormSettingsWindowController::showFormPreferences(doc);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    type(w, "formSubmissionResponse", QStringLiteral("Changed"));
    QTest::mouseClick(find<QPushButton>(w, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(doc.formSentResponse(), QStringLiteral("Sent."));

    // The rows are two addresses in one field, text that is no address, an address followed by a
    // line break, and a scheme other than a web address.
    const struct
    {
        const char *field;
        QString value;
    } refused[] = {
        {"primaryResponseEmail", QStringLiteral("a@x.test, b@x.test")},
        {"primaryResponseEmail", QStringLiteral("not an address")},
        {"secondaryResponseEmail", QStringLiteral("a@x.test\nBcc: b@x.test")},
        {"postSubmitURL", QStringLiteral("javascript:alert(1)")},
    };
    for (const auto &r : refused) {
        w = FormSettingsWindowController::showFormPreferences(doc);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        auto *e = find<QLineEdit>(w, r.field);
        e->setText(r.value); // a pasted value: line breaks included
        // A valid change is made next to the bad value, which shows that a refused save stores
        // nothing at all, not merely that it skips the bad field.
        type(w, "formSubmissionResponse", QStringLiteral("Changed"));
        // Emptied right before the save, so the count of one belongs to this click.
        Alert::clearRecorded();
        QTest::mouseClick(find<QPushButton>(w, "saveButton"), Qt::LeftButton);
        EXPECT_TRUE(w->isVisible()) << r.field;
        EXPECT_EQ(Alert::recorded().size(), 1) << r.field;
        EXPECT_EQ(doc.formSentResponse(), QStringLiteral("Sent.")) << r.field;
        EXPECT_EQ(doc.siteFeedbackEmail(), QStringLiteral("old@example.test"));
        // A refused save leaves the window open, so it is hidden before the next row asks for it
        // again.
        w->hide();
    }
}

TEST_F(FormSettings, PublishingWithoutAResponseAddressOffersTheSettings)
{
    doc.setSiteFeedbackEmail(QStringLiteral(""));
    // Queued before the call, because the alert is answered while the call runs. The first button
    // is "Form Settings", as the recorded list below shows.
    Alert::queueResponse(Alert::FirstButton);
    // The answer is false even when the user goes on to the settings: the address is still empty
    // at that moment, so the check has to be made again after it is filled in.
    EXPECT_FALSE(FormSettingsWindowController::checkFormResponseEmail(doc));
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Check Form Response Email"));
    EXPECT_EQ(Alert::recorded().first().buttons, (QStringList{QStringLiteral("Form Settings"), QStringLiteral("Cancel")}));
    ASSERT_TRUE(DocumentWindowSlots::of(doc).formSettingsWindowController());
    EXPECT_TRUE(DocumentWindowSlots::of(doc).formSettingsWindowController()->isVisible());
    DocumentWindowSlots::of(doc).formSettingsWindowController()->hide();
    doc.setSiteFeedbackEmail(QStringLiteral("me@example.test"));
    EXPECT_TRUE(FormSettingsWindowController::checkFormResponseEmail(doc));
}
