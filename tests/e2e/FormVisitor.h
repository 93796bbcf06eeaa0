#pragma once
// A visitor answering a served form from headless Chromium: a probe page of
// the same origin loads it in a frame, fills every text field and text
// area (the e-mail field is the one of type "email", named "form1" or
// showing an address as its placeholder), runs the form's own check and
// posts what the browser makes of the form to where the browser would send
// it: the form's action read against the page's own address.
#include "TestSupport.h"
#include "../export/ExportTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocument>

namespace e2e {

inline QJsonObject answerFromChromium(const QString &www, int port, const QString &page, const QString &name,
                                      const QString &email, const QString &message, const QString &scratch)
{
    auto js = [](const QString &text) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    const QString probe = QStringLiteral(
        "<!doctype html><body><iframe id=f src=\"%1\" style=\"width:900px;height:900px\"></iframe><pre id=out></pre>"
        "<script>var f = document.getElementById('f');"
        "function done(state) { document.getElementById('out').textContent = JSON.stringify(state); }"
        "var t = setInterval(function () { var d = f.contentDocument;"
        "  if (!d || !d.forms.length) return; var form = d.forms[0];"
        "  var submit = form.querySelector('input[type=submit], button[type=submit]'); if (!submit) return;"
        "  clearInterval(t); d.defaultView.alert = function () {};"
        "  var fields = [];"
        "  form.querySelectorAll('input[type=text], input[type=email], textarea').forEach(function (e) {"
        "    var isEmail = e.type === 'email' || e.name === 'form1' || (e.placeholder || '').indexOf('@') >= 0;"
        "    e.value = e.tagName === 'TEXTAREA' ? %4 : isEmail ? %3 : %2; fields.push(e.tagName + ':' + e.type); });"
        "  if (form.onsubmit && form.onsubmit() === false) { done({submitted: false, fields: fields}); return; }"
        "  var data = new URLSearchParams(new FormData(form)); data.append(submit.name, submit.value);"
        "  fetch(form.action, {method: 'POST', body: data})"
        "    .then(function (r) { return r.text().then(function (text) {"
        "      done({submitted: true, fields: fields, status: r.status, text: text.slice(0, 4000)}); }); })"
        "    .catch(function (e) { done({error: String(e)}); });"
        "}, 100);</script></body>")
                              .arg(page, js(name), js(email), js(message));
    testsupport::writeFile(www + QStringLiteral("/probe.html"), probe.toUtf8());
    const auto dom = exporttest::chromiumDom(QStringLiteral("http://127.0.0.1:%1/probe.html").arg(port), scratch);
    const QRegularExpression re(QStringLiteral("<pre id=\"out\">(.*?)</pre>"), QRegularExpression::DotMatchesEverythingOption);
    QTextDocument unescape;
    unescape.setHtml(re.match(QString::fromUtf8(dom.out)).captured(1));
    QJsonObject result = QJsonDocument::fromJson(unescape.toPlainText().toUtf8()).object();
    if (result.isEmpty())
        result.insert(QStringLiteral("dom"), QString::fromUtf8(dom.out.left(3000)) + QStringLiteral(" exit %1").arg(dom.exitCode));
    return result;
}

} // namespace e2e
