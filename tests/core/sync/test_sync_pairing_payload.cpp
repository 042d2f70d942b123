/*
 * Checks SyncPairingPayload's JSON wire form in both directions, the SyncResult helpers,
 * syncMethodText, and the fixed answers that BluetoothSyncService gives here. The local-network
 * form carries t, h and p, and the bluetooth form carries t and m. Reading is lenient about an odd
 * port and an unknown method, but refuses a missing or empty token or host, a wrongly typed field,
 * and control characters. answerOf turns a reply-callback call into a plain returned SyncResult.
 */
#include "core/sync/bluetooth_sync_service.h"
#include "core/sync/device_sync_service.h"
#include "core/sync/sync_pairing_payload.h"
#include "pairing_payload_of.h"
#include "test_program.h"

#include <QTest>

namespace test_sync_pairing_payload {

using Payload = std::optional<SyncPairingPayload>;

} // namespace test_sync_pairing_payload

// Lets an optional payload be a QTest data column, so a row can expect "no payload".
Q_DECLARE_METATYPE(test_sync_pairing_payload::Payload)

namespace test_sync_pairing_payload {

namespace {

// Without a method, payloadOf builds the local-network form.
SyncPairingPayload localNetwork(const char* token, const char* host, int port)
{
    return payloadOf(token, host, port);
}

// No host and no port; the method "bluetooth" alone makes the bluetooth form.
SyncPairingPayload bluetooth(const char* token)
{
    return payloadOf(token, nullptr, std::nullopt, "bluetooth");
}

// The seed succeeded(9, 9, 9) is returned unchanged if the reply never comes back before call
// returns, so a missing reply fails the tests that expect a failure.
SyncResult answerOf(const std::function<void(AsyncReply<SyncResult>)>& call)
{
    SyncResult answer = SyncResult::succeeded(9, 9, 9);
    // answer is captured by reference, so the result is kept only when call replies synchronously.
    call(AsyncReply<SyncResult>(nullptr, [&answer](SyncResult result) { answer = result; }));
    return answer;
}

} // namespace

class TestSyncPairingPayload : public QObject
{
    Q_OBJECT

private slots:
    void writesTheWireForm_data()
    {
        QTest::addColumn<SyncPairingPayload>("payload");
        QTest::addColumn<QString>("json");
        QTest::newRow("local network") << localNetwork("ab12cd", "192.168.1.20", 45892)
                                       << R"({"t":"ab12cd","h":"192.168.1.20","p":45892})";
        // A missing host is written as "" and a missing port as 0.
        QTest::newRow("no host, no port")
            << payloadOf("ab12cd", nullptr, std::nullopt) << R"({"t":"ab12cd","h":"","p":0})";
        // Any method other than "bluetooth" writes the local-network form with no "m".
        QTest::newRow("another method is local network")
            << payloadOf("ab12cd", "10.0.0.2", 1, "wifi") << R"({"t":"ab12cd","h":"10.0.0.2","p":1})";
        QTest::newRow("bluetooth") << bluetooth("zz99zz") << R"({"t":"zz99zz","m":"bluetooth"})";
        // The bluetooth form leaves out host and port even when the payload has them.
        QTest::newRow("bluetooth with address")
            << payloadOf("zz99zz", "10.0.0.2", 7, "bluetooth") << R"({"t":"zz99zz","m":"bluetooth"})";
        // A quotation mark inside a value is written escaped as \".
        QTest::newRow("text is escaped") << localNetwork("a\"b", "h", 2) << "{\"t\":\"a\\\"b\",\"h\":\"h\",\"p\":2}";
    }

    void writesTheWireForm()
    {
        QFETCH(SyncPairingPayload, payload);
        QFETCH(QString, json);
        QCOMPARE(payload.toJsonString(), json);
    }

    void roundTrips()
    {
        // The bluetooth payload is checked too, as its reading must restore the method that
        // writing keeps in "m".
        for (const SyncPairingPayload& payload : {localNetwork("ab12cd", "192.168.1.20", 45892), bluetooth("x")}) {
            const Payload read = SyncPairingPayload::fromJsonString(payload.toJsonString());
            QVERIFY(read);
            QCOMPARE(*read, payload);
            QCOMPARE(read->isBluetooth(), payload.isBluetooth());
        }
    }

