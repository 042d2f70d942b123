/*
 * Checks the ways into the account screens from the app. The sidebar's login button and the
 * AccountButton push the login page; the AccountButton, when logged in, opens the logout dialog
 * instead. Every main tab's sidebar offers logout except the sync tab. The "single" edition hides
 * the AccountButton. init builds a new AccountScreenFixture for each test and cleanup destroys it,
 * so the static hooks and the edition start fresh.
 */
#include "account_screen_fixture.h"
#include "app/main_navigation.h"
#include "core/account/account.h"
#include "screens/account/account_button.h"
#include "screens/account/login_page.h"
#include "test_program.h"
#include "ui/navigation/sidebar.h"
#include "ui/navigation/tab_page.h"

#include <QPushButton>
#include <QTest>

namespace test_account_entry_points {

// The ways into the account screens from the app: the sidebar's login button and a page
// header's account button.
class TestAccountEntryPoints : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountScreenFixture> m_fixture;

    // Pushing onto the fixture's navigator puts the widget on the shown window, which makes its
    // children visible.
    QWidget* pushPage(QWidget* content)
    {
        m_fixture->navigator->push(content);
        return content;
    }

private slots:
    void init() { m_fixture = std::make_unique<AccountScreenFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void sidebarLoginPushesTheLoginPage()
    {
        auto* sidebar = new Sidebar(0, [](int) {});
        pushPage(sidebar);
        // The login button may become visible only after later events, hence the polling.
        QTRY_VERIFY(sidebar->findChild<QPushButton*>(QStringLiteral("sidebarLoginButton"))->isVisible());

        sidebar->findChild<QPushButton*>(QStringLiteral("sidebarLoginButton"))->click();

        QVERIFY(m_fixture->page<LoginPage>());
        // Depth 3 is the first home, the sidebar and the login page on top.
        QCOMPARE(m_fixture->navigator->depth(), 3);
    }

    void accountButtonLogsInOrOut()
    {
        auto* button = new AccountButton;
        pushPage(button);
        QVERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Login"));
        button->click();
        QVERIFY(m_fixture->page<LoginPage>());

        m_fixture->navigator->pop();
        // The pop is polled until the button is back on top.
        QTRY_COMPARE(m_fixture->navigator->currentPage(), button);
        button->setLoggedIn(true);
        QCOMPARE(button->toolTip(), QStringLiteral("Logout"));
        button->click();
        // The logout dialog is found by object name anywhere under the window, and the page on the
        // stack does not change.
        QTRY_VERIFY(m_fixture->window.findChild<QWidget*>(QStringLiteral("logoutDialog")));
        QCOMPARE(m_fixture->navigator->currentPage(), button);
    }

    void everyTabButSyncLogsOutFromItsSidebar_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("logsOut");
        // The tab constants are stored as int to fit the data column.
        QTest::newRow("vault") << int(TabNavigation::kVault) << true;
        QTest::newRow("generator") << int(TabNavigation::kGenerator) << true;
        QTest::newRow("security") << int(TabNavigation::kSecurity) << true;
        QTest::newRow("authenticator") << int(TabNavigation::kAuthenticator) << true;
        QTest::newRow("sync") << int(TabNavigation::kSyncData) << false;
        QTest::newRow("settings") << int(TabNavigation::kSettings) << true;
        QTest::newRow("profile") << int(TabNavigation::kProfile) << true;
    }

    void everyTabButSyncLogsOutFromItsSidebar()
    {
        QFETCH(int, tab);
        QFETCH(bool, logsOut);
        auto* navigation = new MainNavigation;
        pushPage(navigation);
        // Tapping the tab first makes it current, so tab() returns its page for the checks below.
        navigation->onItemTapped(tab);
        auto* page = qobject_cast<TabPage*>(navigation->tab(tab));
        auto* logout = page->sidebar()->findChild<QPushButton*>(QStringLiteral("sidebarLogoutButton"));
        QCOMPARE(logout->isEnabled(), logsOut);
        // The sync tab's button is disabled, so there is nothing to click.
        if (!logsOut)
            return;
        logout->click();
        QTRY_VERIFY(m_fixture->window.findChild<QWidget*>(QStringLiteral("logoutDialog")));
    }

    void theSingleEditionHasNoAccountButton()
    {
        // Switching the edition after the fixture chose "account" applies to the button built
        // afterwards; the header is shown but the button in it stays hidden.
        useEdition(QStringLiteral("single"));
        auto* header = new QWidget;
        auto* button = new AccountButton(header);
        pushPage(header);
        QVERIFY(header->isVisible());
        QVERIFY(!button->isVisible());
    }
};

} // namespace test_account_entry_points

QUILLBOX_TEST_MAIN(test_account_entry_points::TestAccountEntryPoints)
#include "test_account_entry_points.moc"
