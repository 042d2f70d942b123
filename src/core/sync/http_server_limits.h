#pragma once

#include <QtGlobal>
#include <chrono>

// The bounds that keep a port open to the whole network cheap to hold: what a peer may make the
// server store or wait for.
struct HttpServerLimits
{
    // Request line and headers together.
    qsizetype maxHeadBytes = 16 * 1024;
    // A body that will be refused is read and thrown away up to this size, so that the peer sees
    // the answer instead of a reset; beyond it the connection is closed after the answer.
    qsizetype maxDiscardedBodyBytes = 64 * 1024 * 1024;
    int maxConnections = 64;
    std::chrono::milliseconds headTimeout{10'000};
    std::chrono::milliseconds idleTimeout{30'000};
};
