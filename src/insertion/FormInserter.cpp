/*
 * Builds web-form fields as groups of labels, inputs and option markers, and edits or queries the
 * pieces selected. dropFormItem turns a palette name into a number, opens one undo step and runs
 * the matching insertion, which gets holders from FormBuilders, marks and styles them, and passes
 * them to ObjectInserter::convertTextViewToSKTGraphic. Whatever a holder should carry must be set
 * before that call, because it copies the values into a new graphic. The selection commands and
 * menu queries start from selectionInOrder and recognise pieces by form type, form tag and option
 * tag.
 */
#include "insertion/FormInserter.h"

#include "edition/EditionSettings.h"
#include "insertion/FormBuilders.h"
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "model/FormPartners.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

#include <QFont>
#include <QHash>

#include <cmath>

namespace {

constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 40;
constexpr int kParagraphHeight = 150;
constexpr int kRowSpacing = 45;
// Markers stand this far left of the option labels. addChoices and addOption must both use it, or
// added options fall out of line with the first four.
constexpr int kMarkerOffset = 30;
// Height added below the question when the section is asked to make room, so that the four option
// rows inserted afterwards have space.
constexpr int kSectionRoomForOptions = 200;

// The form type that marks a piece as a label. addOption acts only on pieces that carry it, and
// showCut refuses them.
const QString kInsertedLabel = QStringLiteral("textLabel");

using insertion::responsive;
using insertion::whole;

// Sets the family and size on the holder and on its inner text view. Both are needed: the
// conversion takes the family from the holder but the point size from the text view's font.
void setTextFont(myTextView &h, const QString &family, int size)
{
    h.setFamilyName(family);
    h.setFontSize(size);
    QFont font(family);
    font.setPointSize(size);
    h.textView().setFont(font);
}

// Keeps the holder's frame and its text view's frame equal. The conversion takes the graphic's
// bounds from the holder's frame.
void setFrame(myTextView &h, const QRectF &frame)
{
    h.setFrame(frame);
    h.textView().setFrame(frame);
}

// Maps each palette name to a number that is both the index into the names of operationName and
// the case in dropFormItem. A new item has to be added in all three places at the same position.
const QHash<QString, int> &formItems()
{
    static const QHash<QString, int> items = {
        {QStringLiteral("zib_textfield"), 0},   {QStringLiteral("zib_emailtextfield"), 1},
        {QStringLiteral("zib_paragraph"), 2},   {QStringLiteral("zib_multiplechoice"), 3},
        {QStringLiteral("zib_checkboxes"), 4},  {QStringLiteral("zib_submitbutton"), 5},
        {QStringLiteral("zib_botchecker"), 6},
    };
    return items;
}

// The distance between option rows: the grid step when a grid is forced, otherwise 45.
int rowSpacing()
{
    const EditionSettings &e = EditionSettings::shared();
    return e.forcedGridFlag ? e.forcedGridSpacing : kRowSpacing;
}

// Pieces dropped into a section take the places the section gives its
// objects whenever it is laid out again (the page opened, the section
// resized), so reopening the page moves nothing.
void refitSection(ObjectInserter &inserter, const QPointF &point)
{
    if (!responsive())
        return;
    // A one by one rectangle at the drop point is enough to find the section under it. If there is
    // none, the form options are realigned instead.
    if (const std::shared_ptr<SKTTable> section =
            inserter.sections().grabOverLappingSection(QRectF(point, QSizeF(1, 1))))
        inserter.sections().reAlignSectionObjects(*section);
    else
        inserter.sections().reAlignFormOptions();
}

} // namespace

FormInserter::FormInserter(ObjectInserter &inserter) : m_inserter(inserter) {}

SKTDocument &FormInserter::document() const
{
    return *m_inserter.document();
}

bool FormInserter::isFormItem(const QString &name)
{
    return formItems().contains(name);
}

QString FormInserter::operationName(const QString &name)
{
    static const char *const names[] = {"addTextField_drag", "addEmailTextField_drag", "addParagraph_drag",
                                        "addMultipleChoice_drag", "addCheckboxes_drag", "addSubmitButton_drag",
                                        "addBotCheckerTextField_drag"};
    // The name is tested first because value() gives 0 for an unknown key, which would pass for
    // the text field.
    return isFormItem(name) ? QString::fromLatin1(names[formItems().value(name)]) : QString();
}

bool FormInserter::addFormItem(const QString &name)
{
    // The origin has already been moved clear of objects that start at the same place, so repeated
    // menu insertions do not stack up.
    const QPointF o = m_inserter.calculateOriginPoint();
    return dropFormItem(name, QPointF(whole(o.x()), whole(o.y())));
}

