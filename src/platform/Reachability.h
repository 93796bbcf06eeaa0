#pragma once
#include <QString>

// Whether the machine can reach the internet as far as the local network
// set-up tells: a route to a public address (IPv4 or IPv6) exists through an
// interface that is up, running and not loopback. Asks only the kernel's
// routing table (no packet is sent), so it answers at once; no DNS look-up.
class Reachability
{
public:
    // `timeoutMs` bounds the wait; the kernel query answers well inside it.
    static bool isInternetConnection(int timeoutMs = 1500);
    // Same question, as the generator and the helpers ask it.
    static bool isDefaultRouteReachable() { return isInternetConnection(); }
    // Name of the interface of the route found ("eth0"), empty when none.
    static QString routeInterface();
};
