/* A desktop session manager for tests: it speaks XSMP to the clients that
 * join it, as a logout does. It prints its address, then one line for each
 * thing a client says; it reads commands from its standard input:
 *   logout   asks every client to save, with leave to interact, for a shutdown
 *   resume   tells every client that the shutdown was cancelled
 *   die      tells every client that the session ends, as a logout's last word
 * Lines out: "address ADDRESS", "registered", "interact-request",
 * "interact-done cancel=N", "save-done success=N", "closed".
 */
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#define MAX_CLIENTS 8
// A connection beyond this number is closed right after its handshake.
#define MAX_FDS 32

static SmsConn clients[MAX_CLIENTS];
static int clientCount;

// Flushed at once, because output to a pipe is block-buffered and the reader would otherwise wait
// for a line already printed.
static void say(const char *line)
{
    printf("%s\n", line);
    fflush(stdout);
}

// Answers with a fresh ID whatever previous ID the client names, or with a fixed one if none can
// be generated. Both strings are freed here, the new ID only after the reply has used it.
static Status registerClient(SmsConn conn, SmPointer data, char *previousId)
{
    char *id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id ? id : (char *)"test-client");
    free(id);
    free(previousId);
    say("registered");
    return 1;
}

// Leave is given at once, without queueing, so two clients may interact at the same time.
static void interactRequest(SmsConn conn, SmPointer data, int dialogType)
{
    say("interact-request");
    SmsInteract(conn);
}

// A cancel is only reported. The other clients hear of it when the test sends "resume".
static void interactDone(SmsConn conn, SmPointer data, Bool cancelShutdown)
{
    char line[64];
    snprintf(line, sizeof line, "interact-done cancel=%d", cancelShutdown ? 1 : 0);
    say(line);
}

// A client's own request for a save is ignored. The callback must still exist, since the mask in
// newClient lists it.
static void saveYourselfRequest(SmsConn conn, SmPointer data, int saveType, Bool shutdown, int interactStyle, Bool fast,
                                Bool global)
{
}

// Granted at once, without waiting for other clients to finish their first phase.
static void saveYourselfPhase2Request(SmsConn conn, SmPointer data)
{
    SmsSaveYourselfPhase2(conn);
}

// Nothing is sent back here: the client stays in the shutdown until the test writes "resume" or
// "die".
static void saveYourselfDone(SmsConn conn, SmPointer data, Bool success)
{
    char line[64];
    snprintf(line, sizeof line, "save-done success=%d", success ? 1 : 0);
    say(line);
}

// Fills the gap with the last entry, so the order of clients is not kept. An unknown connection
// changes nothing.
static void forget(SmsConn conn)
{
    for (int i = 0; i < clientCount; ++i) {
        if (clients[i] == conn) {
            clients[i] = clients[--clientCount];
            break;
        }
    }
}

/* The connection a client closed, shut once its message is processed. */
static IceConn closing;

// Runs inside IceProcessMessages, so the ICE connection is only noted here and the main loop
// closes it afterwards. It has to be fetched before SmsCleanUp frees conn. Removing conn from the
// list keeps shut() from cleaning it up a second time.
static void closeConnection(SmsConn conn, SmPointer data, int count, char **reasons)
{
    closing = SmsGetIceConnection(conn);
    SmFreeReasons(count, reasons);
    forget(conn);
    SmsCleanUp(conn);
}

// The callback owns what it is given: the properties are freed one by one, then the array that
// held them. Nothing is stored.
static void setProperties(SmsConn conn, SmPointer data, int count, SmProp **props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    free(props);
}