bool FormInserter::dropFormItem(const QString &name, const QPointF &point)
{
    // Both tests come before the undo step opens: the guard dereferences the document, and an
    // unknown name would otherwise select case 0.
    if (!isFormItem(name) || !m_inserter.document())
        return false;
    // Holds the whole field in one undo step. The conversions open nested steps, which only count
    // depth. An insertion method called directly, without this guard, gives each converted piece a
    // step of its own.
    insertion::UndoStepGuard step(m_inserter.document());
    switch (formItems().value(name)) {
    case 0: addTextField_drag(point); break;
    case 1: addEmailTextField_drag(point); break;
    case 2: addParagraph_drag(point); break;
    case 3: addMultipleChoice_drag(point); break;
    case 4: addCheckboxes_drag(point); break;
    case 5: addSubmitButton_drag(point); break;
    default: addBotCheckerTextField_drag(point); break;
    }
    return true;
}

void FormInserter::addTextField_drag(const QPointF &point)
{
    addField(point, FieldKind::Line);
}

void FormInserter::addEmailTextField_drag(const QPointF &point)
{
    addField(point, FieldKind::Email);
}

void FormInserter::addParagraph_drag(const QPointF &point)
{
    addField(point, FieldKind::Paragraph);
}

void FormInserter::addMultipleChoice_drag(const QPointF &point)
{
    addChoices(point, false);
}

void FormInserter::addCheckboxes_drag(const QPointF &point)
{
    addChoices(point, true);
}

// Inserts a label and, below it, the input it names. Both get the same form tag and group number,
// which is what ties them together.
void FormInserter::addField(const QPointF &point, FieldKind kind)
{
    SKTDocument &d = document();
    const int x = whole(point.x()), y = whole(point.y());
    // Taken once, before anything is inserted, and reused for both pieces. Asking again for the
    // field could give a different number and part it from its label.
    const int tag = d.findNextFormTag();
    const int group = d.findNextGroupNumber();
    const EditionSettings &e = EditionSettings::shared();

    myTextViewPtr label = FormBuilders::createNewTextLabel(x, y);
    label->setText(kind == FieldKind::Line    ? QStringLiteral("Text Field Label")
                   : kind == FieldKind::Email ? QStringLiteral("Email Address Text Field Label")
                                              : QStringLiteral("Paragraph Label"));
    label->setFormType(kInsertedLabel);
    label->setFormTag(tag);
    label->setFormOptionTag(FormPartners::kNoOption);
    label->setGroupNumber(group);
    setTextFont(*label, QStringLiteral("Oxygen"), 20);
    if (responsive())
        setFrame(*label, m_inserter.sections().grabSectionRect(QPointF(x, y), QRectF(x, y, kFieldWidth, kFieldHeight)));

    // Read after the label has its section frame, so the field starts at the foot of the label as
    // it now stands.
    const int fieldY = whole(y + label->frame().height());
    const int lineHeight = e.forcedGridFlag ? e.forcedGridSpacing : kFieldHeight;
    myTextViewPtr field = kind == FieldKind::Paragraph
        ? FormBuilders::createNewParagraph(x, fieldY, kFieldWidth, kParagraphHeight)
        : FormBuilders::createNewTextField(x, fieldY, kFieldWidth, lineHeight);
    field->setText(kind == FieldKind::Line    ? QStringLiteral("Text Field Placeholder")
                   : kind == FieldKind::Email ? sampleEmailAddress()
                                              : QStringLiteral("Paragraph Placeholder"));
    field->setFormTag(tag);
    field->setGroupNumber(group);
    // This option tag is what showMarkAsReplyTo looks for, so only e-mail fields are offered as
    // the reply-to address.
    if (kind == FieldKind::Email)
        field->setFormOptionTag(FormPartners::kEmailOption);
    setTextFont(*field, QStringLiteral("Oxygen"), 20);
    if (responsive()) {
        const int h = kind == FieldKind::Paragraph ? kParagraphHeight : kFieldHeight;
        // Asks for the section's rectangle at the same point as the label and then moves the field
        // down by the label's 40, so that the two do not overlap.
        const QRectF r = m_inserter.sections().grabSectionRect(QPointF(x, y), QRectF(x, y, kFieldWidth, h));
        setFrame(*field, QRectF(r.x(), r.y() + kFieldHeight, r.width(), r.height()));
        const QRectF l = label->frame();
        // Makes room for label and field together, plus 20 below. If the section puts both
        // rectangles at y 100 and keeps a line field 40 high, the field ends at 180 and the height
        // passed is 180 - 100 + 20 = 100.
        m_inserter.sections().shiftObjectsInSection(
            QPointF(x, y), QRectF(l.x(), l.y(), l.width(), field->frame().bottom() - l.y() + 20));
    }
    // Each conversion inserts at index 0, so the field, converted last, ends up in front of its
    // label.
    m_inserter.convertTextViewToSKTGraphic(label);
    m_inserter.convertTextViewToSKTGraphic(field);
    refitSection(m_inserter, point);
}

