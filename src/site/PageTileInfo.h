#pragma once
// PageTileInfo: what the site listing knows of one page (the data of a page
// tile); the listing window draws tiles from it.
#include <QString>

struct PageTileInfo
{
    QString pageName;      // package file name with its extension
    QString documentName;  // the same as pageName
    QString fileTime;      // package modification time, "MMM dd yyyy h:mm a"
    QString imagePath;     // thumbnail in the SiteWorkFolder; empty when unpacking failed
    QString pageTitle;
    QString pageWidth;     // digits or empty
    int useBaseTemplateFlag = 0;
    int inheritMetadataFlag = 0;
    int inheritCustomHeaderCodeFlag = 0;
    QString pagePublishFileName; // base name + "." + publish extension
    QString pageLocalFileName;   // base name + "." + page type (html or php)
    bool oldRvaprofileFlag = false;
    // Its texts still hold the edition's personalisation tags: the design of
    // a merge, which its filled copies stand for on a sheet.
    bool holdsMergeTags = false;
    // The description of the print template the page names; empty when it
    // names none.
    QString templateDescription;
    int pageNumber = 0;
    int tag = 0;
    // Only the names and the time are known yet: a listing that shows its
    // names first reads the page later (SiteSession::fillTile).
    bool pending = false;

    QString baseName() const;
    // "php" or "html".
    QString pageType() const;
    // A form page, by its page file (model/FormPage.h).
    bool isFormPage() const;
};

// One website offered by the site-level template gallery.
struct WebsiteObject
{
    QString websiteTitle;
    QString websiteDescription;
    QString websiteFolder;
    QList<PageTileInfo> pageIconArray;
};
