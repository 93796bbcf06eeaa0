#pragma once
// The website preferences sheet ("Website Preferences"): the site's title,
// description and favicon, and one row per page where the user edits the
// page's title, file name, publish extension and base-template switches,
// and selects rows to delete, duplicate or move. Nothing reaches the site
// before Save; the document window writes it then.
#include <QDialog>
#include <QImage>
#include <QList>

#include "site/PageTileInfo.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class WebsiteSettingsWindowController : public QDialog
{
    Q_OBJECT
public:
    // One row: the page's tile and what the row's controls hold.
    struct Row
    {
        PageTileInfo tile;
        // A second entry of the page above it, made a page of its own at save.
        bool duplicate = false;
        bool selected = false;
        bool useBaseTemplate = false;
        bool inheritMetadata = false;
        bool inheritCustomHeaderCode = false;
        QString title;
        QString fileName;   // without extension
        QString publishExt;
        bool isBaseTemplatePage() const;
        QString publishExtOfTile() const;
    };
    using RowPtr = std::shared_ptr<Row>;

    explicit WebsiteSettingsWindowController(QWidget *parent = nullptr);

    // Rows made anew from the listing's tiles.
    void setTiles(const QList<PageTileInfo> &tiles);
    const QList<RowPtr> &siteIconArray() const { return m_rows; }
    void reloadData();

    // Row commands.
    void updateDeletedButtons();
    void updateDuplicateButtons();
    void moveSelectedButtonsUp();
    void moveSelectedButtonsDown();
    // A row's base-template box sets its two inherit boxes and enables them only when on.
    void checkSwitchStates(int row);

    // The picture of the icon well; null when it holds none.
    QImage favIcon() const { return m_favIcon; }
    void setFavIcon(const QImage &image);
    void chooseFavIcon();

    // The control of column `identifier` in `row`, or null.
    QWidget *cellControl(int row, const QString &identifier) const;
    QStringList columnIdentifiers() const { return m_columns; }

    QLineEdit *websiteTitleTextField = nullptr;
    QLineEdit *websiteDescriptionTextField = nullptr;
    QLabel *favIconImageView = nullptr;
    QPushButton *favIconChooseButton = nullptr;
    QLabel *websiteTitleLabel = nullptr;
    QLabel *websiteDescriptionLabel = nullptr;
    QLabel *websiteFavIconLabel = nullptr;
    QTableWidget *tableView = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *duplicateButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *moveUpButton = nullptr;
    QPushButton *moveDownButton = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void windowDidLoad();
    QWidget *makeCell(const RowPtr &row, int index, const QString &identifier);

    QList<RowPtr> m_rows;
    QStringList m_columns;
    QImage m_favIcon;
};
