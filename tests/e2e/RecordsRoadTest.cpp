// The road of "Ruvanta Vet Edition": a new records database from the
// welcome window, the clinic's name typed on its base template, two pets
// added through Profile > "Add New Patient...", one renamed through
// "Update Profile...", its values shown by View > "Show Profile Badge"; after
// quitting and starting again both records are listed under their titles,
// carry the clinic's name, and the base template refuses to be edited as a
// record. Only windows, menus and the mouse are used.
#include "RoadTest.h"

#include "canvas/SKTTextEditingView.h"
#include "model/SKTText.h"
#include "widgets/SegmentedControl.h"
#include "window/choosers/ProfileViewController.h"
#include "window/mail/AddNewHumanPatientViewController.h"
#include "window/page/AddNewPageViewController.h"

#include <QCheckBox>
#include <QLabel>

using namespace e2e;

namespace {

const QString kVetEdition = QStringLiteral("Ruvanta Vet Edition");
const QString kClinic = QStringLiteral("Harbour Vets · 12 Quay Road");

struct Pet
{
    QString first, last, pet, breed, chart;
};

// The visible record form (in the window's popover), or null.
RecordFormView *shownForm(SKTWindowController *w)
{
    for (RecordFormView *f : w->findChildren<RecordFormView *>())
        if (f->isVisible())
            return f;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (RecordFormView *f : top->findChildren<RecordFormView *>())
            if (f->isVisible())
                return f;
    return nullptr;
}

QPushButton *saveOf(RecordFormView *form)
{
    return form->parentWidget()->findChild<QPushButton *>(QStringLiteral("saveButton"));
}

QString fileNameOf(SKTWindowController *w)
{
    return QFileInfo(w->document()->fileURL()).fileName();
}

// The texts of the base template's boxes as shown on the open page.
QStringList baseTemplateTexts(SKTWindowController *w)
{
    QStringList out;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto t = std::dynamic_pointer_cast<SKTText>(g); t && t->templateName() == QLatin1String("basetemplate"))
            out << t->textString();
    return out;
}

} // namespace

class RecordsRoad : public RoadTest
{
protected:
    bool openPage(SKTWindowController *w, const QString &fileName)
    {
        if (fileNameOf(w) == fileName)
            return true;
        ZibNSButton *t = tile(w, fileName);
        EXPECT_NE(t, nullptr) << fileName.toStdString() << " not in " << tileNames(w).join(u',').toStdString();
        if (!t)
            return false;
        Road::click(t);
        return Road::waitFor([&] { return fileNameOf(w) == fileName; }, 20000);
    }

    void addPatient(Road &road, SKTWindowController *w, const Pet &p)
    {
        choose(w, QStringLiteral("Profile"), QStringLiteral("Add New Patient..."));
        RecordFormView *form = nullptr;
        ASSERT_TRUE(Road::waitFor([&] { return (form = shownForm(w)) != nullptr; }, 5000)) << "the record form";
        ASSERT_EQ(form->kind(), RecordFormView::Kind::Veterinary);
        Road::type(form->firstNameTextField, p.first);
        Road::type(form->lastNameTextField, p.last);
        Road::type(form->petNameTextField, p.pet);
        Road::type(form->petBreedTextField, p.breed);
        Road::type(form->petChartNumberTextField, p.chart);
        // Named after the pet unless the user names it.
        EXPECT_EQ(form->pageFileNameTextField->text(), p.pet);
        road.shot(form->window(), QStringLiteral("add-") + p.pet);
        Road::click(saveOf(form));
        ASSERT_TRUE(Road::waitFor([&] { return fileNameOf(w) == p.pet + QStringLiteral(".rvaprofile"); }, 20000))
            << fileNameOf(w).toStdString() << " alerts: " << alertTitles().join(u';').toStdString();
    }

    QStringList popoverLabels(SKTWindowController *w)
    {
        auto *profile = w->findChild<ProfileViewController *>();
        if (!profile || !profile->isVisible())
            return {};
        return {profile->labelTextField->text(), profile->labelTextField2->text(), profile->labelTextField3->text()};
    }
};

