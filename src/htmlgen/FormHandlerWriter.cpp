/*
 * Builds what a form page needs around its fields: a browser script that checks the answers, and
 * either the PHP block that checks them again and mails them (published page) or comment markers
 * holding the form settings (design page). write() reduces the page's text items to field tags
 * with formFactsOf(), and both script and PHP are generated from those facts and the same
 * messages. collectAnswers() reads what the text passes left in the run, so write() has to come
 * after them. The tag from formOpenTag() calls the script's validateForm() and prints the
 * $zibFormNotice that the PHP block sets.
 */
#include "htmlgen/FormHandlerWriter.h"

#include "htmlgen/FormControlWriter.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/ObjectWriters.h"
#include "model/FormPartners.h"
#include "model/PageMarkerText.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Logging.h"
#include "platform/SecretStore.h"
#include "platform/StringTables.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

using FormCode::jsString;
using FormCode::phpString;

// A message the page never set is the one a form page read back shows: the
// page keeps showing it, and is the same text when saved again.
QString orDefault(const QString &value, const char *fallback)
{
    // Null and empty are treated alike here, so a message that was cleared also shows the
    // fallback.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
QString sentMessage(const SKTDocument &d)
{
    return orDefault(d.formSentResponse(), "Thank you for submitting this form.");
}
QString requiredMessage(const SKTDocument &d)
{
    return orDefault(d.formRequiredResponse(), "Missing required form fields, please complete and submit again.");
}
QString emailMessage(const SKTDocument &d)
{
    return orDefault(d.formEmailVerificationMsg(), "Email address entered is invalid, please check and submit again.");
}
QString botMessage(const SKTDocument &d)
{
    return orDefault(d.formBotCheckerResponse(), "Bot checker answer incorrect, please try again.");
}

QString marker(const QString &value)
{
    return PageMarkerText::encodeMarkerValue(value);
}

// Addresses go into mail headers: never with a line break.
QString handlerHeaderSafe(QString text)
{
    // A line break inside a header value would begin another header line. Each character is
    // replaced on its own, so "\r\n" inside the text leaves two spaces, while one at either end is
    // trimmed away.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// The tags are the numbers that follow "form" in the field names of the generated page. A tag of
// -1 means that the page has no such field.
struct FormFacts
{
    QList<int> required;
    QList<int> emailFields;
    int botTag = -1;
    int replyTag = -1;
    QString submitText;
    bool hasSubmit = false;
};

// Goes through the items in list order, leaving out table cells and items without a graphic. Where
// several fields claim one role, the last bot field and the last reply-to field win, but the first
// submit button does.
FormFacts formFactsOf(const QList<TextItem> &items)
{
    FormFacts f;
    static const QStringList answerTypes = {QStringLiteral("text"), QStringLiteral("textarea"), QStringLiteral("password"),
                                            QStringLiteral("radio"), QStringLiteral("checkbox")};
    for (const TextItem &i : items) {
        if (!i.graphic || i.isCell())
            continue;
        const SKTText &g = *i.graphic;
        const QString type = g.formType();
        // Several items can share one tag, as the buttons of a radio group do, so the tag is
        // listed once and gets one check.
        if (g.formRequiredFlag() == 1 && answerTypes.contains(type) && !f.required.contains(g.formTag()))
            f.required.append(g.formTag());
        // The reply-to flag counts only on a single-line text field with the e-mail option; on any
        // other field it has no effect.
        if (g.formOptionTag() == FormPartners::kEmailOption && type == QLatin1String("text")) {
            if (!f.emailFields.contains(g.formTag()))
                f.emailFields.append(g.formTag());
            if (g.markAsReplyToEmailFlag() == 1)
                f.replyTag = g.formTag();
        }
        if (g.formOptionTag() == FormPartners::kBotOption && type == QLatin1String("text"))
            f.botTag = g.formTag();
        // The pass writes the front-most submit button last; its text wins.
        if (type == QLatin1String("submit") && !f.hasSubmit) {
            f.hasSubmit = true;
            f.submitText = g.textString();
        }
    }
    return f;
}

// The PHP lines and the message (a PHP expression) of the page's fields.
void collectAnswers(GeneratorRun &run, QString *lines, QString *message)
{
    const WriterContext &ctx = *run.writerContext;
    if (run.edition.responsiveMode) {
        // The list is copied before sorting, so the context keeps its own order. The sort is
        // stable: fragments at the same height stay in the order in which they were written.
        CodeWidgetHelperList fragments = ctx.sourceCodeArray;
        std::stable_sort(fragments.begin(), fragments.end(),
                         [](const CodeWidgetHelperPtr &a, const CodeWidgetHelperPtr &b) { return a->originY < b->originY; });
        for (const CodeWidgetHelperPtr &f : fragments) {
            // Pieces of one tag can carry the same PHP line or message entry; text that already
            // occurs is not added again.
            if (!f->formResponseBody.isEmpty() && !lines->contains(f->formResponseBody))
                *lines += f->formResponseBody;
            if (!f->formMessageBody.isEmpty() && !message->contains(f->formMessageBody))
                *message += f->formMessageBody;
        }
        return;
    }
    if (!run.formPass)
        return;
    *lines = run.formPass->phpLines;
    // Also a copy, so the entries of the pass keep their order. Layout option 1 lists the answers
    // in processing order, any other value from top to bottom by the position of the field.
    QList<FormSortHelper> entries = run.formPass->entries;
    if (run.document.formOrderLayoutOption() == 1)
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.order < b.order; });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto &a, const auto &b) { return a.formYPosition < b.formYPosition; });
    for (const FormSortHelper &e : entries)
        *message += e.formMessageBody;
}

