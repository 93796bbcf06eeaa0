#pragma once
// PageMarkers: page-level settings kept in the page file itself as HTML
// comment and meta lines, and NamedBlock values of record fields.
//
// These are class operations of DataCentre in the page-file group; they live
// here until DataCentre's page-file section is opened, then move unchanged.
//
// Edits keep the file's encoding and line ends and are idempotent: applying
// the same edit twice gives the same file as applying it once. Values are
// written escaped (PageMarkerText); the grab operations undo the escape.
#include "pagefile/Person.h"
#include "model/PageMarkerText.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The marker texts, the value escape and the block writers come from
// PageMarkerText, which the generator shares.
class PageMarkers : public PageMarkerText
{
public:
    // --- Reading a file ---
    static QString grabSourceCode(const QString &path); // null when unreadable
    static QString grabEncodingType(const QString &path);
    static QString grabMetaKeywords(const QString &path);
    static QString grabMetaDescription(const QString &path);
    static QString grabCustomHeaderCode(const QString &path);
    static QString grabPublishExt(const QString &path);
    static bool isBootStrapBeingUsed(const QString &path);
    static int grabBaseTemplateStatusFlag(const QString &path);
    static int grabDuplicateBaseTemplateStatusFlag(const QString &path);
    static int grabInheritMetadataFlag(const QString &path);
    static int grabInheritCustomHeadercodeFlag(const QString &path);
    static int grabRotateCanvas90Flag(const QString &path);

    // --- Reading a text ---
    static bool grabCenterFlag(QStringView text);
    static bool grabCenterFlag(const QString &text) { return grabCenterFlag(QStringView(text)); }
    static bool grabManualPageWidthFlag(QStringView text);
    static bool grabManualPageWidthFlag(const QString &text) { return grabManualPageWidthFlag(QStringView(text)); }
    // Answers the empty string in editions without page titles.
    static QString grabPageTitle(const QString &text);
    static QString grabPageTitle(const QString &text, bool usesPageTitles);
    // The text between the first `start` and the first `end` after it.
    static QString grabMiddleString(const QString &start, const QString &end, QStringView text);
    static QString grabMiddleString(const QString &start, const QString &end, const QString &text)
    {
        return grabMiddleString(start, end, QStringView(text));
    }
    static bool oldRvaprofileFlag(const QString &text);
    static Person grabOldRvaprofileData(const QString &text);
    static QString grabPageTitleFromRvmprofile(const Person &record);

    // --- Writing (false when the file could not be read or written; an
    // unreadable file is never overwritten) ---
    static bool applyPageTitle(const QString &path, const QString &title);
    static bool applyPublishingExt(const QString &path, const QString &extension);
    static bool applyBaseTemplate(const QString &path, int flag);
    static bool applyDuplicateBaseTemplateFlag(const QString &path, int flag);
    static bool applyInheritMetadata(const QString &path, int flag);
    static bool applyInheritCustomHeaderCode(const QString &path, int flag);
    static bool applyRotateCanvas90(const QString &path, int flag);
    // Appends two line ends and the text (in the file's line ends).
    static bool appendStringToFile(const QString &path, const QString &text);
    static bool removeOldRvaprofileStringFromFile(const QString &path);

    // --- Named blocks ---
    // The value of block `name`; `found` tells a missing block from an
    // empty one. Line ends of the value come back as "\n".
    static QString grabNamedBlockValue(const QString &text, const QString &name, bool *found = nullptr);
    // Replaces the value of block `name`, or appends the block.
    static bool applyNamedBlockValue(const QString &path, const QString &name, const QString &value);
    static bool removeNamedBlock(const QString &path, const QString &name);
    static QString convertRvaprofileDataToNew(const Person &record,
                                              const QDate &today = QDate::currentDate());

    // --- Substrings ---
    static QString zibSubstringToIndex(const QString &string, qsizetype n);
    static QString zibSubstringFromIndex(const QString &string, qsizetype n);

    // Lines as read by a scanner: split at every line end, leading white
    // space dropped, blank lines skipped.
    static QStringList scannedLines(const QString &text);
    // The same lines one at a time, as views of `text`, until `take` answers
    // false: a large page is not copied line by line.
    static void forEachScannedLine(QStringView text, const std::function<bool(QStringView line)> &take);
    // scannedLines(text).first() without splitting the rest; null when the
    // text has no such line.
    static QString firstScannedLine(const QString &text);

private:
    static bool applyFlagMarker(const QString &path, const QString &marker, int flag);
};
