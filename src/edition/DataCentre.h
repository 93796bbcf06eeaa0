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
    // END startup
};
