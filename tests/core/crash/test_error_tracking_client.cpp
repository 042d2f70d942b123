#include "core/crash/error_tracking_dsn.h"
#include "core/crash/error_tracking_envelope.h"
#include "core/crash/stack_trace.h"
#include "test_program.h"

#include <QTest>
#include <stdexcept>

namespace test_error_tracking_client {

class TestErrorTrackingClient : public QObject
{
    Q_OBJECT

private slots:
    void validDsn_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("publicKey");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("headerDsn");

        QTest::newRow("host and project")
            << QStringLiteral("https://abc123@o1.ingest.example.com/42") << QStringLiteral("abc123")
            << QStringLiteral("https://o1.ingest.example.com/api/42/envelope/")
            << QStringLiteral("https://abc123@o1.ingest.example.com/42");
        QTest::newRow("port") << QStringLiteral("http://abc@127.0.0.1:9000/7") << QStringLiteral("abc")
                              << QStringLiteral("http://127.0.0.1:9000/api/7/envelope/")
                              << QStringLiteral("http://abc@127.0.0.1:9000/7");
        QTest::newRow("path prefix and trailing slash")
            << QStringLiteral(" https://abc@example.com:8443/tracking/sentry/5/ ") << QStringLiteral("abc")
            << QStringLiteral("https://example.com:8443/tracking/sentry/api/5/envelope/")
            << QStringLiteral("https://abc@example.com:8443/tracking/sentry/5");
        QTest::newRow("byte-order mark before")
            << QStringLiteral("\uFEFFhttps://abc@example.com/3") << QStringLiteral("abc")
            << QStringLiteral("https://example.com/api/3/envelope/") << QStringLiteral("https://abc@example.com/3");
        QTest::newRow("old secret key is dropped")
            << QStringLiteral("https://abc:s3cr3t@example.com/3") << QStringLiteral("abc")
            << QStringLiteral("https://example.com/api/3/envelope/") << QStringLiteral("https://abc@example.com/3");
    }

    void validDsn()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, publicKey);
        QFETCH(QString, endpoint);
        QFETCH(QString, headerDsn);

        const ErrorTrackingDsn parsed = ErrorTrackingDsn::parse(dsn);

        QCOMPARE(parsed.publicKey(), publicKey);
        QCOMPARE(parsed.envelopeEndpoint().toString(), endpoint);
        QCOMPARE(parsed.toString(), headerDsn);
    }

    void invalidDsnIsRefused_data()
    {
        QTest::addColumn<QString>("dsn");

        QTest::newRow("missing public key") << QStringLiteral("https://example.com/42");
        QTest::newRow("not a URL") << QStringLiteral("not a dsn");
        QTest::newRow("other scheme") << QStringLiteral("ftp://abc@example.com/42");
        QTest::newRow("no project") << QStringLiteral("https://abc@example.com/");
        QTest::newRow("empty") << QString();
        // Qt writes these out in a form that reads back as other characters, so the address in the
        // envelope header would not be the one configured.
        QTest::newRow("noncharacter in the public key") << QStringLiteral("https://ab\uFDD0c@example.com/42");
        QTest::newRow("last noncharacter in the public key") << QStringLiteral("https://abc\U0010FFFF@example.com/42");
        QTest::newRow("noncharacter in the path") << QStringLiteral("https://abc@example.com/pre\uFFFEfix/42");
        QTest::newRow("noncharacter in the project id") << QStringLiteral("https://abc@example.com/4\uFFFF2");
    }

    void invalidDsnIsRefused()
    {
        QFETCH(QString, dsn);

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ErrorTrackingDsn::parse(dsn));
    }

    void envelopeIsHeaderItemHeaderAndEvent()
    {
        const ErrorTrackingDsn dsn = ErrorTrackingDsn::parse(QStringLiteral("https://abc@example.com/42"));
        const QByteArray event = "{\"event_id\":\"0123456789abcdef0123456789abcdef\",\"message\":\"caf\xc3\xa9\"}";
        const QDateTime sentAt(QDate(2025, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);

        const QByteArray envelope =
            ErrorTrackingEnvelope::build(dsn, QStringLiteral("0123456789abcdef0123456789abcdef"), event, sentAt);

        const QList<QByteArray> lines = envelope.split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(3), QByteArray());
        QCOMPARE(lines.at(0), QByteArray("{\"event_id\":\"0123456789abcdef0123456789abcdef\","
                                         "\"sent_at\":\"2025-03-04T05:06:07.089Z\","
                                         "\"dsn\":\"https://abc@example.com/42\"}"));
        QCOMPARE(lines.at(1), "{\"type\":\"event\",\"length\":" + QByteArray::number(event.size()) +
                                  ",\"content_type\":\"application/json\"}");
        QCOMPARE(lines.at(2), event);
    }

    void stackTraceNamesModulesByBaseNameOnly()
    {
        const std::vector<ErrorTrackingStackFrame> frames = StackTrace::capture();

        QVERIFY(frames.size() > 3);
        bool foundQtTestFrame = false;
        for (const ErrorTrackingStackFrame& frame : frames) {
            QVERIFY2(!frame.module.contains(u'/'), qPrintable(frame.module));
            QVERIFY(frame.instructionAddress != 0);
            foundQtTestFrame = foundQtTestFrame || frame.function.startsWith(QLatin1String("QTest::"));
        }
        QVERIFY2(foundQtTestFrame, "no demangled frame of the test runner");
        QCOMPARE(StackTrace::demangled(typeid(std::runtime_error).name()), QStringLiteral("std::runtime_error"));
    }
};

} // namespace test_error_tracking_client

QUILLBOX_TEST_GUILESS_MAIN(test_error_tracking_client::TestErrorTrackingClient)
#include "test_error_tracking_client.moc"
