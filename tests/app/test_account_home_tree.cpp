/*
 * Qt Test cases that run the whole app window in the account edition to check how the login page
 * and its requests behave under the lock. One case leaves the login page as a guest and expects a
 * new home page that carries its own LockWrapper. Another types passwords, brings the lock on in
 * four ways, and expects the page hidden, its password fields emptied in memory and in the undo
 * history, and the page back after the passcode. Two data-driven cases use a scripted UserServer
 * or an UnansweringPeer to make answers or stalls meet the lock, and expect nothing to show until
 * the unlock. Each case picks the edition with useEdition before it builds MyApp.
 */
#include "app/main_navigation.h"
#include "app/my_app.h"
#include "app_localizations.h"
#include "core/account/account.h"
#include "edition.h"
#include "fake_sign_in.h"
#include "find_named.h"
#include "lock_fixture.h"
#include "log_capture.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "process_memory.h"
#include "screens/account/account_routes.h"
#include "screens/account/login_page.h"
#include "screens/account/verify_code_page.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/update/app_update_gate.h"
#include "test_program.h"
#include "ui/controls/busy_button.h"
#include "ui/controls/ui_animations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "unanswering_peer.h"
#include "user_server.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace test_account_home_tree {

using namespace Qt::Literals::StringLiterals;

// The ways a case brings the lock on: LockService::lockApp directly, or minimising, hiding or
// deactivating the app while the fixture's clock moves six minutes before the app returns.
enum class Locking { ByHand, Minimised, HiddenToTray, BackToTheForeground };

// Where the request whose answer comes during the lock was made.
enum class Asked { ByEmail, ByGoogle, ByCode, ForRegistrationCode };
// What the page must show after the unlock. CodeAsked and LoggedIn are checked through the page
// tree and Account::load; Refused and CodeSent are checked through the snack bar text in the row's
// message column.
enum class Outcome { CodeAsked, LoggedIn, Refused, CodeSent };

// Server body for a Google sign-in that the server accepts, used as the answer of the "Google:
// signed in" row.
const QByteArray kProviderAccount =
    R"({"data":{"userId":"g-1","email":"g@example.com","freshToken":null,"accessToken":"server-token","expiredAt":4102444800000},"status":200,"message":""})";

} // namespace test_account_home_tree

// Registering the enums lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(test_account_home_tree::Locking)
Q_DECLARE_METATYPE(test_account_home_tree::Asked)
Q_DECLARE_METATYPE(test_account_home_tree::Outcome)

namespace test_account_home_tree {

// Leaving the login page puts back the app's whole home tree, so that the lock and the
// quick-search window work as after a start. Pushed over the tabs, the page lies under the lock.
class TestAccountHomeTree : public QObject
{
    Q_OBJECT

private slots:
    // Animations stay off for every case, so page swaps and the lock screen take effect without
    // waiting on transitions.
    void initTestCase() { UiAnimations::setEnabled(false); }

    void leavingTheLoginPageRebuildsTheWholeHomeTree()
    {
        // Declared first, so it outlives the app built below, which is destroyed before it.
        PlatformFixture platform;
        useEdition(QStringLiteral("account"));
        MyApp app(std::nullopt);
        app.resize(1200, 800);
        app.show();
        // QPointer so the final check can see this page deleted: it reads null once the widget is
        // gone.
        const QPointer<QWidget> firstHome = app.navigator()->currentPage();
        QVERIFY(qobject_cast<AppUpdateGate*>(firstHome));

        // The login page is pushed onto the top navigator over the first home page.
        AccountRoutes::pushLoginPage(firstHome);
        auto* loginPage = qobject_cast<LoginPage*>(app.navigator()->currentPage());
        QVERIFY(loginPage);
        // Leaving as a guest is the exit from the login page whose result the checks below
        // examine.
        findNamed<QPushButton>(*loginPage, "continueAsGuestButton")->click();

        // After leaving, the stack holds a single page again, and it is a new AppUpdateGate rather
        // than the one from the start.
        QCOMPARE(app.navigator()->depth(), 1);
        QWidget* home = app.navigator()->currentPage();
        QVERIFY(qobject_cast<AppUpdateGate*>(home));
        QVERIFY(home != firstHome);
        // The new home carries its own LockWrapper, so the lock works as after a fresh start.
        QVERIFY(home->findChild<LockWrapper*>());
        // QTRY waits on the event loop, since the old home need not be deleted at the moment the
        // new one appears.
        QTRY_VERIFY(!firstHome);
    }

