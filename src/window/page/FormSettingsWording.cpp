/*
 * Looks up each message with localized() and, where it has %@ marks, passes it to
 * StringTables::filled with the values to put in. The lookup comes first because the string table
 * key is the sentence with its marks still in it. The messages that say where the settings are
 * found take that phrase from where(), which needs only the menu path and a fallback wording.
 */
#include "window/page/FormSettingsWording.h"

#include "platform/StringTables.h"

namespace FormSettingsWording {

namespace {

// "under <menu path>" where a menu holds the settings; else `otherwise`.
QString where(const QString &menuPath, const char *otherwise)
{
    // With "Page › Form Settings…" the untranslated result is "under Page › Form Settings…". The
    // fallback is a table key itself, so it must match its entry exactly.
    return menuPath.isEmpty() ? localized(otherwise) : StringTables::filled(localized("under %@"), {menuPath});
}

} // namespace

QString buttonTitle()
{
    return localized("Form Settings");
}

QString checkResponseEmailTitle()
{
    return localized("Check Form Response Email");
}

QString formNotPublishedTitle()
{
    return localized("Form Not Published");
}

QString responseEmailMissing(const QString &menuPath)
{
    return StringTables::filled(localized("A valid response email is not identified, please update Primary Response Email (available "
                            "%@).\n\nResponse email is important as form responses will be sent to this email."),
                  {where(menuPath, "with Form Settings below")});
}

QString singleAddressNeeded(const FormHandlerWriter::RefusedAddress &refused, const QString &menuPath)
{
    // The copy and the response address each have a whole sentence of their own, so a translation
    // never has to be pieced together.
    return StringTables::filled(refused.copy ? localized("The copy email \"%@\" is not one e-mail address, so no form handler "
                                                         "is written. Please enter a single address %@.")
                                             : localized("The response email \"%@\" is not one e-mail address, so no form "
                                                         "handler is written. Please enter a single address %@."),
                                {refused.shown, where(menuPath, "with Form Settings below")});
}

QString formsWithoutRecipient(const QStringList &pages, const QString &menuPath)
{
    return StringTables::filled(localized("A valid response email is not identified for these form pages, so the answers visitors "
                            "send with them will not reach anyone:\n\n%@\n\nPlease enter the Primary Response Email %@ "
                            "on each of them, or proceed without it."),
                  {pages.join(u'\n'), where(menuPath, "in its Form Settings")});
}

QString formWillBePublished(const QString &pageFile, const QString &responders, const QString &menuPath)
{
    // The values stand in the order of the marks: page file, recipients, then the place of the
    // settings.
    return StringTables::filled(localized("This form (%@) will be published.\n\nResponse will be sent to %@ (can be updated %@)."),
                  {pageFile, responders, where(menuPath, "under Form Settings")});
}

} // namespace FormSettingsWording
