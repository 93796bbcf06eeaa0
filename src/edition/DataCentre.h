#pragma once
// DataCentre: the class of class operations that serves the whole system.
// Operations are defined in DataCentre_<topic>.cpp files in the folder of the
// subsystem they belong to. Keep each group below to its own subsystem.
#include <QString>
#include <QStringList>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QRectF>
#include <QByteArray>
#include <QVariant>
#include <memory>

class LabelHelper;

class DataCentre
{
public:
    // --- Edition configuration (edition/DataCentre_edition.cpp) ---
    // BEGIN edition-configuration
    // Fills EditionSettings::shared() from the bundle display name: the values
    // of the one edition whose name matches exactly, else the default branch.
    static void runAppSpecificSetups();
    // The display names of all editions, in the order they are compared.
    static QStringList editionDisplayNames();
    // The label templates of the "labels" csv resource, sorted by template number.
    static QList<struct LabelTemplateHelper> readLabelTemplates();
    // END edition-configuration

    // --- Print-stock services used by the edition configuration (edition/DataCentre_print.cpp) ---
    // BEGIN print-stock
    // Builds the process-wide print-stock catalogue (145 rows, in order).
    static void loadPrintLabels();
    // First catalogue row with exactly this description, or null. A match
    // becomes the selected print stock and sets the ruler units.
    static std::shared_ptr<LabelHelper> grabLabelHelper(const QString &description);
    // First row on this paper with columns x rows == labelsPerSheet, or null.
    static std::shared_ptr<LabelHelper> grabLabelHelperBasedOnSelection(int labelsPerSheet,
                                                                       const QString &paperSize);
    // Applies a stock row to the canvas settings and the print geometry; null does nothing.
    static void resetPrintCanvas(const std::shared_ptr<LabelHelper> &row);
    // END print-stock

    // --- Hex colour strings (edition/DataCentre_color.cpp) ---
    // BEGIN colour
    // END colour

    // --- Image encoding and geometry (edition/DataCentre_image.cpp) ---
    // BEGIN image
    // END image

    // --- File, time, list and network helpers (edition/DataCentre_file.cpp) ---
    // BEGIN file
    // END file

    // --- Start-up initialisation (edition/DataCentre_startup.cpp) ---
    // BEGIN startup
    // Runs once per process before any window exists: fonts, the edition
    // configuration, image defaults, default swatches, the private work folder.
    static void initializeData();
    // Makes every font file of the resource folder "fonts" usable in this process.
    static void loadCustomFont();
    // A fresh list of the web fonts generated pages may request, every entry
    // unused. Each generation run keeps the list it got: writers on other
    // threads never share or replace one another's list.
    static QList<struct CustomFont> prepCustomFont();
    // The process's private work folder under `basePath` (created with its
    // parents, mode 0700, never through a symbolic link). A running instance
    // keeps its own folder, so a second instance never empties the first one's
    // folders. Empty when no private folder can be made.
    static QString claimTempWorkFolder(const QString &basePath);
    // Creates `path` (with its parents) as a folder only this user can enter;
    // a symbolic link in its place is removed, never followed. False when the
    // path holds something else or belongs to another user.
    static bool makePrivateFolder(const QString &path);

    // Shape outlines and preset swatches (model/SKTShapes.cpp).
    // The outline named `shapeName` in a 100 x 100 box, y growing downward;
    // an empty path for any other name.
    static class QPainterPath grabShapeBezierPath(const QString &shapeName);
    static std::shared_ptr<class ShapeSelectionView> createDefaultShape(const QString &sizeName, const QString &hexColor, int cornerRadius);
    // Seven shape swatches in one colour.
    static QList<std::shared_ptr<ShapeSelectionView>> createBatchOfShapes(const QString &hexColor);
    // A 400 x 42 text-style swatch; no font or null text leave the swatch without them.
    static std::shared_ptr<ShapeSelectionView> createDefaultTextView(const QString &backgroundHexColor, const QString &textHexColor,
                                                                     const std::optional<class QFont> &font, const QString &text);
    // END startup
};
