#include "library/LanAddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <iterator>

namespace korva {

namespace {

bool IsPrivate(const QHostAddress& a) {
    return a.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           a.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
           a.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
}

// Bridges of containers and virtual machines, tunnels of VPNs: on Linux most of them report as Ethernet.
bool VirtualByName(const QString& name) {
    static const char* const prefixes[] = {"docker", "br-", "virbr", "veth", "vmnet", "vboxnet", "tun",   "tap",
                                           "wg",     "zt",  "lxc",   "lxd",  "cni",   "flannel", "podman"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&name](const char* p) { return name.startsWith(QLatin1String(p)); });
}

} // namespace

QStringList RankLanAddresses(const std::vector<InterfaceAddress>& candidates) {
    struct Ranked {
        int rank;
        std::size_t order;
        QString address;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QHostAddress a(candidates[i].address);
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback() ||
            a.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16) || a == QHostAddress::AnyIPv4 ||
            a.isMulticast() || a.isBroadcast()) {
            continue;
        }
        const int rank = (candidates[i].virtualInterface ? 2 : 0) + (IsPrivate(a) ? 0 : 1);
        ranked.push_back({rank, i, a.toString()});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) { return x.rank < y.rank; });
    QStringList addresses;
    for (const Ranked& r : ranked) {
        if (!addresses.contains(r.address)) {
            addresses << r.address;
        }
    }
    return addresses;
}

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
        for (const QNetworkAddressEntry& entry : i.addressEntries()) {
            candidates.push_back({entry.ip().toString(), virtualInterface});
        }
    }
    return RankLanAddresses(candidates);
}

bool IsOwnAddress(const QString& host) {
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        bare = bare.mid(1, bare.size() - 2);
    }
    const QHostAddress wanted(bare);
    if (wanted.isNull()) {
        return false;
    }
    if (wanted.isLoopback()) {
        return true;
    }
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&wanted](const QHostAddress& a) { return a.isEqual(wanted); });
}

} // namespace korva
