#include "app/main_navigation.h"
#include "app/my_app.h"
#include "edition.h"
#include "find_named.h"
#include "lock_fixture.h"
#include "platform_fixture.h"
#include "process_memory.h"
#include "screens/account/account_routes.h"
#include "screens/account/login_page.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/update/app_update_gate.h"
#include "ui/controls/ui_animations.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

enum class Locking { ByHand, Minimised, HiddenToTray, BackToTheForeground };

} // namespace

Q_DECLARE_METATYPE(Locking)

// Leaving the login page puts back the app's whole home tree, so that the lock and the
// quick-search window work as after a start. Pushed over the tabs, the page lies under the lock.
class TestAccountHomeTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }

    void leavingTheLoginPageRebuildsTheWholeHomeTree()
    {
        PlatformFixture platform;
        useEdition(QStringLiteral("account"));
        MyApp app(std::nullopt);
        app.resize(1200, 800);
        app.show();
        const QPointer<QWidget> firstHome = app.navigator()->currentPage();
        QVERIFY(qobject_cast<AppUpdateGate*>(firstHome));

        AccountRoutes::pushLoginPage(firstHome);
        auto* loginPage = qobject_cast<LoginPage*>(app.navigator()->currentPage());
        QVERIFY(loginPage);
        findNamed<QPushButton>(*loginPage, "continueAsGuestButton")->click();

        QCOMPARE(app.navigator()->depth(), 1);
        QWidget* home = app.navigator()->currentPage();
        QVERIFY(qobject_cast<AppUpdateGate*>(home));
        QVERIFY(home != firstHome);
        QVERIFY(home->findChild<LockWrapper*>());
        QTRY_VERIFY(!firstHome);
    }

    void theLockCoversTheLoginPageAndWipesItsPasswords_data()
    {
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
        QTest::keyClicks(password, QStringLiteral("Hk2mW9!typed"));
        findNamed<QPushButton>(*page, "authTabRegister")->click();
        QTest::keyClicks(confirmation, QStringLiteral("Hk2mW9!typed"));
        const HeldCharacters passwordHeld(password->text());
        const HeldCharacters confirmationHeld(confirmation->text());

        switch (locking) {
        case Locking::ByHand:
            LockService::lockApp();
            break;
        case Locking::Minimised:
            app.setWindowState(Qt::WindowMinimized);
            lock.platform.clock().advance(6 * kMinute);
            app.setWindowState(Qt::WindowNoState);
            break;
        case Locking::HiddenToTray:
            app.hide();
            lock.platform.clock().advance(6 * kMinute);
            app.show();
            break;
        case Locking::BackToTheForeground:
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            lock.platform.clock().advance(6 * kMinute);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            break;
        }

        QTRY_VERIFY(wrapper->isLocked());
        QVERIFY(wrapper->lockScreen());
        QTRY_VERIFY2(wrapper->lockScreen()->isVisible(), "the lock screen is not on screen");
        QVERIFY(page);
        QVERIFY2(!page->isVisible(), "the login page shows beside the lock");
        QVERIFY(password->text().isEmpty());
        QVERIFY(confirmation->text().isEmpty());
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QVERIFY2(!passwordHeld.stillHold(QStringLiteral("Hk2mW9!typed")), "the password stays in memory");
        QVERIFY2(!confirmationHeld.stillHold(QStringLiteral("Hk2mW9!typed")), "the confirmation stays in memory");

        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();

        QTRY_VERIFY(wrapper->child());
        QVERIFY(page);
        QCOMPARE(Navigator::of(page), wrapper->child());
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(email->text(), QStringLiteral("ada@example.com"));
        QVERIFY2(confirmation->isVisible(), "the registration form is no longer shown");
        for (QLineEdit* field : {password, confirmation}) {
            QVERIFY(field->text().isEmpty());
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(field->text().isEmpty(), "Ctrl+Z brought a password back");
        }
    }
};

QTEST_MAIN(TestAccountHomeTree)
#include "test_account_home_tree.moc"
