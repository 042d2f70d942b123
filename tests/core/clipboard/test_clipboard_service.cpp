#include "core/clipboard/clipboard_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/settings/settings_storage.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QElapsedTimer>
#include <QtTest>

namespace test_clipboard_service {

using namespace std::chrono_literals;

constexpr auto kDelay = 200ms;

// A clipboard that refuses writes while told to, for the failure paths.
class FailingClipboard : public FakeClipboard
{
public:
    void setText(const QString& text, bool secret) override
    {
        if (failing)
            throw PlatformError("clipboard unavailable (test)");
        FakeClipboard::setText(text, secret);
    }

    bool failing = false;
};

// Tracks every text the clipboard received, to see the wipe's overwrite.
class RecordingClipboard : public FakeClipboard
{
public:
    void setText(const QString& text, bool secret) override
    {
        history.append(text);
        FakeClipboard::setText(text, secret);
    }

    QStringList history;
};

SecretBuffer bytesOf(const QByteArray& bytes)
{
    return SecretBuffer(QByteArrayView(bytes));
}

void storeAutoClear(bool autoClear)
{
    const SettingsVO defaults = SettingsVO::defaults();
    SettingsStorage::save(
        defaults.copyWith({.privacy = defaults.privacy().copyWith({.autoClearClipboard = autoClear})}));
}

bool isAllZero(const SecretBuffer& buffer)
{
    return std::all_of(buffer.data(), buffer.data() + buffer.size(), [](char byte) { return byte == 0; });
}

class TestClipboardService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ClipboardService::setWipeDelay(kDelay); }

    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        m_clipboard = new RecordingClipboard;
        Platform::setClipboard(std::unique_ptr<Clipboard>(m_clipboard));
    }

    void cleanup()
    {
        // A wipe must not outlive the clipboard it would write to.
        ClipboardService::flushPendingWipe();
        m_platform.reset();
    }

    void copiesAreMarkedSecret()
    {
        ClipboardService::copySecret(QStringLiteral("s3cret"));
        QCOMPARE(m_clipboard->text(), QStringLiteral("s3cret"));
        QVERIFY(m_clipboard->lastWasSecret());
    }

    void armsTheWipeByKindAndSetting_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("autoClear");
        QTest::addColumn<bool>("armed");

        QTest::newRow("password, auto-clear on") << QStringLiteral("copySecret") << true << true;
        QTest::newRow("password, auto-clear off") << QStringLiteral("copySecret") << false << false;
        QTest::newRow("password bytes, auto-clear on") << QStringLiteral("copyPasswordBytes") << true << true;
        QTest::newRow("password bytes, auto-clear off") << QStringLiteral("copyPasswordBytes") << false << false;
        QTest::newRow("code, auto-clear on") << QStringLiteral("copyPassword") << true << true;
        QTest::newRow("code, auto-clear off") << QStringLiteral("copyPassword") << false << true;
        QTest::newRow("forced copySecret, auto-clear off") << QStringLiteral("copySecret forced") << false << true;
    }

    void armsTheWipeByKindAndSetting()
    {
        QFETCH(QString, operation);
        QFETCH(bool, autoClear);
        storeAutoClear(autoClear);

        // An earlier wipe is pending; whatever the new copy decides replaces it.
        ClipboardService::copyPassword(QStringLiteral("earlier"));
        QVERIFY(ClipboardService::hasPendingWipe());

        const QString secret = QStringLiteral("123456");
        bool armed = false;
        if (operation == QLatin1String("copySecret")) {
            armed = ClipboardService::copySecret(secret);
        } else if (operation == QLatin1String("copySecret forced")) {
            armed = ClipboardService::copySecret(secret, true);
        } else if (operation == QLatin1String("copyPassword")) {
            armed = ClipboardService::copyPassword(secret);
        } else {
            SecretBuffer bytes = bytesOf(secret.toUtf8());
            armed = ClipboardService::copyPasswordBytes(bytes);
        }

        QTEST(armed, "armed");
        QCOMPARE(ClipboardService::hasPendingWipe(), armed);
        QCOMPARE(m_clipboard->text(), secret);
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text().isEmpty(), armed, 5000);
        if (!armed) {
            QTest::qWait(int(kDelay.count()) * 2);
            QCOMPARE(m_clipboard->text(), secret);
        }
    }

    void wipeOverwritesWithRandomTextThenEmpties()
    {
        ClipboardService::copySecret(QStringLiteral("s3cret"));
        QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->text().isEmpty(), 5000);

        QCOMPARE(m_clipboard->history.size(), 3);
        const QString noise = m_clipboard->history.at(1);
        QCOMPARE(noise.size(), 24);
        QCOMPARE(QByteArray::fromBase64(noise.toLatin1()).size(), 16);
        QCOMPARE(m_clipboard->history.at(2), QString());
        QVERIFY(!ClipboardService::hasPendingWipe());
    }

    void wipeLeavesTextTheUserCopiedSince()
    {
        ClipboardService::copySecret(QStringLiteral("s3cret"));
        m_clipboard->FakeClipboard::setText(QStringLiteral("something else"), false);

        ClipboardService::flushPendingWipe();

        QCOMPARE(m_clipboard->text(), QStringLiteral("something else"));
        QVERIFY(!ClipboardService::hasPendingWipe());
    }

    void newCopyRestartsTheWait()
    {
        const QString secret = QStringLiteral("same secret");
        ClipboardService::copySecret(secret);
        QTest::qWait(int(kDelay.count()) / 2);

        QElapsedTimer sinceSecondCopy;
        sinceSecondCopy.start();
        ClipboardService::copySecret(secret);
        QTRY_VERIFY_WITH_TIMEOUT(m_clipboard->text().isEmpty(), 5000);

        // The first wipe would have emptied the clipboard half a delay after the second copy.
        QVERIFY2(sinceSecondCopy.elapsed() >= kDelay.count() * 3 / 4, "the first copy's wipe still ran");
        QCOMPARE(m_clipboard->history.size(), 4);
    }

    void flushRunsThePendingWipeAtOnce()
    {
        ClipboardService::copyPassword(QStringLiteral("654321"));
        ClipboardService::flushPendingWipe();

        QCOMPARE(m_clipboard->text(), QString());
        QVERIFY(!ClipboardService::hasPendingWipe());
        ClipboardService::flushPendingWipe();
        QCOMPARE(m_clipboard->history.size(), 3);
    }

    void unreadableSettingsCountAsOn_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("damaged document") << false;
        QTest::newRow("store unreadable") << true;
    }

    void unreadableSettingsCountAsOn()
    {
        QFETCH(bool, storeFails);
        storeAutoClear(false);
        if (storeFails)
            m_platform->keyValueStore().setFailingReads(true);
        else
            m_platform->keyValueStore().setString(SettingsStorage::currentKey(), QStringLiteral("{not json"));

        QVERIFY(ClipboardService::copySecret(QStringLiteral("s3cret")));
        QVERIFY(ClipboardService::hasPendingWipe());
    }

    void failedWriteCancelsAndArmsNothing()
    {
        auto* failing = new FailingClipboard;
        Platform::setClipboard(std::unique_ptr<Clipboard>(failing));
        ClipboardService::copyPassword(QStringLiteral("earlier"));

        failing->failing = true;
        QVERIFY_THROWS_EXCEPTION(PlatformError, ClipboardService::copySecret(QStringLiteral("s3cret")));
        QVERIFY(!ClipboardService::hasPendingWipe());
    }

    void copyPasswordBytesZeroesItsInputOnEveryPath_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("failClipboard");
        QTest::addColumn<bool>("copied");

        QTest::newRow("copied") << QByteArray("pässword") << false << true;
        QTest::newRow("invalid UTF-8") << QByteArray("pa\xffss") << false << false;
        QTest::newRow("clipboard fails") << QByteArray("password") << true << false;
    }

    void copyPasswordBytesZeroesItsInputOnEveryPath()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, failClipboard);
        QFETCH(bool, copied);
        auto* clipboard = new FailingClipboard;
        Platform::setClipboard(std::unique_ptr<Clipboard>(clipboard));
        ClipboardService::copyPassword(QStringLiteral("earlier"));
        clipboard->failing = failClipboard;

        SecretBuffer password = bytesOf(bytes);
        try {
            ClipboardService::copyPasswordBytes(password);
        } catch (const std::exception&) {
        }

        QCOMPARE(password.size(), bytes.size());
        QVERIFY(isAllZero(password));
        QCOMPARE(clipboard->text() == QString::fromUtf8(bytes), copied);
        if (!copied && !failClipboard) {
            // Bad bytes are refused before anything changes: the earlier copy and its wipe stay.
            QCOMPARE(clipboard->text(), QStringLiteral("earlier"));
            QVERIFY(ClipboardService::hasPendingWipe());
        }
    }

    void bytesAndTextCopiesProtectTheSameSecret()
    {
        SecretBuffer bytes = bytesOf(QStringLiteral(u"pässword").toUtf8());
        ClipboardService::copyPasswordBytes(bytes);
        ClipboardService::flushPendingWipe();
        QCOMPARE(m_clipboard->text(), QString());
    }

private:
    std::unique_ptr<PlatformFixture> m_platform;
    RecordingClipboard* m_clipboard = nullptr;
};

} // namespace test_clipboard_service

QUILLBOX_TEST_MAIN(test_clipboard_service::TestClipboardService)
#include "test_clipboard_service.moc"
