/*
 * Finds the IPv4 addresses under which other devices can reach this computer, and tells whether a
 * given host text is one of its own. The interfaces are read through Qt on Windows and through
 * getifaddrs elsewhere; both branches mark each address as virtual or real and hand the list to
 * one shared ranking, so filtering and order are the same on every platform. Addresses are
 * compared as 32-bit numbers in host byte order, which lets a subnet test be a mask and a
 * comparison. The ownership check does not use the ranking, so it also accepts loopback and IPv6.
 */
#include "library/LanAddresses.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#ifdef Q_OS_WIN
#include <QHostAddress>
#include <QNetworkInterface>
#else
#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace korva::library {

namespace {

// An IPv4 address in dotted form as a number (the first octet highest); none for anything else.
std::optional<std::uint32_t> Ipv4(const QString& text) {
    // Empty parts are kept by the split, so "10..0.1" has four parts and fails on the empty one
    // below. An IPv6 text does not give four decimal parts and ends as none too.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || octet > 255 || part.isEmpty() || part.size() > 3) {
            return std::nullopt;
        }
        value = value << 8 | octet;
    }
    return value;
}

bool InSubnet(std::uint32_t address, std::uint32_t network, int bits) {
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (address & mask) == (network & mask);
}

QString DottedText(std::uint32_t a) {
    // The shift binds tighter than the mask, so each octet is moved down first and then cut to
    // eight bits; the top one has nothing above it to cut.
    return QString::number(a >> 24) + QLatin1Char('.') + QString::number(a >> 16 & 0xFF) + QLatin1Char('.') +
           QString::number(a >> 8 & 0xFF) + QLatin1Char('.') + QString::number(a & 0xFF);
}

bool IsPrivate(std::uint32_t a) {
    return InSubnet(a, 0x0A000000, 8) || InSubnet(a, 0xAC100000, 12) || InSubnet(a, 0xC0A80000, 16);
}

// Bridges of containers and virtual machines, tunnels of VPNs: on Linux most of them report as Ethernet.
bool VirtualByName(const QString& name) {
    // Matched from the start of the name and case-sensitively: "br-" takes "br-1a2b" but leaves a
    // bridge called "br0". A match only lowers the rank of an address, it does not remove it.
    static const char* const prefixes[] = {"docker", "br-", "virbr", "veth", "vmnet", "vboxnet", "tun",   "tap",
                                           "wg",     "zt",  "lxc",   "lxd",  "cni",   "flannel", "podman"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&name](const char* p) { return name.startsWith(QLatin1String(p)); });
}

#ifndef Q_OS_WIN
// The kind of link Linux reports for an interface (/sys/class/net/NAME/type, an ARPHRD_ number):
// tunnels and links without hardware are virtual. Elsewhere the names and the point-to-point flag tell.
bool VirtualByLinkType(const QString& name) {
    QFile file(QStringLiteral("/sys/class/net/") + name + QStringLiteral("/type"));
    // Without this file, as on systems that have no /sys, the interface counts as not virtual by
    // this test.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool ok = false;
    const int type = QString::fromLatin1(file.readAll()).trimmed().toInt(&ok);
    // ARPHRD_TUNNEL, ARPHRD_TUNNEL6, ARPHRD_NONE, ARPHRD_VOID
    return ok && (type == 768 || type == 769 || type == 0xFFFE || type == 0xFFFF);
}

// Every address of the interfaces that are up, with the flags of its interface.
template <typename Take> void ForEachInterfaceAddress(Take take) {
    // Calls `take` once for each entry, on the calling thread. The entry belongs to the list freed
    // at the end, so `take` must copy what it wants to keep. If the list cannot be read, `take` is
    // not called at all.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return;
    }
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // An interface may be listed without an address; the callers read the address family
        // without a check of their own and rely on this one.
        if (i->ifa_addr == nullptr || (i->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        take(*i);
    }
    freeifaddrs(list);
}
#endif

} // namespace

