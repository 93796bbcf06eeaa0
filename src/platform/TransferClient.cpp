#include "platform/TransferClient.h"

#include "platform/CurlLibrary.h"
#include "platform/Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cctype>
#include <cstdio>

namespace {

QString keyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA:
        return QStringLiteral("ssh-rsa");
    case CURLKHTYPE_DSS:
        return QStringLiteral("ssh-dss");
    case CURLKHTYPE_ECDSA:
        return QStringLiteral("ecdsa-sha2-nistp256");
    case CURLKHTYPE_ED25519:
        return QStringLiteral("ssh-ed25519");
    default:
        return QStringLiteral("unknown");
    }
}

// Listings and size queries answer with data nobody asked to see.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

size_t collectTransferBytes(char *data, size_t size, size_t count, void *out)
{
    static_cast<QByteArray *>(out)->append(data, qsizetype(size * count));
    return size * count;
}

// One line of an SFTP listing in the long form servers give ("-rw-r--r--
// 1 user group 1234 Dec 16 01:00 name"): the name and size of a regular
// file; false for anything else.
bool parseListingLine(const QByteArray &line, QString &name, qint64 &size)
{
    if (line.size() < 12 || line[0] != '-')
        return false;
    // Nine fields; the name is the rest of the line after the eighth.
    qsizetype pos = 0;
    QByteArrayList fields;
    for (int field = 0; field < 8; ++field) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const qsizetype start = pos;
        while (pos < line.size() && line[pos] != ' ')
            ++pos;
        if (pos == start)
            return false;
        fields << line.mid(start, pos - start);
    }
    if (pos >= line.size() || line[pos] != ' ')
        return false;
    bool ok = false;
    size = fields[4].toLongLong(&ok);
    if (!ok || size < 0 || fields[0].size() < 10)
        return false;
    // One separating space (the date field pads before, not after).
    name = QString::fromUtf8(line.mid(pos + 1));
    return !name.isEmpty();
}

// libcurl blocks inside a transfer while it waits for the server's final
// answer (all data may sit in socket buffers already); it asks this between
// waits, so a cancel ends that wait too.
int stopWhenCancelled(void *cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool> *>(cancelled)->load() ? 1 : 0;
}

struct ServerAnswers
{
    QByteArray size;    // the last "213" (SIZE) answer
    QByteArray refusal; // the last 4xx or 5xx reply line, for the log
};

// Server answers pass by as header lines.
size_t keepSizeAnswer(char *data, size_t size, size_t count, void *user)
{
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    auto *answers = static_cast<ServerAnswers *>(user);
    if (line.startsWith("213 "))
        answers->size = line.mid(4);
    else if (line.size() >= 3 && (line[0] == '4' || line[0] == '5') && std::isdigit(uchar(line[1])) && std::isdigit(uchar(line[2])))
        answers->refusal = line;
    return n;
}

// The library's debug lines without credentials: the PASS command and any
// occurrence of the password are masked.
int redactedDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    const char *prefix = nullptr;
    switch (type) {
    case CURLINFO_TEXT: prefix = "* "; break;
    case CURLINFO_HEADER_IN: prefix = "< "; break;
    case CURLINFO_HEADER_OUT: prefix = "> "; break;
    default: return 0; // file data and TLS records are not shown
    }
    const QByteArray &password = *static_cast<const QByteArray *>(user);
    const QByteArrayList lines = QByteArray(data, qsizetype(size)).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QByteArray upper = line.left(14).toUpper();
        if (upper.startsWith("PASS ") || upper.startsWith("AUTHORIZATION:") || upper.startsWith("AUTH PLAIN")
            || upper.startsWith("AUTH LOGIN "))
            line = line.left(line.indexOf(' ') + 1) + "****";
        if (!password.isEmpty()) {
            line.replace(password, "****");
            line.replace(QUrl::toPercentEncoding(QString::fromUtf8(password)), "****");
        }
        std::fprintf(stderr, "%s%s\n", prefix, line.constData());
    }
    return 0;
}

// Plain path parts only: no "..", no control characters.
bool hasControlCharacter(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QByteArray quotedSftpPath(QString path)
{
    path.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return '"' + path.toUtf8() + '"';
}

constexpr int kSftpUploadBuffer = 1024 * 1024;

} // namespace

struct TransferClient::Handle
{
    CURL *curl = nullptr;
    CURLM *multi = nullptr; // keeps the connection between calls
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    QByteArray knownHosts; // kept alive for libcurl
    QByteArray user, password, caFile;
    ServerAnswers answers;
};

struct TransferClientKeys
{
    static int callback(CURL *, const curl_khkey *, const curl_khkey *found, enum curl_khmatch match, void *client)
    {
        QByteArray blob;
        if (found && found->key) {
            if (found->len > 0)
                blob = QByteArray(found->key, qsizetype(found->len));
            else
                blob = QByteArray::fromBase64(QByteArray(found->key));
        }
        return static_cast<TransferClient *>(client)->handleHostKey(blob, found ? int(found->keytype) : 0, int(match));
    }
};

TransferClient::TransferClient(const Options &options) : m_options(options)
{
    if (m_options.knownHostsFile.isEmpty())
        m_options.knownHostsFile = defaultKnownHostsFile();
    m_handle = new Handle;
    m_handle->curl = CurlLibrary::easyInit();
    m_handle->multi = CurlLibrary::multiInit();
    setCommonOptions();
}

