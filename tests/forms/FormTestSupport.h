#pragma once
// A form page built with the real form inserters, published, and served by
// php's built-in server with a sendmail stand-in that keeps every message.
#include "../insertion/InsertionTestSupport.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "insertion/FormInserter.h"
#include "model/SKTText.h"

#include "PhpServer.h"
#include "TestSupport.h"
#include <QElapsedTimer>
#include <cstdio>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace formtest {

// The graphic of `type` (and option tag, when given) of form tag `tag`.
inline SKTGraphicPtr piece(const SKTDocument &doc, int tag, const QString &type, int option = 0)
{
    for (const SKTGraphicPtr &g : doc.graphics())
        if (g->formTag() == tag && g->formType() == type && (option == 0 || g->formOptionTag() == option))
            return g;
    return {};
}

// A form page of one edition with every kind of field.
class FormPage : public instest::Page
{
public:
    explicit FormPage(const QString &edition = QStringLiteral("HTML Zib Pro")) : instest::Page(edition)
    {
        doc.setPageFileExtension(QStringLiteral("php"));
        doc.setPageOfficialName(QStringLiteral("Zoë’s page"));
        doc.setSiteFeedbackEmail(QStringLiteral("owner@example.test"));
        doc.setSiteCCFeedbackEmail(QStringLiteral(""));
        doc.setFormSentResponse(QStringLiteral("Thanks, all sent."));
        doc.setFormRequiredResponse(QStringLiteral("Please fill in every required field."));
        doc.setFormEmailVerificationMsg(QStringLiteral("That e-mail address is not valid."));
        doc.setFormBotCheckerResponse(QStringLiteral("Wrong sum."));
        doc.setFormRedirectURL(QStringLiteral(""));
    }

    // Text (1, required), e-mail (2, reply-to), choice (3), checkboxes (4),
    // paragraph (5), password (6), bot checker (7), submit.
    void addEveryField()
    {
        FormInserter f(inserter);
        f.addTextField_drag(QPointF(50, 80));
        f.addEmailTextField_drag(QPointF(50, 200));
        f.addMultipleChoice_drag(QPointF(470, 100));
        f.addCheckboxes_drag(QPointF(470, 400));
        f.addParagraph_drag(QPointF(50, 320));
        f.addTextField_drag(QPointF(50, 560));
        piece(doc, 6, QStringLiteral("text"))->setFormType(QStringLiteral("password"));
        f.addBotCheckerTextField_drag(QPointF(50, 700));
        f.addSubmitButton_drag(QPointF(50, 800));
        piece(doc, 1, QStringLiteral("text"))->setFormRequiredFlag(1);
        piece(doc, 2, QStringLiteral("text"))->setMarkAsReplyToEmailFlag(1);
    }

    QString generate(bool publish)
    {
        GeneratorInputs in;
        in.internetConnection = true;
        in.backgroundQualityPercentage = 0.0;
        in.writeFiles = false;
        in.cleanUpPageFolder = false;
        return PageGenerator::generateSourceCode(doc, QStringLiteral("page1"), publish, false, in);
    }
};

using testsupport::PhpServer;

// The sum the served page asks ("3 + 5="), or -1.
inline int askedSum(const QString &page)
{
    static const QRegularExpression re(QStringLiteral(">\\s*(\\d) \\+ (\\d)=\\s*<"));
    const auto m = re.match(page);
    return m.hasMatch() ? m.captured(1).toInt() + m.captured(2).toInt() : -1;
}

// A mail decoded by Python's e-mail package: headers, then the decoded body.
struct Mail
{
    QString subject, to, cc, replyTo, from, body, raw;
};
inline Mail readMail(const QString &path)
{
    const auto r = testsupport::run(
        testsupport::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import email,sys,json\nfrom email.header import decode_header, make_header\n"
                        "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                        "h=lambda k: str(make_header(decode_header(m[k]))) if m[k] else ''\n"
                        "print(json.dumps({'subject':h('Subject'),'to':h('To'),'cc':h('Cc'),'reply':h('Reply-To'),"
                        "'from':h('From'),'body':m.get_payload(decode=True).decode('utf-8')}))"),
         path});
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    return {o.value(QStringLiteral("subject")).toString(), o.value(QStringLiteral("to")).toString(),
            o.value(QStringLiteral("cc")).toString(), o.value(QStringLiteral("reply")).toString(),
            o.value(QStringLiteral("from")).toString(), o.value(QStringLiteral("body")).toString(),
            QString::fromUtf8(testsupport::readFile(path))};
}

} // namespace formtest