// Inserts a question label and four options, each a marker with a label beside it. All nine pieces
// share one form tag and one group number. A marker and its label also share an option tag from 1
// to 4, while the question carries kNoOption.
void FormInserter::addChoices(const QPointF &point, bool checkboxes)
{
    SKTDocument &d = document();
    const int x = whole(point.x()), y = whole(point.y());
    const int tag = d.findNextFormTag();
    const int group = d.findNextGroupNumber();

    myTextViewPtr question = FormBuilders::createNewTextLabel(x, y);
    question->setText(checkboxes ? QStringLiteral("Checkboxes Label") : QStringLiteral("Multiple Choice Label"));
    question->setFormType(kInsertedLabel);
    question->setFormTag(tag);
    question->setGroupNumber(group);
    setTextFont(*question, QStringLiteral("Oxygen"), 20);
    if (responsive()) {
        setFrame(*question, m_inserter.sections().grabSectionRect(QPointF(x, y), QRectF(x, y, kFieldWidth, kFieldHeight)));
        const QRectF q = question->frame();
        // Room is made before the options are placed, since their own frames are asked of the
        // section row by row further down.
        m_inserter.sections().shiftObjectsInSection(q.topLeft(),
                                                    QRectF(q.x(), q.y(), q.width(), q.height() + kSectionRoomForOptions));
    }
    question->setFormOptionTag(FormPartners::kNoOption);
    m_inserter.convertTextViewToSKTGraphic(question);

    const int S = rowSpacing();
    // With the default spacing of 45 and y at 100, the markers are placed at 155, 200, 245 and
    // 290, and their labels 8 higher.
    int row = y + S + 10;
    for (int i = 1; i <= 4; ++i, row += S) {
        const QString text = checkboxes ? QStringLiteral("Checkbox Option %1").arg(i)
                                        : QStringLiteral("Multiple Choice Option %1").arg(i);
        myTextViewPtr marker = checkboxes ? FormBuilders::createCheckbox(x - kMarkerOffset, row) : FormBuilders::createRadioButton(x - kMarkerOffset, row);
        marker->setText(text);
        marker->setFormOptionTag(i);
        marker->setFormTag(tag);
        marker->setGroupNumber(group);
        if (responsive()) {
            const QRectF own = marker->frame();
            const QRectF r = m_inserter.sections().grabSectionRect(QPointF(x - kMarkerOffset, row), own);
            // Only the position comes from the section. The marker keeps its own size, which would
            // otherwise be stretched to the section's width.
            setFrame(*marker, QRectF(r.topLeft(), own.size()));
        }
        myTextViewPtr label = FormBuilders::createNewTextLabel(x, row - 8);
        label->setText(text);
        label->setFormType(kInsertedLabel);
        label->setFormTag(tag);
        label->setFormOptionTag(i);
        label->setGroupNumber(group);
        setTextFont(*label, QStringLiteral("Oxygen"), 20);
        if (responsive()) {
            const QRectF l = label->frame();
            // Asks with the marker's point rather than the label's, so that both land in the same
            // place of the section.
            const QRectF r = m_inserter.sections().grabSectionRect(QPointF(x - kMarkerOffset, row),
                                                                   QRectF(x - kMarkerOffset, row, l.width(), l.height()));
            // Steps right past the marker and gives up the same 30 in width, which leaves the
            // right edge where the section put it.
            setFrame(*label, QRectF(r.x() + kMarkerOffset, r.y(), r.width() - kMarkerOffset, r.height()));
        }
        m_inserter.convertTextViewToSKTGraphic(marker);
        m_inserter.convertTextViewToSKTGraphic(label);
    }
    refitSection(m_inserter, point);
}

