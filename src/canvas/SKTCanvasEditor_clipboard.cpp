// Copy, cut, paste and duplicate. Graphics travel on the clipboard as their
// dictionaries, with a PDF and bitmaps of the selection for other programs;
// tables are kept (for the whole application) and rebuilt by the table
// duplicator on paste. Pastes of new clipboard contents start where the
// copies were; repeated pastes of the same contents cascade.
#include "canvas/SKTCanvasEditor.h"

#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTRenderingView.h"
#include "edition/EditionSettings.h"
#include "insertion/ApplicationClipboard.h"
#include "insertion/ObjectInserter.h"
#include "model/OriginalPictureBytes.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace {

// copy() stores the same bytes under both types, but paste() looks up only kGraphicsType. A change
// to the stored format therefore has to keep the two entries alike.
const QString kTextBoxType = QStringLiteral("Quillane Text Box");
const QString kGraphicsType = QStringLiteral("Apple Sketch 2 pasteboard type");

// The integer part, cut toward zero.
int wholeClipboardUnits(double v)
{
    return int(std::trunc(v));
}

// Yields null for a null graphic as well as for one that is not a table, so callers can use the
// result as a type test.
std::shared_ptr<SKTTable> clipboardTable(const SKTGraphicPtr &g)
{
    return std::dynamic_pointer_cast<SKTTable>(g);
}

// The tables of `graphics`, in order.
ApplicationClipboard::TableList entireArrayTablesCheck(const SKTGraphicList &graphics)
{
    // Null entries and non-tables fall out through the cast. The list shares the tables with the
    // selection; nothing is cloned here.
    ApplicationClipboard::TableList tables;
    for (const SKTGraphicPtr &g : graphics)
        if (auto t = clipboardTable(g))
            tables.append(t);
    return tables;
}

// Tables are dropped because paste() takes them from ApplicationClipboard instead; keeping them
// here as well would insert them twice. Null entries are dropped too, so later steps can
// dereference each element.
SKTGraphicList removeTablesFromArray(const SKTGraphicList &graphics)
{
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : graphics)
        if (g && !clipboardTable(g))
            out.append(g);
    return out;
}

// Sorted by originY (set from the bounds first), stable.
template <class List> void sortByOriginY(List &list, bool ascending)
{
    // Besides ordering the list, this overwrites originY on the objects themselves, and the
    // elements must not be null. The value is truncated, so tops of 10.2 and 10.9 both become 10
    // and those two objects keep their relative order.
    for (const auto &g : list)
        g->setOriginY(wholeClipboardUnits(g->bounds().y()));
    std::stable_sort(list.begin(), list.end(), [ascending](const auto &a, const auto &b) {
        return ascending ? a->originY() < b->originY() : a->originY() > b->originY();
    });
}