// The generated zibFieldValue() tries the plain name and then name + '[]', the form used for
// groups of answers. A result with a length but no tagName is a list of buttons, and the first
// checked one gives the value. A field that is absent or unchecked reads as '', which fails a
// required check.
QString validationScript(const GeneratorRun &run, const FormFacts &facts)
{
    const SKTDocument &d = run.document;
    QString s = QStringLiteral("<script>\nfunction validateEmail(email)\n"
                               "{ var re = /^(([^<>()[\\]\\\\.,;:\\s@\\\"]+(\\.[^<>()[\\]\\.,;:\\s@\\\"]+)*)|(\".+\"))@"
                               "(([[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))$/;\n"
                               "return re.test(email);\n}\n"
                               "function zibFieldValue(form, name)\n{\n"
                               "var e = form.elements[name] || form.elements[name + '[]'];\n"
                               "if (!e) return '';\n"
                               "if (e.length !== undefined && e.tagName === undefined) {\n"
                               "for (var i = 0; i < e.length; i++) { if (e[i].checked) return e[i].value; }\nreturn '';\n}\n"
                               "if ((e.type == 'checkbox' || e.type == 'radio') && !e.checked) return '';\n"
                               "return e.value;\n}\n"
                               "function validateForm()\n{\n");
    // These lines are JavaScript comments that carry the settings in the design page; a published
    // page gets none of them. Each has to stay on a single line, since the comment ends at the
    // line break.
    if (!run.publishFlag) {
        s += QStringLiteral("//FORMREDIRECTURL") + marker(d.formRedirectURL()) + QStringLiteral("FORMREDIRECTURLEND\n");
        // A page that never had a caption of its own keeps none: written
        // empty, it would empty its buttons when read again.
        if (!d.formSubmitButtonValue().isNull())
            s += QStringLiteral("//FORMSUBMIT") + marker(d.formSubmitButtonValue()) + QStringLiteral("FORMSUBMITEND\n");
        s += QStringLiteral("//FORMEMAILVERIFICATION") + marker(emailMessage(d))
            + QStringLiteral("FORMEMAILVERIFICATIONEND\n");
        s += QStringLiteral("//FORMBOTCHECKERMSG") + marker(botMessage(d)) + QStringLiteral("FORMBOTCHECKERMSGEND\n");
        s += QStringLiteral("//FORMMISSINGMSG") + marker(requiredMessage(d)) + QStringLiteral("FORMMISSINGMSGEND\n");
        s += QStringLiteral("//FORMRESPONSEMSG") + marker(sentMessage(d)) + QStringLiteral("FORMRESPONSEMSGEND\n");
    }
    // The form is looked up by the name that formOpenTag() gives it. If it is not found, the
    // submission goes ahead and the checks in the PHP block decide.
    s += QStringLiteral("var form = document.forms[%1];\nif (!form) return true;\n").arg(jsString(run.pageName));
    s += QStringLiteral("var showRequiredAlert=0;\n");
    for (int tag : facts.required)
        s += QStringLiteral("if (zibFieldValue(form, 'form%1')=='') showRequiredAlert=1;\n").arg(tag);
    s += QStringLiteral("var showEmailAlert=0;\n");
    // An empty answer does not match the pattern either, so an e-mail field has to be filled even
    // when it is not marked as required. The PHP check behaves the same way.
    for (int tag : facts.emailFields)
        s += QStringLiteral("if (!validateEmail(zibFieldValue(form, 'form%1'))) showEmailAlert=1;\n").arg(tag);
    // The browser can only tell whether something was typed; the comparison with the right sum is
    // made in PHP against the session.
    s += QStringLiteral("var showBotCheckerAlert=0;\n");
    if (facts.botTag >= 0)
        s += QStringLiteral("if (zibFieldValue(form, 'form%1')=='') showBotCheckerAlert=1;\n").arg(facts.botTag);
    // The alerts are tested in the order required, e-mail, bot, and the first that applies
    // returns, so the visitor sees one message at a time. The PHP block tests in the same order.
    s += QStringLiteral("if (showRequiredAlert==1)\n{\nalert(%1);\nreturn false;\n}\n").arg(jsString(requiredMessage(d)));
    s += QStringLiteral("if (showEmailAlert==1)\n{\nalert(%1);\nreturn false;\n}\n").arg(jsString(emailMessage(d)));
    s += QStringLiteral("if (showBotCheckerAlert==1)\n{\nalert(%1);\nreturn false;\n}\n")
             .arg(jsString(botMessage(d)));
    s += QStringLiteral("return true;\n}\n</script>");
    return s;
}

