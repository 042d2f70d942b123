/*
 * Tests AccountService against a local UserServer. init gives each test a fresh server and the
 * default timeout. answerOf runs one operation, waits up to 10 s for its reply, then waits 20 ms
 * more so that a second reply can be caught. asFlag reduces login and user-info replies to
 * BaseResponse<bool>, so a single Operation table drives both the request-shape checks and the
 * close-before-answer checks. Other tests cover input refused before sending (status 400),
 * envelope errors reported as status 500 with the operation's wording, timeouts, broken
 * connections, localized messages, the provider login, the ErrorEnum table and envelope writing.
 */
#include "core/account/account_service.h"
#include "core/account/error_enum.h"
#include "edition.h"
#include "running_localizations.h"
#include "test_program.h"
#include "user_server.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace test_account_service {

using namespace Qt::Literals::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// Runs one operation and waits for its single answer.
template <typename T> BaseResponse<T> answerOf(const std::function<void(AccountService::Reply<T>)>& operation)
{
    // received keeps only the last reply, so answers counts every call to reveal a duplicate reply
    // even though received is overwritten.
    std::optional<BaseResponse<T>> received;
    int answers = 0;
    operation(AccountService::Reply<T>(nullptr, [&](BaseResponse<T> response) {
        received = std::move(response);
        ++answers;
    }));
    // qWaitFor keeps the event loop running for up to 10000 ms. qFatal aborts the whole test run
    // instead of failing one row.
    if (!QTest::qWaitFor([&] { return answers > 0; }, 10000))
        qFatal("no answer");
    // The extra 20 ms of event loop gives a late second reply the chance to arrive before the
    // count is checked.
    QTest::qWait(20);
    if (answers != 1)
        qFatal("more than one answer");
    // answers being exactly 1 means received has been set.
    return *received;
}

using Operation = std::function<void(AccountService::Reply<bool>)>;

// Every operation with an envelope of flags, and login and user info mapped onto one, so that one
// table covers the requests of all of them.
template <typename T> Operation asFlag(std::function<void(AccountService::Reply<T>)> operation)
{
    // Reply data becomes true whenever it is present and nullopt otherwise, while status and
    // message pass through unchanged. For example, a refused login keeps status 400 and its
    // message and has no data.
    return [operation](AccountService::Reply<bool> reply) {
        operation(AccountService::Reply<T>(nullptr, [reply](BaseResponse<T> response) {
            reply(BaseResponse<bool>{response.data.has_value() ? std::optional<bool>(true) : std::nullopt,
                                     response.status, response.message});
        }));
    };
}

// Only the credential that is given appears in the request body: the password row sends no
// verifyCode and the code row sends no password.
Operation loginWith(const QString& email, std::optional<QString> password, std::optional<QString> code)
{
    return asFlag<UserLoginResult>([=](auto reply) { AccountService::login(email, password, code, reply); });
}

Operation registration(const QString& email, const QString& password, const QString& confirmation, const QString& code)
{
    // registerUser already replies with a flag, so it needs no asFlag wrapping.
    return [=](auto reply) { AccountService::registerUser(email, password, confirmation, code, reply); };
}

Operation userInfo(const QString& sessionKey)
{
    return asFlag<UserInfoPO>([=](auto reply) { AccountService::getUserInfo(sessionKey, reply); });
}

// A success envelope with a flag payload. The request-shape tests ignore the reply content, so
// this answer serves every operation there.
const QByteArray kFlagAnswer = R"({"data":true,"status":200,"message":"ok"})";

} // namespace

} // namespace test_account_service

// Q_DECLARE_METATYPE has to be used outside any namespace, which is why the namespace is closed
// around it.
Q_DECLARE_METATYPE(test_account_service::Operation)

namespace test_account_service {

class TestAccountService : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test; reportsAnUnreachableServerAs500 destroys it to leave its
    // address with no listener.
    std::unique_ptr<UserServer> m_server;

private slots:
    // init runs before every test function and every data row. setTimeout is a static setting, so
    // resetting it here stops a shortened timeout from one test carrying over to the next.
    void init()
    {
        m_server = std::make_unique<UserServer>();
        useEdition(QStringLiteral("account"), m_server->baseUrl());
        AccountService::setTimeout(AccountService::kDefaultTimeout);
    }