TransferClient::~TransferClient()
{
    if (m_handle->curl)
        CurlLibrary::easyCleanup(m_handle->curl);
    if (m_handle->multi)
        CurlLibrary::multiCleanup(m_handle->multi);
    delete m_handle;
}

bool TransferClient::usesPassiveMode() const
{
    return m_options.passive || m_options.protocol == Protocol::FTPS;
}

QString TransferClient::defaultKnownHostsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/known_hosts");
}

QString TransferClient::fingerprintSha256(const QByteArray &keyBlob)
{
    QByteArray b64 = QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256).toBase64();
    while (b64.endsWith('='))
        b64.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(b64);
}

QString TransferClient::joinPath(const QStringList &parts)
{
    QStringList out;
    for (const QString &part : parts) {
        const QStringList pieces = part.split(u'/', Qt::SkipEmptyParts);
        for (const QString &p : pieces)
            if (p != QLatin1String("."))
                out << p;
    }
    return out.join(u'/');
}

void TransferClient::setCommonOptions()
{
    CURL *c = m_handle->curl;
    if (!c)
        return;
    m_handle->user = m_options.user.toUtf8();
    m_handle->password = m_options.password.toUtf8();
    CurlLibrary::easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    if (qEnvironmentVariableIsSet("ZIB_CURL_VERBOSE")) {
        CurlLibrary::easySetopt(c, CURLOPT_DEBUGFUNCTION, &redactedDebug);
        CurlLibrary::easySetopt(c, CURLOPT_DEBUGDATA, &m_handle->password);
        CurlLibrary::easySetopt(c, CURLOPT_VERBOSE, 1L);
    }
    CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, &discard);
    CurlLibrary::easySetopt(c, CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
    CurlLibrary::easySetopt(c, CURLOPT_XFERINFODATA, &m_cancelled);
    CurlLibrary::easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_HEADERFUNCTION, &keepSizeAnswer);
    CurlLibrary::easySetopt(c, CURLOPT_HEADERDATA, &m_handle->answers);
    CurlLibrary::easySetopt(c, CURLOPT_USERNAME, m_handle->user.constData());
    CurlLibrary::easySetopt(c, CURLOPT_PASSWORD, m_handle->password.constData());
    CurlLibrary::easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, m_options.connectTimeoutMs)));
    const long idleSeconds = qMax(1L, long((m_options.idleTimeoutMs + 999) / 1000));
    // A stalled data transfer fails like a silent server.
    CurlLibrary::easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    if (m_options.protocol == Protocol::SFTP) {
        CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "sftp");
        CurlLibrary::easySetopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        m_handle->knownHosts = QFile::encodeName(m_options.knownHostsFile);
        CurlLibrary::easySetopt(c, CURLOPT_SSH_KNOWNHOSTS, m_handle->knownHosts.constData());
        CurlLibrary::easySetopt(c, CURLOPT_SSH_KEYFUNCTION, &TransferClientKeys::callback);
        CurlLibrary::easySetopt(c, CURLOPT_SSH_KEYDATA, this);
        // Larger writes keep more SFTP packets in flight: the default 64 kB
        // stalls on every acknowledgement.
        CurlLibrary::easySetopt(c, CURLOPT_UPLOAD_BUFFERSIZE, long(kSftpUploadBuffer));
    } else {
        CurlLibrary::easySetopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        CurlLibrary::easySetopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, idleSeconds);
        if (m_options.protocol == Protocol::FTPS) {
            CurlLibrary::easySetopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            CurlLibrary::easySetopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
            CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            CurlLibrary::easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!m_options.caFile.isEmpty()) {
                m_handle->caFile = QFile::encodeName(m_options.caFile);
                CurlLibrary::easySetopt(c, CURLOPT_CAINFO, m_handle->caFile.constData());
            }
        }
        if (!usesPassiveMode())
            CurlLibrary::easySetopt(c, CURLOPT_FTPPORT, "-");
    }
    CurlLibrary::easySetopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
}

QByteArray TransferClient::urlFor(const QString &relativePath, bool directory) const
{
    QString host = m_options.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    QByteArray url = (m_options.protocol == Protocol::SFTP ? "sftp://" : "ftp://") + QUrl::toAce(host);
    if (url.endsWith("://")) // not a valid host name: pass it as typed, the connect fails
        url += QUrl::toPercentEncoding(host, "[]:");
    url += ':' + QByteArray::number(m_options.port);
    url += m_options.protocol == Protocol::SFTP ? "/~/" : "/";
    const QStringList parts = joinPath({relativePath}).split(u'/', Qt::SkipEmptyParts);
    QByteArrayList encoded;
    for (const QString &p : parts)
        encoded << QUrl::toPercentEncoding(p);
    url += encoded.join('/');
    if (directory && !encoded.isEmpty())
        url += '/';
    return url;
}

QString TransferClient::lastServerRefusal() const
{
    return QString::fromUtf8(m_handle->answers.refusal);
}

