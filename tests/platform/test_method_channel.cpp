/*
 * Tests MethodChannel, where one instance (the host) installs a method call handler and another
 * instance opened with the same name (the app) invokes methods on it, getting a MethodResult
 * through a callback tied to a context object. The tests show that the answer is not delivered
 * inside invokeMethod but later from the event loop, that Success, Error and NotImplemented are
 * told apart, and that a name with no live handler answers NotImplemented. They also check that
 * MethodResult::decode and MethodCall::decode refuse each malformed byte string listed, and that a
 * callback whose context was deleted is never run.
 */
#include "platform/method_channel.h"
#include "test_program.h"

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <optional>

// Lets QTest data columns hold a MethodResult, as wellFormedAnswersDecodeAsSent_data needs.
Q_DECLARE_METATYPE(MethodResult)

namespace test_method_channel {

class TestMethodChannel : public QObject
{
    Q_OBJECT

private:
    // Turns the callback-based invokeMethod into a blocking call: qWaitFor spins the event loop
    // (five seconds by default) until the callback has stored an answer. On timeout it warns and
    // returns a made-up Error with code "timeout", so a test comparing kinds fails instead of
    // hanging.
    static MethodResult call(const MethodChannel& caller, const QString& method, const QCborValue& arguments,
                             QObject* context = nullptr)
    {
        std::optional<MethodResult> answer;
        caller.invokeMethod(method, arguments, {context, [&answer](MethodResult result) { answer = result; }});
        if (!QTest::qWaitFor([&answer] { return answer.has_value(); }))
            qWarning("method call was never answered");
        return answer.value_or(MethodResult::error(QStringLiteral("timeout"), QStringLiteral("no answer")));
    }

private slots:
    void answersArriveLaterWithAnOwnedCopyOfTheValues()
    {
        MethodChannel host(QStringLiteral("test/echo"));
        QCborValue received;
        host.setMethodCallHandler([&received](const MethodCall& methodCall) {
            received = methodCall.arguments;
            QCborMap answer;
            answer.insert(QStringLiteral("method"), methodCall.method);
            return MethodResult::success(answer);
        });
        MethodChannel app(QStringLiteral("test/echo"));
        QCborMap arguments;
        arguments.insert(QStringLiteral("setEnabledValue"), true);

        bool answeredAtOnce = false;
        // This callback is not run before invokeMethod returns, which the next line checks; it
        // runs later, while call below spins the event loop.
        app.invokeMethod(QStringLiteral("ping"), arguments, {nullptr, [&](MethodResult) { answeredAtOnce = true; }});
        QVERIFY(!answeredAtOnce);

        const MethodResult result = call(app, QStringLiteral("ping"), arguments);
        QVERIFY(result.isSuccess());
        QCOMPARE(result.value().toMap().value(QStringLiteral("method")).toString(), QStringLiteral("ping"));
        // The handler stored the arguments it was given, so this shows the map sent by the app
        // arrived intact at the host.
        QCOMPARE(received.toMap().value(QStringLiteral("setEnabledValue")).toBool(), true);
    }

    void errorsAndNotImplementedAreDistinctAnswers()
    {
        MethodChannel host(QStringLiteral("test/answers"));
        host.setMethodCallHandler([](const MethodCall& methodCall) {
            if (methodCall.method == QStringLiteral("fail"))
                return MethodResult::error(QStringLiteral("io"), QStringLiteral("disk full"));
            return MethodResult::notImplemented();
        });
        MethodChannel app(QStringLiteral("test/answers"));

        const MethodResult failure = call(app, QStringLiteral("fail"), {});
        QCOMPARE(failure.kind(), MethodResult::Kind::Error);
        QCOMPARE(failure.errorCode(), QStringLiteral("io"));
        QCOMPARE(failure.errorMessage(), QStringLiteral("disk full"));
        // Any method other than "fail" gets NotImplemented from the handler itself, a kind
        // distinct from Error.
        QCOMPARE(call(app, QStringLiteral("other"), {}).kind(), MethodResult::Kind::NotImplemented);
    }

    void aChannelWithoutHandlerIsNotImplemented()
    {
        MethodChannel app(QStringLiteral("test/nobody"));
        // No host exists yet on this name, and the answer is NotImplemented rather than a timeout.
        QCOMPARE(call(app, QStringLiteral("anything"), {}).kind(), MethodResult::Kind::NotImplemented);

        {
            // The host lives only inside this block; once it is destroyed its handler no longer
            // answers, and the name is back to NotImplemented.
            MethodChannel host(QStringLiteral("test/nobody"));
            host.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
        }
        QCOMPARE(call(app, QStringLiteral("anything"), {}).kind(), MethodResult::Kind::NotImplemented);
    }

