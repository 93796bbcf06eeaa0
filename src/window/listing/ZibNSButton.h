#pragma once
// ZibNSButton: the tile of a page in the page listing (and a plain clickable
// tile elsewhere). It shows an image on a white cell, draws the selection
// border while borderFlag is set, and in edit mode a press only marks it.
// Page tiles carry what the listing read from their page (PageTileInfo).
#include "site/PageTileInfo.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QPointer>

#include <array>
#include <memory>


// The fonts and palettes of the texts under page tiles, made once per
// listing and shared by its tiles.
struct PageTileLooks
{
    PageTileLooks();
    QFont title;
    QFont small;
    QPalette plain;
    QPalette highlighted;
};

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

    // The texts under a page tile: title, page name and time. Its cell
    // draws them; QLabel widgets for them are made only when first asked
    // for, since a large site would otherwise need thousands. A listing
    // rebuild sets new texts and drops the labels.
    enum LabelKind { TitleLabel, NameLabel, TimeLabel };
    static constexpr int kLabelCount = 3;
    void setLabelTexts(const std::array<QString, kLabelCount> &texts, bool titleHighlighted, bool nameHighlighted,
                       std::shared_ptr<const PageTileLooks> looks);
    const QString &labelText(LabelKind kind) const { return m_labelTexts[kind]; }
    void setLabelText(LabelKind kind, const QString &text);
    bool labelHighlighted(LabelKind kind) const { return m_labelHighlighted[kind]; }
    const PageTileLooks *looks() const { return m_looks.get(); }
    // The label widget of `kind` if it was made, else null.
    QLabel *madeLabel(LabelKind kind) const { return m_labels[kind]; }
    // The label widgets, made when first asked for; null outside a listing.
    QLabel *pageTitleLabel() const { return label(TitleLabel); }
    QLabel *pageNameLabel() const { return label(NameLabel); }
    QLabel *fileTimeLabel() const { return label(TimeLabel); }
    // Takes made labels out of their cell.
    void detachLabels();

    // A press on one of the tile's labels: counts as a press on the tile.
    // False when edit mode only marked the tile.
    bool mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QLabel *label(LabelKind kind) const;
    void showWholeLabelTexts();
    void deleteLooseLabels();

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
    std::array<QString, kLabelCount> m_labelTexts;
    std::array<bool, kLabelCount> m_labelHighlighted{};
    std::shared_ptr<const PageTileLooks> m_looks;
    mutable std::array<QPointer<QLabel>, kLabelCount> m_labels;
};
