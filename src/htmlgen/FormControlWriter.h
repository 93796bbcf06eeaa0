#pragma once
// Web-form fields of a page: the HTML control of each field, the PHP line that
// reads its answer and its entry in the mailed message, for the fixed-layout
// text box pass and for the responsive text writer. Also the two escapers
// through which every text reaches generated PHP or JavaScript.
#include "htmlgen/TextBoxWriter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class SKTText;
struct CodeWidgetHelper;

namespace FormCode {
// A PHP string literal holding `text` exactly. Printable ASCII text becomes a
// single-quoted literal; anything else a double-quoted one with escapes
// (\u{...} for non-ASCII, PHP 7.0 or later). The result is plain ASCII, so no
// later pass over the page can change it.
QString phpString(const QString &text);
// A single-quoted JavaScript string literal holding `text` exactly; plain
// ASCII, with "<", ">" and "&" escaped so that it cannot end its script element.
QString jsString(const QString &text);
// Text for an element or a quoted attribute of the form: "&", "<", ">" as
// entities, then apostrophes as "&#39;" and double quotes as "&#34;".
QString quoteEscaped(const QString &text);
// The PHP line that reads field `formTag` into $form<formTag>, escaped for HTML.
QString collectLine(int formTag, bool multiLine);
// The message entry of a field: a PHP expression piece beginning with ".".
QString fieldEntry(int formTag);
// The message entry of a label text (bold), also a piece beginning with ".".
QString labelEntry(const QString &labelText);
// What the published page shows for the bot checker's question.
QString questionEcho();
} // namespace FormCode

// One entry of the mailed message, kept with the place of its field.
struct FormSortHelper
{
    QString formMessageBody; // PHP expression piece (see FormCode::fieldEntry)
    int formXPosition = 0;
    int formYPosition = 0;
    int order = 0;           // processing order of the text box pass
    QString formBodyString;  // the control written
};

// What the text box pass collects for the form handler.
struct FormPassTexts
{
    QString phpLines = QStringLiteral("");
    QList<FormSortHelper> entries;
    QSet<int> choiceTagsDone;
};

// The hook of the fixed-layout text box pass. Answers the element of a form
// piece, or a null string when the piece is written as a plain box.
FormControlWriter makeFormControlWriter(const std::shared_ptr<FormPassTexts> &texts);

// The responsive form of a form piece: replaces the fragment's body and sets
// its PHP line, message entry and margin flag. Pieces of no form are left alone.
void writeResponsiveFormControl(SKTText &graphic, WriterContext &context, CodeWidgetHelper &fragment);