// A pasted picture takes a free name of this page and keeps its original
// beside the page.
void preparePastedImage(ObjectInserter &inserter, SKTImage *image)
{
    image->setSlideShowNumber(SKTNone);
    // The type names the original's file: only ours.
    const QString t = image->imageType();
    // The comparison ignores case, so "jpg" passes and stays spelled as it is; any other type,
    // including an empty one, becomes PNG. This has to happen before the saves below, which are
    // handed the type.
    if (t.compare(QLatin1String("JPG"), Qt::CaseInsensitive) != 0
        && t.compare(QLatin1String("PNG"), Qt::CaseInsensitive) != 0)
        image->setImageType(QStringLiteral("PNG"));
    // The new name must be set before the original is saved, because each save below passes
    // imageName() on.
    image->setImageName(inserter.getNextImageName());
    image->setTemplateName(QStringLiteral(""));
    // A photo's original goes into this page as the bytes it came as.
    // (A reflected picture's original holds its reflection: encoded anew.)
    const QByteArray originalBytes = image->reflection() > 0
        ? QByteArray()
        : OriginalPictureBytes::forOriginal(image, nullptr, image->inputImage(), image->imageType());
    // Three ways to store the original, tried in order: the bytes the picture came as, then the
    // full picture of an image held reduced, then the contents it holds now. A reflected image
    // never takes the first, since its byte array is left empty above.
    if (!originalBytes.isEmpty()) {
        const QString path =
            inserter.saveOriginalImage(image->inputImage(), image->imageName(), image->imageType(), false,
                                       image->fullPictureSize(), nullptr, originalBytes, image->holdsReduced());
        image->setOriginalImagePath(path);
        // A page never saved has no folder yet: the photo keeps
        // what it came with (its bytes or its file) for the first save.
        if (!path.isEmpty() && image->holdsReduced() && image->reflection() == 0)
            image->holdReduced(image->inputImage(), {}, path);
    } else if (image->holdsReduced()) {
        // A photo held reduced gets its original from the full picture, and
        // its copy is then read from that original.
        const QImage full = image->fullContents();
        // The full picture is encoded here since no original bytes were found. With a path
        // returned and no reflection, the image is then tied to the new file; with an empty path
        // it keeps what it holds.
        const QString path =
            inserter.saveOriginalImage(full, image->imageName(), image->imageType(), false, full.size());
        image->setOriginalImagePath(path);
        if (!path.isEmpty() && image->reflection() == 0)
            image->holdReduced(image->inputImage(), {}, path);
    } else {
        image->setOriginalImagePath(inserter.saveOriginalImage(
            image->contents(), image->imageName(), image->imageType(), false, image->contents().size()));
    }
}

} // namespace

// Everything that can refuse the copy is tested before the clipboard is touched, so a false result
// leaves both the clipboard and the recorded tables as they were. cut() and duplicate() rely on
// that result to decide whether to go on.
bool SKTCanvasEditor::copy()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty())
        return false;
    for (const SKTGraphicPtr &g : selected) {
        if (dynamic_cast<const SKTSlideshow *>(g.get())) {
            // Nothing changes: the clipboard and the copied tables stay as they were.
            Alert::run(QStringLiteral("Slideshows do not support copy"),
                       selected.size() < 2 ? QStringLiteral("Sorry slideshows can not be copied.")
                                           : QStringLiteral("Sorry slideshows can not be copied, please de-select "
                                                            "slideshows and try copying the other objects again"),
                       {QStringLiteral("OK")});
            return false;
        }
    }
    // Encoding comes before declareTypes, so a selection that cannot be encoded does not cost the
    // user the previous clipboard contents.
    const std::optional<QByteArray> data = SKTGraphic::pasteboardDataWithGraphics(selected);
    if (!data) {
        qCWarning(lcModel) << "the selection has no clipboard form; nothing copied";
        return false;
    }
    const QByteArray pdf = SKTRenderingView::pdfDataWithGraphics(selected);
    const std::optional<QByteArray> tiff = SKTRenderingView::tiffDataWithGraphics(selected);
    const std::optional<QByteArray> png = SKTRenderingView::pngDataWithGraphics(selected);

    Pasteboard &board = Pasteboard::general();
    board.declareTypes({kTextBoxType, kGraphicsType, Pasteboard::PDFType, Pasteboard::TIFFType, Pasteboard::PNGType});
    board.setData(*data, kTextBoxType);
    board.setData(*data, kGraphicsType);
    board.setData(pdf, Pasteboard::PDFType);
    // The TIFF and PNG renderings are optional: when one could not be made, the copy still
    // succeeds with the remaining forms.
    if (tiff)
        board.setData(*tiff, Pasteboard::TIFFType);
    if (png)
        board.setData(*png, Pasteboard::PNGType);

    // The count is read after the writes, so that paste() recognises these contents as the ones
    // just copied. The cascade number starts at 1 here, not 0: with free placement the first paste
    // lands 10,10 away from the originals and the second 20,20, so a copy does not cover its
    // source.
    m_pasteboardChangeCount = board.changeCount();
    m_pasteCascadeNumber = 1;
    m_pasteCascadeDelta = QPointF(10, 10);
    // The tables are recorded with the same change count. paste() compares that count with the
    // clipboard's and ignores the tables once they differ. A selection without tables records an
    // empty list, which replaces the earlier one.
    ApplicationClipboard::recordCopy(entireArrayTablesCheck(selected), m_pasteboardChangeCount, *m_document);
    return true;
}