static void deleteProperties(SmsConn conn, SmPointer data, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

// Reports no properties, in keeping with setProperties, which discards them.
static void getProperties(SmsConn conn, SmPointer data)
{
    SmsReturnProperties(conn, 0, NULL);
}

// SMlib calls this when a client opens the session protocol. Returning 0 refuses the client, with
// the reason passed back as an allocated string. The callbacks and the mask have to agree: a
// handler added to one belongs in the other as well.
static Status newClient(SmsConn conn, SmPointer managerData, unsigned long *mask, SmsCallbacks *callbacks,
                        char **failureReason)
{
    if (clientCount == MAX_CLIENTS) {
        *failureReason = strdup("too many clients");
        return 0;
    }
    clients[clientCount++] = conn;
    memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    return 1;
}

/* Clients through the local socket need no authentication; others are
 * refused. */
static Bool anyHost(char *hostName)
{
    // The lengths 6 and 5 cover the prefixes with their slash, so "tcp/host" is refused. A null
    // name is refused before any comparison.
    return hostName && (strncmp(hostName, "local/", 6) == 0 || strncmp(hostName, "unix/", 5) == 0);
}

/* A client that went away, with a word or without. */
static void shut(IceConn ice)
{
    // Finds an entry only if the client vanished without closing its session; closeConnection has
    // already removed the others. The clean-up comes before IceCloseConnection because it still
    // needs the ICE connection.
    for (int i = 0; i < clientCount; ++i) {
        if (SmsGetIceConnection(clients[i]) == ice) {
            SmsCleanUp(clients[i]);
            clients[i] = clients[--clientCount];
            break;
        }
    }
    // Without this, closing would first negotiate with the other side, which may no longer be
    // there to answer.
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    say("closed");
}

int main(void)
{
    char error[256];
    if (!SmsInitialize("test", "1.0", newClient, NULL, anyHost, sizeof error, error)) {
        fprintf(stderr, "cannot start: %s\n", error);
        return 1;
    }
    int listenCount = 0;
    IceListenObj *listeners = NULL;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error) || listenCount == 0) {
        fprintf(stderr, "cannot listen: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    /* Only the local socket is named to the clients. */
    for (int i = 0; i < listenCount; ++i) {
        // The sockets are already listening, so a client may connect as soon as it reads the
        // address. The string is allocated for the caller, hence the free below.
        char *id = IceGetListenConnectionString(listeners[i]);
        if (id && strncmp(id, "local/", 6) == 0) {
            printf("address %s\n", id);
            fflush(stdout);
        }
        free(id);
    }

    IceConn connections[MAX_FDS];
    int connectionCount = 0;
    char command[256];
    size_t commandLength = 0;
    for (;;) {
        // Slot 0 is standard input, then come the listeners, then the connections. The loops below
        // find their entries by these offsets, so the order must stay the same in both places.
        struct pollfd fds[MAX_FDS * 2 + 1];
        int n = 0;
        fds[n].fd = 0;
        fds[n++].events = POLLIN;
        for (int i = 0; i < listenCount; ++i) {
            fds[n].fd = IceGetListenConnectionNumber(listeners[i]);
            fds[n++].events = POLLIN;
        }
        for (int i = 0; i < connectionCount; ++i) {
            fds[n].fd = IceConnectionNumber(connections[i]);
            fds[n++].events = POLLIN;
        }
        if (poll(fds, n, -1) < 0)
            return 1;
        // A closed pipe may report only POLLHUP. The read then returns 0 and the program ends, so
        // it does not outlive the test that holds its input.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char c;
            // One byte is read for each poll. A buffered read could take in several commands and
            // leave poll waiting with some of them unseen.
            const ssize_t got = read(0, &c, 1);
            if (got <= 0)
                return 0;
            // At most 255 characters are kept, which leaves room for the final zero; the rest of a
            // longer line is dropped.
            if (c != '\n' && commandLength + 1 < sizeof command) {
                command[commandLength++] = c;
            } else if (c == '\n') {
                command[commandLength] = 0;
                commandLength = 0;
                // Goes to each client on the list, and an unknown command does nothing. Even "die"
                // leaves the list alone: an entry goes when its client closes or its connection
                // breaks.
                for (int i = 0; i < clientCount; ++i) {
                    if (strcmp(command, "logout") == 0)
                        SmsSaveYourself(clients[i], SmSaveBoth, True, SmInteractStyleAny, False);
                    else if (strcmp(command, "resume") == 0)
                        SmsShutdownCancelled(clients[i]);
                    else if (strcmp(command, "die") == 0)
                        SmsDie(clients[i]);
                }
            }
        }
        for (int i = 0; i < listenCount; ++i) {
            if (!(fds[1 + i].revents & POLLIN))
                continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (!ice || status != IceAcceptSuccess)
                continue;
            IceConnectStatus state;
            // Runs the handshake to its end before anything else is served. After an I/O error the
            // state is still pending, so the connection is closed below instead of being kept.
            while ((state = IceConnectionStatus(ice)) == IceConnectPending) {
                if (IceProcessMessages(ice, NULL, NULL) == IceProcessMessagesIOError)
                    break;
            }
            if (state == IceConnectAccepted && connectionCount < MAX_FDS)
                connections[connectionCount++] = ice;
            else
                IceCloseConnection(ice);
        }
        for (int i = 0; i < connectionCount; ++i) {
            if (!(fds[1 + listenCount + i].revents & (POLLIN | POLLHUP)))
                continue;
            IceConn ice = connections[i];
            closing = NULL;
            if (IceProcessMessages(ice, NULL, NULL) == IceProcessMessagesIOError || closing == ice) {
                shut(ice);
                // The last connection moves into this slot and no longer matches its place in fds,
                // so the loop stops here. Input still waiting elsewhere is reported by the next
                // poll.
                connections[i] = connections[--connectionCount];
                break;
            }
        }
    }
}