    void theLockCoversTheLoginPageAndWipesItsPasswords_data()
    {
        // One row for each way of bringing the lock on.
        QTest::addColumn<Locking>("locking");
        QTest::newRow("by hand") << Locking::ByHand;
        QTest::newRow("minimised for five minutes") << Locking::Minimised;
        QTest::newRow("hidden to the tray for five minutes") << Locking::HiddenToTray;
        QTest::newRow("away from the app for five minutes") << Locking::BackToTheForeground;
    }

    void theLockCoversTheLoginPageAndWipesItsPasswords()
    {
        QFETCH(Locking, locking);
        LockFixture lock;
        useEdition(QStringLiteral("account"));
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        MyApp app(std::nullopt);
        app.resize(1200, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* wrapper = app.findChild<LockWrapper*>();
        QTRY_VERIFY(wrapper->child());

        AccountRoutes::pushLoginPage(app.findChild<MainNavigation*>()->currentTab()->findChild<Sidebar*>());
        const QPointer<LoginPage> page = app.findChild<LoginPage*>();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        auto* email = findNamed<QLineEdit>(*page, "loginEmailInput");
        auto* password = findNamed<QLineEdit>(*page, "loginPasswordInput");
        auto* confirmation = findNamed<QLineEdit>(*page, "confirmPasswordInput");
        QTest::keyClicks(email, QStringLiteral("ada@example.com"));
        // The password is typed on the login tab and the confirmation after switching to
        // registration, so both fields hold the same text.
        QTest::keyClicks(password, QStringLiteral("Hk2mW9!typed"));
        findNamed<QPushButton>(*page, "authTabRegister")->click();
        QTest::keyClicks(confirmation, QStringLiteral("Hk2mW9!typed"));
        // Taken before the lock so the memory checks can later look for the typed characters after
        // the fields are wiped.
        const HeldCharacters passwordHeld(password->text());
        const HeldCharacters confirmationHeld(confirmation->text());

        switch (locking) {
        case Locking::ByHand:
            LockService::lockApp();
            break;
        case Locking::Minimised:
            app.setWindowState(Qt::WindowMinimized);
            // Six minutes on the fake clock is past the five minutes in the row names, between
            // leaving the window and coming back.
            lock.platform.clock().advance(6 * kMinute);
            app.setWindowState(Qt::WindowNoState);
            break;
        case Locking::HiddenToTray:
            app.hide();
            lock.platform.clock().advance(6 * kMinute);
            app.show();
            break;
        case Locking::BackToTheForeground:
            // The state change is emitted by hand to stand for the user switching to another app
            // and back.
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            lock.platform.clock().advance(6 * kMinute);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            break;
        }

        // QTRY because the lock can come only after queued events run.
        QTRY_VERIFY(wrapper->isLocked());
        QVERIFY(wrapper->lockScreen());
        QTRY_VERIFY2(wrapper->lockScreen()->isVisible(), "the lock screen is not on screen");
        // The page still exists (the QPointer is not null) but must be hidden: it is set aside
        // under the lock, not destroyed.
        QVERIFY(page);
        QVERIFY2(!page->isVisible(), "the login page shows beside the lock");
        // Both password fields are emptied when the lock comes.
        QVERIFY(password->text().isEmpty());
        QVERIFY(confirmation->text().isEmpty());
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        // Beyond the empty field, the typed password must no longer be among the characters that
        // HeldCharacters watches.
        QVERIFY2(!passwordHeld.stillHold(QStringLiteral("Hk2mW9!typed")), "the password stays in memory");
        QVERIFY2(!confirmationHeld.stillHold(QStringLiteral("Hk2mW9!typed")), "the confirmation stays in memory");

        // Clicking the keypad button named passcodeKey plus each digit of the fixture's passcode
        // unlocks the app.
        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();

        QTRY_VERIFY(wrapper->child());
        QVERIFY(page);
        // After the unlock the same page is back in the wrapper's navigator, not rebuilt
        // elsewhere.
        QCOMPARE(Navigator::of(page), wrapper->child());
        QTRY_VERIFY(page->isVisible());
        // The e-mail survives the lock; only the password fields are wiped.
        QCOMPARE(email->text(), QStringLiteral("ada@example.com"));
        // The form stays on the registration tab chosen before the lock.
        QVERIFY2(confirmation->isVisible(), "the registration form is no longer shown");
        for (QLineEdit* field : {password, confirmation}) {
            QVERIFY(field->text().isEmpty());
            // Ctrl+Z is tried on each field so an undo step cannot bring the wiped password back.
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(field->text().isEmpty(), "Ctrl+Z brought a password back");
        }
    }

    // An answer that comes while the lock holds the account page set aside leaves the lock screen
    // as it is, and acts once the page is back after the unlock, on the page's own navigator.
    void anAnswerDuringTheLockWaitsForTheUnlock_data()
    {
        // Each row gives where the request came from, the body the server returns, the result
        // expected after the unlock, and the snack bar text for rows that show one.
        QTest::addColumn<Asked>("asked");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        // The only difference between this row and the next is the sessionKey: empty is expected
        // to lead to the code page, non-empty to a login.
        QTest::newRow("e-mail: the code is asked for")
            << Asked::ByEmail << QByteArray(R"({"data":{"userId":"u-7","sessionKey":"","success":true},"status":200})")
            << Outcome::CodeAsked << QString();
        QTest::newRow("e-mail: logged in")
            << Asked::ByEmail
            << QByteArray(R"({"data":{"userId":"u-7","sessionKey":"session","success":true},"status":200})")
            << Outcome::LoggedIn << QString();
        QTest::newRow("e-mail: refused") << Asked::ByEmail
                                         << QByteArray(R"({"status":20001,"message":"Wrong password"})")
                                         << Outcome::Refused << u"Wrong password"_s;
        // For ByCode the body here answers the second request. The first, which asks for the code,
        // gets a fixed success from the respond handler.
        QTest::newRow("e-mailed code: logged in")
            << Asked::ByCode
            << QByteArray(R"({"data":{"userId":"u-7","sessionKey":"session","success":true},"status":200})")
            << Outcome::LoggedIn << QString();
        QTest::newRow("Google: signed in") << Asked::ByGoogle << kProviderAccount << Outcome::LoggedIn << QString();
        QTest::newRow("Google: refused by the server")
            << Asked::ByGoogle << QByteArray(R"({"status":20013,"message":"Frozen"})") << Outcome::Refused
            << u"Frozen"_s;
        // An empty answer marks the row where the failure comes from the fake browser sign-in, not
        // from the server. The body branches on answer.isEmpty(). The expected text wraps the
        // error in Unicode isolate marks.
        QTest::newRow("Google: the browser's failure") << Asked::ByGoogle << QByteArray() << Outcome::Refused
                                                       << u"Google sign-in error: \u2068Bad Request\u2069"_s;
        QTest::newRow("registration: the code is sent")
            << Asked::ForRegistrationCode << QByteArray(R"({"data":true,"status":200})") << Outcome::CodeSent
            << u"Verification code sent to your email"_s;
        QTest::newRow("registration: the code is refused")
            << Asked::ForRegistrationCode << QByteArray(R"({"status":20002,"message":"Too many codes"})")
            << Outcome::Refused << u"Too many codes"_s;
    }

    void anAnswerDuringTheLockWaitsForTheUnlock()
    {
        QFETCH(Asked, asked);
        QFETCH(QByteArray, answer);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        LockFixture lock;
        UserServer server;
        useEdition(QStringLiteral("account"), server.baseUrl());
        // The raw pointer is kept after Platform takes ownership, so the case can set the fake's
        // result and deliver its answer later.
        auto* google = new FakeSignIn;
        Platform::setGoogleSignIn(std::unique_ptr<SignIn>(google));
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        MyApp app(std::nullopt);
        app.resize(1200, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QPointer<LockWrapper> wrapper = app.findChild<LockWrapper*>();
        QTRY_VERIFY(wrapper->child());
        // Kept to check that the top navigator still shows this page both while locked and, for a
        // code request, after the unlock.
        const QPointer<QWidget> home = app.navigator()->currentPage();
        AccountRoutes::pushLoginPage(app.findChild<MainNavigation*>()->currentTab()->findChild<Sidebar*>());
        const QPointer<LoginPage> loginPage = app.findChild<LoginPage*>();
        QTRY_VERIFY(loginPage->isVisible());
        // Starts as the login page and becomes the VerifyCodePage in the ByCode row. The Refused
        // and CodeSent checks look at whichever one made the request.
        QPointer<QWidget> page = loginPage.data();

        // Away for five minutes while the request runs: the lock comes before its answer.
        const auto lockOnReturn = [&] {
            // Same sequence as Locking::BackToTheForeground: inactive, six minutes on the clock,
            // active again.
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            lock.platform.clock().advance(6 * kMinute);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        };
        // Picks the request during which the lock comes: the first, except for ByCode, where
        // request 1 asks for the code and request 2 sends it.
        const int lockedRequest = asked == Asked::ByCode ? 2 : 1;
        // The lock is brought on inside the server's handler, before the answer is returned, so
        // the app receives the answer already locked. For ByEmail: requests.size() is 1 on the
        // first call, lockOnReturn runs, then the row's answer goes back.
        server.respond = [&](const UserServer::Request&) {
            if (server.requests.size() == lockedRequest)
                lockOnReturn();
            // The code page's first request asks for the e-mailed code.
            return UserServer::Answer{200, asked == Asked::ByCode && server.requests.size() == 1
                                               ? QByteArray(R"({"data":true,"status":200})")
                                               : answer};
        };
        // Lets the case wait for the app's log line saying the answer was handled.
        const LogCapture log;
        // The Google path logs a server-response line, and the other paths log "login answered
        // for".
        const QString answered = asked == Asked::ByGoogle ? u"Server response: status="_s : u"login answered for"_s;
        switch (asked) {
        case Asked::ByEmail:
            findNamed<QLineEdit>(*loginPage, "loginEmailInput")->setText(u"ada@example.com"_s);
            findNamed<QLineEdit>(*loginPage, "loginPasswordInput")->setText(u"pw"_s);
            findNamed<QPushButton>(*loginPage, "welcomePrimaryButton")->click();
            break;
        case Asked::ByCode: {
            // The code page replaces the login page in the same navigator. Its first request is
            // answered with success and shows the code-sent snack bar while still unlocked.
            page = new VerifyCodePage(u"ada@example.com"_s);
            Navigator::of(loginPage)->replace(page);
            QTRY_COMPARE(server.requests.size(), 1);
            QTRY_VERIFY(page->isVisible());
            QTRY_COMPARE(SnackBarHost::forWindow(&app)->currentText(), u"Verification code sent to your email"_s);
            // Dismissed so this snack bar cannot trip the later check that nothing shows over the
            // lock.
            SnackBarHost::forWindow(&app)->dismissCurrent();
            findNamed<QLineEdit>(*page, "verifyCodeInput")->setText(u"123456"_s);
            findNamed<QPushButton>(*page, "verifyButton")->click();
            break;
        }
        case Asked::ForRegistrationCode:
            findNamed<QPushButton>(*loginPage, "authTabRegister")->click();
            findNamed<QLineEdit>(*loginPage, "loginEmailInput")->setText(u"ada@example.com"_s);
            findNamed<QPushButton>(*loginPage, "sendVerificationCodeButton")->click();
            break;
        case Asked::ByGoogle:
            // With a server answer, the fake browser succeeds with an id token so the app goes on
            // to ask the server. Without one, no result is set and a failure is delivered by hand
            // below.
            if (!answer.isEmpty()) {
                SignInResult account;
                account.status = SignInResult::Status::Success;
                account.idToken = u"id-token"_s;
                account.email = u"g@example.com"_s;
                google->result = account;
            }
            findNamed<QPushButton>(*loginPage, "googleSignInButton")->click();
            break;
        }
        // Waits until the answer has been handled while locked. The browser failure is delivered
        // by hand after locking, the registration code waits for the primary button to stop being
        // busy, and the others wait for the log line.
        if (answer.isEmpty()) {
            // The browser's answer comes during the lock.
            lockOnReturn();
            SignInResult failed;
            failed.status = SignInResult::Status::Failed;
            failed.errorMessage = u"Bad Request"_s;
            google->answer(failed);
        } else if (asked == Asked::ForRegistrationCode) {
            QTRY_VERIFY(!findNamed<BusyButton>(*loginPage, "welcomePrimaryButton")->isBusy());
        } else {
            QTRY_VERIFY(!log.lines().filter(answered).isEmpty());
        }
        // One more pass of the event loop so anything queued by the answer runs before the checks.
        QCoreApplication::processEvents();

        // While locked, the wrapper survives, the top page is unchanged, the lock screen shows, no
        // code page shows beside it and no snack bar is up.
        QVERIFY2(wrapper, "the tree that holds the lock is gone");
        QCOMPARE(app.navigator()->currentPage(), home.data());
        QVERIFY(wrapper->isLocked());
        QVERIFY2(wrapper->lockScreen() && wrapper->lockScreen()->isVisible(), "the lock screen is not on screen");
        const auto* verifyPage = app.findChild<VerifyCodePage*>();
        QVERIFY2(!verifyPage || !verifyPage->isVisible(), "the code page shows beside the lock");
        QVERIFY2(!SnackBarHost::forWindow(&app)->isShowing(),
                 qPrintable(u"the lock screen shows: "_s + SnackBarHost::forWindow(&app)->currentText()));

        // Unlocking is what lets the answer held back during the lock act.
        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();

        switch (outcome) {
        case Outcome::CodeAsked:
            // The code page opens inside the wrapper's navigator while the top navigator stays at
            // home, and no account is saved.
            QTRY_VERIFY(app.findChild<VerifyCodePage*>());
            QCOMPARE(Navigator::of(app.findChild<VerifyCodePage*>()), wrapper->child());
            QTRY_VERIFY(app.findChild<VerifyCodePage*>()->isVisible());
            QCOMPARE(app.navigator()->currentPage(), home.data());
            QVERIFY(!Account::load());
            break;
        case Outcome::LoggedIn:
            // A login replaces the whole home with a new AppUpdateGate at depth 1 and saves the
            // account.
            QTRY_VERIFY(app.navigator()->currentPage() != home.data());
            QVERIFY(qobject_cast<AppUpdateGate*>(app.navigator()->currentPage()));
            QCOMPARE(app.navigator()->depth(), 1);
            QVERIFY(Account::load());
            break;
        case Outcome::CodeSent:
        case Outcome::Refused:
            // The held message shows only now, on the page that made the request, which is still
            // in the wrapper's navigator.
            QTRY_VERIFY(SnackBarHost::forWindow(&app)->isShowing());
            QCOMPARE(SnackBarHost::forWindow(&app)->currentText(), message);
            QVERIFY(page);
            QCOMPARE(Navigator::of(page), wrapper->child());
            QVERIFY(page->isVisible());
            QVERIFY(!Account::load());
            break;
        }
    }

    // A login or a registration whose password has not gone out when the lock comes, the connect to
    // the server stalled or its TLS handshake held, ends at the lock with its request wiped: the
    // lock screen says nothing of it, and after the unlock the page says, in the user's language,
    // that it did not go through.
    void aPasswordNotYetSentIsWithdrawnAtTheLock_data()
    {
        // Four rows per form, eight in all. Plain http stands for a stalled connect and https for
        // a held TLS handshake. The last row of each form also runs in Arabic.
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<Locking>("locking");
        QTest::addColumn<QString>("locale");
        for (const bool registration : {false, true}) {
            const char* form = registration ? "registration" : "login";
            QTest::addRow("%s, connect stalled, by hand", form)
                << registration << u"http"_s << Locking::ByHand << u"en"_s;
            QTest::addRow("%s, TLS handshake held, by hand", form)
                << registration << u"https"_s << Locking::ByHand << u"en"_s;
            QTest::addRow("%s, connect stalled, five minutes away", form)
                << registration << u"http"_s << Locking::BackToTheForeground << u"en"_s;
            QTest::addRow("%s, TLS handshake held, five minutes away, Arabic", form)
                << registration << u"https"_s << Locking::BackToTheForeground << u"ar"_s;
        }
    }

    void aPasswordNotYetSentIsWithdrawnAtTheLock()
    {
        QFETCH(bool, registration);
        QFETCH(QString, scheme);
        QFETCH(Locking, locking);
        QFETCH(QString, locale);
        LockFixture lock;
        UserServer codeServer;
        // This server answers every request with success. It serves the registration's send-code
        // step before the password request is sent elsewhere.
        codeServer.answer(R"({"data":true,"status":200})");
        useEdition(QStringLiteral("account"), codeServer.baseUrl());
        lock.storePasscode();
        lock.setLastUnlockAgo(0);
        // The app is built in the row's locale, so the expected failure texts below come out in
        // that language.
        MyApp app{AppLocale(locale)};
        app.resize(1200, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QPointer<LockWrapper> wrapper = app.findChild<LockWrapper*>();
        QTRY_VERIFY(wrapper->child());
        AccountRoutes::pushLoginPage(app.findChild<MainNavigation*>()->currentTab()->findChild<Sidebar*>());
        const QPointer<LoginPage> page = app.findChild<LoginPage*>();
        QTRY_VERIFY(page->isVisible());
        // The expected texts come from the app's own localizations, so the comparison holds in
        // every row's language.
        const AppLocalizations& texts = app.localizations();
        SnackBarHost* snackBars = SnackBarHost::forWindow(&app);
        findNamed<QLineEdit>(*page, "loginEmailInput")->setText(u"ada@example.com"_s);
        findNamed<QLineEdit>(*page, "loginPasswordInput")->setText(u"Hk2mW9!typed"_s);
        if (registration) {
            findNamed<QPushButton>(*page, "authTabRegister")->click();
            findNamed<QLineEdit>(*page, "confirmPasswordInput")->setText(u"Hk2mW9!typed"_s);
            findNamed<QPushButton>(*page, "sendVerificationCodeButton")->click();
            // The code-sent snack bar is awaited, then dismissed so it cannot be mistaken for a
            // message over the lock.
            QTRY_COMPARE(snackBars->currentText(), texts.verificationCodeSent());
            snackBars->dismissCurrent();
            findNamed<QLineEdit>(*page, "registrationCodeInput")->setText(u"123456"_s);
        }
        // Only the request with the password meets the server that does not answer.
        const UnansweringPeer server(scheme == u"http" ? UnansweringPeer::Holding::Connection
                                                       : UnansweringPeer::Holding::Answer);
        // Pointing the edition at the peer only after the form is filled sends only the next
        // request, the one with the password, to the server that holds it.
        useEdition(QStringLiteral("account"), server.baseUrl(scheme));
        findNamed<QPushButton>(*page, "welcomePrimaryButton")->click();
        // 200 ms lets the request reach its stall before the lock comes.
        QTest::qWait(200);

        if (locking == Locking::ByHand) {
            LockService::lockApp();
        } else {
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            lock.platform.clock().advance(6 * kMinute);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        }
        QTRY_VERIFY(wrapper->isLocked());
        // 200 ms more gives a message that should be held back time to show, if it were not.
        QTest::qWait(200);
        QVERIFY2(!snackBars->isShowing(), qPrintable(u"the lock screen shows: "_s + snackBars->currentText()));

        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();

        QTRY_VERIFY(page && page->isVisible());
        // Waits up to 5000 ms for the failure message after the unlock.
        QTRY_VERIFY_WITH_TIMEOUT(snackBars->isShowing(), 5000);
        // The generic failure text matches the form: registration or login.
        QCOMPARE(snackBars->currentText(),
                 registration ? texts.registrationFailedGeneric() : texts.loginFailedGeneric());
        // The withdrawn request must not have saved an account.
        QVERIFY(!Account::load());
    }
};

} // namespace test_account_home_tree

QUILLBOX_TEST_MAIN(test_account_home_tree::TestAccountHomeTree)
#include "test_account_home_tree.moc"