// The settings travel as PHP comments, so the server does not send them to a browser. PHP ends
// even a "//" comment at "?>", which is why text values must go through marker() and not be added
// raw.
QString markersBlock(const SKTDocument &d, bool smtp)
{
    QString m = QStringLiteral("<?php\n");
    if (smtp) {
        m += QStringLiteral("//====SMTP_EMAIL_SERVER_START==") + marker(d.formEmailServer()) + QStringLiteral("==SMTP_EMAIL_SERVER_END\n");
        m += QStringLiteral("//====SMTP_EMAIL_USERNAME_START==") + marker(d.formEmailUsername())
            + QStringLiteral("==SMTP_EMAIL_USERNAME_END\n");
        m += QStringLiteral("//====SMTP_EMAIL_PASSWORD_START====SMTP_EMAIL_PASSWORD_END\n");
    }
    m += QStringLiteral("//FORMRESPONSEIPSTART==%1==FORMRESPONSEIPEND\n").arg(d.grabIPFlag());
    m += QStringLiteral("//FORMDISPLAYOPTIONSTART==%1==FORMDISPLAYOPTIONEND\n").arg(d.formOrderLayoutOption());
    m += QStringLiteral("//FORMRESPONSEEMAILSTART==") + marker(d.siteFeedbackEmail()) + QStringLiteral("==FORMRESPONSEEMAILEND\n");
    m += QStringLiteral("//FORMRESPONSEEMAILCCSTART==") + marker(d.siteCCFeedbackEmail())
        + QStringLiteral("==FORMRESPONSEEMAILCCEND\n");
    return m + QStringLiteral("?>");
}

