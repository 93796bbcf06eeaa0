/*
 * Builds the welcome window, fills it for the edition and reports the user's choices as action
 * names through actionRequested; it carries out none of them itself. The constructor makes the
 * widgets and connections, and windowDidLoad later supplies texts, fonts, rows and the two main
 * actions. The rows are kept in m_rows, from which refreshTableData fills the list and
 * doubleClickedRow picks an action by position. Row heights follow the list's width through an
 * event filter, and the first paint is announced once.
 */
#include "app/WelcomeWindowController.h"
#include "platform/FontActivation.h"
#include "widgets/SegmentedControl.h"

#include "platform/ImageResources.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QEvent>
#include <algorithm>
#include <QVBoxLayout>

WelcomeWindowController::WelcomeWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WelcomeWindowController"));
    setWindowTitle(QStringLiteral("Welcome"));
    resize(760, 480);

    m_logo = makeNamed<QLabel>(QStringLiteral("logoImageView"), this);
    // The fixed size takes effect at once, so windowDidLoad can scale the logo to the label's size
    // before any layout has run.
    m_logo->setFixedSize(logoSize());
    m_logo->setAlignment(Qt::AlignCenter);
    m_appTitle = makeNamed<QLabel>(QStringLiteral("appTitleTextField"), this);
    m_appTitle->setFixedSize(titleFieldSize());
    m_appTitle->setAlignment(Qt::AlignCenter);
    m_appVersion = makeNamed<QLabel>(QStringLiteral("appVersionTextField"), this);
    m_appVersion->setAlignment(Qt::AlignCenter);
    // A palette, not a style sheet: one would restyle the window as it opens.
    QPalette versionColours = m_appVersion->palette();
    versionColours.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
    m_appVersion->setPalette(versionColours);
    m_description = makeNamed<QLabel>(QStringLiteral("descriptionField"), this);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_releaseNotes = makeNamed<QLabel>(QStringLiteral("releaseNotesField"), this);
    m_releaseNotes->setWordWrap(true);

    m_addNew = makeNamed<QPushButton>(QStringLiteral("addNewWebsiteButton"), this);
    m_open = makeNamed<QPushButton>(QStringLiteral("openNewWebsiteButton"), this);
    m_userGuide = makeNamed<QPushButton>(QStringLiteral("userGuideButton"), QStringLiteral("User Guide"), this);
    m_videoTutorial = makeNamed<QPushButton>(QStringLiteral("videoTutorialButton"),
                                             QStringLiteral("Video Tutorials"), this);
    m_gettingStartedGuide = makeNamed<QPushButton>(QStringLiteral("gettingStartedGuideButton"),
                                                   QStringLiteral("Getting Started Guide"), this);
    connect(m_gettingStartedGuide, &QPushButton::clicked, this,
            [this] { Q_EMIT actionRequested(QStringLiteral("launchGettingStartedGuide:")); });
    connect(m_userGuide, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(QStringLiteral("launchUserGuide:")); });
    connect(m_videoTutorial, &QPushButton::clicked, this,
            [this] { Q_EMIT actionRequested(QStringLiteral("launchVideoTutorials:")); });
    // The two main buttons read their action at the moment of the click, so windowDidLoad can set
    // it long after this connection is made. The guide buttons above send fixed names.
    connect(m_addNew, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(m_newAction); });
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT actionRequested(m_openAction); });

    m_segments = new SegmentedControl({QStringLiteral("Getting Started"), QStringLiteral("More From Us")}, this);
    m_segments->setObjectName(QStringLiteral("listSegmentedControl"));
    m_segments->setSelectedSegment(0);
    // The table is created just below, but refreshTableData runs only when a segment is activated,
    // and by then it exists.
    connect(m_segments, &SegmentedControl::activated, this, [this](int) { refreshTableData(); });
    m_table = makeNamed<QListWidget>(QStringLiteral("tableView"), this);
    m_table->setIconSize(QSize(50, 50));
    m_table->setSpacing(0);
    // A row's description wraps within the row rather than being cut.
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideNone);
    // The viewport is watched rather than the table because the text wraps to its width, which
    // also changes when a vertical scroll bar takes room.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { doubleClickedRow(); });

    auto *left = new QVBoxLayout;
    left->addWidget(m_logo, 0, Qt::AlignHCenter);
    left->addWidget(m_appTitle, 0, Qt::AlignHCenter);
    left->addWidget(m_appVersion);
    left->addWidget(m_description);
    left->addStretch(1);
    left->addWidget(m_addNew);
    left->addWidget(m_open);
    auto *guides = new QHBoxLayout;
    guides->addWidget(m_userGuide);
    guides->addWidget(m_videoTutorial);
    guides->addWidget(m_gettingStartedGuide);
    left->addLayout(guides);
    auto *right = new QVBoxLayout;
    right->addWidget(m_segments);
    right->addWidget(m_table, 1);
    right->addWidget(m_releaseNotes);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

