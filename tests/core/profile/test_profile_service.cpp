/*
 * Tests the static helpers of ProfileService and the JSON round trip of PageViewVO, with no server
 * involved. usageOf reads a vault document, which maps category names to lists of entries. It
 * counts entries and categories, picks the newest updatedTime and sizes storage in KiB of UTF-8. A
 * part of the wrong type zeroes every figure. loadUsageFromPrefs applies usageOf to the
 * vault_categories value kept in the fixture's store. PageViewVO::fromJson throws
 * std::invalid_argument on wrongly typed parts, and toJson writes the fields back in a fixed
 * order.
 */
#include "core/profile/page_view_vo.h"
#include "core/profile/profile_service.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QTest>

namespace test_profile_service {

class TestProfileService : public QObject
{
    Q_OBJECT

private slots:
    void countsTheVault_data()
    {
        QTest::addColumn<QString>("vault");
        QTest::addColumn<int>("passwords");
        QTest::addColumn<int>("categories");
        QTest::addColumn<QString>("lastActivity");
        QTest::addColumn<bool>("zero");

        // An empty object is still valid: storage is its two bytes, and the counts are zero.
        QTest::newRow("empty document") << "{}" << 0 << 0 << "" << false;
        // A null category still counts as a category, but it holds no entries.
        QTest::newRow("null category") << R"({"A":null,"B":[{"title":"x"}]})" << 1 << 2 << "" << false;
        // One wrongly typed category zeroes every figure, including the entries of the valid
        // category A.
        QTest::newRow("text category makes it all zero")
            << R"({"A":[{"title":"x"}],"B":"oops"})" << 0 << 0 << "" << true;
        QTest::newRow("entry that is not an object") << R"({"A":[1]})" << 0 << 0 << "" << true;
        QTest::newRow("updatedTime of another type") << R"({"A":[{"updatedTime":5}]})" << 0 << 0 << "" << true;
        QTest::newRow("not an object") << "[]" << 0 << 0 << "" << true;
        QTest::newRow("not JSON") << "{oops" << 0 << 0 << "" << true;
        // A has two entries and B has three, giving 5: an unparseable, missing or null updatedTime
        // still counts the entry, and only parseable times compete for the newest.
        QTest::newRow("newest wins, unparseable and missing still count")
            << R"({"A":[{"updatedTime":"2024-05-01T10:00:00.000"},{"updatedTime":"soon"}],)"
               R"("B":[{"title":"t"},{"updatedTime":"2024-05-02T09:30:00.000"},{"updatedTime":null}]})"
            << 5 << 2 << "2024-05-02T09:30:00.000" << false;
        // An offset time is converted to UTC and written with milliseconds and a Z, so 09:30+02:00
        // becomes 07:30Z.
        QTest::newRow("zoned times are written in UTC") << R"({"A":[{"updatedTime":"2024-05-02T09:30:00+02:00"}]})" << 1
                                                        << 1 << "2024-05-02T07:30:00.000Z" << false;
        // Both entries are the same instant, and the first one wins; it is written in the
        // normalised UTC form.
        QTest::newRow("equal instants keep the first")
            << R"({"A":[{"updatedTime":"2024-05-02T07:30:00Z"},{"updatedTime":"2024-05-02T09:30:00+02:00"}]})" << 2 << 1
            << "2024-05-02T07:30:00.000Z" << false;
    }

    void countsTheVault()
    {
        QFETCH(QString, vault);
        QFETCH(int, passwords);
        QFETCH(int, categories);
        QFETCH(QString, lastActivity);
        QFETCH(bool, zero);

        const UsageCardVO usage = ProfileService::usageOf(vault);

        QCOMPARE(usage.totalPasswords, passwords);
        QCOMPARE(usage.totalCategories, categories);
        QCOMPARE(usage.lastActivityDate.value_or(QString()), lastActivity);
        // Storage is the document's UTF-8 byte count divided by 1024, unless the row expects every
        // figure zeroed.
        QCOMPARE(usage.storageUsed, zero ? 0.0 : vault.toUtf8().size() / 1024.0);
    }

    void measuresStorageInUtf8Bytes()
    {
        const UsageCardVO ascii = ProfileService::usageOf(QStringLiteral(R"({"A":[{"title":"ab"}]})"));
        const UsageCardVO wide = ProfileService::usageOf(QStringLiteral(R"({"A":[{"title":"äß"}]})"));
        // "ä" and "ß" take two UTF-8 bytes each where "a" and "b" take one, so the wide document
        // is two bytes larger.
        QCOMPARE((wide.storageUsed - ascii.storageUsed) * 1024, 2.0);
    }

    void readsTheStoredVault()
    {
        PlatformFixture platform;
        // Without a vault_categories entry the usage equals a default-constructed UsageCardVO.
        QCOMPARE(ProfileService::loadUsageFromPrefs(), UsageCardVO{});
        platform.keyValueStore().setString(QStringLiteral("vault_categories"), QStringLiteral("{}"));
        // The stored "{}" is two bytes, so storage is 2/1024 KiB.
        QCOMPARE(ProfileService::loadUsageFromPrefs().storageUsed, 2 / 1024.0);
    }

    void readsAndWritesThePageView_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("written");

        // totalPasswords 3.9 is written back as 3, the unknown "extra" key is dropped, and the key
        // order is kept.
        QTest::newRow("full") << QByteArray(
                                     R"({"account":{"email":"a@b.c","createDate":"2024-01-02T00:00:00.000"},)"
                                     R"("usage":{"totalPasswords":3.9,"totalCategories":2,"storageUsed":1.5},)"
                                     R"("connectedDevices":[{"platform":"Box","currentDevice":true}],"extra":1})")
                              << true
                              << QByteArray(R"({"account":{"email":"a@b.c","createDate":"2024-01-02T00:00:00.000"},)"
                                            R"("usage":{"totalPasswords":3,"totalCategories":2,"storageUsed":1.5},)"
                                            R"("connectedDevices":[{"platform":"Box","currentDevice":true}]})");
        // Absent or null parts are written with defaults: an empty email with no createDate, zero
        // usage and an empty device list.
        QTest::newRow("parts absent") << QByteArray(R"({"usage":null})") << true
                                      << QByteArray(R"({"account":{"email":""},"usage":{"totalPasswords":0,)"
                                                    R"("totalCategories":0,"storageUsed":0.0},"connectedDevices":[]})");
        QTest::newRow("storage as text") << QByteArray(R"({"usage":{"storageUsed":"12"}})") << false << QByteArray();
        QTest::newRow("devices not a list") << QByteArray(R"({"connectedDevices":{}})") << false << QByteArray();
        QTest::newRow("usage not an object") << QByteArray(R"({"usage":[]})") << false << QByteArray();
    }

    void readsAndWritesThePageView()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QByteArray, written);
        // A wrongly typed part is expected to throw std::invalid_argument; any other exception
        // type fails the test.
        try {
            const PageViewVO view = PageViewVO::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
            QVERIFY(readable);
            QCOMPARE(QByteArray::fromStdString(view.toJson().dump()), written);
        } catch (const std::invalid_argument&) {
            QVERIFY(!readable);
        }
    }
};

} // namespace test_profile_service

QUILLBOX_TEST_MAIN(test_profile_service::TestProfileService)
#include "test_profile_service.moc"