// A password held by the document comes first. Otherwise the store is asked under the server
// setting as entered, port included, and the user name, so a change to either looks up another
// entry. With no entry the password is empty.
QString smtpPassword(const SKTDocument &d)
{
    if (!d.formEmailPassword().isEmpty())
        return d.formEmailPassword();
    return SecretStore::standard()
        .secret({QStringLiteral("smtp"), d.formEmailServer(), d.formEmailUsername()})
        .value_or(QString());
}

// Writes the PHP in the order it must run: session, helper functions, checks, mail, then the next
// bot question. The posted answer has to be compared before the new sum overwrites the one in the
// session.
QString handlerBlock(GeneratorRun &run, const FormFacts &facts, bool smtp)
{
    const SKTDocument &d = run.document;
    QString lines, message;
    collectAnswers(run, &lines, &message);
    // Added after the fields have been collected, so the IP address closes the message.
    if (d.grabIPFlag() == 1) {
        lines += QStringLiteral("$ip = htmlspecialchars($_SERVER['REMOTE_ADDR'], ENT_QUOTES, 'UTF-8');\n");
        message += QStringLiteral(".'<p><br>Message sent from IP: '.$ip.'<p>'");
    }
    // The recipient and subject are complete PHP literals from here on and go into the templates
    // without further quotes. The copy address stays raw because its emptiness is tested first.
    const QString to = phpString(handlerHeaderSafe(d.siteFeedbackEmail()));
    const QString cc = handlerHeaderSafe(d.siteCCFeedbackEmail());
    const QString subject = phpString(FormHandlerWriter::encodedSubject(d.pageOfficialName()));
    const bool bot = facts.botTag >= 0;

    QString p = QStringLiteral("<?php\n");
    p += QStringLiteral("// Form handler: answers are read from POST only, checked again here and mailed.\n");
    // Starting a session sends a cookie header, which works only while nothing of the page has
    // been output.
    if (bot)
        p += QStringLiteral("if (session_status() === PHP_SESSION_NONE) { session_start(); }\n");
    // zibFormValue() is for the message: it joins the answers of a group with commas and escapes
    // them for HTML. zibRawValue() is for comparisons and address checks: it trims, leaves the
    // text unescaped and reads an array as ''.
    p += QStringLiteral(
        "function zibFormValue($name)\n{\n"
        "    $v = isset($_POST[$name]) ? $_POST[$name] : '';\n"
        "    if (is_array($v)) { $v = implode(', ', array_filter($v, 'is_string')); }\n"
        "    return htmlspecialchars(is_string($v) ? $v : '', ENT_QUOTES, 'UTF-8');\n}\n"
        "function zibRawValue($name)\n{\n"
        "    return (isset($_POST[$name]) && is_string($_POST[$name])) ? trim($_POST[$name]) : '';\n}\n"
        "$zibFormNotice = '';\n");
    // The page name is part of the session key, so two form pages open in one session keep
    // separate sums.
    p += QStringLiteral("$zibBotKey = %1;\n").arg(phpString(QStringLiteral("zibBotAnswer_") + run.pageName));
    p += QStringLiteral("if ($_SERVER['REQUEST_METHOD'] === 'POST' && isset($_POST['email']))\n{\n$zibProblem = '';\n");
    // The test for an empty $zibProblem keeps the first failure. The tag is filled in before the
    // message, because a later arg() would take a "%1" inside the message for a place marker.
    for (int tag : facts.required)
        p += QStringLiteral("if ($zibProblem === '' && trim(zibFormValue('form%1')) === '') { $zibProblem = %2; }\n")
                 .arg(tag)
                 .arg(phpString(requiredMessage(d)));
    for (int tag : facts.emailFields)
        p += QStringLiteral("if ($zibProblem === '' && (filter_var(zibRawValue('form%1'), FILTER_VALIDATE_EMAIL) === false"
                            " || preg_match('/[\\r\\n]/', zibRawValue('form%1')))) { $zibProblem = %2; }\n")
                 .arg(tag)
                 .arg(phpString(emailMessage(d)));
    // No sum in the session counts as a wrong answer. The comparison is between strings: with 7
    // and 5 the session holds "12", which a posted " 12 " matches after trimming and "012" does
    // not.
    if (bot)
        p += QStringLiteral("if ($zibProblem === '' && (!isset($_SESSION[$zibBotKey]) || zibRawValue('form%1') !== "
                            "(string)$_SESSION[$zibBotKey])) { $zibProblem = %2; }\n")
                 .arg(facts.botTag)
                 .arg(phpString(botMessage(d)));
    p += QStringLiteral("if ($zibProblem !== '')\n{\n$zibFormNotice = $zibProblem;\n}\nelse\n{\n");
    p += lines;
    // Each message piece begins with ".", so they chain onto the empty string, and a page without
    // entries still gives the valid line $body = ''. The collected lines stand before it because
    // the pieces use the variables they set.
    p += QStringLiteral("$body = ''") + message + QStringLiteral(";\n");
    p += QStringLiteral("$zibReply = '';\n");
    // An answer that is not a valid address leaves $zibReply empty, and then both mail branches
    // omit the Reply-To header.
    if (facts.replyTag >= 0)
        p += QStringLiteral("$zibCandidate = zibRawValue('form%1');\n"
                            "if (filter_var($zibCandidate, FILTER_VALIDATE_EMAIL) !== false && !preg_match('/[\\r\\n]/', "
                            "$zibCandidate)) { $zibReply = $zibCandidate; }\n")
                 .arg(facts.replyTag);
    // Base64 keeps message lines short whatever the visitor typed: 57 bytes become one line of 76
    // characters. Both branches below must therefore declare the base64 transfer encoding.
    p += QStringLiteral("$zibBody = chunk_split(base64_encode($body), 76, \"\\n\");\n");
    if (!smtp) {
        // The mail is sent from the response address to itself; the visitor's address appears only
        // as Reply-To. Each header line ends with a line break except the last one added.
        p += QStringLiteral("$headers = 'From: ' . %1 . \"\\r\\n\";\n").arg(to);
        if (!cc.isEmpty())
            p += QStringLiteral("$headers .= 'Cc: ' . %1 . \"\\r\\n\";\n").arg(phpString(cc));
        p += QStringLiteral("if ($zibReply !== '') { $headers .= 'Reply-To: ' . $zibReply . \"\\r\\n\"; }\n"
                            "$headers .= \"MIME-Version: 1.0\\r\\nContent-Type: text/html; charset=UTF-8\\r\\n"
                            "Content-Transfer-Encoding: base64\";\n");
        p += QStringLiteral("$zibSent = mail(%1, %2, $zibBody, $headers);\n").arg(to, subject);
    } else {
        QString host;
        int port = 25;
        FormHandlerWriter::splitServer(d.formEmailServer(), &host, &port);
        p += QStringLiteral("require_once 'Mail.php';\n");
        p += QStringLiteral("$zibHeaders = array('From' => %1, 'To' => %1, 'Subject' => %2, 'MIME-Version' => '1.0',\n"
                            "    'Content-Type' => 'text/html; charset=UTF-8', 'Content-Transfer-Encoding' => 'base64');\n")
                 .arg(to, subject);
        // PEAR Mail delivers to the recipient list, while the headers are only what the reader
        // sees. A copy address therefore has to be added to both.
        p += QStringLiteral("$zibRecipients = array(%1);\n").arg(to);
        if (!cc.isEmpty())
            p += QStringLiteral("$zibHeaders['Cc'] = %1;\n$zibRecipients[] = %1;\n").arg(phpString(cc));
        p += QStringLiteral("if ($zibReply !== '') { $zibHeaders['Reply-To'] = $zibReply; }\n");
        p += QStringLiteral("$password = %1;\n").arg(phpString(smtpPassword(d)));
        p += QStringLiteral("$zibSmtp = Mail::factory('smtp', array('host' => %1, 'port' => %2, 'auth' => true,\n"
                            "    'username' => %3, 'password' => $password, 'timeout' => 30));\n")
                 .arg(phpString(host), QString::number(port), phpString(handlerHeaderSafe(d.formEmailUsername())));
        // PEAR reports a failed send by returning an error object and not by throwing, so the
        // result is tested for that class.
        p += QStringLiteral("$zibResult = $zibSmtp->send($zibRecipients, $zibHeaders, $zibBody);\n"
                            "$zibSent = !(is_object($zibResult) && is_a($zibResult, 'PEAR_Error'));\n");
    }
    // An empty redirect passes isAcceptableRedirect(), hence the separate test for it. Status 303
    // makes the browser fetch the target with GET, so reloading it does not post the form again.
    // Without a usable redirect the page shows the sent message.
    const QString redirect = handlerHeaderSafe(d.formRedirectURL());
    p += QStringLiteral("if ($zibSent)\n{\n");
    if (!redirect.isEmpty() && FormHandlerWriter::isAcceptableRedirect(redirect))
        p += QStringLiteral("header('Location: ' . %1, true, 303);\nexit;\n").arg(phpString(redirect));
    else
        p += QStringLiteral("$zibFormNotice = %1;\n").arg(phpString(sentMessage(d)));
    // After the else branch, the two remaining braces close the branch of the passed checks and
    // the test for a POST.
    p += QStringLiteral("}\nelse\n{\n$zibFormNotice = %1;\n}\n}\n}\n").arg(phpString(FormHandlerWriter::failureText()));
    // The bot question: its answer stays in the session, never in the page.
    if (bot)
        p += QStringLiteral("$firstNumber = random_int(0, 9);\n$secondNumber = random_int(0, 9);\n"
                            "$_SESSION[$zibBotKey] = (string)($firstNumber + $secondNumber);\n");
    else
        p += QStringLiteral("$firstNumber = random_int(0, 9);\n$secondNumber = random_int(0, 9);\n");
    // With 3 and 4 the question reads "3 + 4=". PHP swallows the single line break after "?>", so
    // the block puts nothing in front of the doctype.
    p += QStringLiteral("$questionString = $firstNumber . ' + ' . $secondNumber . '=';\n?>\n");
    return p;
}

} // namespace

