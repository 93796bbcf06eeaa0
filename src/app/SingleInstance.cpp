#include "app/SingleInstance.h"

#include "platform/Logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Plain local sockets: the network module and the libraries it brings would
// otherwise load at every start for this alone.
namespace {

// What one start may hand over in one message, line breaks included.
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
// Connections kept at once, and how long one may take to send its message.
constexpr qsizetype kMaxConnections = 32;
constexpr int kIdleMs = 3000;
// A connection that sent part of a message and then nothing for this long
// may be closed to make room for a later start.
constexpr int kStalledMs = 1000;

bool addressFor(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits until `socket` can be read (or written) or the time is up.
bool waitFor(int socket, short events, const QElapsedTimer &timer, int timeoutMs)
{
    for (;;) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        pollfd p{socket, events, 0};
        const int n = ::poll(&p, 1, int(left));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket to `path`, or -1.
int connectTo(const QString &path, const QElapsedTimer &timer, int timeoutMs)
{
    sockaddr_un address;
    if (!addressFor(path, &address))
        return -1;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return s;
    // A listener with a full queue answers later.
    if (errno == EAGAIN || errno == EINPROGRESS) {
        int error = 0;
        socklen_t length = sizeof error;
        if (waitFor(s, POLLOUT, timer, timeoutMs) && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error == 0)
            return s;
    }
    ::close(s);
    return -1;
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    close();
}

namespace {

QString runtimeFolder()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder;
}

} // namespace

QString SingleInstance::serverPath(const QString &identifier)
{
    QString name = identifier;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(runtimeFolder()).filePath(QStringLiteral("zib-%1.socket").arg(name));
}

QStringList SingleInstance::serverPaths()
{
    const QDir folder(runtimeFolder());
    QStringList out;
    for (const QFileInfo &entry : folder.entryInfoList({QStringLiteral("zib-*.socket")}, QDir::System | QDir::Files))
        out.append(entry.absoluteFilePath());
    return out;
}

namespace {

// Lines before the arguments name the display of the start that hands them
// over, and how many arguments follow (one when not said). Arguments are
// absolute paths, addresses or empty: none starts so.
constexpr char kDisplayLine[] = "@display ";
constexpr char kCountLine[] = "@count ";
constexpr qsizetype kMaxArguments = 100000;

// An absolute path, an address ("scheme:...") or empty. A relative path
// would name another file here than in the start that sent it.
bool handOverArgumentAccepted(const QByteArray &argument)
{
    if (argument.isEmpty() || argument.startsWith('/'))
        return true;
    const qsizetype colon = argument.indexOf(':');
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (colon < 2 || !letter(argument.at(0)))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const char c = argument.at(i);
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// ":0.0" and ":0" are one display.
QString displayKey(const QString &display)
{
    QString key = display;
    const qsizetype colon = key.lastIndexOf(u':');
    const qsizetype dot = key.lastIndexOf(u'.');
    if (colon >= 0 && dot > colon)
        key.truncate(dot);
    return key;
}

// Each argument travels as one line: a file name may hold any byte, line
// breaks included, so those and the escape itself go as %XX.
QByteArray handOverLineOf(const QByteArray &argument)
{
    QByteArray line;
    line.reserve(argument.size());
    for (const char c : argument) {
        if (c == '%' || c == '\n' || c == '\r')
            line += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            line += c;
    }
    return line;
}

} // namespace

bool SingleInstance::usablePath(const QString &path)
{
    sockaddr_un address;
    return addressFor(path, &address) && addressFor(path + QStringLiteral(".part-0000000"), &address);
}

QString SingleInstance::currentDisplay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return qEnvironmentVariable("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland:") + qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return QString();
}

bool SingleInstance::handOff(const QString &path, const QString &argument, int timeoutMs)
{
    return handOver(path, argument, QString(), timeoutMs).result == HandOver::Taken;
}

SingleInstance::HandOver SingleInstance::handOver(const QString &path, const QString &argument, const QString &display,
                                                  int timeoutMs)
{
    return handOver(path, QList<QByteArray>{QFile::encodeName(argument)}, display, timeoutMs);
}

namespace {

SingleInstance::HandOver handOverMessage(const QString &path, const QByteArray &out, const QElapsedTimer &timer,
                                         int timeoutMs)
{
    const int s = connectTo(path, timer, timeoutMs);
    if (s < 0)
        return {SingleInstance::HandOver::Unreachable, {}};
    qsizetype sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(s, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(s, POLLOUT, timer, timeoutMs))
                break;
        } else {
            break;
        }
    }
    // The running instance answers once it has the arguments.
    QByteArray answer;
    while (sent == out.size() && !answer.contains('\n')) {
        char buffer[64];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.append(buffer, n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR) || !waitFor(s, POLLIN, timer, timeoutMs))
            break;
    }
    ::close(s);
    const QByteArray line = answer.left(answer.indexOf('\n')).trimmed();
    if (line == "ok")
        return {SingleInstance::HandOver::Taken, {}};
    if (line == "refused")
        return {SingleInstance::HandOver::Refused, {}};
    if (line.startsWith("elsewhere "))
        return {SingleInstance::HandOver::OtherDisplay, QString::fromUtf8(line.mid(10))};
    return {SingleInstance::HandOver::NoAnswer, {}};
}

} // namespace