void FormInserter::addSubmitButton_drag(const QPointF &point)
{
    const int x = whole(point.x()), y = whole(point.y());
    // The builder takes the form tag and group number from the document itself, so none are set
    // here.
    myTextViewPtr button = FormBuilders::createSubmitButton(document(), x, y, 120, 45);
    button->setText(QStringLiteral("Submit"));
    button->setHoverColorString(QStringLiteral("009ACD"));
    button->setHoverTextColorString(QStringLiteral("FFFFFF"));
    if (responsive()) {
        setFrame(*button, m_inserter.sections().grabSectionRect(QPointF(x, y), button->frame()));
        const QRectF b = button->frame();
        m_inserter.sections().shiftObjectsInSection(QPointF(x, y), QRectF(b.x(), b.y(), b.width(), b.height() + 20));
    }
    m_inserter.convertTextViewToSKTGraphic(button);
    refitSection(m_inserter, point);
}

// Inserts a note, a sum to solve and a field that holds the expected answer. The three share a
// group number, the sum and the answer also carry kBotOption, and only the answer is given a form
// tag here. The positions are fixed offsets from the point, without asking the section for frames.
void FormInserter::addBotCheckerTextField_drag(const QPointF &point)
{
    SKTDocument &d = document();
    const int x = whole(point.x()), y = whole(point.y());
    const int group = d.findNextGroupNumber();
    myTextViewPtr note = FormBuilders::createNewTextLabel(x, y);
    note->setFormType(QStringLiteral(""));
    note->setFormOptionTag(FormPartners::kNoOption);
    note->setText(QStringLiteral("Bot check to make sure you're a human :)"));
    setTextFont(*note, QStringLiteral("Cabin"), 15);
    note->setGroupNumber(group);

    myTextViewPtr question = FormBuilders::createNewBotCheckerTextLabel(x, y + 30);
    question->setFormType(kInsertedLabel);
    question->setFormOptionTag(FormPartners::kBotOption);
    question->setText(QStringLiteral("1+2="));
    setTextFont(*question, QStringLiteral("Cabin"), 25);
    question->setGroupNumber(group);

    const int tag = d.findNextFormTag();
    myTextViewPtr answer = FormBuilders::createNewTextField(x + 110, y + 30, 100, 40);
    answer->setFormOptionTag(FormPartners::kBotOption);
    answer->setText(QStringLiteral("3"));
    answer->setFormTag(tag);
    answer->setGroupNumber(group);

    m_inserter.convertTextViewToSKTGraphic(note);
    m_inserter.convertTextViewToSKTGraphic(question);
    m_inserter.convertTextViewToSKTGraphic(answer);
}

// ------------------------------------------------------------ options

SKTGraphicList FormInserter::selectionInOrder() const
{
    SKTGraphicList out;
    const SKTGraphicList &graphics = document().graphics();
    // Indexes outside the page's list are dropped below, so a selection that lags behind the page
    // yields fewer graphics rather than a bad access.
    const QList<int> indexes = m_inserter.selectionIndexesInOrder();
    // An empty selection hook answers nothing: no command acts.
    for (int i : indexes) {
        if (i >= 0 && i < graphics.size())
            out.append(graphics.at(i));
    }
    return out;
}

void FormInserter::addNewMultipleChoiceOption()
{
    addOption(false);
}

void FormInserter::addNewCheckboxChoiceOption()
{
    addOption(true);
}

// Adds one option below the last one of each selected label's question. The pieces chosen are held
// by pointer, so the insertions at index 0 do not upset the loop although they shift every index.
void FormInserter::addOption(bool checkboxes)
{
    SKTDocument &d = document();
    insertion::UndoStepGuard step(&d);
    const QString text = checkboxes ? QStringLiteral("New Checkbox Option") : QStringLiteral("New Multiple Choice Option");
    for (const SKTGraphicPtr &s : selectionInOrder()) {
        if (!FormPartners::isText(s))
            continue;
        const SKTGraphicList &graphics = d.graphics();
        // Looked up anew for each selected label: when two labels of one question are selected,
        // the second pass sees the option added by the first.
        const SKTGraphicPtr last = FormPartners::findLastOptionTextView(graphics, s->formTag());
        if (s->formType() != kInsertedLabel || !last)
            continue;
        const int N = FormPartners::findLastOptionTag(graphics, s->formTag());
        const QRectF L = last->bounds();
        // The marker goes 18 below the last option's foot and the label 10 below, the same
        // difference of 8 as in addChoices. For a last label at (100, 300) and 30 high, the marker
        // is placed at (70, 348) and the label at (100, 340).
        myTextViewPtr marker = checkboxes ? FormBuilders::createCheckbox(whole(L.x() - kMarkerOffset), whole(L.y() + L.height() + 18))
                                          : FormBuilders::createRadioButton(whole(L.x() - kMarkerOffset), whole(L.y() + L.height() + 18));
        marker->setText(text);
        marker->setFormTag(s->formTag());
        marker->setFormOptionTag(N);
        marker->setGroupNumber(s->groupNumber());
        myTextViewPtr label = FormBuilders::createNewTextLabel(whole(L.x()), whole(L.y() + L.height() + 10));
        if (responsive()) {
            const QRectF l = label->frame();
            setFrame(*label, QRectF(l.topLeft(), L.size()));
            m_inserter.sections().shiftObjectsInSection(
                l.topLeft(), QRectF(l.x(), L.y() + L.height(), L.width(), L.height() + 20));
        }
        label->setText(text);
        label->setFormType(kInsertedLabel);
        label->setFormTag(s->formTag());
        label->setFormOptionTag(N);
        // Colour, font and size follow the selected label, so an added option matches a question
        // that has been restyled.
        label->setTextColorString(s->textHexColorString());
        label->setTextHexColorString(s->textHexColorString());
        setTextFont(*label, s->fontFamily(), int(s->fontSize()));
        label->setGroupNumber(s->groupNumber());
        m_inserter.convertTextViewToSKTGraphic(marker);
        m_inserter.convertTextViewToSKTGraphic(label);
    }
}

