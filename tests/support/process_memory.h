#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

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

// Whether this process can read its own memory through the kernel at all: a sandbox or a hardened
// kernel may refuse it, and then every read above answers empty, which a check that memory holds
// nothing would take as a pass.
inline bool processMemoryIsReadable()
{
    static const char probe[] = "readable";
    return peekProcessMemory(reinterpret_cast<quintptr>(probe), sizeof probe) == QByteArray(probe, sizeof probe);
}

// Skips the running test, saying why, where what stays in memory cannot be read; in a test
// function or in init().
#define SKIP_UNLESS_PROCESS_MEMORY_READABLE()                                                                          \
    do {                                                                                                               \
        if (!processMemoryIsReadable())                                                                                \
            QSKIP("/proc/self/mem cannot be read here, so what stays in memory cannot be checked");                    \
    } while (false)

// Where a string keeps its characters, to be read again once every holder has let go of them.
struct HeldCharacters
{
    quintptr address = 0;
    qsizetype bytes = 0;

    explicit HeldCharacters(const QString& text)
        : address(reinterpret_cast<quintptr>(text.constData())), bytes(text.size() * qsizetype(sizeof(QChar)))
    {
    }

    bool stillHold(const QString& text) const
    {
        const QByteArray wanted(reinterpret_cast<const char*>(text.constData()),
                                text.size() * qsizetype(sizeof(QChar)));
        return peekProcessMemory(address, bytes) == wanted;
    }
};
