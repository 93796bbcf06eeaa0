#pragma once
// PageGenerator: the spine of a page's generation: set-up,
// collection, the passes in order, the head and fixed-page assembly with the
// PageMarkers, NamedBlocks, the entity table of published pages and the
// clean-up of our own unused files in the page folder.
#include "htmlgen/ObjectWriters.h"

#include <QString>
#include <QStringList>

class PageGenerator
{
public:
    // Writes the page of `document` (design form, or published with
    // `publishFlag`) for this edition, leaves it in the document's
    // generatedPageSource() and answers it.
    static QString generateSourceCode(SKTDocument &document, const QString &pageName, bool publishFlag,
                                      bool changedFlag, const GeneratorInputs &inputs = {});
    // Runs every step and answers the page text.
    static QString generate(GeneratorRun &run);

    // --- Steps, public for tests ---
    static void setUpAndCollect(GeneratorRun &run);
    static QString pageColorFor(const GeneratorRun &run);
    static void runPasses(GeneratorRun &run);
    static void styleStep(GeneratorRun &run);
    // The fixed page: head, body and PageMarkers.
    static QString assembleFixedPage(GeneratorRun &run);
    static QString pageMarkers(GeneratorRun &run);
    static QString namedBlocks(const GeneratorRun &run);

    // Head pieces.
    static QString libraryLinks(bool localCopies);
    static QString webFontLink(const QList<CustomFont> &fonts);
    static QString popupScript();
    static QString galleryCaptionRule();
    static QString documentType(const EditionSettings &edition);
    // The charset a page is written in, by the page's encoding name:
    // "Win-1251" windows-1251, "UTF-16" UTF-16, anything else UTF-8.
    static QString publishedCharsetName(const QString &encodingType);
    // Encodes a published page for its charset name (iconv for windows-1251).
    static QByteArray encodePublishedPage(const QString &text, const QString &charsetName, bool *ok = nullptr);
    // Writes a published page to `path` in the page's encoding, atomically.
    static bool exportPublishedPage(const QString &path, const QString &text, const QString &encodingType);

    // Whether two page texts differ at most in what their Generator line
    // says: that line names the program and edition that last wrote the
    // page, not what the page holds.
    static bool sameButForGeneratorLine(const QString &a, const QString &b);
    // What the first Generator line of a page text says ("Brask for Mac
    // 1.0.0"); empty when it has none.
    static QString generatorNamed(const QString &text);
    // Whether that is this edition at this version, in either of its forms.
    static bool madeByThisEdition(const QString &text, const EditionSettings &edition);

    // Number of lines: each ends after its line break; a last line without
    // one counts; the empty text has none.
    static int lineCount(const QString &text);

    // Removes our own unused media files from the clean-up folder; answers
    // the names removed. Never touches folders or links, refuses unsafe page names.
    static QStringList cleanUpPageFolder(GeneratorRun &run);
    // The base names (without extension) of every picture file the page uses.
    static QSet<QString> imageBaseNamesInUse(const GeneratorRun &run);
    static QSet<QString> videosInUse(const GeneratorRun &run);

    // The page's pictures in the order the pop-up test walks them.
    static bool needImagePopupScript(const SKTDocument &document);
    static bool needJqueryScripts(const SKTDocument &document);
};
