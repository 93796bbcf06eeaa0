/*
 * Builds a dialog that edits a site's pages as a table of rows, with fields for the site's title,
 * description and favicon above it in editions that show them. setTiles copies each tile into a
 * shared Row, and reloadData makes a fresh widget for the cells of each row through makeCell. The
 * widgets write the user's edits straight back to their Row, so the rows, not the table, hold the
 * current state. Delete, Duplicate and the two move buttons change the list of rows and then call
 * reloadData. The controls and the column list made by windowDidLoad must exist before setTiles
 * fills the table.
 */
#include "window/site/WebsiteSettingsWindowController.h"
#include "platform/FontActivation.h"

#include "edition/EditionSettings.h"
#include "widgets/NamedWidget.h"
#include "widgets/WindowPlacement.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "site/SiteSession.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The identifier is the key makeCell and cellControl work with, while the header is only the text
// shown after localizing. They can differ: the column "Page" is headed "Title", and "Page Width"
// is headed "Width".
struct Column
{
    const char *identifier;
    const char *header;
    int width;
};

// The three first columns always show; the others only with the site description.
const Column kSettingsColumns[] = {
    {"Select", "Select", 50},
    {"Icon", "Icon", 100},
    {"Page", "Title", 350},
    {"Publishing Ext", "Publishing Ext", 80},
    {"Base Template", "Base Template", 80},
    {"Metadata", "Metadata", 50},
    {"Custom Header Code", "Custom Header Code", 100},
    {"Page Width", "Width", 50},
};
// Counts from the front of kSettingsColumns, so the order there matters: a column moved into the
// first three shows in every edition.
constexpr int kAlwaysShown = 3;
// Matches the fixed height of 100 that makeCell gives the icon and page cells; change them
// together or the cells are cut off or leave a gap.
constexpr int kSettingsRowHeight = 100;

// Gives a line edit that looks like plain text in the table: no frame, and a transparent base so
// the cell's background shows through. A field that is not editable is read-only rather than
// disabled, so its text keeps the given colour and can still be selected.
QLineEdit *plainField(const QString &text, const QString &name, QWidget *parent, bool editable, const QColor &colour,
                      int pointSize)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setFrame(false);
    field->setReadOnly(!editable);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(p);
    QFont f = FontActivation::font(QStringLiteral("Heiti TC"));
    f.setPointSize(pointSize);
    field->setFont(f);
    return field;
}

// A box without title in the middle of its cell, so a click on it lands on it.
QWidget *centred(QCheckBox *box)
{
    // The wrapper has no parent yet; the table takes it over in setCellWidget. The layout makes
    // the box its child, which is why checkSwitchStates looks for the box inside the cell.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(box->sizeHint());
    layout->addWidget(box, 0, Qt::AlignCenter);
    return cell;
}

// Answers a null image when the file cannot be read, which both callers check before they touch
// the favicon. The automatic transform turns a photo upright by the orientation stored in it.
QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

bool WebsiteSettingsWindowController::Row::isBaseTemplatePage() const
{
    // Compares the name the tile came with, not the editable fileName, so typing another name into
    // the row does not change the answer.
    return tile.pageName == EditionSettings::shared().baseTemplateFileName;
}

QString WebsiteSettingsWindowController::Row::publishExtOfTile() const
{
    // Takes what follows the last dot: "index.php" gives "php", and a name without a dot gives an
    // empty string.
    return QFileInfo(tile.pagePublishFileName).suffix();
}

WebsiteSettingsWindowController::WebsiteSettingsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WebsiteSettingsWindowController"));
    WindowPlacement::remember(this, QStringLiteral("WebsiteSettingsWindowController"));
    setWindowTitle(localized("Website Title"));
    setWindowModality(Qt::WindowModal);
    // The dialog itself takes the drops. The favicon label does not accept any, so a drag over it
    // goes on to the dialog.
    setAcceptDrops(true);
    windowDidLoad();
}

