#pragma once
// The form handler of a form page: the PHP block, placed before any output
// of the published page, that takes the POST, checks every answer again on
// the server and mails the answers by mail() or by PEAR Mail over SMTP; the
// validation script of the page head; and, in the design form only, the
// markers that carry the form settings (the SMTP password marker is always
// written empty: the password lives in the SecretStore).
#include <QString>

class GeneratorRun;
class SKTDocument;

class FormHandlerWriter
{
public:
    struct Texts
    {
        QString prelude;  // published page: the PHP block that precedes the doctype
        QString headCode; // custom header code, then the validation script (and markers)
    };
    // For a form page after the text box pass; also sets the document's
    // submit button value from the page's submit button.
    static Texts write(GeneratorRun &run);

    // The opening tag of the form element (published pages also show the
    // handler's notice right after it).
    static QString formOpenTag(const QString &pageName, bool publish);
    // `page` with its form posting to `fileName`, the file it goes out as:
    // the action of the form element a form page opens with (fixed and
    // responsive forms alike), whatever name the page had when it was
    // written. Any other page comes back as it is.
    static QString postingTo(const QString &page, const QString &fileName);

    // "Feedback from <title>" as a Subject header value: MIME-encoded words
    // when it holds anything but printable ASCII; line breaks become spaces;
    // the title is cut after kSubjectTitleLimit characters and the value is
    // folded ("\r\n ") so no header line grows past 78 octets.
    static QString encodedSubject(const QString &pageTitle);
    static constexpr int kSubjectTitleLimit = 150;
    // The response or copy address of the page that cannot take a handler
    // (not exactly one address each), as shown to the user.
    struct RefusedAddress {
        bool refused = false; // false when both are fine
        bool copy = false;    // the copy address, not the response address
        QString shown;        // cut to 80 characters, control characters as spaces
    };
    static RefusedAddress refusedAddress(const SKTDocument &document);
    // Why that address cannot take a handler, localised; empty when both are
    // fine. It names no menu: where the settings are is the window's to say.
    static QString refusedAddressReason(const SKTDocument &document);
    // The text the published page shows when the mail could not be handed on.
    static QString failureText();
    // SMTP server setting "host" or "host:port" split into its parts (port 25
    // when none is given).
    static void splitServer(const QString &server, QString *host, int *port);

    // Checks of the form settings window.
    // Exactly one e-mail address (local@domain), no line break, no list.
    static bool isSingleAddress(const QString &text);
    // Empty, an http or https address, or a relative address (no scheme).
    static bool isAcceptableRedirect(const QString &text);
};
