#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every harness shares: the input as Qt sees it, a quiet process, and a broken promise that
// stops the run the way a crash does, so the fuzzer keeps the input that broke it.
namespace FuzzSupport {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The bytes as text the way a file or a peer's body becomes text here: UTF-8, with what is not
// UTF-8 replaced.
inline QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// An application object for the code that needs one (timers, sockets), and no log output: the
// readers log what they refuse, which would only slow the run.
inline void quietApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

[[noreturn]] inline void fail(const char* promise)
{
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

inline void require(bool holds, const char* promise)
{
    if (!holds)
        fail(promise);
}

} // namespace FuzzSupport
