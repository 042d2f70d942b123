#include "method_channel.h"

#include <QCborMap>
#include <QTest>
#include <optional>

class TestMethodChannel : public QObject
{
    Q_OBJECT

private:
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
        app.invokeMethod(QStringLiteral("ping"), arguments, {nullptr, [&](MethodResult) { answeredAtOnce = true; }});
        QVERIFY(!answeredAtOnce);

        const MethodResult result = call(app, QStringLiteral("ping"), arguments);
        QVERIFY(result.isSuccess());
        QCOMPARE(result.value().toMap().value(QStringLiteral("method")).toString(), QStringLiteral("ping"));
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
        QCOMPARE(call(app, QStringLiteral("other"), {}).kind(), MethodResult::Kind::NotImplemented);
    }

    void aChannelWithoutHandlerIsNotImplemented()
    {
        MethodChannel app(QStringLiteral("test/nobody"));
        QCOMPARE(call(app, QStringLiteral("anything"), {}).kind(), MethodResult::Kind::NotImplemented);

        {
            MethodChannel host(QStringLiteral("test/nobody"));
            host.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
        }
        QCOMPARE(call(app, QStringLiteral("anything"), {}).kind(), MethodResult::Kind::NotImplemented);
    }

    void anAnswerIsDroppedWhenItsContextIsGone()
    {
        MethodChannel host(QStringLiteral("test/context"));
        host.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
        MethodChannel app(QStringLiteral("test/context"));
        auto* context = new QObject;
        bool answered = false;
        app.invokeMethod(QStringLiteral("x"), {}, {context, [&answered](MethodResult) { answered = true; }});
        delete context;
        QTest::qWait(20);
        QVERIFY(!answered);
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "test_method_channel.moc"