bool TransferClient::perform(const QByteArray &url, int *curlCode)
{
    CURL *c = m_handle->curl;
    if (!c) {
        m_lastError = CurlLibrary::setupFailure(QStringLiteral("The network library could not start a transfer"));
        if (curlCode) // a failed connect, not a refused channel
            *curlCode = int(CURLE_FAILED_INIT);
        return false;
    }
    if (m_cancelled.load()) {
        m_lastError = QStringLiteral("Cancelled");
        return false;
    }
    ++m_requests;
    m_handle->errorBuffer[0] = 0;
    m_handle->answers.refusal.clear();
    CurlLibrary::easySetopt(c, CURLOPT_URL, url.constData());
    // Our own multi loop with a short wake-up: the blocking call of this
    // libcurl can sit a whole second before it opens an FTP data connection.
    CURLcode code = CURLE_OK;
    CURLM *multi = m_handle->multi;
    if (!multi || CurlLibrary::multiAddHandle(multi, c) != CURLM_OK) {
        code = CurlLibrary::easyPerform(c);
    } else {
        int running = 1;
        bool stopped = false;
        while (running) {
            if (m_cancelled.load()) {
                // Taking the handle out aborts the transfer; the connection is not reused.
                stopped = true;
                break;
            }
            if (CurlLibrary::multiPerform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            if (running)
                CurlLibrary::multiPoll(multi, nullptr, 0, 2, nullptr);
        }
        if (stopped) {
            CurlLibrary::multiRemoveHandle(multi, c);
            CurlLibrary::easySetopt(c, CURLOPT_FORBID_REUSE, 1L);
            m_connected = false;
            m_lastError = QStringLiteral("Cancelled");
            if (curlCode)
                *curlCode = int(CURLE_ABORTED_BY_CALLBACK);
            return false;
        }
        int queued = 0;
        while (CURLMsg *msg = CurlLibrary::multiInfoRead(multi, &queued))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == c)
                code = msg->data.result;
        CurlLibrary::multiRemoveHandle(multi, c);
    }
    if (curlCode)
        *curlCode = int(code);
    if (code == CURLE_OK) {
        m_lastError.clear();
        return true;
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && m_cancelled.load()) {
        m_connected = false;
        m_lastError = QStringLiteral("Cancelled");
        return false;
    }
    QString detail = m_handle->errorBuffer[0] ? QString::fromUtf8(m_handle->errorBuffer).trimmed()
                                               : QString::fromUtf8(CurlLibrary::easyStrerror(code));
    m_lastError = QStringLiteral("%1 (error %2)").arg(detail).arg(int(code));
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_SEND_ERROR
        || code == CURLE_RECV_ERROR)
        m_connected = false;
    return false;
}

int TransferClient::handleHostKey(const QByteArray &blob, int keyType, int match)
{
    HostKey key{m_options.host, m_options.port, keyTypeName(keyType), fingerprintSha256(blob)};
    if (match == CURLKHMATCH_OK)
        return CURLKHSTAT_FINE;
    m_refusedKey = key;
    if (match == CURLKHMATCH_MISMATCH) {
        m_hostKeyChanged = true;
        return CURLKHSTAT_REJECT;
    }
    // A key the user declined is not offered again on this client's later connects.
    if (key.fingerprint == m_declinedFingerprint || !m_options.confirmHostKey || !m_options.confirmHostKey(key)) {
        m_hostKeyDeclined = true;
        m_declinedFingerprint = key.fingerprint;
        return CURLKHSTAT_REJECT;
    }
    // Remembered under host and port, so two servers on one host keep their own keys.
    const QString hostField = m_options.port == 22
        ? m_options.host
        : QStringLiteral("[%1]:%2").arg(m_options.host).arg(m_options.port);
    QFile f(m_options.knownHostsFile);
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        f.write(hostField.toUtf8() + ' ' + key.type.toLatin1() + ' ' + blob.toBase64() + '\n');
        f.close();
    } else {
        qCWarning(lcPlatform).noquote() << "cannot remember the host key in" << m_options.knownHostsFile;
    }
    m_refusedKey = HostKey();
    return CURLKHSTAT_FINE;
}

