#pragma once
// The questions the code asks of an edition beyond its settings: which
// family it belongs to where a family behaves apart. Each family is one list
// of editions, kept here beside the edition table, so no other folder
// compares edition names.
#include <QString>

namespace EditionFamily {

enum class Family {
    Shop,                        // starts with the shop settings, not the welcome window
    ImageMapMail,                // mail designs with a standard or wide canvas and picture links as an image map
    Mail,                        // every mail design edition
    GreetingCard,                // folding cards: tabs per side, landscape sheets
    CardStarters,                // a new card brings the edition's starter pages
    CardSideExport,              // the PDF copy is the sheets the print makes
    LabelMaker,                  // labels: an address box on an empty page, progress kept in front
    VetRecords,                  // records of pets and their owners
    OwnerRecords,                // records titled by owner and chart number
    NarrowRecordSheet,           // the new-record sheet keeps its own width
    CompactPetRecordForm,        // the pet record popover keeps its own width
    FormsInBlankCategory,        // Add Form takes the blank form template
    ResponsivePagePreferences,   // page preferences are the responsive window
    FixedPublishExtension,       // a page's publish extension cannot be edited
    BraskWebPages,               // shared links read "web page designed using Brask"
    BraskWebForms,               // shared links read "web form designed using Brask"
    ImagesWrittenWhenResponsive, // picture files are written in the responsive layout too
    NoSectionMargin,             // sections offer no margin in the format palette
    PageFileNamesAlwaysEditable, // a page's file name can be edited outside an open site too
    WindowAnchoredPattern,       // the page background pattern is anchored to the window
    PdfAuthor,                   // the share panel speaks of pages and books
    PhotoCatalogWindow,          // the document window is the photo catalogue settings
    FixedThumbnailWidth,         // page thumbnails keep the edition's width whatever the stock (stays last: it counts them)
};

constexpr int kFamilyCount = int(Family::FixedThumbnailWidth) + 1;

// The family's editions by their numbers in the edition table ("E06-E07, E27").
const char *editionsOf(Family family);

// The running edition (EditionSettings::shared().edition()).
bool is(Family family);
// The edition of that number in the edition table.
bool is(Family family, int edition);

} // namespace EditionFamily