void WebsiteSettingsWindowController::windowDidLoad()
{
    const EditionSettings &e = EditionSettings::shared();
    // The listed column widths add up to 860 for all eight columns and 500 for the first three, so
    // either window width has room for them before any header widens its column.
    resize(e.showWebsiteDescription ? 1000 : 640, 640);

    websiteTitleLabel = makeNamed<QLabel>(QStringLiteral("websiteTitleLabel"), localized("Website Title:"), this);
    websiteTitleTextField = makeNamed<QLineEdit>(QStringLiteral("websiteTitleTextField"), this);
    websiteDescriptionLabel = makeNamed<QLabel>(QStringLiteral("websiteDescriptionLabel"),
                                                localized("Description:"), this);
    websiteDescriptionTextField = makeNamed<QLineEdit>(QStringLiteral("websiteDescriptionTextField"), this);
    websiteFavIconLabel = makeNamed<QLabel>(QStringLiteral("websiteFavIconLabel"), localized("Favicon:"), this);
    favIconImageView = makeNamed<QLabel>(QStringLiteral("favIconImageView"), this);
    favIconImageView->setFixedSize(48, 48);
    favIconImageView->setFrameShape(QFrame::StyledPanel);
    favIconImageView->setAlignment(Qt::AlignCenter);
    favIconImageView->setToolTip(localized("Drop a picture here, or choose one."));
    favIconChooseButton = makeNamed<QPushButton>(QStringLiteral("favIconChooseButton"), localized("Choose..."), this);
    connect(favIconChooseButton, &QPushButton::clicked, this, &WebsiteSettingsWindowController::chooseFavIcon);

    tableView = makeNamed<QTableWidget>(QStringLiteral("tableView"), this);
    // Rows are picked with the check box in the "Select" column, kept in Row::selected. The
    // table's own selection is switched off so that there is only one notion of a selected row.
    tableView->setSelectionMode(QAbstractItemView::NoSelection);
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->verticalHeader()->setVisible(false);
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView->verticalHeader()->setDefaultSectionSize(kSettingsRowHeight);
    const int columns = e.showWebsiteDescription ? int(std::size(kSettingsColumns)) : kAlwaysShown;
    tableView->setColumnCount(columns);
    QStringList headers;
    for (int i = 0; i < columns; ++i) {
        // The position in m_columns is the table's column number, which reloadData and cellControl
        // rely on. The list is appended to, so this method must run just once for each dialog.
        m_columns << QString::fromLatin1(kSettingsColumns[i].identifier);
        headers << localized(kSettingsColumns[i].header);
    }
    tableView->setHorizontalHeaderLabels(headers);
    // A column is never narrower than its title.
    const QFontMetrics headerMetrics(tableView->horizontalHeader()->font());
    // The 24 pixels are room around the title: a title 40 pixels wide in the column listed at 50
    // gives 64, while a short one leaves the listed width.
    for (int i = 0; i < columns; ++i)
        tableView->setColumnWidth(i, std::max(kSettingsColumns[i].width, headerMetrics.horizontalAdvance(headers.at(i)) + 24));

    deleteButton = makeNamed<QPushButton>(QStringLiteral("deleteButton"), localized("Delete"), this);
    duplicateButton = makeNamed<QPushButton>(QStringLiteral("duplicateButton"), localized("Duplicate"), this);
    moveUpButton = makeNamed<QPushButton>(QStringLiteral("moveUpButton"), localized("Move Up"), this);
    moveDownButton = makeNamed<QPushButton>(QStringLiteral("moveDownButton"), localized("Move Down"), this);
    cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"), localized("Save"), this);
    saveButton->setDefault(true);
    // Return saves: a button that takes the focus never becomes the default,
    // least of all Delete.
    for (QPushButton *b : {deleteButton, duplicateButton, moveUpButton, moveDownButton, cancelButton})
        b->setAutoDefault(false);
    connect(deleteButton, &QPushButton::clicked, this, &WebsiteSettingsWindowController::updateDeletedButtons);
    connect(duplicateButton, &QPushButton::clicked, this, &WebsiteSettingsWindowController::updateDuplicateButtons);
    connect(moveUpButton, &QPushButton::clicked, this, &WebsiteSettingsWindowController::moveSelectedButtonsUp);
    connect(moveDownButton, &QPushButton::clicked, this, &WebsiteSettingsWindowController::moveSelectedButtonsDown);

    auto *layout = new QVBoxLayout(this);
    // The site controls are made in either case and only their placing depends on the edition, so
    // setFavIcon can use the image label even when it is hidden.
    if (e.showWebsiteDescription) {
        auto *form = new QFormLayout;
        form->addRow(websiteTitleLabel, websiteTitleTextField);
        form->addRow(websiteDescriptionLabel, websiteDescriptionTextField);
        auto *icon = new QHBoxLayout;
        icon->addWidget(favIconImageView);
        icon->addWidget(favIconChooseButton);
        icon->addStretch(1);
        form->addRow(websiteFavIconLabel, icon);
        layout->addLayout(form);
    } else {
        // The site description stays as read; its controls are not shown.
        for (QWidget *w : {static_cast<QWidget *>(websiteTitleLabel), static_cast<QWidget *>(websiteTitleTextField),
                           static_cast<QWidget *>(websiteDescriptionLabel),
                           static_cast<QWidget *>(websiteDescriptionTextField),
                           static_cast<QWidget *>(websiteFavIconLabel), static_cast<QWidget *>(favIconImageView),
                           static_cast<QWidget *>(favIconChooseButton)})
            w->hide();
    }
    layout->addWidget(tableView, 1);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(deleteButton);
    rowButtons->addWidget(duplicateButton);
    if (e.orderedPages) {
        rowButtons->addWidget(moveUpButton);
        rowButtons->addWidget(moveDownButton);
    } else {
        moveUpButton->hide();
        moveDownButton->hide();
    }
    rowButtons->addStretch(1);
    rowButtons->addWidget(cancelButton);
    rowButtons->addWidget(saveButton);
    layout->addLayout(rowButtons);
}

