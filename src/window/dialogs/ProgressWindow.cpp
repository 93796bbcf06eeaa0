// The shared progress window and the DataCentre operations that drive it.
// Widgets live on the main thread: calls from other threads are queued to it,
// in the order they were made.
#include "window/dialogs/ProgressWindow.h"
#include "window/ApplicationOwned.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QMainWindow>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {


// Runs `work` on the main thread: at once there, queued from elsewhere.
// Without a widget application (headless runs) there is no window to drive.
template <typename Work>
void onMainThread(Work work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app)) {
        qCDebug(lcEdition) << "progress window: no widget application";
        return;
    }
    if (QThread::currentThread() == app->thread())
        work();
    else
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void bringMainWindowForward()
{
    // Every window a long operation made transparent comes back, not only
    // the first one found.
    QWidget *front = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(w) || !w->isVisible())
            continue;
        if (!front || (w->windowOpacity() < 1.0 && front->windowOpacity() >= 1.0))
            front = w;
        if (w->windowOpacity() < 1.0)
            w->setWindowOpacity(1.0);
    }
    if (front) {
        front->setWindowOpacity(1.0);
        front->raise();
        front->activateWindow();
    }
}

// The window the user works in: the progress window shows over it.
QWidget *progressParent(const QWidget *self)
{
    QWidget *active = QApplication::activeWindow();
    if (active && active != self && active->isVisible())
        return active;
    QWidget *candidate = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible() || !w->isWindow() || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow *>(w))
            return w;
        if (!candidate)
            candidate = w;
    }
    return candidate;
}

} // namespace

ProgressIndicatorWindowController::ProgressIndicatorWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QString::fromLatin1(kFrameAutosaveName));
    setWindowTitle(QStringLiteral("Progress"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_status->setTextFormat(Qt::PlainText);
    m_spinner = new QProgressBar(this);
    m_spinner->setTextVisible(false);
    m_second = new QProgressBar(this);
    m_level = new QProgressBar(this);
    m_level->setTextVisible(false);
    layout->addWidget(m_status);
    layout->addWidget(m_detail);
    layout->addWidget(m_spinner);
    layout->addWidget(m_second);
    layout->addWidget(m_level);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cancelPending || m_cancel->isHidden())
            return;
        m_cancelPending = true;
        m_cancel->setEnabled(false);
        m_status->setText(QStringLiteral("Cancelling..."));
        Q_EMIT cancelRequested();
    });
    setMinimumWidth(380);
}

void ProgressIndicatorWindowController::setCancellable(bool cancellable)
{
    m_cancelPending = false;
    m_cancel->setEnabled(cancellable);
    m_cancel->setVisible(cancellable);
}

bool ProgressIndicatorWindowController::isCancellable() const
{
    return !m_cancel->isHidden() && m_cancel->isEnabled();
}

void ProgressIndicatorWindowController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isCancellable()) {
        m_cancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

ProgressIndicatorWindowController::~ProgressIndicatorWindowController() = default;

ProgressIndicatorWindowController *ProgressIndicatorWindowController::current()
{
    return applicationWindow<ProgressIndicatorWindowController>().data();
}

QString ProgressIndicatorWindowController::statusText() const { return m_status->text(); }
QString ProgressIndicatorWindowController::detailText() const { return m_detail->text(); }
int ProgressIndicatorWindowController::levelValue() const { return property("levelValue").toInt(); }
int ProgressIndicatorWindowController::levelMaximum() const { return property("levelMaximum").toInt(); }
bool ProgressIndicatorWindowController::isLevelIndicatorHidden() const { return m_level->isHidden(); }
// A bar with an empty range is Qt's busy indicator.
bool ProgressIndicatorWindowController::isSpinning() const
{
    return !m_spinner->isHidden() && m_spinner->minimum() == 0 && m_spinner->maximum() == 0;
}
bool ProgressIndicatorWindowController::isSecondIndicatorHidden() const { return m_second->isHidden(); }

void ProgressIndicatorWindowController::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
}

void ProgressIndicatorWindowController::saveFrame()
{
    if (!m_frameRestored)
        return;
    const QRect g = geometry();
    UserDefaults::standard().setObject(QVariantList{g.x(), g.y(), g.width(), g.height()},
                                       QString::fromLatin1(kFrameAutosaveName));
}

