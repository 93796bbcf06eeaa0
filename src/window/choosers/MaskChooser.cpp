/*
 * Shows the mask pictures of a folder as a scrolling grid of buttons, with a button below for a
 * picture of the user's own. The constructor lists the files once and makes one tinted button for
 * each, so later changes in the folder don't appear. A click emits maskChosen with the file's
 * path, or useMyOwnClicked, and the chooser itself keeps no selection.
 */
#include "window/choosers/MaskChooser.h"

#include "widgets/FlippedNSView.h"
#include "edition/DataCentre.h"
#include "widgets/NamedWidget.h"
#include "window/listing/ZibNSButton.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// An empty name returns early, because QDir would take it as the current directory. The suffix
// test is case-sensitive and looks after the last dot: "a.b.png" is listed, "a.PNG" is not. The
// order is the one the file system gives.
QStringList MaskChooser::maskFiles(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (info.suffix() == QLatin1String("png"))
            files << info.absoluteFilePath();
    return files;
}

MaskChooser::MaskChooser(const QString &folder, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("maskChooser"));
    setFixedSize(kWidth, kHeight);

    m_scroll = makeNamed<QScrollArea>(QStringLiteral("maskChooserScrollView"), this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setGeometry(0, 0, kWidth, kGridHeight);

    const QStringList files = maskFiles(folder);
    // Rounded up, so a single file past a full row still gets a row of its own.
    const int rows = (int(files.size()) + kPerRow - 1) / kPerRow;
    m_grid = new FlippedNSView;
    m_grid->setObjectName(QStringLiteral("maskChooserGrid"));
    QPalette white = m_grid->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_grid->setPalette(white);
    m_grid->setAttribute(Qt::WA_TranslucentBackground, false);
    m_grid->setAttribute(Qt::WA_NoSystemBackground, false);
    m_grid->setAutoFillBackground(true);
    // Leaves the scroll bar's width free so that it covers no button. The minimum height fills the
    // visible area with white when there are few masks or none.
    m_grid->setFixedSize(kWidth - m_scroll->verticalScrollBar()->sizeHint().width(),
                         qMax(kGridHeight, rows * kCell));
    // A dark grey picture of each shape; the shape is its alpha.
    const QColor grey(Qt::darkGray);
    for (int k = 0; k < files.size(); ++k) {
        auto *button = new ZibNSButton(m_grid);
        button->setObjectName(QFileInfo(files.at(k)).fileName());
        button->setGeometry(5 + kCell * (k % kPerRow), kCell * (k / kPerRow), kCell, kCell);
        button->setBorderFlag(false);
        button->tileInfo().imagePath = files.at(k);
        button->setToolTip(QFileInfo(files.at(k)).completeBaseName());
        QImageReader reader(files.at(k));
        // Set before read() so that the picture comes out at cell size. It is stretched to a
        // square whatever its proportions.
        reader.setScaledSize(QSize(kCell, kCell));
        const QImage picture = reader.read();
        // A file that can't be read leaves its button without a picture, but the button still
        // works and sends its path.
        if (!picture.isNull())
            button->setImage(DataCentre::imageTintedWithColor(picture, grey));
        // Copied into the handler, because the file list is gone once the constructor returns.
        const QString path = files.at(k);
        connect(button, &QAbstractButton::clicked, this, [this, path] { Q_EMIT maskChosen(path); });
        m_buttons.append(button);
    }
    // Hands the grid, created without a parent, to the scroll area, which deletes it along with
    // the buttons.
    m_scroll->setWidget(m_grid);

    m_useMyOwn = makeNamed<QPushButton>(QStringLiteral("useMyOwnButton"), QStringLiteral("Use My Own"), this);
    // Placed by hand, as the chooser has a fixed size and no layout; a change of the grid's height
    // means moving it too.
    m_useMyOwn->setGeometry(100, 360, 100, 30);
    connect(m_useMyOwn, &QPushButton::clicked, this, &MaskChooser::useMyOwnClicked);
}
