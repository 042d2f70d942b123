/*
 * Tests MobileUuidService, DeviceInfoService and DeviceCardVO against the fixture's secure store,
 * clock and device information. The identifier is read from the secure store under
 * mobile_app_uuid. When it is missing or empty, a new one is derived from the trimmed system GUID,
 * so the same machine gets the same value back, or is made random when no GUID is available;
 * either way it is written to the store. The value is cached for the process, so every case begins
 * by clearing that cache. ScriptedDeviceInfo replaces the fixture's device to count GUID queries
 * and to make queries throw. Further cases cover how the platform label falls back, the current
 * device card, and reading and writing a card as JSON.
 */
#include "build_settings.h"
#include "core/device/device_card_vo.h"
#include "core/device/device_info_service.h"
#include "core/device/mobile_uuid_service.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QRegularExpression>
#include <QTest>

namespace test_device_identity {

namespace {

// Secure-store key holding the identifier as UTF-8 text.
const QString kUuidKey = QStringLiteral("mobile_app_uuid");
// uuid5(NAMESPACE_DNS, "com.quillbox.app:0f8fad5b-d9cb-469f-a165-70867728950e"), computed apart from Qt.
const QString kUuidOfFakeMachine = QStringLiteral("5506774b-8f94-52ba-8610-468c3c001199");
// A random version-4 UUID in lower case: the first digit of the third group is 4 and the first of
// the fourth group is one of 8, 9, a or b.
const QRegularExpression
    kRandomUuidForm(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// A device whose system queries are counted and can be made to fail.
struct ScriptedDeviceInfo : FakeDeviceInfo
{
    // When true, every query throws PlatformError instead of answering.
    bool failing = false;
    // Mutable because systemGuid is const; the count shows whether a cached or stored identifier
    // needed the GUID at all.
    mutable int guidQueries = 0;

    QString modelName() const override { return answer(model); }
    QString computerName() const override { return answer(computer); }
    QString systemGuid() const override
    {
        ++guidQueries;
        return answer(guid);
    }

private:
    QString answer(const QString& value) const
    {
        if (failing)
            throw PlatformError("no system information (test)");
        return value;
    }
};

// Hands a new device to Platform and keeps a reference to it, so the case can script it after
// ownership has moved.
ScriptedDeviceInfo& installScriptedDevice()
{
    auto device = std::make_unique<ScriptedDeviceInfo>();
    ScriptedDeviceInfo& installed = *device;
    Platform::setDeviceInfo(std::move(device));
    return installed;
}

// nullopt when nothing is stored under the key; otherwise the stored bytes decoded as UTF-8.
std::optional<QString> storedUuid(PlatformFixture& platform)
{
    const auto bytes = platform.secureStore().read(kUuidKey);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

} // namespace

class TestDeviceIdentity : public QObject
{
    Q_OBJECT

private slots:
    // The identifier is cached for the process; every test starts as a new process would.
    void init() { MobileUuidService::clearCache(); }

    void storedUuidIsGivenAndThenCached()
    {
        PlatformFixture platform;
        ScriptedDeviceInfo& device = installScriptedDevice();
        const QString stored = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
        platform.secureStore().write(kUuidKey, stored.toUtf8());

        QCOMPARE(MobileUuidService::getUuid(), stored);
        // Reads are counted after the first call, so the second call is shown to read nothing and
        // query no GUID, being served from the cache.
        const int reads = platform.secureStore().readCount();
        QCOMPARE(MobileUuidService::getUuid(), stored);

        QCOMPARE(platform.secureStore().readCount(), reads);
        QCOMPARE(device.guidQueries, 0);
    }

    void newUuidDerivesFromTheTrimmedSystemGuid_data()
    {
        QTest::addColumn<QString>("guid");
        // Surrounding whitespace and a leading byte-order mark are both stripped, so each row
        // derives the same identifier as the bare GUID.
        QTest::newRow("spaces around") << QStringLiteral("  0f8fad5b-d9cb-469f-a165-70867728950e\n");
        QTest::newRow("byte-order mark before") << QStringLiteral("\uFEFF0f8fad5b-d9cb-469f-a165-70867728950e");
    }

    void newUuidDerivesFromTheTrimmedSystemGuid()
    {
        QFETCH(QString, guid);
        PlatformFixture platform;
        // The fixture's own device is kept and only its GUID is changed.
        platform.deviceInfo().guid = guid;

        // ensureInitialized alone stores the derived identifier, before any getUuid.
        MobileUuidService::ensureInitialized();

        QCOMPARE(storedUuid(platform), kUuidOfFakeMachine);
        QCOMPARE(MobileUuidService::getUuid(), kUuidOfFakeMachine);
    }

    void sameMachineGetsItsUuidBackAfterItsDataIsGone()
    {
        PlatformFixture platform;
        const QString first = MobileUuidService::getUuid();
        // Removing the stored value and clearing the cache leaves only the GUID to go on, and it
        // yields the same identifier again.
        platform.secureStore().remove(kUuidKey);
        MobileUuidService::clearCache();

        QCOMPARE(MobileUuidService::getUuid(), first);
        QCOMPARE(first, kUuidOfFakeMachine);
    }

    void emptyStoredValueIsReplaced()
    {
        PlatformFixture platform;
        // An empty stored value counts as missing: it is replaced with the derived identifier and
        // written back.
        platform.secureStore().write(kUuidKey, QByteArray());

        QCOMPARE(MobileUuidService::getUuid(), kUuidOfFakeMachine);
        QCOMPARE(storedUuid(platform), kUuidOfFakeMachine);
    }

    void withoutSystemGuidTheUuidIsRandom_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("queryFails");

        // Empty and blank GUIDs and a throwing query all end in a random identifier.
        QTest::newRow("empty guid") << QString() << false;
        QTest::newRow("blank guid") << QStringLiteral(" \t ") << false;
        QTest::newRow("guid query fails") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << true;
    }

    void withoutSystemGuidTheUuidIsRandom()
    {
        QFETCH(QString, guid);
        QFETCH(bool, queryFails);
        PlatformFixture platform;
        ScriptedDeviceInfo& device = installScriptedDevice();
        device.guid = guid;
        device.failing = queryFails;

        const QString uuid = MobileUuidService::getUuid();

        QVERIFY2(kRandomUuidForm.match(uuid).hasMatch(), qPrintable(uuid));
        QCOMPARE(storedUuid(platform), uuid);
        // After the cache is cleared the random value is read back from the store rather than made
        // afresh.
        MobileUuidService::clearCache();
        QCOMPARE(MobileUuidService::getUuid(), uuid);
    }

    void unreadableStoredUuidIsNeverReplaced()
    {
        PlatformFixture platform;
        const QString stored = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
        platform.secureStore().write(kUuidKey, stored.toUtf8());
        const int writes = platform.secureStore().writeCount();
        platform.secureStore().setFailingReads(true);

        // A failing read throws from both calls and writes nothing, so the stored identifier is
        // never overwritten.
        QVERIFY_THROWS_EXCEPTION(PlatformError, MobileUuidService::ensureInitialized());
        QVERIFY_THROWS_EXCEPTION(PlatformError, MobileUuidService::getUuid());

        QCOMPARE(platform.secureStore().writeCount(), writes);
        platform.secureStore().setFailingReads(false);
        QCOMPARE(MobileUuidService::getUuid(), stored);
    }

    void failedWriteCachesNothing()
    {
        PlatformFixture platform;
        // The identifier cannot be stored, so getUuid throws and the derived value is not cached.
        platform.secureStore().setFailingWrites(true);

        QVERIFY_THROWS_EXCEPTION(PlatformError, MobileUuidService::getUuid());

        platform.secureStore().setFailingWrites(false);
        const int reads = platform.secureStore().readCount();
        QCOMPARE(MobileUuidService::getUuid(), kUuidOfFakeMachine);
        // Exactly one more read shows the next call went to the store again instead of a cache.
        QCOMPARE(platform.secureStore().readCount(), reads + 1);
        QCOMPARE(storedUuid(platform), kUuidOfFakeMachine);
    }

    void platformLabel_data()
    {
        const QString fallback = QString::fromUtf8(BuildSettings::kDeviceLabelFallback);
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<bool>("queryFails");
        QTest::addColumn<QString>("label");

        // The model name is trimmed; a blank model or one of only a byte-order mark falls back to
        // the trimmed computer name; if both are blank the build fallback is used, and if the
        // query throws the fallback is given upper-cased.
        QTest::newRow("model name, trimmed") << QStringLiteral("  ThinkPad X1 Carbon ") << QStringLiteral("host")
                                             << false << QStringLiteral("ThinkPad X1 Carbon");
        QTest::newRow("blank model name")
            << QStringLiteral(" ") << QStringLiteral(" test-host") << false << QStringLiteral("test-host");
        QTest::newRow("nothing known") << QString() << QStringLiteral("\n") << false << fallback;
        QTest::newRow("byte-order mark before the model name")
            << QStringLiteral("\uFEFFThinkPad X1 Carbon") << QStringLiteral("host") << false
            << QStringLiteral("ThinkPad X1 Carbon");
        QTest::newRow("model name of a byte-order mark only")
            << QStringLiteral("\uFEFF") << QStringLiteral("test-host") << false << QStringLiteral("test-host");
        QTest::newRow("query fails") << QStringLiteral("ThinkPad") << QStringLiteral("host") << true
                                     << fallback.toUpper();
    }

    void platformLabel()
    {
        QFETCH(QString, model);
        QFETCH(QString, computer);
        QFETCH(bool, queryFails);
        QFETCH(QString, label);
        PlatformFixture platform;
        ScriptedDeviceInfo& device = installScriptedDevice();
        device.model = model;
        device.computer = computer;
        device.failing = queryFails;

        QCOMPARE(DeviceInfoService::resolvePlatformLabel(), label);
    }

    void currentDeviceCard()
    {
        PlatformFixture platform;
        // The fake clock fixes the activity time; 9:05:07 and 42 ms are written as 09:05:07.042.
        platform.clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 42)));

