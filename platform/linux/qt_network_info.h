#pragma once

#include "platform/network_info.h"

// The machine's interfaces and their IPv4 addresses as Qt's network layer lists them.
class QtNetworkInfo : public NetworkInfo
{
public:
    // The first IPv4 address of a wireless interface that is up and running.
    QString wifiIpv4Address() const override;
    QList<NetworkInterfaceAddress> interfaces() const override;
};
