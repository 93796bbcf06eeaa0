#pragma once
// The writers of the responsive editions: each returns one code fragment
// (CodeWidgetHelper) for a text, picture, table or widget; the section
// arrangement places the fragments in the columns of the sections and the
// responsive assembly stacks sections and top-level blocks into a Bootstrap
// 3 page or a table-based e-mail.
//
// Attribute values are quoted and escaped, path parts percent-encoded, and
// show/hide names are written only when they are element-id tokens.
#include "htmlgen/WriterSupport.h"

class SKTTable;
class SKTText;
class SKTGalleryGrid;
class SKTSlideshow;

// --- Design form of a responsive edition (the snippet pass) ---

// The website-mode rule and body of one text record: ".snippetN" for HTML
// snippets, ".textN" for cells and text records. The body reads back to the
// same text.
CodeWidgetHelperPtr generateTextViewCodeStatic(const TextItem &item, int number, WriterContext &context);

struct ResponsiveSnippetTexts
{
    QString rules = QStringLiteral("");
    QString body = QStringLiteral("");
};
// The snippet pass of a responsive edition. Snippets are numbered on their
// own; cell records continue the text numbering after the page's text
// boxes (`textBoxCount`), so the reader pairs every rule with its body.
// The published form also collects each snippet's fragment.
ResponsiveSnippetTexts writeResponsiveSnippets(WriterContext &context, int textBoxCount);

// --- Fragments of the published responsive page ---

// A snippet or a grid cell (with its table) as a responsive fragment.
CodeWidgetHelperPtr generateSnippetCode(SKTText &graphic, WriterContext &context);
CodeWidgetHelperPtr generateSnippetCode(myTextView &cell, SKTTable *table, WriterContext &context);

// A text box (or a cell of a plain navigation bar) as a responsive fragment.
CodeWidgetHelperPtr generateTextViewCode(SKTText &graphic, WriterContext &context);
CodeWidgetHelperPtr generateTextViewCode(myTextView &cell, SKTTable &table, WriterContext &context);

// A picture (graphic or record) as a responsive fragment; `alphaFromRecord`
// reads the opacity of a record's alphaValue (table pictures).
CodeWidgetHelperPtr generateImageCode(const PictureItem &picture, WriterContext &context, bool alphaFromRecord = false);

// A plain table of a published responsive page.
CodeWidgetHelperPtr generateTableCode(SKTTable &table, WriterContext &context);

// The published responsive form of one grid of the table pass: tables and
// widgets become fragments (sourceCodeArray when they lie in a section cell,
// else topLevelFragments); sections are left to the arrangement.
void writeResponsiveGrid(const std::shared_ptr<SKTTable> &table, WriterContext &context);

// Widget writers, by gridType.
CodeWidgetHelperPtr generateNavBar(SKTTable &table, WriterContext &context, bool centered, bool fixed);
CodeWidgetHelperPtr generateDropdownmenu(SKTTable &table, WriterContext &context);
CodeWidgetHelperPtr generateTextCarousel(SKTTable &table, WriterContext &context);
CodeWidgetHelperPtr generateCollapsibleTextPanel(SKTTable &table, WriterContext &context);
CodeWidgetHelperPtr generateCollapsibleImagePanel(SKTTable &table, WriterContext &context);
CodeWidgetHelperPtr generatePhotoHoverCaption(SKTTable &table, WriterContext &context);

// A slideshow as a Bootstrap carousel; a gallery as a thumbnail grid with a
// viewer of its own.
CodeWidgetHelperPtr generateCarousel(SKTSlideshow &slideshow, WriterContext &context);
CodeWidgetHelperPtr grabPhotoGalleryCode(SKTGalleryGrid &gallery, WriterContext &context);

// Places a widget or gallery fragment: into sourceCodeArray when a section
// cell lies under (left, top) of `bounds`, else among the top-level blocks.
void placeWidgetFragment(const CodeWidgetHelperPtr &fragment, const QRectF &bounds, WriterContext &context);

// True for "section" and "sectionTemplate".
bool isSectionGridType(const QString &gridType);
// The ids of a comma-separated show/hide list that are element-id tokens.
QStringList showHideIds(const QString &list);
// The click script that shows and hides elements; empty when nothing to do.
QString showHideScript(const QString &elementId, const QString &show, const QString &hide);

// --- Sections and the page ---

// The section as a Bootstrap row of columns (or an e-mail table); places
// every fragment of context.sourceCodeArray that meets one of its columns
// and is not placed yet in the first such column. Sorts sourceCodeArray by originY.
CodeWidgetHelperPtr arrangeResponsiveElements(SKTTable &section, WriterContext &context);
// Whether, walking the columns in order, a column's colour differs from a
// set colour of the column before it.
bool doColumnsHaveDifferentBackgroundColors(const SKTTable &section);
// A fragment that met no column: a full-width block of its own, its CSS
// made flowing, so nothing on the page is lost.
CodeWidgetHelperPtr looseFragmentBlock(const CodeWidgetHelperPtr &fragment, WriterContext &context);
// The column layout of one section column on squares of side `spacing`
// (a table of rows and cells); empty for a spacing below 1 or no such column.
QString generateTableForSectionColumn(const SKTTable &section, int column, int spacing, const CodeWidgetHelperList &fragments);