void FormInserter::markAsReplyTo()
{
    for (const SKTGraphicPtr &s : selectionInOrder()) {
        if (!FormPartners::isText(s))
            continue;
        // Setting one field clears the flag on every other graphic, so at most one holds it. With
        // several texts selected, each pass clears the one before and the last stays marked.
        for (const SKTGraphicPtr &g : document().graphics())
            g->setMarkAsReplyToEmailFlag(g == s ? 1 : 0);
    }
}

void FormInserter::makeFormMandatory()
{
    for (const SKTGraphicPtr &s : selectionInOrder())
        if (FormPartners::isText(s))
            s->setFormRequiredFlag(1);
}

void FormInserter::makeFormOptional()
{
    for (const SKTGraphicPtr &s : selectionInOrder())
        if (FormPartners::isText(s))
            s->setFormRequiredFlag(0);
}

// Gives the selected graphic only when it is the sole one and a text; with none or several
// selected it is empty, and the queries built on it answer false.
SKTGraphicPtr FormInserter::onlySelectedText() const
{
    const SKTGraphicList s = selectionInOrder();
    return s.size() == 1 && FormPartners::isText(s.first()) ? s.first() : SKTGraphicPtr();
}

bool FormInserter::showMarkAsReplyTo() const
{
    const SKTGraphicPtr g = onlySelectedText();
    return g && g->formType() == QLatin1String("text") && g->formOptionTag() == FormPartners::kEmailOption;
}

bool FormInserter::showMandatory() const
{
    // Together with showOptional this offers one of the two commands for a line or paragraph
    // field, depending on its current flag, and neither for other pieces.
    const SKTGraphicPtr g = onlySelectedText();
    return g && (g->formType() == QLatin1String("text") || g->formType() == QLatin1String("textarea"))
        && g->formRequiredFlag() != 1;
}

bool FormInserter::showOptional() const
{
    const SKTGraphicPtr g = onlySelectedText();
    return g && (g->formType() == QLatin1String("text") || g->formType() == QLatin1String("textarea"))
        && g->formRequiredFlag() == 1;
}

bool FormInserter::enableNewMultipleChoiceOption() const
{
    const SKTGraphicPtr g = onlySelectedText();
    // Any piece of the question will do, since the test goes by its form tag and not by its own
    // type.
    return g && FormPartners::formTagHasType(document().graphics(), *g, QStringLiteral("radio"));
}

bool FormInserter::enableNewCheckboxChoiceOption() const
{
    const SKTGraphicPtr g = onlySelectedText();
    return g && FormPartners::formTagHasType(document().graphics(), *g, QStringLiteral("checkbox"));
}

// Cutting is refused as soon as one selected text is a form label, radio button or checkbox, even
// among other objects, and also when nothing is selected.
bool FormInserter::showCut() const
{
    const SKTGraphicList s = selectionInOrder();
    if (s.isEmpty())
        return false;
    for (const SKTGraphicPtr &g : s) {
        if (FormPartners::isText(g)
            && (g->formType() == kInsertedLabel || g->formType() == QLatin1String("radio") || g->formType() == QLatin1String("checkbox")))
            return false;
    }
    return true;
}

QList<int> FormInserter::fetchAllPartnerViews(const QList<int> &selection) const
{
    return FormPartners::withPartnerMarkers(document().graphics(), selection);
}