void ProgressIndicatorWindowController::restoreFrame()
{
    const QVariantList frame = UserDefaults::standard().arrayForKey(QString::fromLatin1(kFrameAutosaveName));
    if (frame.size() == 4) {
        const QRect g(frame.at(0).toInt(), frame.at(1).toInt(), frame.at(2).toInt(), frame.at(3).toInt());
        if (g.width() > 0 && g.height() > 0)
            setGeometry(g);
    }
    m_frameRestored = true;
}

void ProgressIndicatorWindowController::show(bool withLevelIndicator)
{
    dismiss();
    auto *controller = new ProgressIndicatorWindowController;
    applicationWindow<ProgressIndicatorWindowController>() = controller;
    controller->restoreFrame();
    controller->m_status->setText(QStringLiteral("Please wait"));
    controller->m_detail->setText(QString());
    WindowPlacement::centreOn(controller, progressParent(controller));
    controller->QWidget::show();
    controller->m_spinner->show();
    controller->m_spinner->setRange(0, 0);
    controller->m_level->setRange(0, 10);
    controller->m_level->setValue(0);
    controller->setProperty("levelValue", 0);
    controller->setProperty("levelMaximum", 10);
    controller->m_second->hide();
    if (!withLevelIndicator) {
        controller->m_level->hide();
        return;
    }
    if (EditionFamily::is(EditionFamily::Family::LabelMaker)) {
        controller->raise();
        controller->activateWindow();
    }
}

void ProgressIndicatorWindowController::update(int completed, int total, const QString &detail)
{
    if (ProgressIndicatorWindowController *c = current()) {
        try {
            c->m_status->setText(QStringLiteral("Please wait: %1/%2 completed").arg(completed).arg(total));
            c->setProperty("levelMaximum", total);
            c->setProperty("levelValue", completed);
            // The bar shows the part done; an empty or odd count shows an empty bar.
            const int max = std::max(total, 1);
            c->m_level->setRange(0, max);
            c->m_level->setValue(std::clamp(completed, 0, max));
            c->m_detail->setText(detail);
            // Progress shows even while the caller keeps the main thread busy.
            c->m_level->repaint();
            c->m_detail->repaint();
            c->m_status->repaint();
        } catch (const std::exception &) {
            qCWarning(lcEdition) << "update progress bar - exception";
        }
    }
    if (completed == total) {
        if (ProgressIndicatorWindowController *c = current()) {
            c->saveFrame();
            c->hide();
        }
        bringMainWindowForward();
    }
}

void ProgressIndicatorWindowController::dismiss()
{
    auto &shown = applicationWindow<ProgressIndicatorWindowController>();
    ProgressIndicatorWindowController *c = shown.data();
    shown = nullptr;
    if (!c)
        return;
    c->saveFrame();
    c->hide();
    delete c;
}

void ProgressIndicatorWindowController::showUpload(int itemCount)
{
    if (!m_frameRestored)
        restoreFrame();
    if (!isVisible())
        WindowPlacement::centreOn(this, progressParent(this));
    QWidget::show();
    m_status->setText(QStringLiteral("Please wait..."));
    m_detail->setText(QString());
    m_spinner->show();
    m_spinner->setRange(0, 0);
    m_level->show();
    m_level->setRange(0, std::max(itemCount, 1));
    m_level->setValue(0);
    setProperty("levelMaximum", itemCount);
    setProperty("levelValue", 0);
    m_second->hide();
    setCancellable(false);
}

void ProgressIndicatorWindowController::setUploadStep(const QString &status, const QString &detail, int value)
{
    if (!m_cancelPending)
        m_status->setText(status);
    if (!detail.isNull())
        m_detail->setText(detail);
    setProperty("levelValue", value);
    m_level->setValue(std::clamp(value, 0, m_level->maximum()));
    m_level->repaint();
    m_detail->repaint();
    m_status->repaint();
}

void ProgressIndicatorWindowController::orderOut()
{
    setCancellable(false);
    saveFrame();
    hide();
}

void DataCentre::showProgressIndicator()
{
    onMainThread([] { ProgressIndicatorWindowController::show(true); });
}

void DataCentre::showProgressIndicatorWithoutLevelIndicator()
{
    onMainThread([] { ProgressIndicatorWindowController::show(false); });
}

void DataCentre::updateProgressBar(int completed, int total, const QString &detail)
{
    onMainThread([completed, total, detail] { ProgressIndicatorWindowController::update(completed, total, detail); });
}

void DataCentre::dismissProgressIndicator()
{
    onMainThread([] { ProgressIndicatorWindowController::dismiss(); });
}
