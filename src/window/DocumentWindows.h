#pragma once
// Which windows show which page document, the windows a document keeps
// open, and small per-document window settings.
#include <QPointer>
#include <QWidget>

#include <memory>

class SKTDocument;
class SourceCodeWindowController;
class ZibWebPreviewWindowController;
class WebPreviewWindowController;
class PageSettingsWindowController;
class ResponsivePageSettingsWindowController;
class FormSettingsWindowController;
class ConnectionLogWindowController;
class ProgressIndicatorWindowController;
class ShareWindowController;
class AddNewHumanPatientViewController;
class AddNewPatientViewController;
class LabelTemplateSelectionWindowController;

class DocumentWindows
{
public:
    static void add(const SKTDocument &document, QWidget *window);
    static void remove(const SKTDocument &document, QWidget *window);
    // The window of the document's one window controller; none with zero or several.
    static QWidget *documentWindow(const SKTDocument &document);
    // The image reminder is not shown again.
    static void disableImageReminder();
};

// Windows a document keeps open: X(Type, name, Name).
// clang-format off
#define DOCUMENT_WINDOW_SLOTS(X) \
    X(SourceCodeWindowController, sourceCodeController, SourceCodeController) \
    X(ZibWebPreviewWindowController, webPreviewWindowController, WebPreviewWindowController) \
    X(WebPreviewWindowController, mobileWebPreviewWindowController, MobileWebPreviewWindowController) \
    X(PageSettingsWindowController, pageSettingsWindowController, PageSettingsWindowController) \
    X(ResponsivePageSettingsWindowController, responsivePageSettingsWindowController, ResponsivePageSettingsWindowController) \
    X(FormSettingsWindowController, formSettingsWindowController, FormSettingsWindowController) \
    X(ConnectionLogWindowController, connectionLogController, ConnectionLogController) \
    X(ProgressIndicatorWindowController, progressIndicatorWindowController, ProgressIndicatorWindowController) \
    X(ShareWindowController, shareWindowController, ShareWindowController) \
    X(AddNewHumanPatientViewController, addNewHumanPatientViewController, AddNewHumanPatientViewController) \
    X(AddNewPatientViewController, addNewPatientViewController, AddNewPatientViewController) \
    X(LabelTemplateSelectionWindowController, labelTemplateSelectionWindowController, LabelTemplateSelectionWindowController)
// clang-format on

// The windows one page document keeps open, one of each kind. Made on first
// use and released when the document goes, so the page model names no window.
class DocumentWindowSlots
{
public:
    static DocumentWindowSlots &of(const SKTDocument &document);

#define DOCUMENT_WINDOW_SLOT_ACCESSORS(Type, name, Name)               \
    const std::shared_ptr<Type> &name() const { return m_##name; }     \
    void set##Name(const std::shared_ptr<Type> &v) { m_##name = v; }
    DOCUMENT_WINDOW_SLOTS(DOCUMENT_WINDOW_SLOT_ACCESSORS)
#undef DOCUMENT_WINDOW_SLOT_ACCESSORS

private:
#define DOCUMENT_WINDOW_SLOT_MEMBER(Type, name, Name) std::shared_ptr<Type> m_##name;
    DOCUMENT_WINDOW_SLOTS(DOCUMENT_WINDOW_SLOT_MEMBER)
#undef DOCUMENT_WINDOW_SLOT_MEMBER
};
