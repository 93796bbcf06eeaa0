#pragma once
// The shared progress window of long operations (uploads, mail, templates,
// galleries, printing): a status line, a detail line, a spinning indicator,
// a second indicator and a level bar. At most one exists at a time; it is
// driven through the DataCentre progress operations, which may be called
// from any thread.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressIndicatorWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressIndicatorWindowController(QWidget *parent = nullptr);
    ~ProgressIndicatorWindowController() override;

    // The window of the last show, until it is dismissed; null otherwise.
    static ProgressIndicatorWindowController *current();

    // What the window shows (tests and accessibility read them).
    QString statusText() const;
    QString detailText() const;
    int levelValue() const;
    int levelMaximum() const;
    bool isLevelIndicatorHidden() const;
    bool isSpinning() const;
    bool isSecondIndicatorHidden() const;

    // Used by the DataCentre operations, on the main thread.
    static void show(bool withLevelIndicator);
    static void update(int completed, int total, const QString &detail);
    static void dismiss();

    // The upload presentation of a document's own window: "Please wait...",
    // an empty detail line, the level at 0 of the number of items.
    void showUpload(int itemCount);
    // One upload step: the status line, the detail line (kept when null)
    // and the level value, redrawn at once.
    void setUploadStep(const QString &status, const QString &detail, int value);
    // Orders the window out; the instance stays for the next run.
    void orderOut();

    // A Cancel button for the work the window reports on. The owner of the
    // work connects cancelRequested to its own stop; the button goes away at
    // the next show or when set off again.
    void setCancellable(bool cancellable);
    bool isCancellable() const;
    // Whether Cancel was pressed since the window was made cancellable.
    bool isCancelPending() const { return m_cancelPending; }

    // Settings key under which the window's frame is kept.
    static constexpr const char *kFrameAutosaveName = "ProgressIndicatorWindowController";

Q_SIGNALS:
    // The user pressed Cancel (once per showing).
    void cancelRequested();

protected:
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void saveFrame();
    void restoreFrame();

    QLabel *m_status = nullptr;
    QLabel *m_detail = nullptr;
    QProgressBar *m_spinner = nullptr;
    QProgressBar *m_second = nullptr;
    QProgressBar *m_level = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelPending = false;
    bool m_frameRestored = false;
};
