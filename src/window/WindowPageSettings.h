#pragma once
// One window's page preferences (the sheet, or the responsive window of
// the responsive editions), the page's background picture and the website
// settings sheet.
#include <QObject>
#include <QPointer>

class PageSettingsWindowController;
class ResponsivePageSettingsWindowController;
class SKTWindowController;
class WebsiteSettingsWindowController;

class WindowPageSettings : public QObject
{
public:
    explicit WindowPageSettings(SKTWindowController &window);

    void showPagePreferences();
    void savePagePreferences();
    void cancelPagePreferencesWindowControllerSheet();
    // Keeps the width field's digits and cleans the file name field.
    void runValueVerifications();
    void showPagePreferences_Responsive();
    void savePagePreferences_Responsive();
    // Closes the page's settings windows (page, responsive, form settings).
    void hideAllDocPanels();
    void showFileNameHelp();
    void showImageMaxSizeHelp();
    PageSettingsWindowController *pageSettingsWindowController() const;
    ResponsivePageSettingsWindowController *responsivePageSettingsWindowController() const;
    // The page's background picture: chosen through the open panel, removed
    // with its files, shown by the canvas and the sheet's image well.
    void newBackground();
    void removeBackground();
    void refreshBackgroundPattern();
    void showWebsitePreferences();
    void saveWebsitePreferences();
    void cancelWebsiteSettingsWindowControllerSheet();
    WebsiteSettingsWindowController *websiteSettingsWindowController() const;

private:
    bool pageIsInOpenSite() const;
    // False (after its alert) when the responsive window's new file name may not be used.
    bool checkResponsiveFileName(const QString &name);

    SKTWindowController &m_window;
    QPointer<WebsiteSettingsWindowController> m_websiteSettings;
};