TransferClient::Stage TransferClient::connect()
{
    if (m_connected)
        return Stage::Connected;
    m_refusedKey = HostKey();
    m_hostKeyChanged = m_hostKeyDeclined = false;
    CURL *c = m_handle->curl;
    if (m_options.protocol == Protocol::SFTP) {
        // libssh2 reads the file on every connect; make sure it exists, private.
        const QFileInfo info(m_options.knownHostsFile);
        QDir().mkpath(info.absolutePath());
        if (!info.exists()) {
            QFile f(m_options.knownHostsFile);
            if (f.open(QIODevice::WriteOnly))
                f.close();
            QFile::setPermissions(m_options.knownHostsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    if (c) {
        CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
        CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
    }
    int code = 0;
    if (perform(urlFor(QString(), true), &code)) {
        m_connected = true;
        // SFTP commands need absolute paths: remember the login folder.
        char *entry = nullptr;
        if (CurlLibrary::easyGetinfo(c, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            m_entryPath = QString::fromUtf8(entry);
        return Stage::Connected;
    }
    if (m_hostKeyChanged) {
        m_lastError = QStringLiteral("The host key of %1 on port %2 has changed: the server now shows the %3 key %4. "
                                     "The connection was refused. If the server's key was changed on purpose, "
                                     "remove its line from %5.")
                          .arg(m_refusedKey.host)
                          .arg(m_refusedKey.port)
                          .arg(m_refusedKey.type, m_refusedKey.fingerprint, m_options.knownHostsFile);
        return Stage::ConnectFailed;
    }
    if (m_hostKeyDeclined) {
        m_lastError = QStringLiteral("The host key of %1 on port %2 (%3 %4) was not trusted. Nothing was sent.")
                          .arg(m_refusedKey.host)
                          .arg(m_refusedKey.port)
                          .arg(m_refusedKey.type, m_refusedKey.fingerprint);
        return Stage::ConnectFailed;
    }
    if (code == CURLE_LOGIN_DENIED)
        return Stage::LoginFailed;
    if (m_options.protocol == Protocol::SFTP && code != CURLE_COULDNT_CONNECT && code != CURLE_COULDNT_RESOLVE_HOST
        && code != CURLE_OPERATION_TIMEDOUT && code != CURLE_PEER_FAILED_VERIFICATION && code != CURLE_SSH
        && code != CURLE_FAILED_INIT && code != CURLE_URL_MALFORMAT && code != CURLE_RECV_ERROR
        && code != CURLE_SEND_ERROR && code != CURLE_GOT_NOTHING)
        return Stage::ChannelFailed;
    return Stage::ConnectFailed;
}

bool TransferClient::createDirectory(const QString &dir)
{
    if (refuseFolder(dir))
        return false;
    const QString rel = joinPath({dir});
    CURL *c = m_handle->curl;
    if (!c)
        return false;
    if (m_options.protocol != Protocol::SFTP) {
        CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
        CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
        return perform(urlFor(rel, true));
    }
    // SFTP: mkdir each level (an existing one is no failure), then look at the result.
    if (connect() != Stage::Connected || m_entryPath.isEmpty())
        return false;
    // Levels made earlier on this client are not asked for again.
    curl_slist *quote = nullptr;
    QStringList done, levels;
    QList<QByteArray> keep;
    for (const QString &part : rel.split(u'/', Qt::SkipEmptyParts)) {
        done << part;
        levels << done.join(u'/');
        if (m_madeFolders.contains(levels.last()))
            continue;
        QString path = m_entryPath + u'/' + levels.last();
        path.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        keep << (QByteArray("*mkdir \"") + path.toUtf8() + '"');
        quote = CurlLibrary::slistAppend(quote, keep.last().constData());
    }
    if (!quote)
        return true;
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_QUOTE, quote);
    bool ok = perform(urlFor(rel, true));
    CurlLibrary::easySetopt(c, CURLOPT_QUOTE, nullptr);
    CurlLibrary::slistFreeAll(quote);
    if (ok)
        for (const QString &level : std::as_const(levels))
            m_madeFolders.insert(level);
    return ok;
}

bool TransferClient::enterDirectory(const QString &dir)
{
    return createDirectory(dir);
}

qint64 TransferClient::remoteSize(const QString &path)
{
    if (refuseFolder(path))
        return -1;
    CURL *c = m_handle->curl;
    if (!c)
        return -1;
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
    if (!perform(urlFor(path, false)))
        return -1;
    curl_off_t size = -1;
    if (CurlLibrary::easyGetinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
        return -1;
    return qint64(size);
}

bool TransferClient::removeFile(const QString &dir, const QString &name, bool folderToo)
{
    if (refuseFolder(dir))
        return false;
    if (const QString why = refusedNameReason(name); !why.isEmpty()) {
        m_lastError = why + QStringLiteral(" Nothing was removed.");
        return false;
    }
    const bool sftp = m_options.protocol == Protocol::SFTP;
    const QString remote = absoluteRemote(joinPath({dir, name}));
    const QString folder = absoluteRemote(dir);
    QList<QByteArray> commands{sftp ? "rm " + quotedSftpPath(remote) : "DELE " + remote.toUtf8()};
    // A folder that still holds files stays: the server refuses, and that is ignored.
    if (folderToo && !joinPath({dir}).isEmpty())
        commands << (sftp ? "*rmdir " + quotedSftpPath(folder) : "*RMD " + folder.toUtf8());
    // Sent from the login folder, which is there whether or not dir still is.
    int code = 0;
    if (runCommands(QString(), commands, &code))
        return true;
    if (code != CURLE_QUOTE_ERROR || m_cancelled.load())
        return false;
    // Refused: gone already is what was asked for.
    const QString error = m_lastError;
    if (remoteSize(joinPath({dir, name})) >= 0) {
        m_lastError = error;
        return false;
    }
    if (folderToo && !joinPath({dir}).isEmpty())
        runCommands(QString(), {sftp ? "*rmdir " + quotedSftpPath(folder) : "*RMD " + folder.toUtf8()});
    m_lastError.clear();
    return true;
}

QString TransferClient::refusedFolderReason(const QString &dir)
{
    if (hasControlCharacter(dir))
        return QStringLiteral("The remote folder name holds a control character.");
    if (dir.size() > 1024)
        return QStringLiteral("The remote folder name is longer than 1024 characters.");
    for (const QString &part : QString(dir).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return QStringLiteral("The remote folder \"%1\" leads out of the remote path.").arg(dir);
    return QString();
}

QString TransferClient::refusedNameReason(const QString &name)
{
    if (hasControlCharacter(name))
        return QStringLiteral("The remote file name holds a control character.");
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The remote file name \"%1\" names no file.").arg(name);
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("The remote file name \"%1\" is a path, not a name.").arg(name);
    if (name.toUtf8().size() > 240)
        return QStringLiteral("The remote file name \"%1...\" is longer than 240 bytes.").arg(name.left(40));
    return QString();
}

QString TransferClient::temporaryNameFor(const QString &name)
{
    // One fixed name per file: a later run replaces what a broken one left.
    return u'.' + name + QStringLiteral(".zibpart");
}

QString TransferClient::asideNameFor(const QString &name)
{
    return u'.' + name + QStringLiteral(".zibold");
}

QStringList TransferClient::takeNotices()
{
    QStringList out;
    out.swap(m_notices);
    return out;
}

bool TransferClient::refuseFolder(const QString &dir)
{
    const QString why = refusedFolderReason(dir);
    if (why.isEmpty())
        return false;
    m_lastError = why + QStringLiteral(" Nothing was sent under it.");
    return true;
}

QString TransferClient::absoluteRemote(const QString &relative) const
{
    QString base = m_entryPath;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + joinPath({relative});
}

bool TransferClient::runCommands(const QString &dir, const QList<QByteArray> &commands, int *curlCode)
{
    CURL *c = m_handle->curl;
    if (!c)
        return false;
    curl_slist *quote = nullptr;
    for (const QByteArray &command : commands)
        quote = CurlLibrary::slistAppend(quote, command.constData());
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_QUOTE, quote);
    // The library waits for an SFTP command's answer without end when the
    // server's sftp process dies and its connection stays: bounded here.
    const bool bound = m_options.protocol == Protocol::SFTP && !m_asking;
    if (bound)
        CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, long(m_options.connectTimeoutMs) + m_options.idleTimeoutMs);
    const bool ok = perform(urlFor(dir, true), curlCode);
    if (bound)
        CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_QUOTE, nullptr);
    CurlLibrary::slistFreeAll(quote);
    return ok;
}

void TransferClient::removeTemporaries(const QString &dir, const QStringList &remoteTemps)
{
    QStringList temps = remoteTemps;
    // What settleCutPlacement dealt with is not asked for again.
    if (!m_settledTemporary.isEmpty() && temps.removeAll(m_settledTemporary) > 0)
        m_settledTemporary.clear();
    const bool cancelled = m_cancelled.load();
    if (temps.isEmpty() || (!cancelled && !m_connected) || !m_handle->curl)
        return;
    QList<QByteArray> commands;
    for (const QString &temp : std::as_const(temps))
        commands << (m_options.protocol == Protocol::SFTP ? "*rm " + quotedSftpPath(absoluteRemote(temp))
                                                          : "*DELE " + absoluteRemote(temp).toUtf8());
    const QString error = m_lastError;
    if (cancelled)
        askAfterCut(Cut::Cancel, [&] { runCommands(dir, commands); });
    else
        runCommands(dir, commands);
    m_lastError = error;
}

namespace {

// How long the server is asked, after a cut, what it holds.
long shortAskMs(int connectTimeoutMs)
{
    return long(qMin(5000, qMax(1000, connectTimeoutMs)));
}

} // namespace

void TransferClient::askAfterCut(Cut cut, const std::function<void()> &ask)
{
    CURL *c = m_handle->curl;
    const QString error = m_lastError;
    // A few seconds at most. After a Cancel on a connection of its own (a
    // second Cancel ends it); after a lost connection each ask goes on a new
    // one, and the run may go on afterwards.
    if (cut == Cut::Cancel)
        m_cancelled.store(false);
    else
        CurlLibrary::easySetopt(c, CURLOPT_FRESH_CONNECT, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, shortAskMs(m_options.connectTimeoutMs));
    m_asking = true;
    ask();
    m_asking = false;
    CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, 0L);
    if (cut == Cut::Cancel) {
        CurlLibrary::easySetopt(c, CURLOPT_FORBID_REUSE, 1L);
        m_connected = false;
        m_cancelled.store(true);
    } else {
        CurlLibrary::easySetopt(c, CURLOPT_FRESH_CONNECT, 0L);
    }
    m_lastError = error;
}

QList<QByteArray> TransferClient::sftpPlacing(const QString &dir, const QString &name, bool mayExist,
                                              bool clearAside) const
{
    const QByteArray temp = quotedSftpPath(absoluteRemote(joinPath({dir, temporaryNameFor(name)})));
    const QByteArray target = quotedSftpPath(absoluteRemote(joinPath({dir, name})));
    const QByteArray aside = quotedSftpPath(absoluteRemote(joinPath({dir, asideNameFor(name)})));
    QList<QByteArray> commands;
    // OpenSSH's rename never replaces a file (the name taken, it fails), so
    // putting the aside copy back can only fill a free name.
    if (clearAside)
        commands << "*rename " + aside + ' ' + target << "*rm " + aside;
    if (mayExist)
        commands << "*rename " + target + ' ' + aside;
    commands << "rename " + temp + ' ' + target;
    if (mayExist)
        commands << "*rm " + aside;
    return commands;
}

bool TransferClient::settleCutPlacement(const QString &dir, const QString &name, qint64 size, Cut cut)
{
    const QString temp = temporaryNameFor(name);
    const QString remoteTemp = joinPath({dir, temp});
    const bool sftp = m_options.protocol == Protocol::SFTP;
    m_settledTemporary = remoteTemp;
    bool placed = false;
    bool known = false;
    askAfterCut(cut, [&] {
        // What a cut-off replace set aside goes back where the name is free,
        // and goes where the name holds a file (the listing says which).
        const auto settleAside = [&] {
            const QString aside = asideNameFor(name);
            QHash<QString, qint64> sizes;
            if (!listFolder(dir, sizes) || !sizes.contains(aside))
                return;
            const QByteArray from = quotedSftpPath(absoluteRemote(joinPath({dir, aside})));
            runCommands(dir, {sizes.contains(name) ? "*rm " + from
                                                   : "*rename " + from + ' ' + quotedSftpPath(absoluteRemote(joinPath({dir, name})))});
        };
        // The copy still there and now removed: the rename was not done
        // and cannot be done any more.
        int code = 0;
        const QByteArray remove = sftp ? "rm " + quotedSftpPath(absoluteRemote(remoteTemp))
                                       : "DELE " + absoluteRemote(remoteTemp).toUtf8();
        if (runCommands(dir, {remove}, &code)) {
            known = true;
            if (sftp)
                settleAside();
            return;
        }
        if (code != CURLE_QUOTE_ERROR)
            return; // no answer from the server
        // The copy is not there to remove: placed when the server shows no
        // copy and the file whole under its name.
        if (sftp) {
            QHash<QString, qint64> sizes;
            known = listFolder(dir, sizes);
            placed = known && !sizes.contains(temp) && sizes.value(name, -1) == size;
            if (known)
                settleAside();
            return;
        }
        CURL *c = m_handle->curl;
        const QByteArray askCopy = "*SIZE " + absoluteRemote(remoteTemp).toUtf8();
        curl_slist *quote = CurlLibrary::slistAppend(nullptr, askCopy.constData());
        CurlLibrary::easySetopt(c, CURLOPT_QUOTE, quote);
        const qint64 stored = remoteSize(joinPath({dir, name}));
        const bool copyGone = !m_handle->answers.refusal.isEmpty();
        CurlLibrary::easySetopt(c, CURLOPT_QUOTE, nullptr);
        CurlLibrary::slistFreeAll(quote);
        known = placed = copyGone && stored == size;
    });
    if (cut == Cut::LostConnection)
        m_connected = known; // the server answered on a new connection: the run may go on
    if (!known)
        m_mayBeLive = joinPath({dir, name});
    else if (placed)
        m_notices << (cut == Cut::Cancel
                          ? QStringLiteral("The Cancel cut off the server's answer to putting %1 in place; the server "
                                           "shows it whole under its name, so it counts as sent.")
                          : QStringLiteral("The connection was lost before the server answered putting %1 in place; "
                                           "asked on a new connection, the server shows it whole under its name, so it "
                                           "counts as sent."))
                             .arg(joinPath({dir, name}));
    return placed;
}

bool TransferClient::checkStoredSize(const QString &remote, qint64 size, bool answered, qint64 stored)
{
    if (!answered)
        stored = remoteSize(remote);
    if (stored == size)
        return true;
    m_lastError = stored < 0 ? QStringLiteral("The size of %1 on the server could not be read after storing it: %2")
                                   .arg(remote, m_lastError)
                             : QStringLiteral("The server holds %1 of the %2 bytes of %3 after storing it.")
                                   .arg(stored)
                                   .arg(size)
                                   .arg(remote);
    return false;
}

bool TransferClient::store(const QString &localPath, const QString &remote, const QString &name, qint64 size,
                           bool checkSize)
{
    CURL *c = m_handle->curl;
    // A new store: what a Cancel cut off before is settled.
    m_settledTemporary.clear();
    m_mayBeLive.clear();
    FILE *file = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!file) {
        m_lastError = QStringLiteral("Cannot read the local file %1").arg(localPath);
        return false;
    }
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 1L);
    CurlLibrary::easySetopt(c, CURLOPT_READDATA, file);
    CurlLibrary::easySetopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    // FTP: ask for the stored size on the same request, after the store.
    curl_slist *postquote = nullptr;
    const QByteArray sizeCommand = "*SIZE " + name.toUtf8(); // "*": a server without SIZE is asked again below
    const bool askSize = m_options.protocol != Protocol::SFTP;
    if (askSize) {
        postquote = CurlLibrary::slistAppend(postquote, sizeCommand.constData());
        CurlLibrary::easySetopt(c, CURLOPT_POSTQUOTE, postquote);
    }
    m_handle->answers.size.clear();
    const bool ok = perform(urlFor(remote, false));
    std::fclose(file);
    CurlLibrary::easySetopt(c, CURLOPT_POSTQUOTE, nullptr);
    CurlLibrary::slistFreeAll(postquote);
    CurlLibrary::easySetopt(c, CURLOPT_READDATA, nullptr);
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
    if (!ok) {
        forgetFolder(remote.section(u'/', 0, -2));
        return false;
    }
    if (!checkSize)
        return true;
    // Some servers and client versions report success for a store that lost data.
    bool answered = false;
    const qint64 stored = askSize ? m_handle->answers.size.toLongLong(&answered) : -1;
    return checkStoredSize(remote, size, answered, stored);
}