// Meant to run once for a window, before it is of use: until then the main buttons have neither
// caption nor action and the list is empty.
void WelcomeWindowController::windowDidLoad(const Setup &s)
{
    m_segments->segment(0)->setText(localized(QStringLiteral("Getting Started")));
    m_segments->segment(1)->setText(localized(QStringLiteral("More From Us")));
    m_rows = s.gettingStarted;
    m_userGuide->setVisible(s.showUserGuideButton);
    m_videoTutorial->setVisible(s.showVideoTutorialButton);
    m_gettingStartedGuide->setVisible(s.showGettingStartedGuideButton);
    // Fonts are asked for here, not when the window is made: a start makes
    // it while Qt still reads the font list.
    m_table->setFont(FontActivation::font(QStringLiteral("Heiti TC"), 11));
    m_appTitle->setFont(FontActivation::font(QStringLiteral("Heiti TC"), s.titleFontSize));
    m_appTitle->setText(s.editionName);
    m_appVersion->setText(QStringLiteral("Version %1").arg(s.version));
    // Without a logo the label stays blank but keeps its fixed size, so the column below it does
    // not move.
    if (!s.logo.isNull())
        m_logo->setPixmap(QPixmap::fromImage(s.logo.scaled(m_logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_addNew->setText(localized(s.newCaption));
    m_newAction = s.newAction;
    m_open->setText(localized(s.openCaption));
    m_openAction = s.openAction;
    m_open->setHidden(s.openHidden);
    m_releaseNotes->setText(QStringLiteral("What's New In v%1:\n- improvements for image slideshows\n"
                                           "- option for adding multiple images to slideshow at once\n"
                                           "- improvements for textbox transparency settings")
                                .arg(s.version));
    // The text already shown serves as the key for the translation, here and for the window title.
    // After a second call the key would be the translated text.
    m_userGuide->setText(localized(m_userGuide->text()));
    m_gettingStartedGuide->setText(localized(m_gettingStartedGuide->text()));
    setWindowTitle(localized(windowTitle()));
    // Comes last because it needs m_rows and the table's font from above; the font decides how
    // high the rows become.
    refreshTableData();
}

void WelcomeWindowController::refreshTableData()
{
    m_table->clear();
    if (m_segments->selectedSegment() != 0)
        return; // the maker's other products are not listed
    for (const Row &row : m_rows) {
        // Constructing the item with the table as parent appends it, so item i always stands for
        // m_rows[i]. doubleClickedRow relies on that order.
        auto *item = new QListWidgetItem(QStringLiteral("%1\n%2").arg(row.title, row.description), m_table);
        // Kept scaled: a start then decodes no picture before the window shows.
        const QImage image = rowPicture(row.imageName);
        if (!image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    fitRowHeights();
}

namespace {

// The same size as the table's icon size set in the constructor. The three picture functions below
// share it, along with the scaling modes, so that a picture prepared ahead is scaled just as a row
// asks for it.
constexpr QSize kRowPictureSize(50, 50);
constexpr int kRowHeight = 50;
constexpr int kRowSpacing = 30;

} // namespace

void WelcomeWindowController::fitRowHeights()
{
    // Rows are 50 high with 30 below, taller where the text wraps to more
    // (a long last-website path).
    const QFontMetrics metrics(m_table->font());
    // The margin the style puts on either side of an item's icon and of its text, which makes four
    // in the width below. With a viewport of 360, an icon of 50 and a margin of 3, the text has
    // 360 - 50 - 12 = 298 to wrap in.
    const int margin = m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
    const int width = m_table->viewport()->width() - m_table->iconSize().width() - 4 * margin;
    for (int i = 0; i < m_table->count(); ++i) {
        QListWidgetItem *item = m_table->item(i);
        // The height of 100000 only leaves the wrapped text room to grow. Before the viewport has
        // a usable width the text counts as 0 high, and the row gets its minimum.
        const int text =
            width > 0 ? metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, item->text()).height() : 0;
        // A text 30 high gives max(50, 30) + 30 = 80, and one 64 high gives 94. The width of 0
        // means that only the height is asked for.
        const QSize hint(0, std::max(kRowHeight, text) + kRowSpacing);
        // An unchanged hint is not set again: that would cause another layout of the list, which
        // can resize the viewport and lead back here through eventFilter.
        if (item->sizeHint() != hint)
            item->setSizeHint(hint);
    }
}

bool WelcomeWindowController::event(QEvent *event)
{
    // The base class handles the event first, so the window's own painting is done by the time
    // firstPainted goes out.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !m_painted) {
        // Set before the signal, so a paint event that arrives while a receiver is still running
        // does not announce the first paint again.
        m_painted = true;
        Q_EMIT firstPainted();
    }
    return handled;
}

bool WelcomeWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitRowHeights();
    // The resize is only observed and still passed on, since the list needs it for its own layout.
    return QWidget::eventFilter(watched, event);
}

QImage WelcomeWindowController::rowPicture(const QString &name)
{
    return ImageResources::scaledNamed(name, kRowPictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Scales a picture the caller has already loaded, with the size and modes rowPicture uses.
QImage WelcomeWindowController::scaledRowPicture(const QImage &picture)
{
    return picture.scaled(kRowPictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Names the file for a picture scaled ahead of time, below the given resource folder; the size and
// modes passed must stay equal to those in rowPicture.
QString WelcomeWindowController::preparedRowPicturePath(const QString &resources, const QString &name)
{
    return ImageResources::preparedScaledPath(resources, name, kRowPictureSize, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
}

void WelcomeWindowController::doubleClickedRow()
{
    const int row = m_table->currentRow();
    // The current row is -1 when there is none, and under the second segment the list is empty
    // while m_rows still holds its rows, so both are checked before indexing.
    if (m_segments->selectedSegment() != 0 || row < 0 || row >= m_rows.size())
        return;
    const QString code = m_rows.at(row).code;
    QString action;
    if (code == QLatin1String("UserGuide"))
        action = QStringLiteral("launchUserGuide:");
    else if (code == QLatin1String("UpgradeToNewEdition"))
        action = QStringLiteral("launchAppURL:");
    else if (code == QLatin1String("OpenWebsite"))
        action = QStringLiteral("launchOpenPanelForLastSavedWebsite");
    // A row whose code matches none of the three leaves the action empty, and the double click
    // then does nothing.
    if (!action.isEmpty())
        Q_EMIT actionRequested(action);
}
