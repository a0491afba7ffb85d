#pragma once
// The addresses under which a tablet in the room reaches this computer: the IPv4 addresses of its
// network interfaces that are up, the usual home and office networks first.

#include <QString>
#include <QStringList>

#include <vector>

namespace korva::library {

struct InterfaceAddress {
    QString address;               // IPv4, dotted
    bool virtualInterface = false; // a bridge of virtual machines or containers, a VPN
};

// The addresses a tablet may use, best first: private networks (10/8, 172.16/12, 192.168/16) of real
// interfaces, then other addresses of real interfaces, then those of virtual ones; never loopback or a
// self-assigned link-local address (169.254/16), each address once.
QStringList RankLanAddresses(const std::vector<InterfaceAddress>& candidates);

// RankLanAddresses over this computer's interfaces that are up and running.
QStringList LanAddresses();

// Whether `host` is one of this computer's addresses (loopback included), so that a server here can
// listen on it.
bool IsOwnAddress(const QString& host);

} // namespace korva::library
