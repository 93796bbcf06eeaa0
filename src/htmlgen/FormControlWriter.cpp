/*
 * Turns form objects into HTML controls together with the PHP that collects their values and lists
 * them in a mail. makeFormControlWriter serves the text pass: it returns the HTML and gathers PHP
 * lines and entries in the shared FormPassTexts. writeResponsiveFormControl puts the same three
 * parts into one CodeWidgetHelper per object and wraps the control with its label. Both build on
 * the FormCode helpers, and the form tag ties everything together: tag 3 gives the control form3
 * and the PHP variable $form3.
 */
#include "htmlgen/FormControlWriter.h"

#include "htmlgen/CodeWidgetHelper.h"
#include "htmlgen/HtmlEscape.h"
#include "model/FormPartners.h"
#include "model/SKTText.h"

namespace FormCode {

QString phpString(const QString &text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    QString out;
    out.reserve(text.size() + 8);
    if (plain) {
        out += QLatin1Char('\'');
        for (QChar c : text) {
            if (c == u'\\' || c == u'\'')
                out += QLatin1Char('\\');
            out += c;
        }
        return out + QLatin1Char('\'');
    }
    out += QLatin1Char('"');
    for (char32_t u : text.toUcs4()) {
        switch (u) {
        case U'\\': out += QLatin1String("\\\\"); break;
        case U'"': out += QLatin1String("\\\""); break;
        case U'$': out += QLatin1String("\\$"); break;
        case U'\n': out += QLatin1String("\\n"); break;
        case U'\r': out += QLatin1String("\\r"); break;
        case U'\t': out += QLatin1String("\\t"); break;
        default:
            if (u >= 0x20 && u < 0x7F)
                out += QChar(char16_t(u));
            else
                out += QStringLiteral("\\u{%1}").arg(uint(u), 0, 16);
        }
    }
    return out + QLatin1Char('"');
}

QString jsString(const QString &text)
{
    QString out = QStringLiteral("'");
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'\'' || u == u'"') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == u'\n') {
            out += QLatin1String("\\n");
        } else if (u == u'\r') {
            out += QLatin1String("\\r");
        } else if (u < 0x20 || u >= 0x7F || u == u'<' || u == u'>' || u == u'&') {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('\'');
}

QString quoteEscaped(const QString &text)
{
    // Quotes are replaced after escapeText, so the ampersands of these references do not pass
    // through it. With both kinds of quote gone, the result fits an attribute in either quoting.
    QString s = HtmlEscape::escapeText(text);
    s.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    s.replace(QLatin1Char('"'), QLatin1String("&#34;"));
    return s;
}

QString collectLine(int tag, bool multiLine)
{
    // Tag 3 gives $form3 = zibFormValue('form3'); and the multi-line form adds nl2br, so line
    // breaks typed into a textarea still show in HTML.
    return multiLine ? QStringLiteral("$form%1 = nl2br(zibFormValue('form%1'));\n").arg(tag)
                     : QStringLiteral("$form%1 = zibFormValue('form%1');\n").arg(tag);
}

QString fieldEntry(int tag)
{
    // Entries start with a dot because they continue a PHP string expression: tag 3 gives
    // .$form3.'<p>'.
    return QStringLiteral(".$form%1.'<p>'").arg(tag);
}

QString labelEntry(const QString &labelText)
{
    // Two layers, in this order: the label is escaped as HTML, then the whole fragment is quoted
    // as PHP. The label It's becomes .'<b>It&#39;s</b><p>'.
    return QLatin1Char('.') + phpString(QStringLiteral("<b>") + quoteEscaped(labelText) + QStringLiteral("</b><p>"));
}

QString questionEcho()
{
    return QStringLiteral("<?php echo $questionString; ?>");
}

} // namespace FormCode