        const DeviceCardVO card = DeviceInfoService::getCurrentDeviceCard();

        // Keys come out in the order platform, lastActivityDate, currentDevice, deviceUuid, with
        // the platform taken from the fixture's model name.
        QCOMPARE(QString::fromStdString(card.toJson().dump()),
                 QStringLiteral(R"({"platform":"ThinkPad X1 Carbon","lastActivityDate":"2026-03-01T09:05:07.042",)"
                                R"("currentDevice":true,"deviceUuid":"%1"})")
                     .arg(kUuidOfFakeMachine));
    }

    void currentDeviceCardWithoutReadableUuid()
    {
        PlatformFixture platform;
        platform.secureStore().setFailingReads(true);
        // The store's error text is logged as a warning, and the card is still built, only without
        // an identifier.
        QTest::ignoreMessage(QtWarningMsg, "Error reading the device identifier: keyring is locked (test)");

        const DeviceCardVO card = DeviceInfoService::getCurrentDeviceCard();

        QCOMPARE(card.deviceUuid, std::nullopt);
        QVERIFY(card.currentDevice);
        QCOMPARE(card.platform, QStringLiteral("ThinkPad X1 Carbon"));
    }

    void deviceCardJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("written");

        const QString full = QStringLiteral(R"({"platform":"Mac","lastActivityDate":"2026-03-01T09:05:07.042",)"
                                            R"("currentDevice":false,"deviceUuid":"abc"})");
        QTest::newRow("full card") << full << full;
        // Absent or null fields give an empty platform and false currentDevice, while
        // lastActivityDate and deviceUuid are left out of the output.
        QTest::newRow("without uuid and last activity") << QStringLiteral(R"({"currentDevice":true,"platform":"X"})")
                                                        << QStringLiteral(R"({"platform":"X","currentDevice":true})");
        QTest::newRow("empty object") << QStringLiteral("{}")
                                      << QStringLiteral(R"({"platform":"","currentDevice":false})");
        QTest::newRow("nulls")
            << QStringLiteral(R"({"platform":null,"lastActivityDate":null,"currentDevice":null,"deviceUuid":null})")
            << QStringLiteral(R"({"platform":"","currentDevice":false})");

        // An empty "written" marks a card that must be refused.
        QTest::newRow("currentDevice as text")
            << QStringLiteral(R"({"platform":"X","currentDevice":"true"})") << QString();
        // A field of the wrong type, or a document that is not an object, must make fromJson throw
        // std::invalid_argument.
        QTest::newRow("platform as number") << QStringLiteral(R"({"platform":5})") << QString();
        QTest::newRow("deviceUuid as number") << QStringLiteral(R"({"platform":"X","deviceUuid":7})") << QString();
        QTest::newRow("not an object") << QStringLiteral(R"(["X"])") << QString();
    }

    void deviceCardJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, written);
        // ordered_json keeps keys in insertion order, so comparing the dumped text also checks the
        // order in which toJson writes them.
        const auto document = nlohmann::ordered_json::parse(json.toStdString());

        if (written.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DeviceCardVO::fromJson(document));
            return;
        }
        QCOMPARE(QString::fromStdString(DeviceCardVO::fromJson(document).toJson().dump()), written);
    }
};

} // namespace test_device_identity

QUILLBOX_TEST_GUILESS_MAIN(test_device_identity::TestDeviceIdentity)
#include "test_device_identity.moc"
