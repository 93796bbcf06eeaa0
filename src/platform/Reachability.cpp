/*
 * Asks the kernel which local address it would use to reach a public one, then looks for the
 * interface carrying that address. The lookup runs for one address family at a time, IPv4 first
 * and IPv6 only when that gives no name. An interface name is the sole sign of success, and
 * nothing is cached, so a later call sees a changed network.
 */
#include "platform/Reachability.h"
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

namespace {

// Public addresses used only for the route look-up: connect() on a UDP
// socket picks a route and a local address without sending anything.
QString routeFor(int family)
{
    sockaddr_storage target{};
    socklen_t len = 0;
    if (family == AF_INET) {
        auto *a = reinterpret_cast<sockaddr_in *>(&target);
        a->sin_family = AF_INET;
        a->sin_port = htons(53);
        inet_pton(AF_INET, "1.1.1.1", &a->sin_addr);
        len = sizeof(sockaddr_in);
    } else {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&target);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(53);
        inet_pton(AF_INET6, "2606:4700:4700::1111", &a->sin6_addr);
        len = sizeof(sockaddr_in6);
    }
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return {};
    QString found;
    sockaddr_storage local{};
    socklen_t localLen = sizeof(local);
    // Without a route connect() fails, and the name stays empty; with one, getsockname() reads
    // back the source address the kernel chose.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&target), len) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) == 0) {
        ifaddrs *list = nullptr;
        if (::getifaddrs(&list) == 0) {
            for (ifaddrs *i = list; i && found.isEmpty(); i = i->ifa_next) {
                // ifa_addr can be null, and the family must match before the casts below are
                // valid.
                if (!i->ifa_addr || i->ifa_addr->sa_family != family)
                    continue;
                // Only the addresses are compared: the local one also holds a port, which the
                // interface's entry lacks.
                bool same = false;
                if (family == AF_INET)
                    same = reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr.s_addr
                        == reinterpret_cast<sockaddr_in *>(&local)->sin_addr.s_addr;
                else
                    same = std::memcmp(&reinterpret_cast<sockaddr_in6 *>(i->ifa_addr)->sin6_addr,
                                       &reinterpret_cast<sockaddr_in6 *>(&local)->sin6_addr, sizeof(in6_addr)) == 0;
                const unsigned flags = i->ifa_flags;
                if (same && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
                    found = QString::fromLocal8Bit(i->ifa_name);
            }
            ::freeifaddrs(list);
        }
    }
    ::close(fd);
    return found;
}

} // namespace

QString Reachability::routeInterface()
{
    const QString v4 = routeFor(AF_INET);
    return v4.isEmpty() ? routeFor(AF_INET6) : v4;
}

bool Reachability::isInternetConnection(int timeoutMs)
{
    Q_UNUSED(timeoutMs); // the routing query never waits on the network
    return !routeInterface().isEmpty();
}