namespace {

const QString kLabel = QStringLiteral("textLabel");

QString fmt(QStringView format, std::initializer_list<FormatArg> args)
{
    return HtmlFormat::format(format, args, NullText::Empty);
}

// The text of the last option label (same form and option tag) of the pass,
// or the option's own text.
QString optionLabelText(const SKTText &option, const QList<TextItem> &items)
{
    QString text = option.textString();
    for (const TextItem &i : items) {
        if (i.graphic && i.graphic->formType() == kLabel && i.graphic->formTag() == option.formTag()
            && i.graphic->formOptionTag() == option.formOptionTag())
            text = i.graphic->textString();
    }
    return text;
}

// The text the canvas shows inside a field is the page's placeholder, and
// how a stored page keeps it.
QString placeholderAttribute(const SKTText &field)
{
    const QString text = field.textString();
    if (text.isEmpty())
        return {};
    // One body line per control: line ends are kept as character references.
    QString value = FormCode::quoteEscaped(text);
    // The CR LF pair goes first; otherwise the loop below would turn it into two line breaks. Both
    // steps follow quoteEscaped, so the ampersand of &#10; is not escaped again.
    value.replace(QLatin1String("\r\n"), QLatin1String("&#10;"));
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        value.replace(c, QLatin1String("&#10;"));
    return QStringLiteral(" placeholder=\"") + value + u'"';
}

} // namespace

FormControlWriter makeFormControlWriter(const std::shared_ptr<FormPassTexts> &texts)
{
    // The closure shares ownership of the texts, so they live as long as the writer does. An empty
    // result means that the item puts no HTML on the page, though it may still have added an
    // entry.
    return [texts](const TextItem &item, int n, WriterContext &ctx) -> QString {
        if (!item.graphic)
            return {};
        SKTText &g = *item.graphic;
        const QString type = g.formType();
        const int tag = g.formTag();
        const QRectF b = g.bounds();
        auto addEntry = [&](const QString &entry, const QString &html) {
            texts->entries.append({entry, int(b.x()), int(b.y()), n, html});
        };
        QString html;
        if (type == QLatin1String("text") || type == QLatin1String("password")) {
            // In a responsive pass text fields and textareas leave before anything is collected,
            // so they add neither HTML nor PHP here. A password field carries on.
            if (ctx.responsive && type == QLatin1String("text"))
                return {};
            const bool required = type == QLatin1String("text") && g.formRequiredFlag() == 1;
            html = fmt(u"<input class=text%d type=\"%@\" name=form%d%@%@>\n",
                       {n, type, tag, type == QLatin1String("text") ? placeholderAttribute(g) : QString(),
                        required ? QStringLiteral(" required") : QString()});
            texts->phpLines += FormCode::collectLine(tag, false);
            addEntry(FormCode::fieldEntry(tag), html);
        } else if (type == QLatin1String("textarea")) {
            if (ctx.responsive)
                return {};
            // One column and one row per 10 points, rounded down: a field of 305 by 128 gives
            // cols=30 and rows=12.
            html = fmt(u"<textarea class=text%d cols=%d rows=%d name=form%d%@%@></textarea>\n",
                       {n, int(b.width()) / 10, int(b.height()) / 10, tag, placeholderAttribute(g),
                        g.formRequiredFlag() == 1 ? QStringLiteral(" required") : QString()});
            texts->phpLines += FormCode::collectLine(tag, true);
            addEntry(FormCode::fieldEntry(tag), html);
        } else if (type == QLatin1String("radio") || type == QLatin1String("checkbox")) {
            const QString value = FormCode::quoteEscaped(optionLabelText(g, ctx.textViewArray));
            // The [] in a checkbox name makes PHP receive all ticked options as an array; a radio
            // group sends a single value.
            html = type == QLatin1String("radio")
                ? fmt(u"<input class=text%d type=\"radio\" value=\"%@\" name=form%d>\n\n", {n, value, tag})
                : fmt(u"<input class=text%d type=\"checkbox\" value=\"%@\" name=\"form%d[]\">\n", {n, value, tag});
            // Options of one group share a form tag. Three options with tag 3 give three inputs
            // but one PHP line and one entry, placed where the first of them lies.
            if (!texts->choiceTagsDone.contains(tag)) {
                texts->choiceTagsDone.insert(tag);
                texts->phpLines += FormCode::collectLine(tag, false);
                addEntry(FormCode::fieldEntry(tag), html);
            }
        } else if (type == QLatin1String("submit")) {
            // A submit button carries no answer, so it adds no PHP line and no entry.
            html = fmt(u"<input class=text%d type=\"submit\" value=\"%@\" name=form%d>\n",
                       {n, FormCode::quoteEscaped(g.textString()), tag});
        } else if (type == kLabel && g.formOptionTag() == FormPartners::kNoOption) {
            // An ordinary label is passed on for the mail only; its entry has empty HTML.
            addEntry(FormCode::labelEntry(g.textString()), QString());
            return {};
        } else if (type == kLabel && g.formOptionTag() == FormPartners::kBotOption && ctx.publish) {
            // The question is filled in by PHP when the page is served, so this label is written
            // only when publishing; otherwise it falls through to the empty result.
            html = fmt(u"<div class=text%d>%@</div>\n", {n, FormCode::questionEcho()});
        } else {
            return {};
        }
        return html;
    };
}