bool TransferClient::upload(const QString &localPath, const QString &dir, const QString &name)
{
    if (!m_handle->curl)
        return false;
    if (storesThroughTemporary(name))
        return storeTemporary(localPath, dir, name) && placeTemporary(localPath, dir, name);
    if (!mayStore(localPath, dir, name))
        return false;
    return store(localPath, joinPath({dir, name}), name, QFileInfo(localPath).size());
}

bool TransferClient::storesThroughTemporary(const QString &name) const
{
    return !m_renameRefused && !m_entryPath.isEmpty() && temporaryNameFor(name).toUtf8().size() <= 250;
}

bool TransferClient::mayStore(const QString &localPath, const QString &dir, const QString &name)
{
    if (refuseFolder(dir))
        return false;
    if (const QString why = refusedNameReason(name); !why.isEmpty()) {
        m_lastError = why + QStringLiteral(" Nothing was sent under it.");
        return false;
    }
    if (!QFileInfo(localPath).isFile()) {
        m_lastError = QStringLiteral("Cannot read the local file %1").arg(localPath);
        return false;
    }
    return true;
}

bool TransferClient::storeTemporary(const QString &localPath, const QString &dir, const QString &name)
{
    if (!m_handle->curl || !mayStore(localPath, dir, name))
        return false;
    const QString temp = temporaryNameFor(name);
    const QString remoteTemp = joinPath({dir, temp});
    if (!store(localPath, remoteTemp, temp, QFileInfo(localPath).size())) {
        removeTemporaries(dir, {remoteTemp});
        return false;
    }
    return true;
}

