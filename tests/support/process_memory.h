#pragma once

#include <QByteArray>
#include <QFile>

// Bytes of this process's memory read through the kernel, which may read freed blocks that the
// program itself may not touch under the sanitizer. The address is taken as a number, so that
// nothing looks like a use of a freed pointer. Empty when they cannot be read.
inline QByteArray peekProcessMemory(quintptr address, qsizetype size)
{
    QFile memory(QStringLiteral("/proc/self/mem"));
    if (!memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !memory.seek(static_cast<qint64>(address)))
        return {};
    return memory.read(size);
}