// Fills the record for one control of a responsive page. An object without a form type leaves the
// record untouched, and types not handled below set nothing.
void writeResponsiveFormControl(SKTText &o, WriterContext &ctx, CodeWidgetHelper &out)
{
    const QString type = o.formType();
    if (type.isEmpty())
        return;
    const int F = o.formTag();
    const int N = ctx.stackingNumber(&o);
    const QString page = ctx.pageName;
    // These four types take their label from a separate object; the others use their own text.
    const bool field = type == QLatin1String("radio") || type == QLatin1String("checkbox")
        || type == QLatin1String("text") || type == QLatin1String("textarea");
    // The field's label and its number.
    QString label = field ? QString() : o.textString();
    int L = 0;
    if (field) {
        // The e-mail field's label is its field's label (no option tag of
        // its own): the label the canvas shows above it.
        const bool emailField = o.formOptionTag() == FormPartners::kEmailOption;
        bool found = false;
        for (const TextItem &i : ctx.textViewArray) {
            if (!i.graphic || i.graphic->formType() != kLabel || i.graphic->formTag() != F)
                continue;
            const int option = i.graphic->formOptionTag();
            const bool own = option == o.formOptionTag();
            // A label with the field's own option tag wins wherever it stands in the list, and the
            // last such label counts. For an e-mail field a label without an option tag serves
            // until an own one is found, and cannot displace it afterwards. With no match the
            // label stays empty and L stays 0.
            if (own || (emailField && option == FormPartners::kNoOption && !found)) {
                label = i.graphic->textString();
                L = ctx.stackingNumber(i.graphic.get());
                found = found || own;
            }
        }
    }
    const bool bot = o.formOptionTag() == FormPartners::kBotOption;
    // The echo statement must reach the page as it is: escaping would turn its angle brackets into
    // visible text.
    const QString escaped = bot ? FormCode::questionEcho() : FormCode::quoteEscaped(label);
    const QString placeholder = FormCode::quoteEscaped(o.textString());
    auto group = [&](const QString &control) {
        // A label holds phrasing content only: its text is a block span.
        return fmt(u"<div class=\"form-group\"><label for=\"form%d\"><span class=%@_text%d style=\"display:block\">%@</span>"
                   u"</label>\n%@\n</div>",
                   {F, page, L, escaped, control});
    };
    // Question label of the option group, for the message entry.
    QString question;
    if (const SKTGraphicPtr q = FormPartners::grabRadioLabel(ctx.graphics, o))
        question = FormPartners::textOf(*q);
    // For the question Colour and tag 3 this is .'<b>Colour</b><p>'.$form3.'<p>'; without a
    // question only the value part remains.
    const QString choiceEntry = (question.isEmpty() ? QString() : FormCode::labelEntry(question)) + FormCode::fieldEntry(F);
    const QString required = o.formRequiredFlag() == 1 ? QStringLiteral(" required") : QString();

    if (type == QLatin1String("text")) {
        out.bodyString = group(fmt(u"<input class=\"form-control %@_text%d\" type=\"text\" name=\"form%d\" "
                                   u"placeholder=\"%@\"%@>\n",
                                   {page, N, F, placeholder, required}));
        out.formResponseBody = FormCode::collectLine(F, false);
        // The bot question is known only when the PHP runs, so its fixed label is left out of the
        // entry.
        out.formMessageBody = (bot ? QString() : FormCode::labelEntry(label)) + FormCode::fieldEntry(F);
        out.noMarginAddOnFlag = true;
    } else if (type == QLatin1String("password")) {
        out.bodyString = fmt(u"<input class=%@_text%d type=\"password\" name=form%d>\n", {page, N, F});
        out.formResponseBody = FormCode::collectLine(F, false);
        out.formMessageBody = FormCode::fieldEntry(F);
        out.noMarginAddOnFlag = true;
    } else if (type == QLatin1String("radio") || type == QLatin1String("checkbox")) {
        const bool radio = type == QLatin1String("radio");
        // The brackets are the reason for the quotes around a checkbox name: "form3[]" against
        // plain form3 for a radio button.
        const QString name = radio ? QStringLiteral("form%1").arg(F) : QStringLiteral("\"form%1[]\"").arg(F);
        const QString input = fmt(u"<input class=%@_text%d type=\"%@\" value=\"%@\" name=%@ "
                                  u"style=\"width:20px;height:20px;\">\n",
                                  {page, N, type, escaped, name});
        // The input sits inside the label element, so a click on the text selects the option
        // without an id to link them.
        out.bodyString = fmt(u"<div class=%@>\n<label>\n%@<span class=%@_text%d style=\"display:block\">%@</span>\n"
                             u"</label>\n</div>",
                             {radio ? QStringLiteral("radio") : QStringLiteral("checkbox"), input, page, L, escaped});
        // Each option returns the same line and entry in its own record; no set of finished tags
        // is kept here as in makeFormControlWriter.
        out.formResponseBody = FormCode::collectLine(F, false);
        out.formMessageBody = choiceEntry;
        out.noMarginAddOnFlag = true;
    } else if (type == QLatin1String("submit")) {
        const QString input = fmt(u"<input class=%@_text%d type=\"submit\" value=\"%@\" name=form%d>",
                                  {page, N, escaped, F});
        // Alignment 2 centres the button and 3 puts it on the right; any other value leaves it
        // without a paragraph.
        if (o.responsiveAlignment() == 2)
            out.bodyString = QStringLiteral("<p align=center>") + input + QStringLiteral("</p>\n");
        else if (o.responsiveAlignment() == 3)
            out.bodyString = QStringLiteral("<p align=right>") + input + QStringLiteral("</p>\n");
        else
            out.bodyString = input + QLatin1Char('\n');
        out.noMarginAddOnFlag = false;
    } else if (type == QLatin1String("textarea")) {
        // Rows count 15 points each here, so a height of 128 gives 8 rows.
        const int rows = int(o.bounds().height()) / 15;
        out.bodyString = group(fmt(u"<textarea class=\"form-control %@_text%d\" rows=%d name=form%d "
                                   u"placeholder=\"%@\"%@></textarea>\n",
                                   {page, N, rows, F, placeholder, required}));
        out.formResponseBody = FormCode::collectLine(F, true);
        out.formMessageBody = FormCode::labelEntry(label) + FormCode::fieldEntry(F);
        out.noMarginAddOnFlag = true;
    } else if (type == kLabel) {
        // Labels end in three ways: the bot label becomes a div with an id, a multiple-choice
        // question leaves the record unchanged, and the rest give empty HTML, because group() or
        // the option markup already shows their text beside the control.
        const bool questionLabel = o.formOptionTag() == FormPartners::kNoOption
            && FormPartners::isThisMultipleChoiceLabel(ctx.graphics, o);
        if (bot) {
            out.bodyString = fmt(u"<div class=%@_text%d id=%@_text%d>%@</div>\n", {page, N, page, N, escaped});
        } else if (!questionLabel) {
            // Empty but not null: a null body would be joined into the design form as "(null)".
            out.bodyString = QStringLiteral("");
            out.noMarginAddOnFlag = true;
        }
    }
}