    void malformedAnswersAreMalformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // Builds an otherwise plausible answer map, so each row differs from a usable one only in
        // the value under "kind".
        const auto withKind = [](const QCborValue& kind) {
            QCborMap map;
            map.insert(QStringLiteral("kind"), kind);
            map.insert(QStringLiteral("value"), QStringLiteral("unused"));
            return QCborValue(map).toCbor();
        };
        QCborMap value;
        value.insert(QStringLiteral("path"), QStringLiteral("/home/ada/.config/autostart/quillbox.desktop"));
        const QByteArray whole = MethodResult::success(value).encode();
        QTest::newRow("truncated inside the value") << whole.first(whole.size() - 12);
        QTest::newRow("truncated after a key") << QByteArray("\xA1\x64kind", 6);
        // A complete, valid answer followed by one extra zero byte is still refused: the whole
        // input has to be consumed.
        QTest::newRow("trailing bytes") << whole + QByteArray("\x00", 1);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a map") << QCborValue(QCborArray{0, 1}).toCbor();
        QTest::newRow("kind is NaN") << withKind(qQNaN());
        QTest::newRow("kind is infinite") << withKind(qInf());
        QTest::newRow("kind is a fraction") << withKind(0.5);
        // Even a floating-point number with no fractional part is refused, as is the text "0"
        // below; only the encoding checked by decode is accepted for kind.
        QTest::newRow("kind is a whole floating-point number") << withKind(1.0);
        QTest::newRow("kind is a text") << withKind(QStringLiteral("0"));
        QTest::newRow("kind missing") << withKind(QCborValue());
        QTest::newRow("unknown kind") << withKind(7);
    }

    void malformedAnswersAreMalformed()
    {
        QFETCH(QByteArray, bytes);

        // Each bad input gives an ordinary Error with code "malformed" rather than an exception,
        // so a caller handles it like any other failed call.
        const MethodResult result = MethodResult::decode(bytes);
        QCOMPARE(result.kind(), MethodResult::Kind::Error);
        QCOMPARE(result.errorCode(), QStringLiteral("malformed"));
    }

    void wellFormedAnswersDecodeAsSent_data()
    {
        QTest::addColumn<MethodResult>("sent");
        QTest::newRow("success") << MethodResult::success(QCborArray{1, QStringLiteral("two")});
        QTest::newRow("error") << MethodResult::error(QStringLiteral("io"), QStringLiteral("disk full"));
        QTest::newRow("not implemented") << MethodResult::notImplemented();
    }

    void wellFormedAnswersDecodeAsSent()
    {
        QFETCH(MethodResult, sent);

        // An encode then decode round trip keeps kind, value, error code and error message, for
        // all three kinds.
        const MethodResult received = MethodResult::decode(sent.encode());
        QCOMPARE(received.kind(), sent.kind());
        QCOMPARE(received.value(), sent.value());
        QCOMPARE(received.errorCode(), sent.errorCode());
        QCOMPARE(received.errorMessage(), sent.errorMessage());
    }

    void malformedCallsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QCborMap arguments;
        arguments.insert(QStringLiteral("setEnabledValue"), true);
        const QByteArray whole = MethodCall{QStringLiteral("setEnabled"), arguments}.encode();
        QCborMap numberedMethod;
        numberedMethod.insert(QStringLiteral("method"), qQNaN());
        QTest::newRow("truncated") << whole.first(whole.size() - 3);
        // Two valid calls back to back are refused as a whole rather than decoded as the first
        // one.
        QTest::newRow("trailing bytes") << whole + whole;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a map") << QCborValue(QStringLiteral("setEnabled")).toCbor();
        // The method field holds a NaN number instead of a text.
        QTest::newRow("method is not a text") << QCborValue(numberedMethod).toCbor();
    }

    void malformedCallsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        // decode yields a value that tests false on refusal, leaving no partly decoded call.
        QVERIFY(!MethodCall::decode(bytes));
    }

    void anAnswerIsDroppedWhenItsContextIsGone()
    {
        MethodChannel host(QStringLiteral("test/context"));
        host.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
        MethodChannel app(QStringLiteral("test/context"));
        // The context is deleted before the event loop runs, so the answer has nowhere to go;
        // qWait gives it 20 ms to arrive and the callback must still not have run.
        auto* context = new QObject;
        bool answered = false;
        app.invokeMethod(QStringLiteral("x"), {}, {context, [&answered](MethodResult) { answered = true; }});
        delete context;
        QTest::qWait(20);
        QVERIFY(!answered);
    }
};

} // namespace test_method_channel

QUILLBOX_TEST_GUILESS_MAIN(test_method_channel::TestMethodChannel)
#include "test_method_channel.moc"
