/*
 * Replaces the global operator new and operator delete so that every block freed through the C++
 * allocator is scanned for a marker text before it is released. Each data row sends one account
 * request through AccountService to a local UserServer, with the marker as the secret: a password,
 * a code or an id token. The row then waits for the reply. It fails if any block freed meanwhile
 * still contained the marker.
 */
#include "core/account/account_service.h"
#include "edition.h"
#include "user_server.h"

#include <QTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <new>

// Every block the C++ runtime frees is read for the probe first: a request body's texts go
// through std::string, and a copy that is freed unwiped leaves the secret in free memory.
namespace {

// The marker passed as the secret; sizeof minus one leaves out the terminating NUL, so memmem
// searches only the visible characters.
const char kProbe[] = "Pw7-stray-copy-probe-0123456789";
// Set by noteFreed and cleared just before each request, so only blocks freed during that request
// count.
bool g_freedWithProbe = false;

void noteFreed(void* block)
{
    // malloc_usable_size covers the whole usable block, which can be larger than was requested, so
    // a copy left in the slack bytes is found too.
    if (block != nullptr && memmem(block, malloc_usable_size(block), kProbe, sizeof kProbe - 1) != nullptr)
        g_freedWithProbe = true;
}

} // namespace

void* operator new(std::size_t size)
{
    // A zero-size request gets one byte so that each call returns a distinct non-null pointer, as
    // operator new must.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    noteFreed(block);
    std::free(block);
}

// The sized form forwards to the unsized one, so blocks freed through either path are scanned.
void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

using Request = std::function<void(const QString& probe, std::function<void()> answered)>;
Q_DECLARE_METATYPE(Request)

class TestAccountRequestMemory : public QObject
{
    Q_OBJECT

private slots:
    void noUnwipedCopyOfTheSecretIsFreed_data()
    {
        QTest::addColumn<Request>("request");
        const QString email = QStringLiteral("a@example.com");
        QTest::newRow("login") << Request([email](const QString& probe, auto answered) {
            AccountService::login(email, probe, std::nullopt,
                                  AccountService::Reply<UserLoginResult>(nullptr, [answered](auto) { answered(); }));
        });
        QTest::newRow("login with a code") << Request([email](const QString& probe, auto answered) {
            AccountService::login(email, std::nullopt, probe,
                                  AccountService::Reply<UserLoginResult>(nullptr, [answered](auto) { answered(); }));
        });
        QTest::newRow("registration") << Request([email](const QString& probe, auto answered) {
            // The marker fills both password fields, so a stray copy of either one is detected.
            AccountService::registerUser(email, probe, probe, QStringLiteral("123456"),
                                         AccountService::Reply<bool>(nullptr, [answered](auto) { answered(); }));
        });
        QTest::newRow("provider sign-in") << Request([](const QString& probe, auto answered) {
            AccountService::validateWithServer(
                probe, QStringLiteral("code"), LoginPlatform::google,
                AccountService::ProviderReply(nullptr, [answered](auto) { answered(); }));
        });
    }

    void noUnwipedCopyOfTheSecretIsFreed()
    {
        QFETCH(Request, request);
        UserServer server;
        useEdition(QStringLiteral("account"), server.baseUrl());
        server.answer(R"({"data":true,"status":200,"message":"ok"})");
        bool done = false;
        g_freedWithProbe = false;

        // The request must complete through its reply callback; QTRY_VERIFY runs the event loop
        // until done is set.
        request(QString::fromLatin1(kProbe), [&done] { done = true; });
        QTRY_VERIFY(done);

        QVERIFY(!g_freedWithProbe);
    }
};

QTEST_GUILESS_MAIN(TestAccountRequestMemory)
#include "test_account_request_memory.moc"
