/*
 * Supplies the current local date and time straight from Qt's wall clock.
 */
#pragma once

#include "platform/clock.h"

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
