#pragma once
// The first window of a run: the edition's name, version and logo, its two
// main commands and the "Getting Started" list. Commands leave through
// actionRequested; the application delegate performs them.
#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SegmentedControl;

class WelcomeWindowController : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        QString title;
        QString description;
        QString imageName;
        QString code;
    };
    struct Setup
    {
        QString editionName;
        QString version;
        QImage logo;
        QString newCaption, newAction;
        QString openCaption, openAction;
        bool openHidden = false;
        bool showUserGuideButton = false;
        bool showVideoTutorialButton = false;
        bool showGettingStartedGuideButton = false;
        QList<Row> gettingStarted;
        int titleFontSize = 0;
    };

    explicit WelcomeWindowController(QWidget *parent = nullptr);
    // The whole set-up of the window, done once.
    void windowDidLoad(const Setup &setup);

    QLabel *appTitleTextField() const { return m_appTitle; }
    QLabel *appVersionTextField() const { return m_appVersion; }
    QLabel *logoImageView() const { return m_logo; }
    QLabel *releaseNotesField() const { return m_releaseNotes; }
    QPushButton *addNewWebsiteButton() const { return m_addNew; }
    QPushButton *openNewWebsiteButton() const { return m_open; }
    QPushButton *userGuideButton() const { return m_userGuide; }
    QPushButton *videoTutorialButton() const { return m_videoTutorial; }
    QPushButton *gettingStartedGuideButton() const { return m_gettingStartedGuide; }
    SegmentedControl *listSegmentedControl() const { return m_segments; }
    QListWidget *tableView() const { return m_table; }
    const QList<Row> &gettingStartedMutableArray() const { return m_rows; }
    void refreshTableData();
    // The title field's size, which the title font is fitted to.
    static QSize titleFieldSize() { return {360, 44}; }
    static QSize logoSize() { return {128, 128}; }
    // A row's picture: `name` of the resource pictures stretched to the size
    // a row shows; the build keeps those of the rows a start may show so.
    static QImage rowPicture(const QString &name);
    static QImage scaledRowPicture(const QImage &picture);
    static QString preparedRowPicturePath(const QString &resources, const QString &name);

Q_SIGNALS:
    void actionRequested(const QString &action);
    // Once, after the window has painted for the first time.
    void firstPainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void doubleClickedRow();
    // Each row as tall as its wrapped text at the list's width.
    void fitRowHeights();
    QLabel *m_appTitle;
    QLabel *m_appVersion;
    QLabel *m_logo;
    QLabel *m_description;
    QLabel *m_releaseNotes;
    QPushButton *m_addNew;
    QPushButton *m_open;
    QPushButton *m_userGuide;
    QPushButton *m_videoTutorial;
    QPushButton *m_gettingStartedGuide;
    SegmentedControl *m_segments;
    QListWidget *m_table;
    QList<Row> m_rows;
    QString m_newAction;
    QString m_openAction;
    bool m_painted = false;
};
