#pragma once
// The web-form commands of the canvas: the seven field inserters (palette
// drops and menu forms at the menu origin), adding options to a question,
// the field commands (reply-to, mandatory, optional) and the queries that
// decide whether the form commands are offered. Headless: it works through
// the ObjectInserter of the document window.
#include "model/SKTGraphic.h"

#include <QList>
#include <QPointF>
#include <QString>

class ObjectInserter;
class SKTDocument;

class FormInserter
{
public:
    explicit FormInserter(ObjectInserter &inserter);

    // Palette names "zib_textfield", "zib_emailtextfield", "zib_paragraph",
    // "zib_multiplechoice", "zib_checkboxes", "zib_submitbutton", "zib_botchecker".
    static bool isFormItem(const QString &paletteName);
    // The insertion a palette item runs ("addTextField_drag" ...).
    static QString operationName(const QString &paletteName);
    // Inserts the field of a palette item at a canvas point; false for other names.
    bool dropFormItem(const QString &paletteName, const QPointF &point);
    // The same at the menu origin.
    bool addFormItem(const QString &paletteName);

    void addTextField_drag(const QPointF &point);
    void addEmailTextField_drag(const QPointF &point);
    void addParagraph_drag(const QPointF &point);
    void addMultipleChoice_drag(const QPointF &point);
    void addCheckboxes_drag(const QPointF &point);
    void addSubmitButton_drag(const QPointF &point);
    void addBotCheckerTextField_drag(const QPointF &point);

    // --- Options and field commands (on the selection) ---
    void addNewMultipleChoiceOption();
    void addNewCheckboxChoiceOption();
    void markAsReplyTo();
    void makeFormMandatory();
    void makeFormOptional();

    // --- Menu queries ---
    bool showMarkAsReplyTo() const;
    bool showMandatory() const;
    bool showOptional() const;
    bool enableNewMultipleChoiceOption() const;
    bool enableNewCheckboxChoiceOption() const;
    bool showCut() const;

    // The selection with the markers of selected option labels added.
    QList<int> fetchAllPartnerViews(const QList<int> &selection) const;

    static QString sampleEmailAddress() { return QStringLiteral("name@example.com"); }

private:
    enum class FieldKind { Line, Email, Paragraph };
    void addField(const QPointF &point, FieldKind kind);
    void addChoices(const QPointF &point, bool checkboxes);
    void addOption(bool checkboxes);
    SKTGraphicList selectionInOrder() const;
    SKTGraphicPtr onlySelectedText() const;
    SKTDocument &document() const;

    ObjectInserter &m_inserter;
};