FormHandlerWriter::Texts FormHandlerWriter::write(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    Texts out;
    // Without a writer context the facts stay empty: the script then checks no field, and a
    // published page gets no PHP block.
    const FormFacts facts = run.writerContext ? formFactsOf(run.writerContext->textViewArray) : FormFacts();
    // Must come before validationScript(), which writes this value into the submit marker of the
    // design page.
    if (facts.hasSubmit)
        d.setFormSubmitButtonValue(facts.submitText);
    // SMTP needs both a server and a user name; with either one empty the handler uses PHP's
    // mail().
    const bool smtp = !d.formEmailServer().isEmpty() && !d.formEmailUsername().isEmpty();
    QString custom = d.customHeaderCode();
    if (custom.isNull())
        custom = QStringLiteral("");
    out.headCode = custom + QLatin1Char('\n') + validationScript(run, facts);
    if (run.publishFlag) {
        if (run.writerContext) {
            const QString refused = refusedAddressReason(d);
            if (refused.isEmpty()) {
                out.prelude = handlerBlock(run, facts, smtp);
            } else {
                // The settings window checks the addresses, but a page file can
                // carry anything: no handler mails to what is not one address.
                qCWarning(lcHtmlGen).noquote() << refused;
                // The page still prints the notice and the bot question, so their variables have
                // to be set even without a handler. A posted form then shows the failure text.
                out.prelude = QStringLiteral("<?php\n// No form handler: %1\n"
                                             "$zibFormNotice = ($_SERVER['REQUEST_METHOD'] === 'POST') ? %2 : '';\n"
                                             "$firstNumber = random_int(0, 9);\n$secondNumber = random_int(0, 9);\n"
                                             "$questionString = $firstNumber . ' + ' . $secondNumber . '=';\n?>\n")
                                  .arg(QStringLiteral("the response address is not one e-mail address."),
                                       phpString(failureText()));
            }
        }
    } else {
        out.headCode += QStringLiteral("\n\n") + markersBlock(d, smtp);
    }
    out.headCode += QLatin1Char('\n');
    return out;
}