bool SKTCanvasEditor::cut(const std::function<void()> &remove)
{
    // Nothing is removed unless the copy succeeded; otherwise a refused selection, such as one
    // with a slideshow, would be lost without being on the clipboard.
    if (!copy())
        return false;
    UndoStep step(*this, QStringLiteral("Cut"));
    // A caller may supply its own removal; without one the whole selection is deleted. Either way
    // it runs inside the "Cut" step.
    if (remove)
        remove();
    else
        deleteSelection();
    return true;
}

void SKTCanvasEditor::paste()
{
    if (!m_document || !m_inserter)
        return;
    const EditionSettings &e = EditionSettings::shared();
    Pasteboard &board = Pasteboard::general();
    PageGraphicsContext &sections = m_inserter->sections();
    m_inserter->setLastTouchPoint(m_lastTouchPoint);
    QString actionName;
    {
        // The step opens without a name because it is not yet known whether anything will be
        // pasted. The enclosing block ends it before the action name is set further down.
        UndoStep step(*this, QString());

        // The copied tables belong to the clipboard contents of their Copy
        // only: once anything else is on the clipboard they are not pasted.
        ApplicationClipboard::TableList copiedSections, otherTables;
        // Section tables are split from the others because they are placed first and stacked,
        // while ordinary tables join the graphics in the placement loop below.
        if (ApplicationClipboard::copiedTablesChangeCount() == board.changeCount()) {
            for (const std::shared_ptr<SKTTable> &t : ApplicationClipboard::copiedTables())
                (t->isSection() ? copiedSections : otherTables).append(t);
        }
        // Ascending order makes the sections stack in the order they had on their page, topmost
        // first.
        sortByOriginY(copiedSections, true);
        sortByOriginY(otherTables, true);

        // Sections are stacked downward from the touch point with a gap of 50. With a touch at y
        // 100.6 and a first section 200 high, the first goes to 100 and the second to 100 + 200 +
        // 50 = 350. The height is taken from the copied section, not from its duplicate.
        double y = m_lastTouchPoint.y();
        for (const std::shared_ptr<SKTTable> &section : std::as_const(copiedSections)) {
            m_inserter->duplicateTable(section, wholeClipboardUnits(y));
            y = wholeClipboardUnits(y) + section->bounds().height() + 50;
            actionName = QStringLiteral("Paste");
        }
        const bool sectionsPasted = !copiedSections.isEmpty();

        const QString type = board.availableTypeFromArray({kGraphicsType, Pasteboard::FileNamesType});
        if (type == kGraphicsType) {
            SKTError error;
            const std::optional<SKTGraphicList> read =
                SKTGraphic::graphicsWithPasteboardData(board.dataForType(kGraphicsType), &error,
                                                       document() ? std::optional(document()->pageName()) : std::nullopt);
            // Unreadable data ends only the graphics part: sections already duplicated above stay
            // on the page and still name the action "Paste".
            if (!read) {
                Alert::run(error.localizedDescription, error.localizedFailureReason, {QStringLiteral("OK")});
            } else {
                // The freshly read graphics are kept apart from the tables because only they may
                // be moved directly. The tables in candidates are the shared clipboard objects,
                // and shifting those would carry over into later pastes.
                const SKTGraphicList pasted = removeTablesFromArray(*read);
                SKTGraphicList candidates = pasted;
                for (const std::shared_ptr<SKTTable> &t : std::as_const(otherTables))
                    candidates.append(t);
                // Sorted bottom to top; the loop below walks the list backwards, so it places from
                // top to bottom and finds the next lower object at i - 1.
                sortByOriginY(candidates, false);
                // The column sort works on its own list so that the vertical order of candidates
                // survives. Its first entry is the reference column from which the others are
                // counted.
                SKTGraphicList byColumn = candidates;
                std::stable_sort(byColumn.begin(), byColumn.end(), [](const SKTGraphicPtr &a, const SKTGraphicPtr &b) {
                    return a->sectionColumnSpot() < b->sectionColumnSpot();
                });
                const SKTGraphicPtr leftMost = byColumn.isEmpty() ? nullptr : byColumn.first();

                // Contents that did not come from the last copy() or paste start the cascade at 0,
                // so their first paste is not shifted.
                if (board.changeCount() != m_pasteboardChangeCount) {
                    m_pasteboardChangeCount = board.changeCount();
                    m_pasteCascadeNumber = 0;
                    m_pasteCascadeDelta = QPointF(10, 10);
                }
                QPointF offset;
                if (!candidates.isEmpty()) {
                    // With free placement the shift is delta times number: number 2 gives 20,20.
                    // Constrained editing zeroes both, and the delta stays zero until a copy or
                    // new clipboard contents set it again. Only the non-table graphics move here;
                    // the offset is kept for the table duplicates.
                    if (!e.sectionConstrainedEditing && m_pasteCascadeNumber > 0) {
                        offset = m_pasteCascadeDelta * double(m_pasteCascadeNumber);
                        SKTGraphic::translateGraphics(pasted, offset.x(), offset.y());
                    } else if (e.sectionConstrainedEditing) {
                        m_pasteCascadeDelta = QPointF(0, 0);
                        m_pasteCascadeNumber = 0;
                    }
                    // Counted only when there was something to place, so a paste with no
                    // candidates does not widen the next shift.
                    ++m_pasteCascadeNumber;
                }

                // Cell and section are looked up once, before anything is inserted, so each object
                // is measured against the layout the user touched. Either may be null and is
                // tested where it is used.
                const myTextViewPtr cell = sections.grabOverLappingSectionCellView(m_lastTouchPoint);
                const std::shared_ptr<SKTTable> section =
                    sections.grabOverLappingSection(QRectF(m_lastTouchPoint, QSizeF(1, 1)));

                SKTGraphicList inserted;
                int runningY = wholeClipboardUnits(m_lastTouchPoint.y());
                for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
                    const SKTGraphicPtr &o = candidates.at(i);
                    // The object gets the value runningY had before it; next is where the
                    // following one goes, keeping the original gap. With a touch at 300, an object
                    // from 50 to 90 goes to 300, and one that began at 110 goes to 300 + 40 + 20 =
                    // 360. Overlapping objects give a negative gap and stay overlapped.
                    int targetY = runningY;
                    int xShift = 0;
                    if (e.sectionAwarePaste) {
                        int next = wholeClipboardUnits(runningY + o->bounds().height());
                        if (i > 0)
                            next += wholeClipboardUnits(candidates.at(i - 1)->bounds().top() - o->bounds().bottom());
                        // The object's distance from the leftmost column is added to the touched
                        // cell's column. For an object in column 3, a leftmost column of 1 and a
                        // touch in column 2, the target is 3 + 2 - 1 = 4.
                        const int column = o->sectionColumnSpot() + (cell ? cell->columnSpot() : 0)
                                           - (leftMost ? leftMost->sectionColumnSpot() : 0);
                        const QRect cellRect = section ? section->grabSelectedCellRect(0, column) : QRect();
                        // The shift is subtracted later, so the object ends at the cell's left
                        // edge: x 140 with a cell at 500 gives -360, and 140 + 360 = 500.
                        xShift = wholeClipboardUnits(o->bounds().x() - cellRect.x());
                        runningY = next;
                    }
                    SKTGraphicPtr placed;
                    if (auto *image = dynamic_cast<SKTImage *>(o.get())) {
                        // The image must have its new name and its own saved original before it
                        // joins the page.
                        preparePastedImage(*m_inserter, image);
                        m_document->insertGraphic(o, 0);
                        placed = o;
                    } else if (dynamic_cast<SKTText *>(o.get())) {
                        m_document->insertGraphic(o, 0);
                        placed = o;
                    } else if (dynamic_cast<SKTLine *>(o.get())) {
                        // placed stays null for a line, so the loop moves on after this: the line
                        // joins the selection but keeps its cascaded position and is not assigned
                        // to a section.
                        m_document->insertGraphic(o, 0);
                        inserted.append(o);
                    } else if (auto table = clipboardTable(o)) {
                        // The duplicate is what gets shifted by the cascade offset, never the
                        // clipboard's table, which must stay put for the next paste.
                        placed = m_inserter->duplicateTable(table, 0);
                        if (placed && !offset.isNull())
                            SKTGraphic::translateGraphics({placed}, offset.x(), offset.y());
                    }
                    // Reached by lines, by a table that could not be duplicated and by graphics of
                    // a kind not handled above.
                    if (!placed)
                        continue;
                    inserted.append(placed);
                    if (e.sectionAwarePaste) {
                        const QRectF b = placed->bounds();
                        // When sections were pasted, the objects follow the translation noted for
                        // their section number and keep their truncated x. Otherwise they take the
                        // running position and the column shift worked out above.
                        const int newY = sectionsPasted
                                             ? wholeClipboardUnits(b.y() - ApplicationClipboard::checkForInterimSectionTranslateY(
                                                                 placed->sectionNumber()))
                                             : targetY;
                        placed->setBounds(QRectF(wholeClipboardUnits(b.x()) - (sectionsPasted ? 0 : xShift), newY, b.width(), b.height()));
                    }
                    // Read after setBounds, because the section is found from the object's final
                    // corner. The object is assigned to that section first and the section
                    // realigned afterwards, so that the realignment can take it into account.
                    const QPointF origin = placed->bounds().topLeft();
                    sections.applySection(origin, placed);
                    if (const std::shared_ptr<SKTTable> s = sections.grabOverLappingSection(QRectF(origin, QSizeF(1, 1))))
                        sections.reAlignSectionObjects(*s);
                    if (e.responsiveMode)
                        sections.shiftObjectsInSection(origin, sections.grabSectionRect(origin, placed->bounds()));
                }
                // The pasted graphics become the selection (those actually on the page).
                QList<int> indexes;
                for (const SKTGraphicPtr &g : std::as_const(inserted))
                    if (const int i = indexOfGraphic(g.get()); i >= 0)
                        indexes.append(i);
                changeSelectionIndexes(indexes);
                actionName = QStringLiteral("Paste");
            }
        } else if (type == Pasteboard::FileNamesType) {
            // Only a single file is accepted; with several names on the clipboard nothing is
            // inserted and the action stays unnamed.
            const QStringList names = board.fileNames();
            if (names.size() == 1 && m_inserter->makeNewImageFromContentsOfFile(names.first(), QPointF(50, 50)))
                actionName = QStringLiteral("Paste");
        } else if (m_inserter->makeNewImageFromPasteboard(board, QPointF(50, 50))) {
            actionName = QStringLiteral("Paste");
        }
    }
    // An empty name means nothing was pasted, and the undo manager's current action name is then
    // left alone.
    if (!actionName.isEmpty())
        m_document->undoManager()->setActionName(UndoManager::localizedString(actionName));
    if (m_host)
        m_host->refreshLayerListing();
}

void SKTCanvasEditor::duplicate()
{
    const SKTGraphicList selected = selectedGraphics();
    if (!m_document || selected.isEmpty())
        return;
    // The first selected object decides: if it is a table, only that table is duplicated and the
    // clipboard is untouched. Otherwise the whole selection goes through copy() and paste(), which
    // replaces the clipboard contents, and a refused copy leaves the page unchanged.
    if (auto table = clipboardTable(selected.first())) {
        if (m_inserter) {
            UndoStep step(*this, QStringLiteral("Duplicate"));
            m_inserter->duplicateTable(table, 0);
        }
    } else if (copy()) {
        // One step, named for what the user chose.
        UndoStep step(*this, QStringLiteral("Duplicate"));
        paste();
    }
    if (m_host)
        m_host->refreshLayerListing();
}