// Replaces all rows, and with them any edits made so far. Edits go to the Row's own fields, while
// the tile inside it stays as it was handed in.
void WebsiteSettingsWindowController::setTiles(const QList<PageTileInfo> &tiles)
{
    m_rows.clear();
    for (const PageTileInfo &tile : tiles) {
        auto row = std::make_shared<Row>();
        row->tile = tile;
        // The flags are numbers, and only 1 counts as on; any other value reads as off.
        row->useBaseTemplate = tile.useBaseTemplateFlag == 1;
        row->inheritMetadata = tile.inheritMetadataFlag == 1;
        row->inheritCustomHeaderCode = tile.inheritCustomHeaderCodeFlag == 1;
        row->title = tile.pageTitle;
        row->fileName = tile.baseName();
        row->publishExt = row->publishExtOfTile();
        m_rows << row;
    }
    reloadData();
}

// Makes the widget for one cell, or answers null for a cell that stays empty. The handlers hold
// the RowPtr by value, so an edit reaches its own row wherever that row stands in the list, and
// the row lives at least as long as its widgets.
QWidget *WebsiteSettingsWindowController::makeCell(const RowPtr &row, int index, const QString &id)
{
    const EditionSettings &e = EditionSettings::shared();
    if (id == QLatin1String("Select")) {
        auto *box = new QCheckBox;
        box->setObjectName(QStringLiteral("selectCheckbox"));
        box->setChecked(row->selected);
        connect(box, &QCheckBox::toggled, this, [row](bool on) { row->selected = on; });
        return centred(box);
    }
    if (id == QLatin1String("Icon")) {
        auto *icon = new QLabel;
        icon->setFixedSize(100, 100);
        icon->setStyleSheet(QStringLiteral("border: 2px solid black;"));
        // A picture that cannot be loaded leaves just the bordered box. Scaling to 96 leaves room
        // for the 2 pixel border on each side of the 100 pixel label.
        const QImage image(row->tile.imagePath);
        if (!image.isNull())
            icon->setPixmap(QPixmap::fromImage(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return icon;
    }
    if (id == QLatin1String("Page")) {
        auto *cell = new QWidget;
        cell->setFixedSize(350, 100);
        if (e.usesPageTitles) {
            QLineEdit *title = plainField(row->title, QStringLiteral("pageTitleTextField"), cell, !e.lockPageTitleField,
                                          Qt::darkGray, 12);
            title->setGeometry(0, 0, 350, 20);
            connect(title, &QLineEdit::textEdited, this, [row](const QString &t) { row->title = t; });
        }
        // With ordered pages the page number stands where the file name would be. The index counts
        // from 0, so the first row reads "Page 0", and the numbers follow each move because
        // reloadData makes the labels anew.
        if (e.orderedPages) {
            auto *label = makeNamed<QLabel>(QStringLiteral("pageNumberLabel"),
                                            QStringLiteral("Page %1").arg(index), cell);
            label->setGeometry(0, 60, 250, 20);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Qt::lightGray);
            label->setPalette(p);
        } else {
            QLineEdit *name = plainField(row->fileName, QStringLiteral("pageFileNameTextField"), cell,
                                         SiteSession::pageFileNameEditable(row->fileName, true), Qt::gray, 10);
            name->setGeometry(0, 60, 250, 20);
            connect(name, &QLineEdit::textEdited, this, [row](const QString &t) { row->fileName = t; });
        }
        return cell;
    }
    if (id == QLatin1String("Publishing Ext")) {
        QLineEdit *ext = plainField(row->publishExt, QStringLiteral("pagePublishExtTextField"), nullptr, true, Qt::black, 12);
        connect(ext, &QLineEdit::textEdited, this, [row](const QString &t) { row->publishExt = t; });
        return ext;
    }
    if (id == QLatin1String("Page Width")) {
        auto *width = makeNamed<QLabel>(QStringLiteral("pageWidthField"), row->tile.pageWidth);
        return width;
    }
    // The three inherit boxes; none on the base template's own row.
    if (row->isBaseTemplatePage())
        return nullptr;
    auto *box = new QCheckBox;
    if (id == QLatin1String("Base Template")) {
        box->setObjectName(QStringLiteral("inheritBaseTemplateCheckbox"));
        box->setChecked(row->useBaseTemplate);
        // Listens to clicked, which only the user causes, not to toggled. The row must have its
        // new value before checkSwitchStates reads it, and the index is looked up at the click,
        // with -1 for a row no longer in the list.
        connect(box, &QCheckBox::clicked, this, [this, row](bool on) {
            row->useBaseTemplate = on;
            checkSwitchStates(int(m_rows.indexOf(row)));
        });
    } else if (id == QLatin1String("Metadata")) {
        box->setObjectName(QStringLiteral("inheritMetadataCheckbox"));
        box->setChecked(row->inheritMetadata);
        connect(box, &QCheckBox::toggled, this, [row](bool on) { row->inheritMetadata = on; });
    } else if (id == QLatin1String("Custom Header Code")) {
        box->setObjectName(QStringLiteral("inheritCustomHeaderCodeCheckbox"));
        box->setChecked(row->inheritCustomHeaderCode);
        connect(box, &QCheckBox::toggled, this, [row](bool on) { row->inheritCustomHeaderCode = on; });
    } else {
        // The box has no parent at this point, so nothing else would delete it for an unknown
        // identifier.
        delete box;
        return nullptr;
    }
    return centred(box);
}

void WebsiteSettingsWindowController::reloadData()
{
    // Clears the old widgets first, because a null from makeCell sets nothing: the base template's
    // empty cells would otherwise still show the boxes of the row that stood there before.
    tableView->clearContents();
    tableView->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        tableView->setRowHeight(r, kSettingsRowHeight);
        for (int c = 0; c < m_columns.size(); ++c) {
            if (QWidget *cell = makeCell(m_rows.at(r), r, m_columns.at(c)))
                tableView->setCellWidget(r, c, cell);
        }
    }
}

