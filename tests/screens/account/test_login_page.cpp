/*
 * Tests LoginPage inside an AccountScreenFixture. It covers e-mail login and registration against
 * the scripted server, guest entry, and Google and Apple sign-in through fakes. A real
 * GoogleLoopbackSignIn runs against a fake authorization server to test double-clicks, time limits
 * and leaving the page. Other tests check failure messages in several languages, Enter and Tab,
 * scrolling on a short window, and passwords cleared from memory. initTestCase pins the
 * double-click interval at 300 ms, which the timing tests rely on. init stores "Kept Name" as
 * user_name and pushes a fresh page.
 */
#include "account_screen_fixture.h"
#include "core/account/account.h"
#include "core/account/google_loopback_sign_in.h"
#include "fake_authorization_server.h"
#include "find_named.h"
#include "process_memory.h"
#include "running_localizations.h"
#include "screens/account/auth_tab_bar.h"
#include "screens/account/login_page.h"
#include "screens/account/social_login_button.h"
#include "screens/account/verify_code_page.h"
#include "test_program.h"
#include "ui/controls/busy_button.h"
#include "ui/controls/spinner.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

namespace test_login_page {

using namespace Qt::Literals::StringLiterals;

// The two ways the timing tests press a button; it is a data column, hence its metatype below.
enum class Press { Mouse, Space };

namespace {

// 30 days × 86,400 s × 1000 ms = 2,592,000,000 ms: the expiry an e-mail login gets counted from
// the moment of login.
constexpr qint64 kThirtyDaysMsecs = 2'592'000'000;
// The system's double-click interval, pinned so that a press "after it" waits little.
constexpr int kDoubleClickMsecs = 300;

// One server answer shared by the Google and Apple tests and the failure rows; its expiredAt lies
// far beyond any test's clock.
const QByteArray kProviderAccount =
    R"({"data":{"userId":"g-1","email":"g@example.com","freshToken":null,"accessToken":"server-token","expiredAt":4102444800000},"status":200,"message":""})";

// The system's double-click interval for as long as this lives; the pinned one comes back after it.
struct DoubleClickInterval
{
    // Kept so the test can wait relative to the interval it set.
    int milliseconds;

    explicit DoubleClickInterval(int interval) : milliseconds(interval)
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    }
    // Restores the pinned interval rather than whatever was set before, which is what every other
    // test expects.
    ~DoubleClickInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMsecs); }
};

// The windowing system's clock, in milliseconds, as it stamps the input events it delivers.
class WindowingClock
{
public:
    WindowingClock() { m_started.start(); }
    // Stamps come from an offset plus the time since construction: 250 ms after construction now()
    // gives 1,000,250.
    ulong now() const { return kStart + ulong(m_started.elapsed()); }

private:
    static constexpr ulong kStart = 1000000;
    QElapsedTimer m_started;
};

// A press and its release as the windowing system delivers them, stamped with the time the user
// pressed; QTest's own events carry times of their own, which keep any two of its clicks apart.
void pressAndRelease(QWidget* button, Press press, ulong at)
{
    if (press == Press::Mouse) {
        // The press is sent to the button's centre with its matching global position, as a real
        // click would carry.
        const QPointF centre = QRectF(button->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        // Release events report no buttons held any more, hence NoButton.
        QMouseEvent up(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        down.setTimestamp(at);
        // Releasing 40 ms after the press makes a quick but real click.
        up.setTimestamp(at + 40);
        // sendEvent delivers at once and keeps the stamps set here; QTest's own clicks would stamp
        // times of their own.
        QApplication::sendEvent(button, &down);
        QApplication::sendEvent(button, &up);
        return;
    }
    // The Space key carries the text " " as a real key press would.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_s);
    down.setTimestamp(at);
    up.setTimestamp(at + 40);
    QApplication::sendEvent(button, &down);
    QApplication::sendEvent(button, &up);
}

SignInResult googleAccount()
{
    SignInResult result;
    result.status = SignInResult::Status::Success;
    result.idToken = QStringLiteral("id-token");
    result.email = QStringLiteral("g@example.com");
    // The spaces around the name test trimming: signsInWithGoogle expects "Grace Hopper" to be
    // stored.
    result.displayName = QStringLiteral(" Grace Hopper ");
    return result;
}

} // namespace

} // namespace test_login_page

Q_DECLARE_METATYPE(SignInResult::Status)
Q_DECLARE_METATYPE(SignInResult::Reason)
Q_DECLARE_METATYPE(test_login_page::Press)

namespace test_login_page {

class TestLoginPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountScreenFixture> m_fixture;
    LoginPage* m_page = nullptr;

    template <typename T> T* find(const char* name) const { return findNamed<T>(*m_page, name); }