TEST_F(RecordsRoad, PetRecordsAreKeptUnderTheClinicsBaseTemplate)
{
    Road road(QStringLiteral("records"));
    // Welcome window > New > the chooser's "Select" with no template
    // picked: a new database with the edition's base template and sample.
    WelcomeWindowController *welcome = startApplication(kVetEdition);
    road.shot(welcome, QStringLiteral("welcome"));
    Road::click(welcome->addNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] {
        return delegate->templateWindow() && delegate->templateWindow()->isVisible() && !delegate->isPreparingTemplates();
    })) << "the template chooser";
    road.shot(delegate->templateWindow(), QStringLiteral("template-chooser"));
    const QString site = root + QStringLiteral("/Harbour Vets");
    FilePanel::queueAnswer(site);
    Road::click(delegate->templateWindow()->selectButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; })) << alertTitles().join(u';').toStdString();
    SKTWindowController *w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(QFileInfo(site + QStringLiteral("/basetemplate.rvaprofile")).isFile()) << tileNames(w).join(u',').toStdString();
    ASSERT_EQ(QFileInfo(fileNameOf(w)).suffix(), QStringLiteral("rvaprofile")) << fileNameOf(w).toStdString();
    road.shot(w, QStringLiteral("database-opened"));

    // The clinic's name on the base template, in a new text box
    // (Add New > Text Box).
    ASSERT_TRUE(openPage(w, QStringLiteral("basetemplate.rvaprofile")));
    const SKTGraphicList before = w->document()->graphics();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Text Box"));
    std::shared_ptr<SKTText> clinic;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (!before.contains(g))
            clinic = std::dynamic_pointer_cast<SKTText>(g);
    ASSERT_TRUE(clinic) << "no new text box";
    Road::doubleClick(canvas(w), centreOf(w, *clinic));
    auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->isVisible());
    Road::type(editing, kClinic);
    Road::click(canvas(w), QPoint(canvas(w)->width() - 20, canvas(w)->height() - 20));
    EXPECT_EQ(clinic->textString(), kClinic);
    road.shot(w, QStringLiteral("base-template"));

    // Two pets; each opens as its own record page.
    const Pet biscuit{QStringLiteral("Maria"), QStringLiteral("Rossi"), QStringLiteral("Biscuit"), QStringLiteral("Beagle"),
                      QStringLiteral("101")};
    const Pet luna{QStringLiteral("Tom"), QStringLiteral("Berg"), QStringLiteral("Luna"), QStringLiteral("Siamese"),
                   QStringLiteral("202")};
    addPatient(road, w, biscuit);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(baseTemplateTexts(w).contains(kClinic)) << baseTemplateTexts(w).join(u'|').toStdString();
    addPatient(road, w, luna);
    if (HasFatalFailure())
        return;
    road.shot(w, QStringLiteral("two-records"));

    // Update Profile...: a new chart number and a file name of the user's own.
    choose(w, QStringLiteral("Profile"), QStringLiteral("Update Profile..."));
    RecordFormView *form = nullptr;
    ASSERT_TRUE(Road::waitFor([&] { return (form = shownForm(w)) != nullptr; }, 5000)) << "the update form";
    EXPECT_EQ(form->petNameTextField->text(), luna.pet);
    EXPECT_EQ(form->petChartNumberTextField->text(), luna.chart);
    Road::type(form->petChartNumberTextField, QStringLiteral("203"));
    Road::click(form->fileNameGenerationSegmentedControl->segment(1));
    ASSERT_TRUE(form->pageFileNameTextField->isEnabled());
    Road::type(form->pageFileNameTextField, QStringLiteral("LunaBerg"));
    road.shot(form->window(), QStringLiteral("update-profile"));
    Road::click(saveOf(form));
    ASSERT_TRUE(Road::waitFor([&] { return fileNameOf(w) == QLatin1String("LunaBerg.rvaprofile"); }, 20000))
        << fileNameOf(w).toStdString() << " alerts: " << alertTitles().join(u';').toStdString();
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/Luna.rvaprofile")));
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/LunaBerg.rvaprofile")));
    EXPECT_EQ(w->document()->profileDictionary().value(QStringLiteral("Pet Chart Number")).toString(), QStringLiteral("203"));

    // Another record, back, then View > Show Profile Badge: the open record's values.
    ASSERT_TRUE(openPage(w, QStringLiteral("Biscuit.rvaprofile")));
    ASSERT_TRUE(openPage(w, QStringLiteral("LunaBerg.rvaprofile")));
    if (auto *profile = w->findChild<ProfileViewController *>(); profile && profile->isVisible())
        Road::click(profile->closeButton);
    EXPECT_TRUE(popoverLabels(w).isEmpty());
    choose(w, QStringLiteral("View"), QStringLiteral("Show Profile Badge"));
    ASSERT_TRUE(Road::waitFor([&] { return !popoverLabels(w).isEmpty(); }, 5000)) << "the record popover";
    EXPECT_EQ(popoverLabels(w), (QStringList{luna.pet, luna.breed, QStringLiteral("203")}));
    road.shotAll(QStringLiteral("record-profile"));
    expectSideBarFitsAt1280x800(road, w);

    QMap<QString, QString> titles;
    for (const QString &name : {QStringLiteral("Biscuit.rvaprofile"), QStringLiteral("LunaBerg.rvaprofile")}) {
        ZibNSButton *t = tile(w, name);
        ASSERT_NE(t, nullptr) << name.toStdString();
        titles.insert(name, t->pageTitleLabel() ? t->pageTitleLabel()->text() : QString());
    }
    EXPECT_TRUE(titles.value(QStringLiteral("Biscuit.rvaprofile")).contains(biscuit.pet)) << titles.values().join(u'|').toStdString();
    EXPECT_TRUE(titles.value(QStringLiteral("LunaBerg.rvaprofile")).contains(luna.pet)) << titles.values().join(u'|').toStdString();

    // Quit, start again and open the database.
    quitApplication();
    Alert::clearRecorded();
    welcome = startApplication(kVetEdition);
    road.shot(welcome, QStringLiteral("welcome-again"));
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; })) << alertTitles().join(u';').toStdString();
    w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    road.shot(w, QStringLiteral("reopened"));
    for (auto it = titles.begin(); it != titles.end(); ++it) {
        ZibNSButton *t = tile(w, it.key());
        ASSERT_NE(t, nullptr) << it.key().toStdString() << " not in " << tileNames(w).join(u',').toStdString();
        ASSERT_NE(t->pageTitleLabel(), nullptr);
        EXPECT_EQ(t->pageTitleLabel()->text(), it.value());
    }
    // Each record shows the clinic's name from the base template.
    for (const QString &name : titles.keys()) {
        ASSERT_TRUE(openPage(w, name));
        EXPECT_TRUE(baseTemplateTexts(w).contains(kClinic)) << name.toStdString();
    }
    EXPECT_EQ(w->document()->profileDictionary().value(QStringLiteral("Owner Last Name")).toString(), luna.last);

    // The base template is not a record.
    ASSERT_TRUE(openPage(w, QStringLiteral("basetemplate.rvaprofile")));
    Alert::clearRecorded();
    choose(w, QStringLiteral("Profile"), QStringLiteral("Update Profile..."));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("This is the base template")});
    EXPECT_EQ(shownForm(w), nullptr);
    road.shotAll(QStringLiteral("base-template-refused"));
}