// Answers the cell's outer widget, which for a check box is the wrapper made by centred. It is
// null when the edition does not show the column or the cell is empty.
QWidget *WebsiteSettingsWindowController::cellControl(int row, const QString &identifier) const
{
    const int column = int(m_columns.indexOf(identifier));
    return column < 0 ? nullptr : tableView->cellWidget(row, column);
}

// Builds a new list of the rows without a tick. With none ticked the same rows stay and only the
// table is made again.
void WebsiteSettingsWindowController::updateDeletedButtons()
{
    QList<RowPtr> kept;
    for (const RowPtr &row : std::as_const(m_rows))
        if (!row->selected)
            kept << row;
    m_rows = kept;
    reloadData();
}

void WebsiteSettingsWindowController::updateDuplicateButtons()
{
    QList<RowPtr> rows;
    for (const RowPtr &row : std::as_const(m_rows)) {
        rows << row;
        if (!row->selected)
            continue;
        // Copies the Row itself, not the pointer, so edits to the copy leave the original alone.
        // The copy goes right below its original, unticked, and "about" becomes "aboutCopy"; the
        // original keeps its tick.
        auto copy = std::make_shared<Row>(*row);
        copy->duplicate = true;
        copy->selected = false;
        copy->fileName = row->fileName + QStringLiteral("Copy");
        rows << copy;
    }
    m_rows = rows;
    reloadData();
}

