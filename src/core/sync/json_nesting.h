#pragma once

#include <QByteArrayView>

// Whether JSON text opens more than `limit` arrays and objects inside one another. A scan of the
// bytes, cheap even for a large body, so that text from the network that nests without end is
// refused before anything parses it.
bool jsonNestsDeeperThan(QByteArrayView text, int limit);