SingleInstance::HandOver SingleInstance::handOver(const QString &path, const QList<QByteArray> &arguments,
                                                  const QString &display, int timeoutMs, qsizetype *taken)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray head;
    if (!display.isEmpty())
        head += kDisplayLine + display.toUtf8() + '\n';
    const QList<QByteArray> handed = arguments.isEmpty() ? QList<QByteArray>{QByteArray()} : arguments;
    if (taken)
        *taken = 0;
    // As many arguments in each message as fit.
    HandOver result;
    for (qsizetype first = 0; first < handed.size();) {
        QByteArray lines;
        qsizetype next = first;
        while (next < handed.size()) {
            const QByteArray line = handOverLineOf(handed.at(next)) + '\n';
            const qsizetype count = next + 1 - first;
            const qsizetype countLine = count == 1 ? 0 : qsizetype(sizeof kCountLine) + 12;
            if (count > 1 && head.size() + countLine + lines.size() + line.size() > kMaxMessageBytes)
                break;
            lines += line;
            ++next;
        }
        QByteArray out = head;
        if (next - first != 1)
            out += kCountLine + QByteArray::number(next - first) + '\n';
        out += lines;
        // The first message gets the whole time; each later one as long again.
        if (first > 0)
            timer.start();
        result = handOverMessage(path, out, timer, timeoutMs);
        if (result.result != HandOver::Taken)
            return result;
        first = next;
        if (taken)
            *taken = first;
    }
    return result;
}

