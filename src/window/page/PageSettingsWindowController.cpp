/*
 * Builds the page preferences dialog in code and keeps its dependent controls in step. The
 * constructor runs windowDidLoad, which makes the left column first, then the custom header area,
 * and connects the signals last. After that the switches drive the rest: the base template switch
 * sets the two inherit switches, these lock fields, and the header area is laid out again by hand.
 * The static functions translate between segment numbers and stored values. Loading and saving the
 * page's values happens outside these methods, through the member widgets and the base template
 * members.
 */
#include "window/page/PageSettingsWindowController.h"
#include "model/BaseTemplate.h"
#include "platform/FontActivation.h"
#include "widgets/SegmentedControl.h"

#include "widgets/NamedWidget.h"
#include "widgets/WindowPlacement.h"
#include "platform/StringTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// The position in each of these lists is the segment number in the matching control, so a list and
// its segments must change together. Here segment 2, labelled 1500, gives 1500.
constexpr std::array<int, 5> kMaxSizes = {500, 1000, 1500, 2000, 5000};
// In the order of the quality segments: Best, Good, Fair.
constexpr std::array<double, 3> kQualities = {1.0, 0.75, 0.5};
// Serves both as the segment labels and as the stored names, so rewording a label would also
// change the value that is looked up.
const QStringList kEncodings = {QStringLiteral("UTF-8"), QStringLiteral("UTF-16"), QStringLiteral("Win-1251")};
const QColor kSwitchBlue(0x1E, 0x5B, 0xC6);

// The custom header area: a plain view that lays its children out itself.
class CustomHeaderView : public QWidget
{
public:
    // The callback is kept for the life of the view and runs on each resize. It reaches into the
    // dialog, so the dialog has to outlive the view; as the view's ancestor in the widget tree, it
    // does.
    explicit CustomHeaderView(std::function<void()> layout, QWidget *parent) : QWidget(parent), m_layout(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_layout();
    }

private:
    std::function<void()> m_layout;
};

// The title is looked up in the string tables here, but the tip is shown exactly as passed.
QLabel *tipLabel(const char *title, const QString &tip, QWidget *parent, const char *name)
{
    auto *label = new QLabel(localized(title), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(tip);
    return label;
}

QCheckBox *blueSwitch(const char *title, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(localized(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    QPalette p = box->palette();
    // Both text roles are set because widget styles differ in which of the two they use to draw a
    // check box's text.
    p.setColor(QPalette::WindowText, kSwitchBlue);
    p.setColor(QPalette::ButtonText, kSwitchBlue);
    box->setPalette(p);
    return box;
}

QPlainTextEdit *codeView(const char *name, QWidget *parent)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    // Code stays as typed: no substitutions of any kind.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The Tab key types a tab character here instead of moving on to the next control.
    view->setTabChangesFocus(false);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // The hint makes Qt look for another fixed-width font when the named family is not installed.
    mono.setStyleHint(QFont::Monospace);
    view->setFont(mono);
    return view;
}

} // namespace

PageSettingsWindowController::PageSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSettingsWindowController"));
    WindowPlacement::remember(this, QStringLiteral("PageSettingsWindowController"));
    setWindowTitle(localized("Page Preferences"));
    setWindowModality(Qt::WindowModal);
    windowDidLoad();
}

// Only the first four sizes are compared; whatever else comes in, 5000 included, lands on the last
// segment. A stored 1200 therefore selects segment 4, and reading that segment back gives 5000,
// not 1200.
int PageSettingsWindowController::segmentForMaxImageSize(qint64 size)
{
    for (int i = 0; i < 4; ++i)
        if (size == kMaxSizes[size_t(i)])
            return i;
    return 4;
}

int PageSettingsWindowController::maxImageSizeForSegment(int segment)
{
    // A segment out of range, such as -1 for no selection, gives the largest size, 5000.
    return segment >= 0 && segment < int(kMaxSizes.size()) ? kMaxSizes[size_t(segment)] : kMaxSizes.back();
}