    // setText fills the field without key events; tests that need real typing use QTest::keyClicks
    // instead.
    void type(const char* field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    void click(const char* button) { find<QPushButton>(button)->click(); }

private slots:
    void initTestCase() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickMsecs); }

    void init()
    {
        m_fixture = std::make_unique<AccountScreenFixture>();
        // Set before each test so that tests can tell whether a login replaces the stored name or
        // leaves it.
        m_fixture->platform.keyValueStore().setString(QStringLiteral("user_name"), QStringLiteral("Kept Name"));
        m_page = new LoginPage;
        m_fixture->navigator->push(m_page);
    }

    void cleanup() { m_fixture.reset(); }

    void logsInByEmail()
    {
        m_fixture->server.answer(R"({"data":{"userId":"u-7","sessionKey":"session","success":true},"status":200})");
        type("loginEmailInput", QStringLiteral("  ada@example.com "));
        // Spaces around the e-mail are trimmed in the request, while those in the password are
        // sent as typed.
        type("loginPasswordInput", QStringLiteral(" secret pw "));
        // The expected expiry is counted from the platform clock read before the click. The
        // comparison is exact, so it relies on that clock giving the same time when the page reads
        // it.
        const qint64 now = m_fixture->platform.clock().now().toMSecsSinceEpoch();

        click("welcomePrimaryButton");

        QTRY_COMPARE(m_fixture->route(), QStringLiteral("homeTree"));
        // Depth 1 means the home tree replaced the first home and the login page.
        QCOMPARE(m_fixture->navigator->depth(), 1);
        QCOMPARE(m_fixture->server.requests.front().body,
                 QByteArray(R"({"email":"ada@example.com","password":" secret pw "})"));
        const auto account = Account::load();
        QVERIFY(account);
        QCOMPARE(account->userId, QStringLiteral("u-7"));
        QCOMPARE(account->email, QStringLiteral("ada@example.com"));
        QCOMPARE(account->accessToken, QStringLiteral("session"));
        // An e-mail login stores no freshToken.
        QVERIFY(!account->freshToken);
        QCOMPARE(account->expiredAt, now + kThirtyDaysMsecs);
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("email"));
        QCOMPARE(m_fixture->stored("user_name"), QStringLiteral("Kept Name"));
    }

    void anEmptySessionKeyAsksForTheEmailedCode()
    {
        // An empty sessionKey answers success but without a session, which sends the user to the
        // code sent by e-mail.
        m_fixture->server.answer(R"({"data":{"userId":"u-7","sessionKey":"","success":true},"status":200})");
        type("loginEmailInput", QStringLiteral(" ada@example.com"));
        type("loginPasswordInput", QStringLiteral("pw"));

        click("welcomePrimaryButton");

        QTRY_VERIFY(m_fixture->page<VerifyCodePage>());
        // The depth stays at 2 while the verify page becomes the top, and nothing is saved as an
        // account.
        QCOMPARE(m_fixture->navigator->depth(), 2);
        QCOMPARE(findNamed<QLabel>(*m_fixture->page<VerifyCodePage>(), "verifyEmailAddress")->text(),
                 QStringLiteral("ada@example.com"));
        QVERIFY(!Account::load());
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("<none>"));
    }

    void reportsRefusedLogins_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");

        // A blank e-mail counts as empty after trimming, and these checks answer before any
        // request is sent.
        QTest::newRow("no e-mail") << " "
                                   << "pw" << QByteArray() << "Please enter your email" << 0;
        QTest::newRow("no password") << "a@example.com"
                                     << "" << QByteArray() << "Please enter your password" << 0;
        QTest::newRow("server message") << "a@example.com"
                                        << "pw" << QByteArray(R"({"status":20001,"message":"Wrong password"})")
                                        << "Wrong password" << 1;
        // With no message from the server, the page uses its own generic one.
        QTest::newRow("no server message")
            << "a@example.com"
            << "pw" << QByteArray(R"({"status":20001})") << "Login failed. Please try again." << 1;
        QTest::newRow("broken answer") << "a@example.com"
                                       << "pw" << QByteArray("<html>oops</html>")
                                       << "Error during login: the answer is not JSON" << 1;
    }

    void reportsRefusedLogins()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(int, requests);
        // Rows refused by the page's own checks script no answer, because no request may be made.
        if (!answer.isEmpty())
            m_fixture->server.answer(answer);
        type("loginEmailInput", email);
        type("loginPasswordInput", password);

        click("welcomePrimaryButton");

        QTRY_COMPARE(m_fixture->takeSnackBar(), message);
        QCOMPARE(m_fixture->server.requests.size(), requests);
        QCOMPARE(m_fixture->navigator->currentPage(), m_page);
        QVERIFY(!Account::load());
    }

    void continuesAsGuest()
    {
        // A saved account that choosing guest must remove.
        Account::save(Account{.userId = u"u"_s, .email = u"e"_s, .accessToken = u"t"_s, .expiredAt = 4102444800000});

        click("continueAsGuestButton");

        QTRY_COMPARE(m_fixture->route(), QStringLiteral("homeTree"));
        QCOMPARE(m_fixture->navigator->depth(), 1);
        QVERIFY(!Account::load());
        QCOMPARE(m_fixture->stored("user_name"), QStringLiteral("Kept Name"));
    }

    void signsInWithGoogle()
    {
        m_fixture->server.answer(kProviderAccount);
        m_fixture->google->result = googleAccount();

        click("googleSignInButton");

        QTRY_COMPARE(m_fixture->route(), QStringLiteral("homeTree"));
        // The sign-in's signOut is called once during a successful Google flow.
        QCOMPARE(m_fixture->google->signOuts, 1);
        // For Google the request's code is the account's e-mail, because the result has no
        // authorizationCode; for Apple the authorization code is sent.
        QCOMPARE(m_fixture->server.requests.front().body,
                 QByteArray(R"({"idToken":"id-token","code":"g@example.com","clientPlatform":"MACOS",)"
                            R"("platform":"GOOGLE"})"));
        QCOMPARE(Account::load()->accessToken, QStringLiteral("server-token"));
        QCOMPARE(m_fixture->stored("user_name"), QStringLiteral("Grace Hopper"));
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("GOOGLE"));
    }

    void reportsFailedProviderLogins_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("idToken");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");

        const int success = int(SignInResult::Status::Success);
        QTest::newRow("cancelled") << int(SignInResult::Status::Cancelled) << "" << 200 << QByteArray()
                                   << "Google sign-in was canceled";
        // The provider's own message "broken" is set apart between U+2068 and U+2069, the Unicode
        // first-strong-isolate and pop-directional-isolate marks.
        QTest::newRow("failed") << int(SignInResult::Status::Failed) << "" << 200 << QByteArray()
                                << "Google sign-in error: \u2068broken\u2069";
        QTest::newRow("no token") << success << "" << 200 << QByteArray()
                                  << "Failed to get authentication token. Please try again.";
        // An HTTP 500 fails the login even though the body holds a valid account.
        QTest::newRow("HTTP 500") << success << "id" << 500 << kProviderAccount
                                  << "Failed to connect to server. Please try again.";
        QTest::newRow("refused") << success << "id" << 200 << QByteArray(R"({"status":20013,"message":"Frozen"})")
                                 << "Frozen";
        QTest::newRow("refused without message")
            << success << "id" << 200 << QByteArray(R"({"status":20013})") << "Login failed. Please try again.";
        // A status 200 without a data object is still a failure.
        QTest::newRow("no account") << success << "id" << 200 << QByteArray(R"({"status":200,"message":"ok"})")
                                    << "Server response missing account data. Please try again.";
    }

    void reportsFailedProviderLogins()
    {
        QFETCH(int, status);
        QFETCH(QString, idToken);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        if (!answer.isEmpty())
            m_fixture->server.answer(answer, httpStatus);
        SignInResult result = googleAccount();
        result.status = SignInResult::Status(status);
        result.idToken = idToken;
        result.errorMessage = QStringLiteral("broken");
        m_fixture->google->result = result;

        click("googleSignInButton");

        QTRY_COMPARE(m_fixture->takeSnackBar(), message);
        QCOMPARE(m_fixture->navigator->currentPage(), m_page);
        QVERIFY(!Account::load());
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("<none>"));
    }

    // While Google sign-in waits its button shows it and says what a press does now; a press ends
    // the wait, so that the next one starts anew. Apple waits its turn.
    void aWaitingGoogleSignInShowsItAndASecondPressEndsIt()
    {
        auto* google = find<SocialLoginButton>("googleSignInButton");
        auto* spinner = google->findChild<Spinner*>();
        QVERIFY(!google->isBusy());
        QCOMPARE(google->accessibleName(), u"Continue with Google"_s);

        click("googleSignInButton");
        // Pressed while Google waits, Apple does not start a sign-in of its own, as the zero count
        // below shows.
        click("appleSignInButton");

        QVERIFY(google->isBusy());
        // The button stays enabled while busy, because a press now cancels.
        QVERIFY(google->isEnabled());
        QVERIFY(spinner->isVisible());
        QCOMPARE(google->accessibleName(), u"Waiting for the sign-in. Press to cancel."_s);
        QCOMPARE(m_fixture->google->signIns, 1);
        QCOMPARE(m_fixture->apple->signIns, 0);

        // Waiting past the 300 ms interval makes the next click a cancel and not the second half
        // of a double-click.
        QTest::qWait(kDoubleClickMsecs + 50);
        click("googleSignInButton");

        QCOMPARE(m_fixture->google->cancels, 1);
        QVERIFY(!google->isBusy());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(google->accessibleName(), u"Continue with Google"_s);
        QCOMPARE(m_fixture->takeSnackBar(), u"Google sign-in was canceled"_s);
        // The cancel does not start another sign-in.
        QCOMPARE(m_fixture->google->signIns, 1);

        click("googleSignInButton");
        QCOMPARE(m_fixture->google->signIns, 2);
        QVERIFY(google->isBusy());
        SignInResult cancelled;
        cancelled.status = SignInResult::Status::Cancelled;
        // The fake delivers its answer at once, and the button leaves its busy state in that same
        // call.
        m_fixture->google->answer(cancelled);
        QVERIFY(!google->isBusy());
        QCOMPARE(m_fixture->takeSnackBar(), u"Google sign-in was canceled"_s);
    }

    // A double-click on the button starts the sign-in once: a press within the system's double-click
    // interval of the one that started it is its second half, not a cancel; a later one cancels,
    // however many presses came between.
    void onlyAPressAfterTheDoubleClickIntervalEndsTheWait_data()
    {
        QTest::addColumn<QList<int>>("pausesBeforePresses");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("two presses at once") << QList<int>{0} << false;
        QTest::newRow("two presses 120 ms apart") << QList<int>{120} << false;
        // Presses at 0, 60 and 120 ms all fall within 300 ms of the first, so none cancels.
        QTest::newRow("three presses within the interval") << QList<int>{60, 60} << false;
        QTest::newRow("a press after the interval") << QList<int>{kDoubleClickMsecs + 50} << true;
        // Presses at 0, 60 and 360 ms: the third is 360 ms after the press that started the
        // sign-in, over 300, and it cancels even though only 300 ms passed since the second.
        QTest::newRow("a double-click, then a press after the interval") << QList<int>{60, kDoubleClickMsecs} << true;
    }

    void onlyAPressAfterTheDoubleClickIntervalEndsTheWait()
    {
        QFETCH(QList<int>, pausesBeforePresses);
        QFETCH(bool, cancels);
        auto* google = find<SocialLoginButton>("googleSignInButton");

        click("googleSignInButton");
        for (const int pause : pausesBeforePresses) {
            QTest::qWait(pause);
            click("googleSignInButton");
        }

        QCOMPARE(m_fixture->google->signIns, 1);
        QCOMPARE(m_fixture->google->cancels, cancels ? 1 : 0);
        QCOMPARE(google->isBusy(), !cancels);
        QCOMPARE(m_fixture->takeSnackBar(), cancels ? u"Google sign-in was canceled"_s : QString());
    }

    // A double-click starts one sign-in even where that sign-in ends before the second press comes:
    // with no client identifier configured it ends at once with an error, and a browser that denies
    // at once ends it within a round trip on loopback. The second press is ignored all the same, also
    // where the window gets to it only after the interval: the error shows once, the browser opens
    // once. A press after the interval starts a sign-in of its own.
    void aDoubleClickSignsInOnceHoweverSoonTheFirstEnds_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<Press>("press");
        QTest::addColumn<bool>("handledLate");
        // Two endings × two ways to press × three cases give twelve rows.
        for (const bool configured : {false, true}) {
            const char* ending = configured ? "the browser denies at once" : "no client configured";
            for (const Press press : {Press::Mouse, Press::Space}) {
                const char* how = press == Press::Mouse ? "mouse" : "Space";
                QTest::addRow("%s, %s", ending, how) << u"en"_s << Qt::LeftToRight << configured << press << false;
                QTest::addRow("%s, %s, Arabic", ending, how)
                    << u"ar"_s << Qt::RightToLeft << configured << press << false;
                QTest::addRow("%s, %s, the second press handled late", ending, how)
                    << u"en"_s << Qt::LeftToRight << configured << press << true;
            }
        }
    }

    void aDoubleClickSignsInOnceHoweverSoonTheFirstEnds()
    {
        QFETCH(QString, locale);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, configured);
        QFETCH(Press, press);
        QFETCH(bool, handledLate);
        // The chosen language stays in force while texts lives, which is the whole test.
        const RunningLocalizations texts(locale);
        m_fixture->window.setLayoutDirection(direction);
        FakeAuthorizationServer authority;
        // The fake authority denies, so a configured sign-in ends as soon as the browser's request
        // comes back.
        authority.decision = FakeAuthorizationServer::Decision::Deny;
        QNetworkAccessManager browser;
        int browserOpened = 0;
        // An empty client identifier leaves Google sign-in not configured, so the first press ends
        // it with an error at once.
        Platform::setGoogleSignIn(std::make_unique<GoogleLoopbackSignIn>(
            configured ? u"client-1"_s : QString(), QString(),
            [&](const QUrl& url) {
                ++browserOpened;
                QNetworkReply* page = browser.get(QNetworkRequest(url));
                QObject::connect(page, &QNetworkReply::finished, page, &QObject::deleteLater);
            },
            GoogleLoopbackSignIn::Endpoints{authority.authorizationUrl(), authority.tokenUrl()}));
        auto* google = find<SocialLoginButton>("googleSignInButton");
        // The window must be active for the focus and the Space key to reach the button.
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
        google->setFocus(Qt::OtherFocusReason);
        // Long enough here for the browser's round trip to end within it on a busy machine.
        const DoubleClickInterval interval(1500);
        const WindowingClock clock;

        const ulong first = clock.now();
        pressAndRelease(google, press, first);
        // The first sign-in has to have ended before the second press, which is the case this test
        // is about.
        QTRY_VERIFY_WITH_TIMEOUT(!google->isBusy(), 1000);
        if (handledLate)
            QTest::qWait(interval.milliseconds + 100);
        // When handled late, the second press is delivered after the interval has passed in real
        // time but stamped 80 ms after the first, so only the stamp places it within the interval.
        const ulong second = handledLate ? first + 80 : clock.now();
        QVERIFY2(second - first < ulong(interval.milliseconds), "the second press came after the interval");
        pressAndRelease(google, press, second);

        const QString ended =
            configured ? texts.localizations().googleSignInCanceled()
                       : texts.localizations().googleSignInError(texts.localizations().googleSignInNotConfigured());
        QCOMPARE(m_fixture->takeSnackBar(), ended);
        // Past the first message's way out, and a round trip of the browser's.
        QTest::qWait(400);
        QCOMPARE(m_fixture->takeSnackBar(), QString());
        // A configured sign-in opened the browser for the first press only.
        QCOMPARE(browserOpened, configured ? 1 : 0);
        QVERIFY(!google->isBusy());

        // Waits until 50 ms past the interval, counted from the first press, and not at all if
        // that time has passed. With first at 1,000,000 and now at 1,001,200, it waits 350 ms.
        QTest::qWait(qMax(0, int(first + interval.milliseconds + 50 - clock.now())));
        pressAndRelease(google, press, clock.now());
        // This press is outside the interval, so it starts a new sign-in with the same ending.
        QTRY_COMPARE(m_fixture->takeSnackBar(), ended);
        QCOMPARE(browserOpened, configured ? 2 : 0);
    }

    // While the sign-in waits the button says on its face, in the user's language, that a press
    // cancels it, and not only to the screen reader.
    void aWaitingSignInSaysVisiblyThatAPressCancels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("Arabic") << u"ar"_s;
    }

    void aWaitingSignInSaysVisiblyThatAPressCancels()
    {
        QFETCH(QString, locale);
        const RunningLocalizations texts(locale);
        const QString cancelHint = texts.localizations().signInWaitingCancel();
        auto* google = find<SocialLoginButton>("googleSignInButton");
        // The texts drawn on the button's face: the visible, non-empty labels inside it.
        const auto shownTexts = [google] {
            QStringList shown;
            for (const QLabel* label : google->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    shown << label->text();
            }
            return shown;
        };
        QVERIFY(!shownTexts().contains(cancelHint));

        click("googleSignInButton");

        // While waiting, the cancel hint is the only text shown on the button.
        QCOMPARE(shownTexts(), QStringList{cancelHint});
        // Waiting past the interval makes the next click a cancel.
        QTest::qWait(kDoubleClickMsecs + 50);
        click("googleSignInButton");
        QVERIFY(!shownTexts().contains(cancelHint));
    }

    // Google's own sign-in, left unanswered in the browser: leaving the page ends it, so the login
    // page opened again starts a sign-in of its own; one the browser never answers ends at the time
    // limit and says so.
    void aWaitingGoogleSignInEndsWithThePageAndAtItsTimeLimit()
    {
        constexpr auto kTimeLimit = std::chrono::milliseconds(600);
        QList<QUrl> opened;
        Platform::setGoogleSignIn(std::make_unique<GoogleLoopbackSignIn>(
            u"client-1"_s, QString(), [&opened](const QUrl& url) { opened << url; },
            GoogleLoopbackSignIn::Endpoints{QUrl(u"http://127.0.0.1:9/auth"_s), QUrl(u"http://127.0.0.1:9/token"_s)},
            kTimeLimit));
        click("googleSignInButton");
        QCOMPARE(opened.size(), 1);

        // The QPointer becomes null when the old page is deleted.
        const QPointer<LoginPage> left = m_page;
        click("continueAsGuestButton");
        // Continuing as guest removes the page from the stack and deletes it.
        QTRY_VERIFY(!left);
        m_page = new LoginPage;
        m_fixture->navigator->push(m_page);
        QElapsedTimer sincePress;
        sincePress.start();
        click("googleSignInButton");

        // The new page's press opens the browser again, so the sign-in left behind with the old
        // page no longer blocks a new one.
        QCOMPARE(opened.size(), 2);
        // The sign-in that ended with the old page shows no message.
        QCOMPARE(m_fixture->takeSnackBar(), QString());
        QVERIFY(find<SocialLoginButton>("googleSignInButton")->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!find<SocialLoginButton>("googleSignInButton")->isBusy(), 5000);
        // It must not end before 600 ms have passed since the press; the 5 s wait only allows for
        // a busy machine.
        QVERIFY(sincePress.elapsed() >= kTimeLimit.count());
        QCOMPARE(m_fixture->takeSnackBar(), u"Google sign-in timed out. Please try again."_s);
    }

    // Every way a Google sign-in fails reads whole in the user's language: no English detail inside
    // the translated sentence, and only Google's own words set apart in their own direction.
    void googleFailuresReadInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<SignInResult::Status>("status");
        QTest::addColumn<SignInResult::Reason>("reason");
        QTest::addColumn<QString>("message");
        using Status = SignInResult::Status;
        using Reason = SignInResult::Reason;
        // English rows give exact sentences; only Google's own words are set apart between
        // isolation marks.
        QTest::newRow("another sign-in's answer") << u"en"_s << Status::Failed << Reason::AnswerOfAnotherSignIn
                                                  << u"Google sign-in error: the browser's answer does not belong "
                                                     u"to this sign-in"_s;
        QTest::newRow("timed out") << u"en"_s << Status::Failed << Reason::TimedOut
                                   << u"Google sign-in timed out. Please try again."_s;
        QTest::newRow("Google's words") << u"en"_s << Status::Failed << Reason::ProviderWords
                                        << u"Google sign-in error: \u2068Bad Request\u2069"_s;
        const QList<std::pair<const char*, Reason>> reasons = {
            {"another sign-in's answer", Reason::AnswerOfAnotherSignIn},
            {"no authorization code", Reason::NoAuthorizationCode},
            {"no access token", Reason::NoAccessToken},
            {"already running", Reason::AlreadyRunning},
            {"not configured", Reason::NotConfigured},
            {"no listener", Reason::ListenerUnavailable},
            {"timed out", Reason::TimedOut},
            {"Google's words", Reason::ProviderWords},
        };
        // Arabic and German rows give no expected text: they are checked only for the language of
        // what is shown.
        for (const char* locale : {"ar", "de"}) {
            for (const auto& [name, reason] : reasons) {
                QTest::addRow("%s, %s", locale, name)
                    << QString::fromLatin1(locale)
                    << (reason == Reason::NotConfigured ? Status::NotAvailable : Status::Failed) << reason << QString();
            }
        }
    }

    void googleFailuresReadInTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(SignInResult::Status, status);
        QFETCH(SignInResult::Reason, reason);
        QFETCH(QString, message);
        const RunningLocalizations texts(locale);
        SignInResult result;
        result.status = status;
        result.reason = reason;
        // Every reason but ProviderWords carries "in English" as a detail, which the shown message
        // must never include.
        result.errorMessage = reason == SignInResult::Reason::ProviderWords ? u"Bad Request"_s : u"in English"_s;
        m_fixture->google->result = result;

        click("googleSignInButton");

        const QString shown = m_fixture->takeSnackBar();
        if (!message.isEmpty())
            QCOMPARE(shown, message);
        QVERIFY(!shown.contains(u"in English"_s));
        QVERIFY(!find<SocialLoginButton>("googleSignInButton")->isBusy());
        if (locale == u"en")
            return;
        // What is left once Google's name and its own words are taken out is the user's language.
        QString translated = shown;
        // The isolated span and the word "Google" are the only parts allowed to stay untranslated,
        // so they are removed before the checks.
        translated.remove(QRegularExpression(u"\u2068[^\u2069]*\u2069"_s)).remove(u"Google"_s);
        if (locale == u"ar")
            QVERIFY2(!translated.contains(QRegularExpression(u"[A-Za-z]"_s)), qPrintable(shown));
        else
            QVERIFY2(!translated.contains(QRegularExpression(u"\\b(the|is|no|sign-in|could|running|answer)\\b"_s)),
                     qPrintable(shown));
        // Google's words appear only for ProviderWords, exactly once and isolated; for every other
        // reason they do not appear at all.
        QCOMPARE(shown.count(u"\u2068Bad Request\u2069"_s), reason == SignInResult::Reason::ProviderWords ? 1 : 0);
    }

    void appleIsNotAvailable()
    {
        m_fixture->apple->available = false;

        click("appleSignInButton");

        QCOMPARE(m_fixture->takeSnackBar(), QStringLiteral("Sign in with Apple is not available on this device"));
        // When Apple is not available the page answers itself and never calls signIn.
        QCOMPARE(m_fixture->apple->signIns, 0);
    }

    void appleSignInSendsTheAuthorizationCode()
    {
        m_fixture->server.answer(kProviderAccount);
        SignInResult result = googleAccount();
        result.authorizationCode = QStringLiteral("apple-code");
        result.displayName = QStringLiteral("Tim");
        m_fixture->apple->result = result;

        click("appleSignInButton");

        QTRY_COMPARE(m_fixture->route(), QStringLiteral("homeTree"));
        // Apple sends its authorization code as the code, unlike Google, which sends the e-mail.
        QCOMPARE(m_fixture->server.requests.front().body,
                 QByteArray(R"({"idToken":"id-token","code":"apple-code","clientPlatform":"MACOS",)"
                            R"("platform":"APPLE"})"));
        // "Tim" is stored as given and the provider as "APPLE".
        QCOMPARE(m_fixture->stored("user_name"), QStringLiteral("Tim"));
        QCOMPARE(m_fixture->stored("auth_provider"), QStringLiteral("APPLE"));
    }

    void registrationChecksItsFieldsInOrder_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("no e-mail") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "Please enter your email";
        QTest::newRow("no password") << "a@example.com"
                                     << ""
                                     << "x"
                                     << "1"
                                     << "Please enter your password";
        // An empty confirmation counts as a mismatch, even though the code field is empty too,
        // because the check order puts the passwords first.
        QTest::newRow("empty confirmation") << "a@example.com"
                                            << "pw"
                                            << ""
                                            << ""
                                            << "Passwords do not match.";
        // "pw " with a trailing space differs from "pw", so the confirmation is compared as typed,
        // without trimming.
        QTest::newRow("different confirmation") << "a@example.com"
                                                << "pw"
                                                << "pw "
                                                << "1"
                                                << "Passwords do not match.";
        // With all fields filled, a code typed before any was requested is still refused.
        QTest::newRow("no code sent yet") << "a@example.com"
                                          << "pw"
                                          << "pw"
                                          << "123456"
                                          << "Please send a verification code to your email.";
    }

    void registrationChecksItsFieldsInOrder()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, code);
        QFETCH(QString, message);
        click("authTabRegister");
        type("loginEmailInput", email);
        type("loginPasswordInput", password);
        type("confirmPasswordInput", confirmation);
        type("registrationCodeInput", code);

        click("welcomePrimaryButton");

        QCOMPARE(m_fixture->takeSnackBar(), message);
        // Every row is refused by the page's own checks, so no request is sent.
        QVERIFY(m_fixture->server.requests.isEmpty());
    }

    void enterInTheLastFieldPressesTheMainButton_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // The main button's first check answers, which shows that it was pressed.
        QTest::newRow("login: password") << false << "loginPasswordInput"
                                         << "Please enter your email";
        QTest::newRow("registration: verification code") << true << "registrationCodeInput"
                                                         << "Please enter your email";
        // Enter in the password field during registration does not press the main button, so no
        // bar appears.
        QTest::newRow("registration: the password is not its last field") << true << "loginPasswordInput"
                                                                          << "";
        QTest::newRow("registration: confirmation") << true << "confirmPasswordInput"
                                                    << "Please enter your email";
    }

    void enterInTheLastFieldPressesTheMainButton()
    {
        QFETCH(bool, registration);
        QFETCH(QString, field);
        QFETCH(QString, message);
        if (registration)
            click("authTabRegister");

        // Object names are Latin-1, so the field name converts safely.
        QTest::keyClick(find<QLineEdit>(field.toLatin1().constData()), Qt::Key_Return);

        QCOMPARE(m_fixture->takeSnackBar(), message);
        QVERIFY(m_fixture->server.requests.isEmpty());
    }

    void enterInTheEmailFieldGoesOnToThePassword_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("password");
        // Enter in the e-mail field moves on to the password both when the password is empty at
        // login and during registration, where it is already filled.
        QTest::newRow("login without a password") << false << QString();
        QTest::newRow("registration with a password") << true << QStringLiteral("pw");
    }

    void enterInTheEmailFieldGoesOnToThePassword()
    {
        QFETCH(bool, registration);
        QFETCH(QString, password);
        if (registration)
            click("authTabRegister");
        type("loginEmailInput", QStringLiteral("ada@example.com"));
        type("loginPasswordInput", password);
        auto* email = find<QLineEdit>("loginEmailInput");
        // Focus only moves between widgets of an active window.
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
        email->setFocus(Qt::OtherFocusReason);

        QTest::keyClick(email, Qt::Key_Return);

        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>("loginPasswordInput"));
        QCOMPARE(m_fixture->takeSnackBar(), QString());
        QVERIFY(m_fixture->server.requests.isEmpty());
    }

    void enterInTheEmailFieldOfAFilledLoginSubmits()
    {
        // The refusal is scripted only so the request gets an answer; the check is that Enter sent
        // one.
        m_fixture->server.answer(R"({"data":null,"status":401,"message":"Wrong password"})");
        type("loginEmailInput", QStringLiteral("ada@example.com"));
        type("loginPasswordInput", QStringLiteral("pw"));

        QTest::keyClick(find<QLineEdit>("loginEmailInput"), Qt::Key_Return);

        QTRY_COMPARE(m_fixture->server.requests.size(), 1);
    }

    // Every stop shows where the keyboard is: none lands on a control that is hidden, empty or
    // drawn nowhere on the page.
    void everyTabStopIsAVisibleControl()
    {
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
        find<QLineEdit>("loginEmailInput")->setFocus(Qt::OtherFocusReason);
        QSet<QWidget*> seen;
        // 40 stops bound the walk; it ends as soon as focus returns to a control already seen,
        // which closes the cycle.
        for (int stop = 0; stop < 40; ++stop) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            const QString name = QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName();
            QVERIFY2(focused->isVisible() && !focused->size().isEmpty(), qPrintable(name));
            // A control whose visible region is empty is clipped away completely, so the focus
            // would not show.
            QVERIFY2(!focused->visibleRegion().isEmpty(), qPrintable(name));
            // The scroll area itself must not take focus; only the controls inside it may.
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(focused), qPrintable(name));
            if (seen.contains(focused))
                break;
            seen.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        // Reaching the guest button proves the cycle goes beyond the form's fields.
        QVERIFY(seen.contains(find<QPushButton>("continueAsGuestButton")));
    }

    void theFieldTypedInIsScrolledIntoViewOnANarrowWindow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("shrinkAfterwards");
        QTest::newRow("password focused") << "loginPasswordInput" << false;
        QTest::newRow("e-mail focused") << "loginEmailInput" << false;
        QTest::newRow("window shrinks while typing") << "loginPasswordInput" << true;
    }

    void theFieldTypedInIsScrolledIntoViewOnANarrowWindow()
    {
        QFETCH(QString, field);
        QFETCH(bool, shrinkAfterwards);
        auto* scroll = m_page->findChild<QScrollArea*>();
        auto* edit = find<QLineEdit>(field.toLatin1().constData());
        // 520 pixels of height puts some fields outside the viewport. The shrinking row starts at
        // 1400 and shrinks only after typing has begun.
        m_fixture->window.resize(560, shrinkAfterwards ? 1400 : 520);
        QApplication::setActiveWindow(&m_fixture->window);
        QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
        // Processing events applies the resize and the layout before the scroll position is set to
        // the top.
        QCoreApplication::processEvents();
        // Scrolled to the top, the field to be focused may lie below the visible part.
        scroll->verticalScrollBar()->setValue(0);

        edit->setFocus(Qt::OtherFocusReason);
        if (shrinkAfterwards) {
            QTest::keyClicks(edit, QStringLiteral("pw"));
            m_fixture->window.resize(560, 520);
        }

        const auto shown = [&] {
            const QRect area = scroll->viewport()->rect();
            // The field's rectangle in the viewport's coordinates, compared with the viewport's
            // own rectangle.
            const QRect placed(edit->mapTo(scroll->viewport(), QPoint(0, 0)), edit->size());
            return area.contains(placed);
        };
        // Scrolling may follow the focus only after later events, so it is polled.
        QTRY_VERIFY2(shown(), "the focused field lies outside the visible part of the page");
    }

    void registersWithAnEmailedCode()
    {
        // One answer serves both the code request and the registration.
        m_fixture->server.answer(R"({"data":true,"status":200})");
        click("authTabRegister");
        type("loginEmailInput", QStringLiteral(" new@example.com "));
        // Typed, so that the fields hold their own copies of the characters, as they do for a user.
        QTest::keyClicks(find<QLineEdit>("loginPasswordInput"), QStringLiteral("pw 1"));
        QTest::keyClicks(find<QLineEdit>("confirmPasswordInput"), QStringLiteral("pw 1"));
        auto* sendCode = find<QPushButton>("sendVerificationCodeButton");

        sendCode->click();
        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Verification code sent to your email"));
        // A sent code starts a 60-second countdown that disables the button.
        QCOMPARE(sendCode->text(), QStringLiteral("Resend code (60s)"));
        QVERIFY(!sendCode->isEnabled());
        // The countdown must tick to 59 within two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(sendCode->text(), QStringLiteral("Resend code (59s)"), 2000);

        // The card keeps its state while the Login tab is shown.
        type("registrationCodeInput", QStringLiteral(" 123456 "));
        click("authTabLogin");
        click("authTabRegister");
        QCOMPARE(find<QLineEdit>("confirmPasswordInput")->text(), QStringLiteral("pw 1"));
        // The countdown continues across the tab switch and the button stays disabled.
        QVERIFY(!sendCode->isEnabled());

        // Taken from the fields' text before submitting, so it can afterwards check whether these
        // characters are still held in the process's memory.
        const HeldCharacters passwordHeld(find<QLineEdit>("loginPasswordInput")->text());
        const HeldCharacters confirmationHeld(find<QLineEdit>("confirmPasswordInput")->text());
        click("welcomePrimaryButton");
        QTRY_COMPARE(m_fixture->takeSnackBar(),
                     QStringLiteral("Registration successful! Please sign in with your new account."));
        QCOMPARE(m_fixture->server.requests.size(), 2);
        QCOMPARE(m_fixture->server.requests[0].body, QByteArray(R"({"email":"new@example.com"})"));
        QCOMPARE(m_fixture->server.requests[1].body,
                 QByteArray(R"({"email":"new@example.com","passwordInput1":"pw 1","passwordInput2":"pw 1",)"
                            R"("verifyCode":"123456"})"));
        // A successful registration returns to the Login tab, index 0.
        QCOMPARE(find<AuthTabBar>("authTabBar")->selectedIndex(), 0);
        // Skips the remaining checks where the process memory cannot be read.
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QVERIFY2(!passwordHeld.stillHold(u"pw 1"_s), "the password stays in memory");
        QVERIFY2(!confirmationHeld.stillHold(u"pw 1"_s), "the confirmation stays in memory");
        for (const char* name : {"loginPasswordInput", "confirmPasswordInput"}) {
            auto* field = find<QLineEdit>(name);
            QVERIFY2(field->text().isEmpty(), name);
            // Shown, a field would undo a deletion; hidden, the toolkit undoes only typing.
            const QList<QAction*> actions = field->actions();
            const auto eye = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->objectName() == u"passwordVisibility";
            });
            QVERIFY(eye != actions.end());
            (*eye)->trigger();
            QCOMPARE(field->echoMode(), QLineEdit::Normal);
            // Ctrl+Z must not restore the cleared password.
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(field->text().isEmpty(), "Ctrl+Z brought a password back");
        }
        // The e-mail field is left as typed, spaces included.
        QCOMPARE(find<QLineEdit>("loginEmailInput")->text(), QStringLiteral(" new@example.com "));
        // The page shows the message once more, after the card's.
        QTRY_COMPARE(m_fixture->takeSnackBar(),
                     QStringLiteral("Registration successful! Please sign in with your new account."));
    }

    void aFailedCodeRequestStartsNoCountdown()
    {
        // "data":false answers that the code was not sent.
        m_fixture->server.answer(R"({"data":false,"status":200,"message":null})");
        click("authTabRegister");
        type("loginEmailInput", QStringLiteral("new@example.com"));
        auto* sendCode = find<QPushButton>("sendVerificationCodeButton");

        sendCode->click();

        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Failed to send verification code"));
        QVERIFY(sendCode->isEnabled());
        // No countdown started, and the button keeps its first text.
        QCOMPARE(sendCode->text(), QStringLiteral("Send verification code"));
        type("loginPasswordInput", QStringLiteral("pw"));
        type("confirmPasswordInput", QStringLiteral("pw"));
        click("welcomePrimaryButton");
        // The failed request does not count as a sent code, so the main button still asks for one.
        QTRY_COMPARE(m_fixture->takeSnackBar(), QStringLiteral("Please send a verification code to your email."));
    }
};

} // namespace test_login_page

QUILLBOX_TEST_MAIN(test_login_page::TestLoginPage)
#include "test_login_page.moc"