    // authorization is the expected value of the authorizationv2 header. Only user info and logout
    // carry the session key there; the other rows expect it empty.
    void sendsTheRequestOfEachOperation_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization");

        // The spaces around the password are sent as typed, with no trimming.
        QTest::newRow("login with a password")
            << loginWith(u"a@example.com"_s, QStringLiteral(" pass word "), std::nullopt) << QByteArray("POST")
            << QByteArray("/user/v1/node/login") << QByteArray(R"({"email":"a@example.com","password":" pass word "})")
            << QByteArray();
        QTest::newRow("login with a code")
            << loginWith(u"a@example.com"_s, std::nullopt, QStringLiteral("123456")) << QByteArray("POST")
            << QByteArray("/user/v1/node/login") << QByteArray(R"({"email":"a@example.com","verifyCode":"123456"})")
            << QByteArray();
        QTest::newRow("registration code")
            << Operation([](auto reply) { AccountService::sendRegisterVerifyCode(u"a@example.com"_s, reply); })
            << QByteArray("POST") << QByteArray("/user/v1/node/register/send-verify-code")
            << QByteArray(R"({"email":"a@example.com"})") << QByteArray();
        QTest::newRow("register") << registration(u"a@example.com"_s, u"pw1"_s, u"pw1"_s, u"654321"_s)
                                  << QByteArray("POST") << QByteArray("/user/v1/node/register")
                                  << QByteArray(R"({"email":"a@example.com","passwordInput1":"pw1",)"
                                                R"("passwordInput2":"pw1","verifyCode":"654321"})")
                                  << QByteArray();
        QTest::newRow("verification code")
            << Operation([](auto reply) { AccountService::sendVerifyCode(u"a@example.com"_s, reply); })
            << QByteArray("POST") << QByteArray("/user/v1/node/send-verify-code")
            << QByteArray(R"({"email":"a@example.com"})") << QByteArray();
        // The only GET request, and it has an empty body.
        QTest::newRow("user info") << userInfo(u"session-1"_s) << QByteArray("GET")
                                   << QByteArray("/user/v1/node/get-user-info") << QByteArray()
                                   << QByteArray("session-1");
        QTest::newRow("logout") << Operation([](auto reply) { AccountService::logout(u"session-2"_s, reply); })
                                << QByteArray("POST") << QByteArray("/user/v1/node/logout") << QByteArray()
                                << QByteArray("session-2");
        // An empty session key is still sent, unlike getUserInfo, which refuses an empty key
        // before sending (see refusesInputBeforeSending).
        QTest::newRow("logout without a session")
            << Operation([](auto reply) { AccountService::logout({}, reply); }) << QByteArray("POST")
            << QByteArray("/user/v1/node/logout") << QByteArray() << QByteArray();
    }

    void sendsTheRequestOfEachOperation()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);
        m_server->answer(kFlagAnswer);

        answerOf<bool>(operation);

        // Exactly one request per operation: no retry and no preflight.
        QCOMPARE(m_server->requests.size(), 1);
        const UserServer::Request& request = m_server->requests.front();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.body, body);
        // Every request declares a JSON content type, including the GET and the bodyless logout.
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("authorizationv2"), authorization);
    }

    // The rows fix the order of the checks. An all-empty registration reports the e-mail first. A
    // missing confirmation is reported before the empty code. "pW" and "pw " both differ from
    // "pw", so the comparison neither folds case nor trims.
    void refusesInputBeforeSending_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("message");

        QTest::newRow("login without e-mail")
            << loginWith(u""_s, QStringLiteral("pw"), std::nullopt) << "Email should not be empty";
        QTest::newRow("registration code without e-mail")
            << Operation([](auto reply) { AccountService::sendRegisterVerifyCode(u""_s, reply); })
            << "Email should not be empty";
        QTest::newRow("verification code without e-mail")
            << Operation([](auto reply) { AccountService::sendVerifyCode(u""_s, reply); })
            << "Email should not be empty";
        QTest::newRow("register without e-mail")
            << registration(u""_s, u""_s, u""_s, u""_s) << "Email should not be empty";
        QTest::newRow("register without password")
            << registration(u"a@example.com"_s, u""_s, u"x"_s, u"1"_s) << "Password should not be empty";
        QTest::newRow("register without confirmation")
            << registration(u"a@example.com"_s, u"pw"_s, u""_s, u""_s) << "Password confirmation should not be empty";
        QTest::newRow("register with different passwords")
            << registration(u"a@example.com"_s, u"pw"_s, u"pW"_s, u""_s) << "Passwords do not match";
        QTest::newRow("register with untrimmed confirmation")
            << registration(u"a@example.com"_s, u"pw"_s, u"pw "_s, u"1"_s) << "Passwords do not match";
        QTest::newRow("register without code")
            << registration(u"a@example.com"_s, u"pw"_s, u"pw"_s, u""_s) << "Verification code should not be empty";
        QTest::newRow("user info without session") << userInfo(u""_s) << "Session key should not be empty";
    }

    void refusesInputBeforeSending()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, message);
        // The server is given an answer anyway, so a request sent by mistake would be recorded and
        // answered rather than left hanging.
        m_server->answer(kFlagAnswer);

        const BaseResponse<bool> response = answerOf<bool>(operation);

        QCOMPARE(response.status, 400);
        QCOMPARE(response.message, message);
        QVERIFY(!response.data);
        QVERIFY(m_server->requests.isEmpty());
    }

    // Every row goes through login. A well-formed envelope passes its status and message through
    // even with HTTP 401. Any unreadable answer becomes status 500 with "Error during login: "
    // followed by what is wrong, and no data.
    void readsTheEnvelope_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasData");

        QTest::newRow("success") << 200
                                 << QByteArray(R"({"data":{"userId":"u1","sessionKey":"k","success":true},)"
                                               R"("status":200,"message":"ok"})")
                                 << 200 << "ok" << true;
        // An empty sessionKey still counts as success, while a missing one is refused (see the
        // "session key missing" row).
        QTest::newRow("empty session key is a success")
            << 200 << QByteArray(R"({"data":{"userId":"u1","sessionKey":"","success":true},"status":200})") << 200 << ""
            << true;
        QTest::newRow("HTTP 401 with a good envelope")
            << 401 << QByteArray(R"({"status":20000,"message":"用户未登录"})") << 20000 << "用户未登录" << false;
        // A null message becomes an empty text and null data means no data, while the envelope
        // status is kept.
        QTest::newRow("null message and data")
            << 200 << QByteArray(R"({"data":null,"status":20001,"message":null})") << 20001 << "" << false;
        // The HTTP status 502 is not passed on: an unreadable body gives 500, and the message must
        // not echo the page text (checked at the end of readsTheEnvelope).
        QTest::newRow("HTML error page") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << 500
                                         << "Error during login: the answer is not JSON" << false;
        // The explicit length of 36 bytes keeps the NUL and the trailing "<html>" that a C-string
        // constructor would cut off. The answer counts as JSON only if every byte parses, not just
        // the part before the NUL.
        QTest::newRow("NUL after the envelope") << 200 << QByteArray("{\"status\":200,\"message\":\"ok\"}\0<html>", 36)
                                                << 500 << "Error during login: the answer is not JSON" << false;
        QTest::newRow("nested deeper than 256")
            << 200 << R"({"status":200,"x":)" + QByteArray(257, '[') + QByteArray(257, ']') + "}" << 500
            << "Error during login: the answer is not JSON" << false;
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << 500
                                       << "Error during login: the answer is not a JSON object" << false;
        QTest::newRow("status as text") << 200 << QByteArray(R"({"status":"200","message":"ok"})") << 500
                                        << "Error during login: status is not an integer" << false;
        QTest::newRow("status missing") << 200 << QByteArray(R"({"message":"ok"})") << 500
                                        << "Error during login: status is missing" << false;
        QTest::newRow("message of another type") << 200 << QByteArray(R"({"status":200,"message":5})") << 500
                                                 << "Error during login: message is not a text" << false;
        QTest::newRow("session key missing")
            << 200 << QByteArray(R"({"data":{"userId":"u1","success":true},"status":200})") << 500
            << "Error during login: sessionKey is missing or not a text" << false;
        QTest::newRow("success flag missing")
            << 200 << QByteArray(R"({"data":{"userId":"u1","sessionKey":"k"},"status":200})") << 500
            << "Error during login: success is missing or not a flag" << false;
    }

    void readsTheEnvelope()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, hasData);
        m_server->answer(body, httpStatus);

        const auto response = answerOf<UserLoginResult>(
            [](auto reply) { AccountService::login(u"a@example.com"_s, QStringLiteral("pw"), std::nullopt, reply); });

        QCOMPARE(response.status, status);
        QCOMPARE(response.message, message);
        QCOMPARE(response.data.has_value(), hasData);
        QVERIFY(!response.message.contains(QLatin1String("Bad gateway")));
    }

    // UserInfoPO::toJson leaves out the null email and writes the members in its own order, icon
    // before motherLang, whatever the input order was.
    void readsTheUserInfoAndFlagPayloads()
    {
        m_server->answer(
            R"({"data":{"userId":"u1","name":"Ada","email":null,"motherLang":2,"icon":"i"},"status":200})");
        const auto info = answerOf<UserInfoPO>([](auto reply) { AccountService::getUserInfo(u"k"_s, reply); });
        QCOMPARE(info.status, 200);
        QVERIFY(info.data);
        QCOMPARE(info.data->name, QStringLiteral("Ada"));
        QCOMPARE(QByteArray::fromStdString(info.data->toJson().dump()),
                 QByteArray(R"({"userId":"u1","name":"Ada","icon":"i","motherLang":2})"));

        // The second answer has status 200 but text as data; for a flag operation that gives 500
        // with "data is not a flag".
        m_server->answers = {{200, R"({"data":"yes","status":200})"}};
        const auto flag = answerOf<bool>([](auto reply) { AccountService::sendVerifyCode(u"a@example.com"_s, reply); });
        QCOMPARE(flag.status, 500);
        QCOMPARE(flag.message, QStringLiteral("Error sending verification code: data is not a flag"));
    }

    // The server is destroyed but its address is kept, so the request finds no listener. Only the
    // operation's message prefix is checked.
    void reportsAnUnreachableServerAs500()
    {
        const QString unreachable = m_server->baseUrl();
        m_server.reset();
        useEdition(QStringLiteral("account"), unreachable);

        const auto response = answerOf<bool>([](auto reply) { AccountService::logout(u"k"_s, reply); });

        QCOMPARE(response.status, 500);
        QVERIFY2(response.message.startsWith(QLatin1String("Error during logout: ")), qPrintable(response.message));
    }

    // No answer is configured on the fresh server, so only the 300 ms timeout ends the request;
    // exactly one request shows that nothing is resent after giving up.
    void givesUpOnASilentServer()
    {
        AccountService::setTimeout(std::chrono::milliseconds(300));

        const auto response = answerOf<bool>(registration(u"a@example.com"_s, u"pw"_s, u"pw"_s, u"1"_s));

        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(response.status, 500);
        QCOMPARE(response.message, QStringLiteral("Error during registration: The server did not answer in time"));
    }

    // A second login or registration would be a second session or a second account.
    void aCloseBeforeTheAnswerEndsTheRequestUnrepeated_data() { sendsTheRequestOfEachOperation_data(); }

    // Unanswered delivery closes the connection without a reply. The 100 ms wait after the reply
    // gives any resend time to reach the server, and there must still be exactly one request for
    // every row.
    void aCloseBeforeTheAnswerEndsTheRequestUnrepeated()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, path);
        m_server->answers = {{200, kFlagAnswer, UserServer::Delivery::Unanswered}};

        const auto response = answerOf<bool>(operation);
        QTest::qWait(100);

        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests.front().path, path);
        QCOMPARE(response.status, 500);
        QVERIFY2(response.message.startsWith(QLatin1String("Error ")) &&
                     response.message.endsWith(QLatin1String(": The server closed the connection before answering")),
                 qPrintable(response.message));
    }

    // The outer optional records whether ProviderReply was called at all; an empty inner value is
    // what a connection closed before answering must produce, with a single request sent.
    void aProviderLoginClosedBeforeTheAnswerIsSentOnce()
    {
        m_server->answers = {{200, kFlagAnswer, UserServer::Delivery::Unanswered}};

        std::optional<std::optional<BaseResponse<Account>>> received;
        AccountService::validateWithServer(
            u"id-token"_s, u"g@example.com"_s, LoginPlatform::google,
            AccountService::ProviderReply(nullptr, [&](auto response) { received = std::move(response); }));
        QTRY_VERIFY(received.has_value());
        QTest::qWait(100);

        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests.front().path, QByteArray("/user/v1/node/third-party-login"));
        QVERIFY(!received->has_value());
    }

    // In the language the user chose.
    void reportsABrokenAnswerAsWhatHappened_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<UserServer::Delivery>("delivery");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed unanswered")
            << u"en"_s << UserServer::Delivery::Unanswered
            << u"Error during logout: The server closed the connection before answering"_s;
        QTest::newRow("cut off in the body")
            << u"en"_s << UserServer::Delivery::HalfBody
            << u"Error during logout: The connection to the server broke before its whole answer arrived"_s;
        QTest::newRow("silent") << u"en"_s << UserServer::Delivery::Silent
                                << u"Error during logout: The server did not answer in time"_s;
        QTest::newRow("silent, in Arabic")
            << u"ar"_s << UserServer::Delivery::Silent << u"خطأ أثناء تسجيل الخروج: لم يرد الخادم في الوقت المحدد"_s;
    }

    void reportsABrokenAnswerAsWhatHappened()
    {
        QFETCH(QString, locale);
        QFETCH(UserServer::Delivery, delivery);
        QFETCH(QString, message);
        // The RunningLocalizations object sets the message language for as long as the test body
        // runs. The 300 ms timeout keeps the silent row short.
        const RunningLocalizations texts(locale);
        AccountService::setTimeout(std::chrono::milliseconds(300));
        m_server->answers = {{200, kFlagAnswer, delivery}};

        const auto response = answerOf<bool>([](auto reply) { AccountService::logout(u"k"_s, reply); });

        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(response.status, 500);
        QCOMPARE(response.message, message);
    }

    // What is wrong with an answer reads in the user's language, inside the operation's wording.
    void namesAnUnreadableAnswerInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON, in Arabic")
            << u"ar"_s << QByteArray("<html>maintenance</html>") << u"خطأ أثناء تسجيل الخروج: الرد ليس بتنسيق JSON"_s;
        QTest::newRow("status as text, in German") << u"de"_s << QByteArray(R"({"status":"200","data":true})")
                                                   << u"Fehler bei der Abmeldung: status ist keine ganze Zahl"_s;
        QTest::newRow("status as text, in Japanese")
            << u"ja"_s << QByteArray(R"({"status":"200","data":true})")
            << u"ログアウト中にエラーが発生しました：status が整数ではありません"_s;
        QTest::newRow("not an object, in Arabic")
            << u"ar"_s << QByteArray("[1,2]") << u"خطأ أثناء تسجيل الخروج: الرد ليس كائن JSON"_s;
        QTest::newRow("status missing, in Arabic")
            << u"ar"_s << QByteArray(R"({"data":true})") << u"خطأ أثناء تسجيل الخروج: قيمة status مفقودة"_s;
        // 99999999999 is a JSON integer too large for the int status, and it is reported as out of
        // range rather than as not an integer.
        QTest::newRow("status out of range, in Arabic")
            << u"ar"_s << QByteArray(R"({"status":99999999999,"data":true})")
            << u"خطأ أثناء تسجيل الخروج: قيمة status خارج النطاق"_s;
        QTest::newRow("message not a text, in German")
            << u"de"_s << QByteArray(R"({"status":200,"message":5,"data":true})")
            << u"Fehler bei der Abmeldung: message ist kein Text"_s;
        QTest::newRow("data not a flag, in German") << u"de"_s << QByteArray(R"({"status":200,"data":"yes"})")
                                                    << u"Fehler bei der Abmeldung: data ist kein Wahrheitswert"_s;
    }

    void namesAnUnreadableAnswerInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const RunningLocalizations texts(locale);
        m_server->answer(body);

        const auto response = answerOf<bool>([](auto reply) { AccountService::logout(u"k"_s, reply); });

        QCOMPARE(response.status, 500);
        QCOMPARE(response.message, message);
    }

    // A coarse timer may fire a twentieth of its interval early, depending on the moment it was
    // started; requests started at several moments make that show.
    void neverGivesUpBeforeTheTimeout()
    {
        // Eight requests start 17 ms apart, so their start times are spread over about 136 ms of
        // timer phase. Each one must have waited at least the full 1000 ms.
        constexpr qint64 kTimeout = 1000;
        AccountService::setTimeout(std::chrono::milliseconds(kTimeout));
        // Silent delivery with an empty body: the server never replies, so only the timeout ends
        // each request.
        m_server->answers = {{200, {}, UserServer::Delivery::Silent}};
        QList<qint64> waited;
        for (int i = 0; i < 8; ++i) {
            QElapsedTimer started;
            started.start();
            // started is captured by value, so each callback measures from the start of its own
            // request.
            AccountService::logout(u"k"_s, AccountService::Reply<bool>(nullptr, [&waited, started](auto) {
                                       waited.append(started.elapsed());
                                   }));
            QTest::qWait(17);
        }
        // The last request times out near 1136 ms, well inside the 5000 ms limit.
        QTRY_COMPARE_WITH_TIMEOUT(waited.size(), 8, 5000);
        for (const qint64 milliseconds : std::as_const(waited))
            QVERIFY2(milliseconds >= kTimeout, qPrintable(QString::number(milliseconds)));
    }

    // answered says whether ProviderReply gets a response. An HTTP 500, an account without an
    // accessToken and a non-JSON body all give no response. A refusal sent as a proper envelope is
    // still answered, with its status.
    void sendsAndReadsTheProviderLogin_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("status");

        const QByteArray account = R"({"userId":"u1","email":"g@example.com","accessToken":"t","expiredAt":99})";
        QTest::newRow("account") << 200 << R"({"data":)" + account + R"(,"status":200,"message":""})" << true << 200;
        QTest::newRow("refused by the server")
            << 200 << QByteArray(R"({"status":20013,"message":"frozen"})") << true << 20013;
        QTest::newRow("HTTP 500") << 500 << R"({"data":)" + account + R"(,"status":200})" << false << 0;
        QTest::newRow("account without token")
            << 200 << QByteArray(R"({"data":{"userId":"u1","email":"e","expiredAt":9},"status":200})") << false << 0;
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << false << 0;
    }

    void sendsAndReadsTheProviderLogin()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(bool, answered);
        QFETCH(int, status);
        m_server->answer(body, httpStatus);

        std::optional<std::optional<BaseResponse<Account>>> received;
        AccountService::validateWithServer(
            u"id-token"_s, u"g@example.com"_s, LoginPlatform::google,
            AccountService::ProviderReply(nullptr, [&](auto response) { received = std::move(response); }));
        QTRY_VERIFY(received.has_value());

        QCOMPARE(m_server->requests.front().path, QByteArray("/user/v1/node/third-party-login"));
        // The second argument, here an e-mail text, is sent as "code". clientPlatform is expected
        // as MACOS and platform comes from LoginPlatform::google.
        QCOMPARE(m_server->requests.front().body,
                 QByteArray(R"({"idToken":"id-token","code":"g@example.com","clientPlatform":"MACOS",)"
                            R"("platform":"GOOGLE"})"));
        QCOMPARE(received->has_value(), answered);
        if (answered)
            QCOMPARE((*received)->status, status);
    }

    // ErrorEnum::of gives an empty optional for an unknown status, which the test turns into an
    // empty text. The first row's name says that 20005 shares its text with 20001, and the table
    // must hold 41 values.
    void knowsTheServerStatusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("same text as 20001")
            << 20005 << QStringLiteral("ErrorEnum(status: 20005, msg: 用户名和/或密码不正确！)");
        QTest::newRow("not logged in") << 20000 << QStringLiteral("ErrorEnum(status: 20000, msg: 用户未登录)");
        QTest::newRow("unknown") << 12345 << QString();
    }

    void knowsTheServerStatusTable()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        const auto row = ErrorEnum::of(status);
        QCOMPARE(row ? row->toString() : QString(), text);
        QCOMPARE(ErrorEnum::values().size(), 41);
    }

    // toJson takes a converter for the data member and must write data, status and message in that
    // order.
    void writesTheEnvelopeInOrder()
    {
        const BaseResponse<bool> response{true, 200, QStringLiteral("ok")};
        QCOMPARE(response.toJson([](bool value) { return Json(value); }).dump(),
                 std::string(R"({"data":true,"status":200,"message":"ok"})"));
    }
};

} // namespace test_account_service

QUILLBOX_TEST_MAIN(test_account_service::TestAccountService)
#include "test_account_service.moc"
