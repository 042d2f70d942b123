#pragma once

#include <QString>

class NetworkInfo;

// The IPv4 address a peer on the local network reaches this device at: the Wi-Fi address, else the
// first IPv4 address that is not a loopback one, in the order the system lists its interfaces,
// else "0.0.0.0", which no peer can reach. Never fails.
QString localIpv4Address(const NetworkInfo& network);
