// Every row of the binding table, driven through its real control: a user
// edit reaches every selected graphic, a graphic's value shows in the
// control, mixed and empty selections show the row's placeholder.
#include "InspectorFixture.h"
#include "TestSupport.h"

#include "platform/NotificationCenter.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace inspectortest;

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return qAbs(a.toDouble() - b.toDouble()) < 1e-4;
}

// The value a control's first item / segment stands for.
QVariant itemValue(const InspectorBinding &row, const QString &title, int index)
{
    if (row.binding == InspectorBindingName::SelectedIndex)
        return index;
    return InspectorBindings::toPropertyValue(row, title);
}

struct Case
{
    QVariant start;    // written into every graphic first
    QVariant expected; // what the user edit writes
};

// A starting value the control can show, for each kind.
Case startFor(const InspectorBinding &row, QWidget *w)
{
    const bool number = row.type != InspectorValueType::String;
    if (qobject_cast<QLineEdit *>(w)) {
        if (!number)
            return {QStringLiteral("start"), QStringLiteral("typed %1").arg(row.controlName())};
        if (row.type == InspectorValueType::Integer)
            return {5, 7};
        return {5.0, 12.5};
    }
    if (qobject_cast<QSpinBox *>(w))
        return {10, 11};
    if (auto *s = qobject_cast<QAbstractSlider *>(w)) {
        // The middle of the range, then one step up.
        const QSignalBlocker blocker(s);
        const int old = s->value();
        s->setValue((s->minimum() + s->maximum()) / 2);
        const double mid = InspectorControls::sliderValue(s);
        s->setValue(s->value() + 1);
        const double next = InspectorControls::sliderValue(s);
        s->setValue(old);
        if (row.type == InspectorValueType::Integer)
            return {int(mid), int(next)};
        return {mid, next};
    }
    if (qobject_cast<QCheckBox *>(w))
        return {0, 1};
    if (auto *seg = qobject_cast<SegmentedControl *>(w))
        return {itemValue(row, seg->segment(0)->text(), 0), itemValue(row, seg->segment(1)->text(), 1)};
    if (auto *popup = qobject_cast<QComboBox *>(w))
        return {itemValue(row, popup->itemText(0), 0), itemValue(row, popup->itemText(1), 1)};
    return {};
}

// The value the control shows, in the property's terms.
QVariant shown(const InspectorBinding &row, QWidget *w)
{
    if (auto *f = qobject_cast<QLineEdit *>(w))
        return InspectorBindings::toPropertyValue(row, f->text());
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return s->value();
    if (auto *s = qobject_cast<QAbstractSlider *>(w))
        return InspectorControls::sliderValue(s);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? 1 : 0;
    if (auto *seg = qobject_cast<SegmentedControl *>(w)) {
        const int i = seg->selectedSegment();
        return i < 0 ? QVariant() : itemValue(row, seg->segment(i)->text(), i);
    }
    if (auto *popup = qobject_cast<QComboBox *>(w)) {
        const int i = popup->currentIndex();
        return i < 0 ? QVariant() : itemValue(row, popup->itemText(i), i);
    }
    return {};
}

// One user edit of the control with the keyboard or the mouse.
void edit(const InspectorBinding &row, QWidget *w, const QVariant &typed)
{
    if (auto *f = qobject_cast<QLineEdit *>(w)) {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, typed.typeId() == QMetaType::QString ? typed.toString() : QString::number(typed.toDouble()));
        QTest::keyClick(f, Qt::Key_Return);
    } else if (qobject_cast<QSpinBox *>(w) || qobject_cast<QAbstractSlider *>(w)) {
        QTest::keyClick(w, Qt::Key_Up);
    } else if (qobject_cast<QCheckBox *>(w)) {
        QTest::keyClick(w, Qt::Key_Space);
    } else if (auto *seg = qobject_cast<SegmentedControl *>(w)) {
        QTest::mouseClick(seg->segment(1), Qt::LeftButton);
    } else if (qobject_cast<QComboBox *>(w)) {
        QTest::keyClick(w, Qt::Key_Down);
    }
}

class BindingRow : public InspectorWindow, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(BindingRow, EditsEverySelectedGraphicAndShowsTheSelection)
{
    const InspectorBinding &row = InspectorBindings::table()[GetParam()];
    const QString name = row.controlName();
    const QString key = row.keyName();
    InspectorBinder *binder = window->inspectorBinder();
    QWidget *w = controls()->control(name);
    if (auto *shownOnly = qobject_cast<QLineEdit *>(w); shownOnly && !shownOnly->isEnabled()) {
        // A field that only shows its value (the reflection size): nothing to type.
        select(all());
        for (const SKTGraphicPtr &g : all())
            g->setValue(key, 0.25);
        settle();
        EXPECT_EQ(shownOnly->text(), QStringLiteral("0.25"));
        return;
    }
    if (!w) {
        // No builder makes it: binding passes it over.
        window->restoreBinding();
        EXPECT_FALSE(binder->isBound(name));
        return;
    }
    QWidget host;
    host.resize(420, 60);
    host.show();
    controls()->place(name, &host, 10, 10, 380, 32);

