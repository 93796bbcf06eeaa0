#pragma once
// "Import Page": the web address of a page published with this program and
// the text encoding to read it in. Import fetches it on a worker thread
// behind the shared progress window; back on the main thread the page
// opens in its document window (as a page of the website open in the main
// window, else as a new untitled page) or an alert gives the reason it was
// refused. One window per run, made on first use; it keeps the last address.
#include "pagefile/PageImport.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class SegmentedControl;
class SKTWindowController;

class ImportPageWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit ImportPageWindowController(QWidget *parent = nullptr);
    ~ImportPageWindowController() override;

    QLineEdit *urlTextField() const { return m_urlTextField; }
    SegmentedControl *encodingControl() const { return m_encodingControl; }
    QPushButton *importButton() const { return m_importButton; }
    // The text of the last fetched page.
    const QString &importPage() const { return m_importPage; }
    bool isImporting() const { return m_importing; }
    // Time-outs and limits of the fetches (tests shorten them).
    PageImport::Options &baseOptions() { return m_options; }

    // --- The application's commands ---
    // The shared window, made on first use; null before.
    static ImportPageWindowController *shared();
    // Shows the window in front. `sender`'s document window becomes the
    // main window the page is imported into.
    static ImportPageWindowController *showPageImport(QWidget *sender = nullptr);
    // Adds "Import Page..." to the application's commands.
    static void installApplicationCommand();
    static constexpr const char *kSelector = "showPageImport:";
    static constexpr const char *kFrameAutosaveName = "Import Page";

    // The import button: completes the address, shows the progress window
    // and starts the import.
    void syncPage();
    // Hides this window and dismisses the progress window.
    void cancelImportView();
    // The document window the page goes into, when one is the main window.
    SKTWindowController *mainDocumentWindow() const;
    void setMainDocumentWindow(SKTWindowController *window);

Q_SIGNALS:
    // After each import, on the main thread: the page opened (in `window`)
    // or the alert was shown.
    void importFinished(const PageImport::Result &result, SKTWindowController *window);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void finishImport(PageImport::Result result, QPointer<SKTWindowController> main);
    // Opens the imported page; answers its window, or null with `error`.
    SKTWindowController *openImportedPage(const PageImport::Result &result, SKTWindowController *main,
                                          QString *error);
    void restoreFrame();

    QLineEdit *m_urlTextField = nullptr;
    SegmentedControl *m_encodingControl = nullptr;
    QPushButton *m_importButton = nullptr;
    QString m_importPage;
    PageImport::Options m_options;
    QPointer<SKTWindowController> m_mainWindow;
    bool m_importing = false;
    bool m_frameRestored = false;

    // From the first call on, s_lastDocumentWindow follows the focus.
    static void followActiveDocumentWindow();
    // The one window, made by showPageImport: an application panel, shared
    // by every document window, as its command is the application's.
    static QPointer<ImportPageWindowController> s_shared;
    // The document window the user worked in last: set on focus changes.
    static QPointer<SKTWindowController> s_lastDocumentWindow;
    // Whether followActiveDocumentWindow connected already.
    static bool s_following;
};