QStringList RankLanAddresses(const std::vector<InterfaceAddress>& candidates) {
    struct Ranked {
        int rank;
        std::size_t order;
        QString address;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::optional<std::uint32_t> a = Ipv4(candidates[i].address);
        // Loopback, self-assigned link-local, the any address, multicast and the broadcast address.
        if (!a || InSubnet(*a, 0x7F000000, 8) || InSubnet(*a, 0xA9FE0000, 16) || *a == 0 ||
            InSubnet(*a, 0xE0000000, 4) || *a == 0xFFFFFFFF) {
            continue;
        }
        // Virtual weighs 2 and not private weighs 1, giving 0 to 3: a public address of a real
        // interface (1) still comes before a private one of a virtual interface (2).
        const int rank = (candidates[i].virtualInterface ? 2 : 0) + (IsPrivate(*a) ? 0 : 1);
        ranked.push_back({rank, i, DottedText(*a)});
    }
    // Stable, so addresses of equal rank stay in the order in which the system listed them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) { return x.rank < y.rank; });
    QStringList addresses;
    for (const Ranked& r : ranked) {
        // Done after sorting, so an address found on both a real and a virtual interface keeps its
        // better place. The text was rebuilt from the number, so equal addresses are equal
        // strings.
        if (!addresses.contains(r.address)) {
            addresses << r.address;
        }
    }
    return addresses;
}

#ifdef Q_OS_WIN

QStringList LanAddresses() {
    std::vector<InterfaceAddress> candidates;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const bool virtualInterface = i.type() == QNetworkInterface::Virtual ||
                                      flags.testFlag(QNetworkInterface::IsPointToPoint) || VirtualByName(i.name());
        // IPv6 entries are passed on as well; the ranking drops them because they do not parse as
        // IPv4.
        for (const QNetworkAddressEntry& entry : i.addressEntries()) {
            candidates.push_back({entry.ip().toString(), virtualInterface});
        }
    }
    return RankLanAddresses(candidates);
}

bool IsOwnAddress(const QString& host) {
    // An IPv6 host may come in the brackets used in URLs, "[::1]"; the parser wants it without
    // them.
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        bare = bare.mid(1, bare.size() - 2);
    }
    // Only parses, with no name lookup: a host name such as "localhost" gives a null address and
    // so false.
    const QHostAddress wanted(bare);
    if (wanted.isNull()) {
        return false;
    }
    // Answered before the interfaces are asked, because all of 127/8 is loopback while an
    // interface usually lists just 127.0.0.1.
    if (wanted.isLoopback()) {
        return true;
    }
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&wanted](const QHostAddress& a) { return a.isEqual(wanted); });
}

#else

QStringList LanAddresses() {
    std::vector<InterfaceAddress> candidates;
    ForEachInterfaceAddress([&candidates](const ifaddrs& i) {
        // Interfaces that are down were left out by the walk already. The family test must come
        // before the cast to sockaddr_in below.
        if ((i.ifa_flags & IFF_RUNNING) == 0 || (i.ifa_flags & IFF_LOOPBACK) != 0 || i.ifa_addr->sa_family != AF_INET) {
            return;
        }
        const QString name = QString::fromLocal8Bit(i.ifa_name);
        const bool virtualInterface =
            (i.ifa_flags & IFF_POINTOPOINT) != 0 || VirtualByName(name) || VirtualByLinkType(name);
        const auto* in = reinterpret_cast<const sockaddr_in*>(i.ifa_addr);
        // The socket structure holds the address in network byte order; the number functions here
        // expect the first octet highest.
        candidates.push_back({DottedText(ntohl(in->sin_addr.s_addr)), virtualInterface});
    });
    return RankLanAddresses(candidates);
}

bool IsOwnAddress(const QString& host) {
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        bare = bare.mid(1, bare.size() - 2);
    }
    const QByteArray text = bare.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    // inet_pton returns 1 only for a complete numeric address, so at most one of the two flags is
    // set and only the matching structure is filled.
    const bool isV4 = inet_pton(AF_INET, text.constData(), &v4) == 1;
    const bool isV6 = !isV4 && inet_pton(AF_INET6, text.constData(), &v6) == 1;
    if (!isV4 && !isV6) {
        return false; // a name, not an address
    }
    if ((isV4 && InSubnet(ntohl(v4.s_addr), 0x7F000000, 8)) || (isV6 && IN6_IS_ADDR_LOOPBACK(&v6))) {
        return true;
    }
    bool found = false;
    // The walk cannot be ended early, so a match is kept through the remaining entries. Both sides
    // are in network byte order here and compare without conversion.
    ForEachInterfaceAddress([&](const ifaddrs& i) {
        if (isV4 && i.ifa_addr->sa_family == AF_INET) {
            found = found || reinterpret_cast<const sockaddr_in*>(i.ifa_addr)->sin_addr.s_addr == v4.s_addr;
        } else if (isV6 && i.ifa_addr->sa_family == AF_INET6) {
            found = found || IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6*>(i.ifa_addr)->sin6_addr, &v6);
        }
    });
    return found;
}

#endif

} // namespace korva::library