QString FormHandlerWriter::formOpenTag(const QString &pageName, bool publish)
{
    // Both values go in with one arg() call, so a percent sign in the page name or in the escaped
    // path is not taken for a place marker. postingTo() matches this exact attribute order and
    // spelling; change both together.
    QString tag = QStringLiteral("<form name=\"%1\" action=\"%2.php\" onsubmit=\"return validateForm();\" method=post>")
                      .arg(HtmlEscape::escapeAttribute(pageName), HtmlEscape::escapeUrlPathComponent(pageName));
    // json_encode() writes "/" as "\/", so a notice containing a closing script tag cannot end the
    // script element early.
    if (publish)
        tag += QStringLiteral("\n<?php if ($zibFormNotice !== '') { echo '<div class=\"zibFormNotice\">' . "
                              "htmlspecialchars($zibFormNotice, ENT_QUOTES, 'UTF-8') . '</div><script>alert(' . "
                              "json_encode($zibFormNotice) . ');</script>'; } ?>");
    return tag;
}

QString FormHandlerWriter::postingTo(const QString &page, const QString &fileName)
{
    // The opening tags this generator and the site's page assembly write.
    static const QRegularExpression tag(
        QStringLiteral("<form name=(\"[^\"]*\"|[^\\s>]+) action=(\"[^\"]*\"|[^\\s>]+)( onsubmit=\"return validateForm\\(\\);\" "
                       "method=post>)"));
    const auto m = tag.match(page);
    if (!m.hasMatch() || fileName.isEmpty())
        return page;
    // The second capture includes the quotes when there are any, so the new value is compared
    // quoted. An unquoted action is therefore rewritten even if it names the same file.
    const QString action = u'"' + HtmlEscape::escapeUrlPathComponent(fileName) + u'"';
    if (m.captured(2) == action)
        return page;
    QString out = page;
    // Replaces by position, so the same file name elsewhere in the page stays as it is.
    out.replace(m.capturedStart(2), m.capturedLength(2), action);
    return out;
}