bool TransferClient::placeTemporary(const QString &localPath, const QString &dir, const QString &name)
{
    return placeStored(localPath, dir, name, QFileInfo(localPath).size(), true);
}

void TransferClient::discardTemporary(const QString &dir, const QString &name)
{
    removeTemporaries(dir, {joinPath({dir, temporaryNameFor(name)})});
}

bool TransferClient::placeStored(const QString &localPath, const QString &dir, const QString &name, qint64 size,
                                 bool nameMayExist)
{
    CURL *c = m_handle->curl;
    const QString remote = joinPath({dir, name});
    const QString remoteTemp = joinPath({dir, temporaryNameFor(name)});
    const bool sftp = m_options.protocol == Protocol::SFTP;
    const QByteArray from = absoluteRemote(remoteTemp).toUtf8();
    const QByteArray to = absoluteRemote(remote).toUtf8();
    const QList<QByteArray> rename = sftp ? sftpPlacing(dir, name, nameMayExist, false)
                                          : QList<QByteArray>{"RNFR " + from, "RNTO " + to};
    int code = 0;
    m_mayBeLive.clear();
    int requests = m_requests;
    if (runCommands(dir, rename, &code))
        return true;
    if (m_requests == requests)
        return false; // never sent
    // The rename went out and a Cancel cut off its answer: ask the server.
    if (m_cancelled.load())
        return settleCutPlacement(dir, name, size, Cut::Cancel);
    // Only a server that answered "no" is a refusal; without an answer the
    // server may have done the rename: ask it.
    if (code != CURLE_QUOTE_ERROR || (!sftp && m_handle->answers.refusal.isEmpty()))
        return settleCutPlacement(dir, name, size, Cut::LostConnection);
    if (sftp) {
        // The library reports a session lost during a rename as a refused
        // command: only a session that still stands, with the temporary copy
        // still there, refused. Anything else is asked about on a new one.
        const auto refused = [&] {
            const QString error = m_lastError;
            CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, shortAskMs(m_options.connectTimeoutMs));
            const qint64 probe = remoteSize(remoteTemp);
            long connects = 0;
            CurlLibrary::easyGetinfo(c, CURLINFO_NUM_CONNECTS, &connects);
            CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, 0L);
            m_lastError = error;
            return probe == size && connects == 0;
        };
        if (!refused())
            return settleCutPlacement(dir, name, size, m_cancelled.load() ? Cut::Cancel : Cut::LostConnection);
        // A copy an earlier cut-off left aside, or a file that came under
        // the name since the folder was listed: the whole replace once more.
        if (runCommands(dir, sftpPlacing(dir, name, true, true), &code))
            return true;
        if (m_cancelled.load() || code != CURLE_QUOTE_ERROR || !refused())
            return settleCutPlacement(dir, name, size, m_cancelled.load() ? Cut::Cancel : Cut::LostConnection);
        // Refused: the old file goes back under its name.
        const QString error = m_lastError;
        const QByteArray aside = quotedSftpPath(absoluteRemote(joinPath({dir, asideNameFor(name)})));
        runCommands(dir, {"*rename " + aside + ' ' + quotedSftpPath(QString::fromUtf8(to))});
        m_lastError = error;
    }
    // A server that refuses renames gets direct stores from now on.
    m_notices << QStringLiteral("The server refused to rename %1 to %2 (%3); files are stored directly under their "
                                "names from now on.")
                     .arg(remoteTemp, remote, m_lastError);
    m_renameRefused = true;
    runCommands(dir, {sftp ? "*rm " + quotedSftpPath(QString::fromUtf8(from)) : "*DELE " + from});
    return store(localPath, remote, name, size);
}