// Exact comparison works because 0.75 and 0.5 have exact binary forms. A value between the steps
// is not rounded to the nearest one: 0.8 gives segment 0, which reads back as 1.0.
int PageSettingsWindowController::segmentForQuality(double quality)
{
    if (quality == 0.75)
        return 1;
    if (quality == 0.5)
        return 2;
    return 0;
}

double PageSettingsWindowController::qualityForSegment(int segment)
{
    return segment >= 0 && segment < int(kQualities.size()) ? kQualities[size_t(segment)] : 1.0;
}

QString PageSettingsWindowController::encodingForSegment(int segment)
{
    return segment >= 0 && segment < kEncodings.size() ? kEncodings.at(segment) : kEncodings.first();
}

// Gives -1 for a name not in the list, and the match is case-sensitive, so "utf-8" is not found.
// encodingForSegment turns that -1 into the first entry, UTF-8.
int PageSettingsWindowController::segmentForEncoding(const QString &encoding)
{
    return int(kEncodings.indexOf(encoding));
}

// The returned form has no parent yet; windowDidLoad hands it to the left column's layout, which
// then owns it. The widgets are already children of the left column, so they do not depend on the
// form for ownership.
QFormLayout *PageSettingsWindowController::buildPageFields(QWidget *left)
{
    auto *form = new QFormLayout;
    // A text field in a row of the form, its label named after it and
    // carrying the tip.
    auto tipField = [&](QLabel *&label, QLineEdit *&field, const char *title, const QString &tip, const char *name) {
        // The label and field parameters are references to the member pointers, so this call fills
        // the members. The label's name comes from the field's: "pageTitleTextField" gives
        // "pageTitleTextFieldLabel". The temporary byte array lives until the call ends, by which
        // time tipLabel has copied the name.
        label = tipLabel(title, tip, left, (QByteArray(name) + "Label").constData());
        field = makeNamed<QLineEdit>(QString::fromLatin1(name), left);
        form->addRow(label, field);
    };

    tipField(pageTitleTextFieldLabel, pageTitleTextField, "Page Title:",
             QStringLiteral("This is the title of your web page, it will appear on the top toolbar "
                            "in web browsers.\n\nExample: Tamrik's Magnificent Web Page"),
             "pageTitleTextField");

    pageFileNameTextFieldLabel = tipLabel("File Name:",
                                          QStringLiteral("This is the file name of your web page, not to be confused with the "
                                                         "title.\n\nExample: index.html"),
                                          left, "pageFileNameTextFieldLabel");
    pageFileNameTextField = makeNamed<QLineEdit>(QStringLiteral("pageFileNameTextField"), left);
    pageFileExtensionTextField = makeNamed<QLineEdit>(QStringLiteral("pageFileExtensionTextField"), left);
    // The extension is only displayed, after a fixed dot, and the user cannot type in it.
    pageFileExtensionTextField->setEnabled(false);
    pageFileExtensionTextField->setMaximumWidth(60);
    fileNameHelpButton = makeNamed<QToolButton>(QStringLiteral("fileNameHelpButton"), left);
    fileNameHelpButton->setText(QStringLiteral("?"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(pageFileNameTextField, 1);
    nameRow->addWidget(new QLabel(QStringLiteral("."), left));
    nameRow->addWidget(pageFileExtensionTextField);
    nameRow->addWidget(fileNameHelpButton);
    form->addRow(pageFileNameTextFieldLabel, nameRow);

    publishExtTextField = makeNamed<QLineEdit>(QStringLiteral("publishExtTextField"), left);
    publishExtTextField->setMaximumWidth(80);
    form->addRow(localized("Publish Extension:"), publishExtTextField);

    tipField(metaDescriptionFieldLabel, metaDescriptionField, "Meta Description:",
             QStringLiteral("Meta Description should be a short description of your website.\n\nThis "
                            "information helps search engines index your website."),
             "metaDescriptionField");
    tipField(metaKeywordsFieldLabel, metaKeywordsField, "Meta Keywords:",
             QStringLiteral("Meta Keywords should be a list of comma delimited keywords that best "
                            "represent your website content.\n\nThis information helps search "
                            "engines index your website."),
             "metaKeywordsField");

    baseTemplateSwitch = blueSwitch("Use Base Template", "baseTemplateSwitch", left);
    QFont switchFont = FontActivation::font(QStringLiteral("Heiti TC"), 16);
    // Only the main switch gets this larger font; the two inherit switches under it keep the
    // default, which sets them apart as its dependents.
    baseTemplateSwitch->setFont(switchFont);
    inheritMetadataSwitch = blueSwitch("Inherit Metadata", "inheritMetadataSwitch", left);
    inheritCustomHeaderCodeSwitch = blueSwitch("Inherit Custom Header Code", "inheritCustomHeaderCodeSwitch", left);
    auto *switches = new QVBoxLayout;
    switches->addWidget(baseTemplateSwitch);
    switches->addWidget(inheritMetadataSwitch);
    switches->addWidget(inheritCustomHeaderCodeSwitch);
    form->addRow(QString(), switches);

    pageWidthField = makeNamed<QLineEdit>(QStringLiteral("pageWidthField"), left);
    pageWidthField->setMaximumWidth(80);
    // changePageWidthCalculateSetting tests for segment 1, so Manual has to stay second.
    pageWidthManualSegmentControl = new SegmentedControl({localized("Automatic"), localized("Manual")}, left);
    pageWidthManualSegmentControl->setObjectName(QStringLiteral("pageWidthManualSegmentControl"));
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(pageWidthField);
    widthRow->addWidget(pageWidthManualSegmentControl);
    widthRow->addStretch(1);
    form->addRow(localized("Page Width:"), widthRow);
    centerPageCheckbox = makeNamed<QCheckBox>(QStringLiteral("centerPageCheckbox"),
                                              localized("Center page in browser"), left);
    form->addRow(QString(), centerPageCheckbox);
    encodingControl = makeNamed<SegmentedControl>(QStringLiteral("encodingControl"), kEncodings, left);
    encodingControl->setSelectedSegment(0);
    form->addRow(localized("Encoding:"), encodingControl);

    return form;
}

// Makes the box with its controls and connects nothing. The quality label is kept in a member
// because updateBaseTemplateTextFields swaps its text while the base template supplies the
// background.
QGroupBox *PageSettingsWindowController::buildBackgroundBox(QWidget *left)
{
    // Background picture.
    auto *background = new QGroupBox(localized("Background Image"), left);
    auto *bg = new QGridLayout(background);
    backgroundImageView = makeNamed<QLabel>(QStringLiteral("backgroundImageView"), background);
    backgroundImageView->setFixedSize(96, 96);
    backgroundImageView->setFrameShape(QFrame::StyledPanel);
    backgroundImageView->setAlignment(Qt::AlignCenter);
    applyImageButton = makeNamed<QPushButton>(QStringLiteral("applyImageButton"), localized("Choose..."), background);
    removeBackgroundButton = makeNamed<QPushButton>(QStringLiteral("removeBackgroundButton"),
                                                    localized("Remove"), background);
    backgroundTilePopupButton = makeNamed<QComboBox>(QStringLiteral("backgroundTilePopupButton"), background);
    backgroundTilePopupButton->addItems({localized("Tile"), localized("Tile Horizontally"), localized("Tile Vertically"),
                                         localized("No Tiling")});
    backgroundAttachmentPopupButton = makeNamed<QComboBox>(QStringLiteral("backgroundAttachmentPopupButton"),
                                                           background);
    backgroundAttachmentPopupButton->addItems({localized("Scroll With Page"), localized("Fixed")});
    backgroundQualityLabel = makeNamed<QLabel>(QStringLiteral("backgroundQualityLabel"),
                                               localized("Background Image Quality (JPEG)"), background);
    backgroundQualityControl = new SegmentedControl({localized("Best"), localized("Good"), localized("Fair")}, background);
    backgroundQualityControl->setObjectName(QStringLiteral("backgroundQualityControl"));
    // The picture spans all three rows of the first column, and the controls fill the two columns
    // beside it.
    bg->addWidget(backgroundImageView, 0, 0, 3, 1);
    bg->addWidget(applyImageButton, 0, 1);
    bg->addWidget(removeBackgroundButton, 0, 2);
    bg->addWidget(backgroundTilePopupButton, 1, 1);
    bg->addWidget(backgroundAttachmentPopupButton, 1, 2);
    bg->addWidget(backgroundQualityLabel, 2, 1);
    bg->addWidget(backgroundQualityControl, 2, 2);

    return background;
}

// Makes controls only; the selected segments and the check box are left at their initial state.
QGroupBox *PageSettingsWindowController::buildImageGenerationBox(QWidget *left)
{
    // Image generation, for the whole application.
    auto *images = new QGroupBox(localized("Image Generation"), left);
    auto *ig = new QGridLayout(images);
    imageTypeControl = new SegmentedControl({QStringLiteral("PNG"), QStringLiteral("JPEG")}, images);
    imageTypeControl->setObjectName(QStringLiteral("imageTypeControl"));
    retinaCheckbox = makeNamed<QCheckBox>(QStringLiteral("retinaCheckbox"), localized("HD Graphics"), images);
    // These five labels follow kMaxSizes entry by entry, because the size functions work from the
    // segment number alone.
    imageMaxSizeControl = new SegmentedControl({QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("1500"),
                                                QStringLiteral("2000"), QStringLiteral("5000")},
                                               images);
    imageMaxSizeControl->setObjectName(QStringLiteral("imageMaxSizeControl"));
    recalculateButton = makeNamed<QPushButton>(QStringLiteral("recalculateButton"), localized("Compress"), images);
    imageMaxSizeHelpButton = makeNamed<QToolButton>(QStringLiteral("imageMaxSizeHelpButton"), images);
    imageMaxSizeHelpButton->setText(QStringLiteral("?"));
    ig->addWidget(imageTypeControl, 0, 0);
    ig->addWidget(retinaCheckbox, 0, 1);
    ig->addWidget(imageMaxSizeControl, 1, 0);
    ig->addWidget(recalculateButton, 1, 1);
    ig->addWidget(imageMaxSizeHelpButton, 1, 2);

    return images;
}

// Must run after buildPageFields: the layout callback reads the inherit switch and the file name
// field, which are created there. The callback also uses the labels and text views made below, so
// they all have to exist before the view's first resize event arrives.
void PageSettingsWindowController::buildCustomHeaderView()
{
    // The custom header area.
    customHeaderView = new CustomHeaderView([this] { adjustCustomHeaderObjects(); }, this);
    customHeaderView->setObjectName(QStringLiteral("customHeaderView"));
    baseHeaderTextView = codeView("baseHeaderTextView", customHeaderView);
    baseHeaderTextView->setReadOnly(true);
    QPalette blue = baseHeaderTextView->palette();
    blue.setColor(QPalette::Text, kSwitchBlue);
    baseHeaderTextView->setPalette(blue);
    headerTextView = codeView("headerTextView", customHeaderView);
    // A plain text edit is its own scroll area, so each scroll view member points to the same
    // widget as its text view. Hiding or moving one does the same to the other.
    baseHeaderTextScrollView = baseHeaderTextView;
    headerTextScrollView = headerTextView;
    baseHeaderTextViewLabel =
        makeNamed<QLabel>(QStringLiteral("baseHeaderTextViewLabel"),
                          localized("Inherited Base Template Custom Header Code"), customHeaderView);
    headerTextViewLabel = makeNamed<QLabel>(QStringLiteral("headerTextViewLabel"),
                                            localized("Page Specific Custom Header Code"), customHeaderView);
    headerTextViewLabel->setToolTip(QStringLiteral("Custom Header Code is used to insert custom HTML source code into the "
                                                   "<head> tag of your web page.\n\nThis is an advanced field reserved "
                                                   "for users with programming experience."));
    for (QLabel *label : {baseHeaderTextViewLabel, headerTextViewLabel}) {
        QFont f = label->font();
        f.setPointSize(13);
        label->setFont(f);
    }

}

// The order of the steps matters, since each part uses widgets made by the one before it. The
// signals are connected last, when everything the slots touch exists.
void PageSettingsWindowController::windowDidLoad()
{
    resize(980, 680);
    auto *left = new QWidget(this);
    QFormLayout *form = buildPageFields(left);
    QGroupBox *background = buildBackgroundBox(left);
    QGroupBox *images = buildImageGenerationBox(left);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(form);
    leftLayout->addWidget(background);
    leftLayout->addWidget(images);
    leftLayout->addStretch(1);

    buildCustomHeaderView();

    splitView = makeNamed<QSplitter>(QStringLiteral("splitView"), Qt::Horizontal, this);
    splitView->addWidget(left);
    splitView->addWidget(customHeaderView);
    // With stretch 0 on the left and 1 on the right, extra window width goes to the header code
    // and the form keeps its size.
    splitView->setStretchFactor(0, 0);
    splitView->setStretchFactor(1, 1);

    cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"), localized("Save"), this);
    saveButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitView, 1);
    layout->addLayout(buttons);

    // The clicked signal comes from the user's clicks and not from setChecked, so
    // updateBaseTemplateTextFields can set the other switches without starting their slots. Code
    // that sets a switch itself has to call the matching update method.
    connect(baseTemplateSwitch, &QCheckBox::clicked, this, &PageSettingsWindowController::updateBaseTemplateTextFields);
    connect(inheritCustomHeaderCodeSwitch, &QCheckBox::clicked, this,
            &PageSettingsWindowController::updateCustomHeaderCodeSwitchValue);
    connect(inheritMetadataSwitch, &QCheckBox::clicked, this, &PageSettingsWindowController::updateMetadataSwitchValue);
    connect(pageWidthManualSegmentControl, &SegmentedControl::activated, this,
            &PageSettingsWindowController::changePageWidthCalculateSetting);
    connect(splitView, &QSplitter::splitterMoved, this, &PageSettingsWindowController::adjustCustomHeaderObjects);
}

void PageSettingsWindowController::setFieldEditable(QLineEdit *field, bool editable)
{
    field->setEnabled(editable);
    field->setReadOnly(!editable);
    QPalette p = field->palette();
    // Setting the role without a colour group changes it for the active, inactive and disabled
    // states alike, so the grey also shows while the field is disabled.
    p.setColor(QPalette::Text, editable ? QColor(Qt::black) : QColor(Qt::gray));
    field->setPalette(p);
}

void PageSettingsWindowController::updateMetadataSwitchValue()
{
    const bool inherit = inheritMetadataSwitch->isChecked();
    // Turning inheritance on replaces what the user typed, and this method keeps no copy of it.
    // Turning it off leaves the template's text in the fields as a start for the page's own.
    if (inherit) {
        metaDescriptionField->setText(baseTemplateMetaDescription);
        metaKeywordsField->setText(baseTemplateMetaKeywords);
    }
    setFieldEditable(metaDescriptionField, !inherit);
    setFieldEditable(metaKeywordsField, !inherit);
}

// The automatic setting only greys and disables the width field. The number in it stays, so going
// back to Manual shows it again.
void PageSettingsWindowController::changePageWidthCalculateSetting()
{
    const bool manual = pageWidthManualSegmentControl->selectedSegment() == 1;
    pageWidthField->setEnabled(manual);
    QPalette p = pageWidthField->palette();
    p.setColor(QPalette::Text, manual ? QColor(Qt::black) : QColor(Qt::gray));
    pageWidthField->setPalette(p);
}

// A page that is the base template itself, or a document without one, has nothing to inherit, so
// everything about inheritance is hidden. Otherwise the main switch decides for the whole group.
// The hiding branch leaves the background controls as they are.
void PageSettingsWindowController::updateBaseTemplateTextFields()
{
    const bool isBaseTemplate = pageFileNameTextField->text() == kBaseTemplateName;
    if (isBaseTemplate || !baseTemplateExistFlag) {
        for (QWidget *w : {static_cast<QWidget *>(baseTemplateSwitch), static_cast<QWidget *>(inheritMetadataSwitch),
                           static_cast<QWidget *>(inheritCustomHeaderCodeSwitch), baseHeaderTextScrollView,
                           static_cast<QWidget *>(baseHeaderTextViewLabel)})
            w->setVisible(false);
    } else {
        const bool S = baseTemplateSwitch->isChecked();
        applyImageButton->setVisible(!S);
        removeBackgroundButton->setVisible(!S);
        backgroundQualityControl->setVisible(!S);
        backgroundQualityLabel->setText(S ? localized("Inherited from Base Template")
                                          : localized("Background Image Quality (JPEG)"));
        // Both inherit switches follow the main one on each call. If the user had turned off only
        // the metadata switch, another call with the main switch on turns it on again.
        inheritMetadataSwitch->setChecked(S);
        inheritCustomHeaderCodeSwitch->setChecked(S);
        inheritMetadataSwitch->setVisible(S);
        inheritCustomHeaderCodeSwitch->setVisible(S);
        // The label above this view is not handled here; the layout call at the end shows it or
        // shrinks it to nothing.
        baseHeaderTextScrollView->setVisible(S && inheritCustomHeaderCodeSwitch->isChecked());
        const bool inheritMeta = inheritMetadataSwitch->isChecked();
        setFieldEditable(metaDescriptionField, !inheritMeta);
        setFieldEditable(metaKeywordsField, !inheritMeta);
    }
    // Has to come last, because the layout reads the switch states set above. It also tests the
    // file name and the template flag, so a switch left checked but hidden does not count as
    // inheriting.
    adjustCustomHeaderObjects();
}

// Stacks the header area from top to bottom, with the inherited part taking a fixed 70 pixels or
// none. In a view 500 high that inherits, the label covers 0 to 20, the template's code 20 to 70,
// the page's label 70 to 90, and the page's code gets the remaining 410. Without inheritance the
// page's label starts at 0 and its code gets 480.
void PageSettingsWindowController::adjustCustomHeaderObjects()
{
    const int W = customHeaderView->width();
    const int H = customHeaderView->height();
    const bool inherited = inheritCustomHeaderCodeSwitch->isChecked()
                           && pageFileNameTextField->text() != kBaseTemplateName && baseTemplateExistFlag;
    int h1 = 0;
    int h2 = 0;
    if (inherited) {
        baseHeaderTextViewLabel->setGeometry(5, 0, W, 20);
        h1 = 20;
        baseHeaderTextScrollView->setGeometry(0, h1, W, 50);
        h2 = 50;
        baseHeaderTextViewLabel->setVisible(true);
        baseHeaderTextScrollView->setVisible(true);
    } else {
        // A zero size takes the inherited part off the screen without changing its visibility
        // flag.
        baseHeaderTextViewLabel->setGeometry(0, 0, 0, 0);
        baseHeaderTextScrollView->setGeometry(0, 0, 0, 0);
    }
    const int h3 = 20;
    headerTextViewLabel->setGeometry(5, h1 + h2, W, h3);
    // The lower limit keeps the height from going negative in a very low view: at 60 pixels with
    // inheritance, 60 - 90 would give -30, and 0 is used.
    headerTextScrollView->setGeometry(0, h1 + h2 + h3, W, std::max(0, H - (h1 + h2 + h3)));
}

void PageSettingsWindowController::endEditing()
{
    // Taking the focus away makes a line edit that holds it emit editingFinished, so an edit in
    // progress is completed. The pointer is null when no child of the dialog has been given focus.
    if (QWidget *w = focusWidget())
        w->clearFocus();
}