    // Tables and sections take the size their cells add up to, whatever is typed.
    const bool size = key == QLatin1String("width") || key == QLatin1String("height");
    const SKTGraphicList subjects = size ? SKTGraphicList{text, image, line} : all();
    select(subjects);
    ASSERT_TRUE(binder->isBound(name)) << name.toStdString();

    const Case c = startFor(row, w);
    ASSERT_TRUE(c.start.isValid()) << name.toStdString();

    // Graphic to control.
    for (const SKTGraphicPtr &g : subjects)
        g->setValue(key, c.start);
    settle();
    EXPECT_TRUE(sameValue(shown(row, w), c.start)) << name.toStdString() << " shows " << shown(row, w).toString().toStdString();

    // Control to every selected graphic. A border of style "none" keeps no
    // width (the page stores none), so the table gets a drawn border first.
    if (key == QLatin1String("borderWidth"))
        table->setBorderStyle(QStringLiteral("solid"));
    edit(row, w, c.expected);
    SKTGraphicList reached = subjects;
    if (key == QLatin1String("borderWidth")) {
        // A section draws no border of its own: its layout keeps the width at 0 or 1.
        reached.removeOne(section);
    }
    if (name == QLatin1String("rotationSlider")) {
        // The turn waits for the slider to rest, and turns text boxes and images.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->editHandlers()->isRotationPending(); }, testsupport::scaledMs(2000))) << "waited for: !window->editHandlers()->isRotationPending()";
        reached = {text, image};
    }
    settle();
    for (const SKTGraphicPtr &g : reached)
        EXPECT_TRUE(sameValue(g->value(key), c.expected))
            << name.toStdString() << " on " << g->className().toStdString() << ": "
            << g->value(key).toString().toStdString() << " != " << c.expected.toString().toStdString();

    // A mixed selection and an empty one show the placeholder.
    const QString placeholder = InspectorBindings::placeholder(row.options);
    auto expectPlaceholder = [&](const char *when) {
        if (auto *f = qobject_cast<QLineEdit *>(w); f && !placeholder.isNull()) {
            EXPECT_EQ(f->text(), QString()) << name.toStdString() << " " << when;
            EXPECT_EQ(f->placeholderText(), placeholder) << name.toStdString() << " " << when;
        }
        if (auto *p = qobject_cast<QComboBox *>(w); p && row.options == InspectorOptionSet::Empty) {
            EXPECT_EQ(p->currentIndex(), -1) << name.toStdString() << " " << when;
        }
        if (auto *s = qobject_cast<QSpinBox *>(w); s && row.options == InspectorOptionSet::Stepper) {
            EXPECT_FALSE(s->isEnabled()) << name.toStdString() << " " << when;
        }
        if (auto *seg = qobject_cast<SegmentedControl *>(w)) {
            EXPECT_EQ(seg->selectedSegment(), -1) << name.toStdString() << " " << when;
        }
    };
    for (const SKTGraphicPtr &g : subjects)
        g->setValue(key, c.expected);
    text->setValue(key, c.start);
    settle();
    expectPlaceholder("mixed");
    select({});
    expectPlaceholder("empty");
    controls()->reclaim();
}

INSTANTIATE_TEST_SUITE_P(AllRows, BindingRow, ::testing::Range(0, 103), [](const auto &info) {
    return InspectorBindings::table()[info.param].controlName().toStdString();
});

TEST(InspectorBindingTable, HoldsTheHundredAndThreeRowsOnce)
{
    EXPECT_EQ(InspectorBindings::table().size(), 103u);
    QSet<QString> controls;
    for (const InspectorBinding &row : InspectorBindings::table())
        controls.insert(row.controlName());
    EXPECT_EQ(controls.size(), 103);
    EXPECT_EQ(InspectorBindings::placeholder(InspectorOptionSet::Link), QStringLiteral("http://"));
    EXPECT_EQ(InspectorBindings::placeholder(InspectorOptionSet::Tooltip), QStringLiteral("Image Tooltip Text"));
    EXPECT_TRUE(InspectorBindings::placeholder(InspectorOptionSet::None).isNull());
}

TEST_F(InspectorWindow, RestoringTwiceThenUnbindingLeavesNoBinding)
{
    InspectorBinder *binder = window->inspectorBinder();
    select({text, image});
    window->restoreBinding();
    window->restoreBinding();
    // One binding per control that exists (no builder makes the responsive size control).
    EXPECT_EQ(binder->bindingCount(), 102);
    // Any sender may ask every window to let go.
    NotificationCenter::defaultCenter().post(QStringLiteral("unbindEverything"));
    EXPECT_EQ(binder->bindingCount(), 0);

    // Neither direction works any more.
    QLineEdit *opacity = controls()->textField(QStringLiteral("opacityTextField"));
    const QString before = opacity->text();
    text->setOpacity(0.2);
    settle();
    EXPECT_EQ(opacity->text(), before);
    opacity->setFocus();
    opacity->selectAll();
    QTest::keyClicks(opacity, QStringLiteral("0.9"));
    QTest::keyClick(opacity, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(text->opacity(), 0.2);
    EXPECT_DOUBLE_EQ(image->opacity(), 1.0);
}
