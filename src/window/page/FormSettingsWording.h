#pragma once
// What the program says about a form page's settings, each message once and
// through the string tables: where the user finds the form settings, the
// response-email questions and the form's publish note. `menuPath` is where
// the window's menus hold Form Settings ("Page › Form Settings…"), empty when
// none of this edition's menus does.
#include "htmlgen/FormHandlerWriter.h"

#include <QString>
#include <QStringList>

namespace FormSettingsWording {

// The alert's button that opens the form settings.
QString buttonTitle();
QString checkResponseEmailTitle();
QString formNotPublishedTitle();

// The page's primary response email is missing; the alert offers the button.
QString responseEmailMissing(const QString &menuPath);
// A page file holds an address the settings window would refuse.
QString singleAddressNeeded(const FormHandlerWriter::RefusedAddress &refused, const QString &menuPath);
// Form pages of a site whose answers would reach no one.
QString formsWithoutRecipient(const QStringList &pages, const QString &menuPath);
// Publish Page's note for a form page.
QString formWillBePublished(const QString &pageFile, const QString &responders, const QString &menuPath);

} // namespace FormSettingsWording