void TransferClient::forgetFolder(const QString &dir)
{
    // A failed store may mean the folder went: ask for it and its parents again.
    QString level = joinPath({dir});
    while (!level.isEmpty()) {
        m_madeFolders.remove(level);
        level = level.section(u'/', 0, -2);
    }
}

bool TransferClient::listFolder(const QString &dir, QHash<QString, qint64> &sizes)
{
    sizes.clear();
    if (refuseFolder(dir))
        return false;
    CURL *c = m_handle->curl;
    if (!c || m_options.protocol != Protocol::SFTP)
        return false;
    QByteArray body;
    CurlLibrary::easySetopt(c, CURLOPT_UPLOAD, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_DIRLISTONLY, 0L);
    CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, &collectTransferBytes);
    CurlLibrary::easySetopt(c, CURLOPT_WRITEDATA, &body);
    const bool ok = perform(urlFor(dir, true));
    CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, &discard);
    CurlLibrary::easySetopt(c, CURLOPT_WRITEDATA, nullptr);
    CurlLibrary::easySetopt(c, CURLOPT_NOBODY, 1L);
    if (!ok)
        return false;
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        QString name;
        qint64 size = -1;
        if (parseListingLine(line, name, size))
            sizes.insert(name, size);
    }
    return true;
}

int TransferClient::uploadFiles(const QString &dir, const QList<FileToSend> &files, const std::function<void(int)> &placed)
{
    const int count = int(files.size());
    auto oneByOne = [&](int from) {
        for (int i = from; i < count; ++i) {
            if (!upload(files[i].localPath, dir, files[i].name))
                return i;
            if (placed)
                placed(i);
        }
        return count;
    };
    if (m_options.protocol != Protocol::SFTP || m_renameRefused)
        return oneByOne(0);
    if (refuseFolder(dir) || connect() != Stage::Connected)
        return 0;
    if (m_entryPath.isEmpty())
        return oneByOne(0);
    createDirectory(dir); // a failure shows on the first store
    // Every file under its temporary name, up to the first that fails.
    QList<qint64> sizes;
    QString failure;
    for (int i = 0; i < count; ++i) {
        const FileToSend &f = files[i];
        if (const QString why = refusedNameReason(f.name); !why.isEmpty()) {
            failure = why + QStringLiteral(" Nothing was sent under it.");
            break;
        }
        const QFileInfo info(f.localPath);
        if (!info.isFile()) {
            failure = QStringLiteral("Cannot read the local file %1").arg(f.localPath);
            break;
        }
        const QString temp = temporaryNameFor(f.name);
        if (temp.toUtf8().size() > 250)
            break; // stored under its own name by upload() below
        if (!store(f.localPath, joinPath({dir, temp}), temp, info.size(), false)) {
            failure = m_lastError;
            removeTemporaries(dir, {joinPath({dir, temp})});
            break;
        }
        sizes << info.size();
    }
    // One listing checks the stored sizes and shows which names stand
    // already; then each file goes under its name.
    const int stored = int(sizes.size());
    int done = 0;
    if (stored > 0 && !m_cancelled.load()) {
        QHash<QString, qint64> listed;
        const bool haveListing = listFolder(dir, listed);
        for (; done < stored; ++done) {
            const FileToSend &f = files[done];
            const QString temp = temporaryNameFor(f.name);
            const QString remoteTemp = joinPath({dir, temp});
            // A size the listing does not confirm is asked for on its own.
            if (listed.value(temp, -1) != sizes[done] && !checkStoredSize(remoteTemp, sizes[done], false, -1)) {
                failure = m_lastError;
                break;
            }
            // A copy an earlier cut-off left aside goes once the new file stands.
            const bool mayExist = !haveListing || listed.contains(f.name) || listed.contains(asideNameFor(f.name));
            if (!placeStored(f.localPath, dir, f.name, sizes[done], mayExist)) {
                failure = m_lastError;
                break;
            }
            if (placed)
                placed(done);
            if (m_renameRefused) {
                // The rest were stored under temporary names: store them directly.
                ++done;
                QList<QByteArray> removeTemps;
                for (int i = done; i < stored; ++i)
                    removeTemps << "*rm " + quotedSftpPath(absoluteRemote(joinPath({dir, temporaryNameFor(files[i].name)})));
                if (!removeTemps.isEmpty())
                    runCommands(dir, removeTemps);
                return oneByOne(done);
            }
        }
    }
    if (done < stored) {
        // Stored under temporary names but not placed: none is left behind.
        QStringList temps;
        for (int i = done; i < stored; ++i)
            temps << joinPath({dir, temporaryNameFor(files[i].name)});
        removeTemporaries(dir, temps);
    }
    if (done < stored || !failure.isEmpty() || m_cancelled.load()) {
        m_lastError = m_cancelled.load() ? QStringLiteral("Cancelled") : failure;
        return done;
    }
    // A name too long for a temporary one goes the direct way.
    return oneByOne(done);
}

void TransferClient::disconnect()
{
    if (m_handle->curl) {
        CurlLibrary::easyCleanup(m_handle->curl);
        if (m_handle->multi)
            CurlLibrary::multiCleanup(m_handle->multi);
        m_handle->curl = CurlLibrary::easyInit();
        m_handle->multi = CurlLibrary::multiInit();
        setCommonOptions();
    }
    m_connected = false;
    m_madeFolders.clear();
}
