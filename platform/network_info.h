#pragma once

#include <QList>
#include <QString>

struct NetworkInterfaceAddress
{
    QString interfaceName;
    QString ipv4Address;
};

class NetworkInfo
{
public:
    virtual ~NetworkInfo() = default;

    // Empty when the machine has no wireless IPv4 address.
    virtual QString wifiIpv4Address() const = 0;
    virtual QList<NetworkInterfaceAddress> interfaces() const = 0;
};
