#pragma once
// The font stack a text is published with and drawn with: its own family,
// the bundle's substitutes for it (fontSubstitutions.json) and a generic
// family last, so a browser without the family draws a face of the same kind
// the canvas draws, not its default serif.
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace FontFallback {

// "serif", "monospace", "cursive" or "sans-serif", from the family's name.
QString genericFamily(const QString &family);
QFont::StyleHint styleHint(const QString &family);
// The substitutes the bundle names for the family (none for most).
QStringList substitutes(const QString &family);
// True for a generic family or a CSS-wide keyword ("inherit", ...).
bool isGenericOrKeyword(const QString &name);
// True for a face of pictograms in place of letters ("Marlett",
// "Wingdings", ...): where it is installed, text set in it reads as symbols.
bool isSymbolFace(const QString &family);
// A CSS font-family value with the substitutes and the generic family
// appended, when it names no generic family or keyword. `written` is the
// value as written (quoted or not, "&quot;" quotes allowed).
QString completedStack(const QString &written);
// The family a completed stack was made from (its first entry, unquoted),
// so a published page read back keeps the family alone; else `written`.
QString familyOfStack(const QString &written);
// Every "font-family:" declaration of a published page completed so.
QString completeFontStacks(const QString &page);
// The canvas font for a family: the same stack, the generic as its hint.
void applyStack(QFont &font, const QString &family);

// The bundle's substitutes table; any thread.
class SubstitutionTable
{
public:
    // Lower-case family -> its substitutes, read again when the resource folder changed.
    static QHash<QString, QStringList> current();

private:
    // Guards the two below. Process-wide: one table of the resource folder
    // for every page and thread.
    static QMutex s_mutex;
    // The file the table was read from: set by current.
    static QString s_readFrom;
    static QHash<QString, QStringList> s_table;
};

} // namespace FontFallback