    void readsTheWireForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<Payload>("expected");
        const Payload none;
        QTest::newRow("local network") << R"({"t":"tok","h":"10.0.0.5","p":45892})"
                                       << Payload(localNetwork("tok", "10.0.0.5", 45892));
        // Member order does not matter and unknown members, even arrays, are skipped.
        QTest::newRow("members in another order, others ignored")
            << R"({"x":[1],"p":1,"h":"10.0.0.5","t":"tok"})" << Payload(localNetwork("tok", "10.0.0.5", 1));
        // A port given as digit text is read as that number.
        QTest::newRow("port as text") << R"({"t":"tok","h":"h","p":"45892"})"
                                      << Payload(localNetwork("tok", "h", 45892));
        // Any port that is not an integral JSON number or digit text reads as 0, even 45892.0, and
        // the payload is still accepted.
        QTest::newRow("port with a zero fraction")
            << R"({"t":"tok","h":"h","p":45892.0})" << Payload(localNetwork("tok", "h", 0));
        QTest::newRow("port with a fraction")
            << R"({"t":"tok","h":"h","p":45892.5})" << Payload(localNetwork("tok", "h", 0));
        QTest::newRow("port not a number")
            << R"({"t":"tok","h":"h","p":"abc"})" << Payload(localNetwork("tok", "h", 0));
        QTest::newRow("port a boolean") << R"({"t":"tok","h":"h","p":true})" << Payload(localNetwork("tok", "h", 0));
        // 99999999999 does not fit an int, so it reads as 0.
        QTest::newRow("port beyond an integer")
            << R"({"t":"tok","h":"h","p":99999999999})" << Payload(localNetwork("tok", "h", 0));
        // A negative port is kept as it stands.
        QTest::newRow("negative port") << R"({"t":"tok","h":"h","p":-1})" << Payload(localNetwork("tok", "h", -1));
        // In the bluetooth form h and p are not checked, so a numeric "h" does no harm.
        QTest::newRow("bluetooth ignores h and p")
            << R"({"t":"tok","m":"bluetooth","h":5})" << Payload(bluetooth("tok"));
        // An unknown or null method falls back to local network, but a numeric method is refused.
        QTest::newRow("other method reads as local network")
            << R"({"t":"tok","m":"nfc","h":"h","p":3})" << Payload(localNetwork("tok", "h", 3));
        QTest::newRow("null method") << R"({"t":"tok","m":null,"h":"h","p":3})" << Payload(localNetwork("tok", "h", 3));
        // Only these reject: a token that is not a non-empty string, a port that is missing or
        // null, or a local-network host that is not a non-empty string.
        QTest::newRow("empty token") << R"({"t":"","h":"h","p":1})" << none;
        QTest::newRow("no token") << R"({"h":"h","p":1})" << none;
        QTest::newRow("null token") << R"({"t":null,"h":"h","p":1})" << none;
        QTest::newRow("token a number") << R"({"t":5,"h":"h","p":1})" << none;
        QTest::newRow("method a number") << R"({"t":"tok","m":1,"h":"h","p":1})" << none;
        QTest::newRow("no port") << R"({"t":"tok","h":"h"})" << none;
        QTest::newRow("null port") << R"({"t":"tok","h":"h","p":null})" << none;
        QTest::newRow("empty host") << R"({"t":"tok","h":"","p":1})" << none;
        QTest::newRow("no host") << R"({"t":"tok","p":1})" << none;
        QTest::newRow("host a number") << R"({"t":"tok","h":1,"p":1})" << none;
        // Both go into the head of a request, where a line break starts a header of the sender's choosing.
        QTest::newRow("line break in the token") << R"({"t":"tok\r\nX-Evil: 1","h":"h","p":1})" << none;
        QTest::newRow("line feed in the host") << R"({"t":"tok","h":"10.0.0.5\nX","p":1})" << none;
        // Not just line breaks: tab, DEL and NUL are refused too, in the token and the host alike.
        QTest::newRow("tab in the token") << R"({"t":"to\tk","h":"h","p":1})" << none;
        QTest::newRow("delete in the host") << R"({"t":"tok","h":"h\u007f","p":1})" << none;
        QTest::newRow("NUL in the bluetooth token") << R"({"t":"t\u0000k","m":"bluetooth"})" << none;
        QTest::newRow("array") << R"([{"t":"tok","h":"h","p":1}])" << none;
        QTest::newRow("not JSON") << "t=tok" << none;
        QTest::newRow("empty text") << "" << none;
        // A complete object followed by NUL and more text is refused, not cut short at the NUL.
        QTest::newRow("NUL after the object")
            << QStringLiteral(R"({"t":"tok","m":"bluetooth"})") + QChar(u'\0') + u'x' << none;
        // One object holding 257 nested arrays goes past 256 levels, so the text is refused even
        // though it is valid JSON.
        QTest::newRow("nested deeper than 256")
            << QStringLiteral(R"({"t":"tok","m":"bluetooth","x":)") + QString(257, u'[') + QString(257, u']') + u'}'
            << none;
    }

