#pragma once
// ZibNSButton: the tile of a page in the page listing (and a plain clickable
// tile elsewhere). It shows an image on a white cell, draws the selection
// border while borderFlag is set, and in edit mode a press only marks it.
// Page tiles carry what the listing read from their page (PageTileInfo).
#include "site/PageTileInfo.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>



class ZibNSButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZibNSButton(QWidget *parent = nullptr);
    ~ZibNSButton() override;

    // The selection border: 5 points wide, this colour.
    static constexpr const char *kBorderHexColor = "3D9140";
    static constexpr int kBorderWidth = 5;

    // Page tiles: what the listing read from the page.
    const PageTileInfo &tileInfo() const { return m_info; }
    PageTileInfo &tileInfo() { return m_info; }
    void setTileInfo(const PageTileInfo &info) { m_info = info; }
    const QString &pageName() const { return m_info.pageName; }
    const QString &documentName() const { return m_info.documentName; }
    const QString &imagePath() const { return m_info.imagePath; }

    // A thumbnail named by its file is read when first drawn or asked for.
    QImage image() const;
    void setImage(const QImage &image);
    // The thumbnail file (path, time and size) the image was scaled from;
    // empty when the image came from anywhere else.
    const QString &thumbnailKey() const { return m_thumbnailKey; }
    void setThumbnail(const QImage &image, const QString &key);
    // The file `path` scaled to `size`, read when needed.
    void setThumbnailFile(const QString &path, const QSize &size, const QString &key);
    // The image's size, without reading a pending thumbnail.
    QSize thumbnailSize() const;
    // Takes the other tile's thumbnail, read or still pending.
    void shareThumbnail(const ZibNSButton &other);

    bool borderFlag() const { return m_borderFlag; }
    void setBorderFlag(bool flag) { m_borderFlag = flag; }
    bool editModeFlag() const { return m_editModeFlag; }
    void setEditModeFlag(bool flag) { m_editModeFlag = flag; }
    QColor buttonColor() const { return m_buttonColor; }
    void setButtonColor(const QColor &colour) { m_buttonColor = colour; }
    QString buttonColorString() const { return m_buttonColorString; }
    void setButtonColorString(const QString &hex) { m_buttonColorString = hex; }
    int rowNumber() const { return m_rowNumber; }
    void setRowNumber(int row) { m_rowNumber = row; }
    int columnNumber() const { return m_columnNumber; }
    void setColumnNumber(int column) { m_columnNumber = column; }
    int tag() const { return m_info.tag; }
    void setTag(int tag) { m_info.tag = tag; }

    // The labels under a page tile, made anew at each listing rebuild; the
    // tile deletes them with itself when nothing else holds them.
    QLabel *pageTitleLabel() const { return m_pageTitleLabel; }
    QLabel *pageNameLabel() const { return m_pageNameLabel; }
    QLabel *fileTimeLabel() const { return m_fileTimeLabel; }
    void setLabels(QLabel *title, QLabel *name, QLabel *time);

    // A press on one of the tile's labels: counts as a press on the tile.
    // False when edit mode only marked the tile.
    bool mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    PageTileInfo m_info;
    mutable QImage m_image;
    mutable QString m_pendingPath;
    QSize m_pendingSize;
    QString m_thumbnailKey;
    bool m_borderFlag = false;
    bool m_editModeFlag = false;
    QColor m_buttonColor;
    QString m_buttonColorString;
    int m_rowNumber = 0;
    int m_columnNumber = 0;
    QPoint m_pressPoint;
    QPointer<QLabel> m_pageTitleLabel;
    QPointer<QLabel> m_pageNameLabel;
    QPointer<QLabel> m_fileTimeLabel;
};