void WebsiteSettingsWindowController::moveSelectedButtonsUp()
{
    // Going from the top down moves a ticked row one place only, since the loop has passed its new
    // place. With B and C ticked, A B C becomes B A C and then B C A. Going the other way would
    // carry a ticked row on to the top.
    for (int i = 1; i < m_rows.size(); ++i)
        if (m_rows.at(i)->selected)
            m_rows.swapItemsAt(i, i - 1);
    reloadData();
}

void WebsiteSettingsWindowController::moveSelectedButtonsDown()
{
    // Runs from the bottom up for the same reason: with A and B ticked, A B C becomes A C B and
    // then C A B. With fewer than two rows the start is below 0 and nothing moves.
    for (int i = int(m_rows.size()) - 2; i >= 0; --i)
        if (m_rows.at(i)->selected)
            m_rows.swapItemsAt(i, i + 1);
    reloadData();
}

// Makes the metadata and header code choices follow the base template box: both are ticked or
// cleared with it, and their boxes can be used only while it is on. An index outside the list is
// ignored.
void WebsiteSettingsWindowController::checkSwitchStates(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const RowPtr &row = m_rows.at(index);
    const bool on = row->useBaseTemplate;
    // The row is set directly, so it is right even where cellControl finds no box to update.
    row->inheritMetadata = on;
    row->inheritCustomHeaderCode = on;
    for (const char *id : {"Metadata", "Custom Header Code"}) {
        QWidget *cell = cellControl(index, QString::fromLatin1(id));
        if (auto *box = cell ? cell->findChild<QCheckBox *>() : nullptr) {
            box->setChecked(on);
            box->setEnabled(on);
        }
    }
}

void WebsiteSettingsWindowController::setFavIcon(const QImage &image)
{
    // Keeps the picture at full size; only the one shown is scaled. A 200 by 100 picture shows as
    // 48 by 24 in the 48 pixel label. A null image empties the label.
    m_favIcon = image;
    if (image.isNull())
        favIconImageView->clear();
    else
        favIconImageView->setPixmap(QPixmap::fromImage(
            image.scaled(favIconImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void WebsiteSettingsWindowController::chooseFavIcon()
{
    const QString path = FilePanel::openFile(localized("Choose a Favicon"), QString(),
                                             {QStringLiteral("png"), QStringLiteral("PNG"), QStringLiteral("jpg"),
                                              QStringLiteral("JPG"), QStringLiteral("jpeg"), QStringLiteral("ico"),
                                              QStringLiteral("gif")});
    // A cancelled panel or an unreadable file leaves the current favicon as it is.
    if (path.isEmpty())
        return;
    const QImage image = readPicture(path);
    if (!image.isNull())
        setFavIcon(image);
}

void WebsiteSettingsWindowController::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a first look at the kind of data: whether a dropped file really is a picture is found
    // out in dropEvent, when it is read.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void WebsiteSettingsWindowController::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    QImage image;
    // Image data comes before addresses, so a drag that carries both needs no file. Otherwise only
    // the first address counts, and only if it is a local file; anything else leaves the image
    // null and the favicon unchanged.
    if (data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    else if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        image = readPicture(data->urls().first().toLocalFile());
    if (image.isNull())
        return;
    setFavIcon(image);
    event->acceptProposedAction();
}
