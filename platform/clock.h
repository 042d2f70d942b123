#pragma once

#include <QDateTime>

// Wall-clock time, behind a seam so tests can pin it.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
};