QString FormHandlerWriter::encodedSubject(const QString &pageTitle)
{
    QString title = pageTitle.isNull() ? QString() : pageTitle;
    // A page title of any length must not make a header line too long.
    if (title.size() > kSubjectTitleLimit) {
        // The limit counts UTF-16 units. If the cut would fall between the halves of a surrogate
        // pair, it moves back by one so that no half character is left.
        qsizetype cut = kSubjectTitleLimit;
        if (title.at(cut - 1).isHighSurrogate())
            --cut;
        title = title.left(cut) + QStringLiteral("...");
    }
    QString subject = QStringLiteral("Feedback from ") + title;
    for (QChar &c : subject) {
        if (c == u'\r' || c == u'\n' || c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    bool plain = true;
    for (QChar c : subject)
        plain = plain && c.unicode() < 0x7F;
    // Header lines are folded (a line break before a space) to stay near 78 octets.
    const QString fold = QStringLiteral("\r\n ");
    if (plain) {
        QString out;
        // The header name counts towards the first line: "Subject: Feedback from" makes 22. A next
        // word of 55 characters gives 22 + 1 + 55 = 78 and stays; one of 56 is folded, and the new
        // line starts at 57 with the fold's space.
        qsizetype lineLength = 9; // "Subject: "
        // Two spaces in a row yield an empty word, which puts its space back, so runs of spaces
        // survive the split.
        const QStringList words = subject.split(QLatin1Char(' '));
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString &word = words.at(i);
            if (i == 0) {
                out += word;
                lineLength += word.size();
            } else if (lineLength + 1 + word.size() > 78 && lineLength > 1) {
                out += fold + word;
                lineLength = 1 + word.size();
            } else {
                out += QLatin1Char(' ') + word;
                lineLength += 1 + word.size();
            }
        }
        return out;
    }
    // Encoded words of at most 39 bytes of whole characters: 64 octets each.
    QStringList words;
    QByteArray chunk;
    for (char32_t u : subject.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&u, 1).toUtf8();
        // Works on code points, so no character is split between two words: with 36 bytes
        // collected, one of 4 bytes would make 40 and begins the next word. A full 39 bytes give
        // 52 base64 characters, plus 12 for the frame.
        if (chunk.size() + bytes.size() > 39) {
            words.append(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?="));
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?="));
    // Mail readers drop the white space between neighbouring encoded words, so the folds do not
    // show up in the title.
    return words.join(fold);
}

// The response address is required, so an empty one is refused, while an empty copy address is
// fine. When both are unusable, the response address is the one reported.
FormHandlerWriter::RefusedAddress FormHandlerWriter::refusedAddress(const SKTDocument &d)
{
    const QString primary = d.siteFeedbackEmail();
    const QString copy = d.siteCCFeedbackEmail();
    auto shown = [](const QString &text) {
        QString s = text.left(80);
        for (QChar &c : s)
            if (c.unicode() < 0x20)
                c = QLatin1Char(' ');
        return text.size() > 80 ? s + QStringLiteral("...") : s;
    };
    if (!isSingleAddress(primary))
        return {true, false, shown(primary)};
    if (!copy.isEmpty() && !isSingleAddress(copy))
        return {true, true, shown(copy)};
    return {};
}

// write() takes an empty result as leave to write the handler, so a refusal has to produce some
// text.
QString FormHandlerWriter::refusedAddressReason(const SKTDocument &d)
{
    const RefusedAddress refused = refusedAddress(d);
    if (!refused.refused)
        return QString();
    return StringTables::filled(
        refused.copy ? localized("The copy email \"%@\" is not one e-mail address, so no form handler is written.")
                     : localized("The response email \"%@\" is not one e-mail address, so no form handler is written."),
        {refused.shown});
}

QString FormHandlerWriter::failureText()
{
    return QStringLiteral("Sorry, the form could not be sent. Please try again later.");
}

void FormHandlerWriter::splitServer(const QString &server, QString *host, int *port)
{
    const QString s = handlerHeaderSafe(server);
    *host = s;
    *port = 25;
    // "host:587" gives "host" and 587. With "host:abc" or "host:70000" the number is refused, and
    // the whole text stays the host with port 25. Text with a closing bracket, as in an IPv6
    // literal, is not split.
    const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !s.contains(QLatin1Char(']'), Qt::CaseSensitive)) {
        bool ok = false;
        const int p = s.mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            *host = s.left(colon);
            *port = p;
        }
    }
}

// Neither part admits a comma or a space, so lists and display names fail. The domain needs at
// least one dot, which rules out a bare "localhost", and no part of it may begin or end with a
// hyphen.
bool FormHandlerWriter::isSingleAddress(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return re.match(text).hasMatch();
}

bool FormHandlerWriter::isAcceptableRedirect(const QString &text)
{
    if (text.isEmpty())
        return true;
    for (QChar c : text) {
        // Browsers read a backslash as a slash, so it is refused before the test for a leading
        // "//" below.
        if (c.unicode() < 0x20 || c == u' ' || c == u'\\')
            return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    // "//host/page" has no scheme yet names another host, so it does not count as relative.
    if (url.scheme().isEmpty())
        return !text.startsWith(QLatin1String("//"));
    // The host test refuses forms such as "http:page", which have a web scheme but name no server.
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}