    void readsTheWireForm()
    {
        QFETCH(QString, json);
        QFETCH(Payload, expected);
        QCOMPARE(SyncPairingPayload::fromJsonString(json), expected);
    }

    void aFailureCarriesOnlyItsMessage()
    {
        const SyncResult result = SyncResult::failure(QStringLiteral("broken"));
        QVERIFY(!result.success);
        QCOMPARE(result.categories, 0);
        QCOMPARE(result.entries, 0);
        QCOMPARE(result.payloadChars, 0);
        QCOMPARE(result.message, std::optional<QString>(QStringLiteral("broken")));
    }

    // chars are divided by 1024 with halves rounded up: 511 is just under half a kilobyte and
    // gives 0, 512 is exactly half and gives 1, 1535 gives 1, 1536 gives 2.
    void payloadKilobytesRoundHalvesUp_data()
    {
        QTest::addColumn<qsizetype>("chars");
        QTest::addColumn<qsizetype>("kilobytes");
        QTest::newRow("511") << qsizetype(511) << qsizetype(0);
        QTest::newRow("512") << qsizetype(512) << qsizetype(1);
        QTest::newRow("1536") << qsizetype(1536) << qsizetype(2);
        QTest::newRow("1535") << qsizetype(1535) << qsizetype(1);
    }

    void payloadKilobytesRoundHalvesUp()
    {
        QFETCH(qsizetype, chars);
        QFETCH(qsizetype, kilobytes);
        QCOMPARE(SyncResult::succeeded(1, 1, chars).payloadKilobytes(), kilobytes);
    }

    void methodsHaveTheirTextForm()
    {
        QCOMPARE(syncMethodText(SyncMethod::localNetwork), QStringLiteral("SyncMethod.localNetwork"));
        QCOMPARE(syncMethodText(SyncMethod::bluetooth), QStringLiteral("SyncMethod.bluetooth"));
    }

    // Both rows fail; the message tells a bluetooth payload apart from one of another method.
    void bluetoothAnswersItsFixedTexts_data()
    {
        QTest::addColumn<SyncPairingPayload>("payload");
        QTest::addColumn<QString>("message");
        QTest::newRow("bluetooth payload")
            << bluetooth("tok")
            << "Bluetooth sync with QR pairing is available on Android. Please use Local Ethernet on this device.";
        QTest::newRow("local-network payload")
            << localNetwork("tok", "10.0.0.1", 1) << "Invalid Bluetooth pairing payload";
    }

    void bluetoothAnswersItsFixedTexts()
    {
        QFETCH(SyncPairingPayload, payload);
        QFETCH(QString, message);
        BluetoothSyncService service;
        const SyncResult result = answerOf([&](AsyncReply<SyncResult> reply) {
            service.syncWithPairing(payload, SecretBuffer(QByteArrayView("123456")), reply);
        });
        QVERIFY(!result.success);
        QCOMPARE(result.message, std::optional<QString>(message));
    }

    void bluetoothNeverReceives()
    {
        BluetoothSyncService service;
        // Here the service reports itself unsupported, refuses to advertise with a fixed message,
        // and has no payload to show.
        QVERIFY(!service.isSupported());
        QCOMPARE(service.startAdvertising([](const SyncResult&) {}),
                 std::optional<QString>(QStringLiteral(
                     "Bluetooth is not supported (e.g. on simulator). Use Local Ethernet sync instead.")));
        QCOMPARE(service.currentPayload(), std::nullopt);
        const auto deviceAnswer = [&](const QString& token) {
            return answerOf([&](AsyncReply<SyncResult> reply) {
                       service.syncWithDevice({QStringLiteral("n"), QStringLiteral("d"), token}, reply);
                   })
                .message;
        };
        QCOMPARE(deviceAnswer(QStringLiteral("tok")),
                 std::optional<QString>(
                     QStringLiteral("Bluetooth sync is available on Android. Use Local Ethernet on this device.")));
        // An empty token is checked before anything else and gets its own message.
        QCOMPARE(deviceAnswer(QString()), std::optional<QString>(QStringLiteral("Device token not available")));
    }
};

} // namespace test_sync_pairing_payload

QUILLBOX_TEST_GUILESS_MAIN(test_sync_pairing_payload::TestSyncPairingPayload)
#include "test_sync_pairing_payload.moc"