bool SingleInstance::listen(const QString &path)
{
    close();
    // Made under another name, readable by the user alone, then put in place:
    // no other user can reach it in between.
    const QString part = path + QStringLiteral(".part-") + QString::number(::getpid());
    sockaddr_un address, partAddress;
    if (!addressFor(path, &address) || !addressFor(part, &partAddress)) {
        qCWarning(lcPlatform) << "cannot listen for later starts at" << path << "(the path is too long)";
        return false;
    }
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    ::unlink(partAddress.sun_path);
    if (::bind(s, reinterpret_cast<sockaddr *>(&partAddress), sizeof partAddress) != 0
        || ::chmod(partAddress.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(s, 16) != 0) {
        qCWarning(lcPlatform) << "cannot listen for later starts at" << path << std::strerror(errno);
        ::unlink(partAddress.sun_path);
        ::close(s);
        return false;
    }
    // Put in place only where no socket is: of two starts at once, one gets
    // the name. A socket left by an instance that is gone is taken over; a
    // live one is not.
    bool placed = ::link(partAddress.sun_path, address.sun_path) == 0;
    int placeError = placed ? 0 : errno;
    if (!placed && placeError == EEXIST) {
        QElapsedTimer timer;
        timer.start();
        const int probe = connectTo(path, timer, 500);
        if (probe >= 0) {
            ::close(probe);
        } else {
            ::unlink(address.sun_path);
            placed = ::link(partAddress.sun_path, address.sun_path) == 0;
            placeError = placed ? 0 : errno;
        }
    }
    ::unlink(partAddress.sun_path);
    if (!placed) {
        // Another instance answers there (or took the name just now).
        if (placeError != EEXIST)
            qCWarning(lcPlatform) << "cannot listen for later starts at" << path << std::strerror(placeError);
        ::close(s);
        return false;
    }
    m_server = s;
    m_path = path;
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_sweep = new QTimer(this);
    m_sweep->setInterval(kIdleMs / 3);
    connect(m_sweep, &QTimer::timeout, this, &SingleInstance::sweep);
    m_resume = new QTimer(this);
    m_resume->setSingleShot(true);
    connect(m_resume, &QTimer::timeout, this, [this] {
        if (m_acceptor && !m_acceptor->isEnabled())
            accept();
    });
    m_acceptor = new QSocketNotifier(s, QSocketNotifier::Read, this);
    connect(m_acceptor, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

int SingleInstance::connectionToClose() const
{
    // One that has sent nothing yet goes first, the longest waiting of them;
    // then one that has sent part of a message and then nothing for a while.
    // One still sending is never closed for a newcomer.
    int silent = -1;
    qint64 silentFor = -1;
    int stalled = -1;
    qint64 stalledFor = -1;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->size == 0) {
            if (it->since.elapsed() > silentFor) {
                silentFor = it->since.elapsed();
                silent = it.key();
            }
        } else if (it->lastHeard.elapsed() >= kStalledMs && it->lastHeard.elapsed() > stalledFor) {
            stalledFor = it->lastHeard.elapsed();
            stalled = it.key();
        }
    }
    return silent >= 0 ? silent : stalled;
}

void SingleInstance::accept()
{
    for (;;) {
        // A full table makes room by closing a connection that sends
        // nothing; while every one of them is sending, a newcomer waits in
        // the listener's queue until one is done.
        if (m_clients.size() >= kMaxConnections) {
            // What they sent meanwhile is read before they are judged.
            for (const int socket : m_clients.keys())
                readFrom(socket);
        }
        if (m_clients.size() >= kMaxConnections) {
            const int idle = connectionToClose();
            if (idle < 0) {
                m_acceptor->setEnabled(false);
                // Looked at again when the first of them may have stalled.
                qint64 soonest = kStalledMs;
                for (const Client &client : std::as_const(m_clients))
                    soonest = std::min(soonest, kStalledMs - client.lastHeard.elapsed());
                m_resume->start(int(std::max<qint64>(soonest, 10)));
                break;
            }
            drop(idle);
        }
        const int c = ::accept4(m_server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) {
            if (errno == EINTR)
                continue;
            // Out of files: the waiting connection is taken with the spare
            // one and closed, or the listener would stay readable and this
            // would run again at once, for ever.
            if ((errno == EMFILE || errno == ENFILE) && m_spare >= 0) {
                ::close(m_spare);
                const int taken = ::accept4(m_server, nullptr, nullptr, SOCK_CLOEXEC);
                if (taken >= 0)
                    ::close(taken);
                m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            break;
        }
        auto *notifier = new QSocketNotifier(c, QSocketNotifier::Read, this);
        Client client;
        client.notifier = notifier;
        client.since.start();
        client.lastHeard.start();
        m_clients.insert(c, client);
        connect(notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(c); });
        // What came with the connection is read now: a start sends its
        // message at once.
        readFrom(c);
    }
    if (!m_clients.isEmpty() && !m_sweep->isActive())
        m_sweep->start();
}

void SingleInstance::sweep()
{
    // A message still waiting is read before its connection is judged: the
    // instance may have been busy past the deadline.
    for (const int socket : m_clients.keys()) {
        const auto client = m_clients.constFind(socket);
        if (client != m_clients.cend() && client->since.elapsed() >= kIdleMs)
            readFrom(socket);
        const auto still = m_clients.constFind(socket);
        if (still != m_clients.cend() && still->since.elapsed() >= kIdleMs)
            drop(socket);
    }
    if (m_clients.isEmpty())
        m_sweep->stop();
}

void SingleInstance::readFrom(int socket)
{
    auto client = m_clients.find(socket);
    if (client == m_clients.end())
        return;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n > 0) {
            client->size += n;
            client->lastHeard.start();
            // One message holds at most so much, whatever its lines.
            if (client->size > kMaxMessageBytes) {
                qCInfo(lcPlatform) << "a start's hand-over is longer than" << kMaxMessageBytes << "bytes: refused";
                refuse(socket);
                return;
            }
            client->received.append(buffer, n);
            for (qsizetype end = client->received.indexOf('\n'); end >= 0; end = client->received.indexOf('\n')) {
                const QByteArray line = client->received.left(end);
                client->received.remove(0, end + 1);
                if (client->arguments.isEmpty() && line.startsWith(kDisplayLine)) {
                    client->display = QString::fromUtf8(line.mid(qsizetype(sizeof kDisplayLine) - 1));
                    continue;
                }
                if (client->arguments.isEmpty() && line.startsWith(kCountLine)) {
                    bool ok = false;
                    client->expected = line.mid(qsizetype(sizeof kCountLine) - 1).toLongLong(&ok);
                    if (!ok || client->expected < 1 || client->expected > kMaxArguments) {
                        drop(socket);
                        return;
                    }
                    continue;
                }
                const QByteArray argument = QByteArray::fromPercentEncoding(line);
                if (!handOverArgumentAccepted(argument)) {
                    qCInfo(lcPlatform) << "a start handed over a relative path: refused";
                    refuse(socket);
                    return;
                }
                client->arguments.append(argument);
                if (client->arguments.size() < client->expected)
                    continue;
                // A window shown on another display is one the user there
                // cannot see: that start is told where this instance is.
                if (!m_display.isEmpty() && !client->display.isEmpty()
                    && displayKey(m_display) != displayKey(client->display)) {
                    const QByteArray reply = "elsewhere " + m_display.toUtf8() + '\n';
                    ::send(socket, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                    drop(socket);
                    return;
                }
                const QList<QByteArray> arguments = client->arguments;
                ::send(socket, "ok\n", 3, MSG_NOSIGNAL);
                drop(socket);
                Q_EMIT received(arguments);
                return;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nothing more now (EAGAIN), or the other end went away.
            if (n == 0 || errno != EAGAIN)
                drop(socket);
            return;
        }
    }
}

void SingleInstance::refuse(int socket)
{
    ::send(socket, "refused\n", 8, MSG_NOSIGNAL);
    drop(socket);
}

void SingleInstance::drop(int socket)
{
    const Client client = m_clients.take(socket);
    if (client.notifier) {
        client.notifier->setEnabled(false);
        client.notifier->deleteLater();
    }
    ::close(socket);
    // Room again for a start that waits in the listener's queue.
    if (m_acceptor && !m_acceptor->isEnabled() && m_clients.size() < kMaxConnections)
        m_acceptor->setEnabled(true);
}

void SingleInstance::close()
{
    for (const int socket : m_clients.keys())
        drop(socket);
    if (m_server >= 0) {
        delete m_acceptor;
        m_acceptor = nullptr;
        delete m_sweep;
        m_sweep = nullptr;
        delete m_resume;
        m_resume = nullptr;
        if (m_spare >= 0)
            ::close(m_spare);
        m_spare = -1;
        ::close(m_server);
        m_server = -1;
        // Only our own socket goes: a later instance may have taken the name.
        struct stat st;
        if (!m_path.isEmpty() && ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            QElapsedTimer timer;
            timer.start();
            const int probe = connectTo(m_path, timer, 100);
            if (probe >= 0)
                ::close(probe);
            else
                QFile::remove(m_path);
        }
        m_path.clear();
    }
}
