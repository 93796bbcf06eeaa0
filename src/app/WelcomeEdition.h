#pragma once
// What the welcome window offers in each edition: the captions and actions
// of its two main buttons, the "Getting Started" rows and the title size.
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct EditionSettings;
class QThreadPool;

namespace WelcomeEdition {

// Layout defaults used where the edition's row names none.
inline constexpr const char *kLayoutNewCaption = "New";
inline constexpr const char *kLayoutOpenCaption = "Open...";
inline constexpr const char *kLayoutNewAction = "showTemplateWebsite:";
inline constexpr const char *kLayoutOpenAction = "openWebsite:";

struct MainButton
{
    QString caption; // the caption shown
    QString action;  // the command sent
    bool hidden = false;
};

struct MainButtons
{
    MainButton newButton;
    MainButton openButton;
};

MainButtons mainButtonsFor(int edition);

struct GettingStartedRow
{
    QString objectTitle;
    QString objectDescription;
    QString imageName;
    QString dragAndDropCodeName;
};

// `lastSavedWebsite` is the stored default (empty when none).
QList<GettingStartedRow> gettingStartedRows(const EditionSettings &settings, const QString &lastSavedWebsite);
// The pictures any of those rows shows.
QStringList gettingStartedPictureNames();

// The largest size (5..299) at which `text` in `fontName` fits `rect`; 4
// when it does not fit even at 5.
// The size found is kept in the user cache for the next start, written on
// a thread of its own: the window shows without waiting for the disk.
int calcFontSizeToFitRect(const QString &text, const QString &fontName, const QSizeF &rect);
// Returns once the sizes found so far are kept.
void waitForKeptTitleSizes();

// Keeps the title sizes found for the next start.
class KeptTitleSizes
{
public:
    // The one thread that writes them, one after another.
    static QThreadPool &writer();
};

// The title sizes the build fitted with the bundled fonts: the resource
// folder's file, one line per title (the text, the font name, the width and
// height of the room, then the size and how the text measured at it). A start
// whose fonts measure the same takes the size without fitting it again.
inline constexpr const char *kFittedTitlesFile = "welcomeTitleSizes.txt";
// One line of that file for `text` in `fontName` in `rect`, fitted now.
QByteArray fittedTitleLine(const QString &text, const QString &fontName, const QSizeF &rect);

} // namespace WelcomeEdition
