#include "app/my_app.h"
#include "edition.h"
#include "find_named.h"
#include "platform_fixture.h"
#include "screens/account/account_routes.h"
#include "screens/account/login_page.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/update/app_update_gate.h"
#include "ui/navigation/navigator.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

// Leaving the login page puts back the app's whole home tree, so that the lock and the
// quick-search window work as after a start.
class TestAccountHomeTree : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_MAIN(TestAccountHomeTree)
#include "test_account_home_tree.moc"
