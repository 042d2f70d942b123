/*
 * Tests the shell sidebar: which navigation items and account box each edition shows, how item
 * clicks reach the navigate callback, and how the logged-in user's name, email and initials are
 * derived from the stored account and the key-value store. Each test first builds a
 * PlatformFixture, may store an account whose expiry is relative to the fixture clock, and then
 * constructs a ShownSidebar, which reads the stored user when shown. init() resets the edition to
 * "full" before each test.
 */
#include "core/config/app_config.h"
#include "core/account/account.h"
#include "edition.h"
#include "platform_fixture.h"
#include "ui/controls/elided_label.h"
#include "screens/shell/nav_item_button.h"
#include "screens/shell/sidebar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// expiredAt is the fixture clock's now plus validForMsecs: -1 gives an account that expired a
// millisecond ago, and 3600 * 1000 one valid for an hour.
void storeAccount(PlatformFixture& platform, const QString& email, qint64 validForMsecs)
{
    const qint64 now = platform.clock().now().toMSecsSinceEpoch();
    Account::save(Account{.userId = QStringLiteral("u-1"),
                          .email = email,
                          .accessToken = QStringLiteral("access"),
                          .expiredAt = now + validForMsecs});
}

// A sidebar as a tab page draws it, shown so that it reads the stored user.
struct ShownSidebar
{
    // Builds the sidebar with index 2 marked, which the tests show is the Security item, and a
    // callback that records each navigated index. The lambda captures this, so a ShownSidebar must
    // stay where it was built.
    explicit ShownSidebar(std::function<void()> logoutAction = {})
        : sidebar(
              2, [this](int index) { navigatedTo << index; }, std::move(logoutAction))
    {
        sidebar.resize(Sidebar::kWidth, 700);
        sidebar.show();
    }

    // Looks the child up by object name and returns null when there is none.
    template <typename T> T* find(const char* name) const { return sidebar.findChild<T*>(QLatin1String(name)); }
    bool showsLogin() const { return find<QPushButton>("sidebarLoginButton")->isVisible(); }
    bool showsLogout() const { return find<QPushButton>("sidebarLogoutButton")->isVisible(); }
    QString userName() const { return find<ElidedLabel>("sidebarUserName")->text(); }
    QString userEmail() const { return find<ElidedLabel>("sidebarUserEmail")->text(); }
    QString initials() const { return find<QLabel>("sidebarAvatar")->text(); }

    // Declared before sidebar, so it is constructed before the sidebar can call the navigation
    // lambda.
    QList<int> navigatedTo;
    Sidebar sidebar;
};

} // namespace

class TestSidebar : public QObject
{
    Q_OBJECT

private slots:
    void init() { useEdition(QStringLiteral("full")); }

    void theSingleEditionHasNoProfileItemAndNoAccountBox()
    {
        // Overrides the "full" edition set in init(), before the sidebar reads it.
        useEdition(QStringLiteral("single"));
        PlatformFixture platform;
        ShownSidebar shown;
        QStringList items;
        // The expected list follows the order in which findChildren returns the buttons.
        for (const NavItemButton* item : shown.sidebar.findChildren<NavItemButton*>())
            items << item->objectName();
        QCOMPARE(items,
                 QStringList({u"sidebarItemVault"_s, u"sidebarItemGenerator"_s, u"sidebarItemSecurity"_s,
                              u"sidebarItemAuthenticator"_s, u"sidebarItemSyncData"_s, u"sidebarItemSettings"_s}));
        // A null lookup is the check: the single edition builds no account box at all.
        QVERIFY(!shown.find<QWidget>("sidebarAccountBox"));
        QCOMPARE(shown.find<ElidedLabel>("sidebarTitle")->text(), QStringLiteral("Orvella Local"));
    }

    void marksThePagesTabAndHandsClicksToTheTabFrame()
    {
        PlatformFixture platform;
        ShownSidebar shown;
        QVERIFY(shown.find<NavItemButton>("sidebarItemSecurity")->isSelected());
        QVERIFY(!shown.find<NavItemButton>("sidebarItemVault")->isSelected());
        QVERIFY(shown.find<NavItemButton>("sidebarItemProfile"));

        QTest::mouseClick(shown.find<NavItemButton>("sidebarItemProfile"), Qt::LeftButton);
        QTest::mouseClick(shown.find<NavItemButton>("sidebarItemSecurity"), Qt::LeftButton);

        // Profile reports index 6 and Security index 2, each passed on in click order.
        QCOMPARE(shown.navigatedTo, QList<int>({6, 2}));
        // The page that draws the sidebar decides what is selected, not the click.
        QVERIFY(!shown.find<NavItemButton>("sidebarItemProfile")->isSelected());
    }

    void offersTheLoginWhenNobodyIsLoggedIn()
    {
        PlatformFixture platform;
        // A stored email alone, without an account, does not count as logged in.
        platform.keyValueStore().setString(QStringLiteral("user_email"), QStringLiteral("jane.doe@example.com"));
        ShownSidebar shown;
        QVERIFY(shown.showsLogin());
        QVERIFY(!shown.showsLogout());
        QCOMPARE(shown.find<QPushButton>("sidebarLoginButton")->text(), QStringLiteral("Login / Register"));
    }

    void anExpiredAccountIsNotLoggedIn()
    {
        PlatformFixture platform;
        storeAccount(platform, QStringLiteral("jane@example.com"), -1);
        ShownSidebar shown;
        QVERIFY(shown.showsLogin());
    }

    void showsTheLoggedInUser_data()
    {
        QTest::addColumn<QString>("accountEmail");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initials");
        // A name made from the address's local part becomes capitalised words. A stored name is
        // shown unchanged, with its initials taken from its first two words. The stored address is
        // used when the account has none, and with no address at all the sidebar shows User, No
        // email and U.
        QTest::newRow("name made from the address") << "jane.doe@example.com"
                                                    << ""
                                                    << ""
                                                    << "Jane Doe"
                                                    << "jane.doe@example.com"
                                                    << "JD";
        QTest::newRow("stored name wins") << "jd@example.com"
                                          << "  Jane   van Doe"
                                          << ""
                                          << "  Jane   van Doe"
                                          << "jd@example.com"
                                          << "JV";
        QTest::newRow("stored address when the account has none") << ""
                                                                  << ""
                                                                  << "max_power@example.com"
                                                                  << "Max Power"
                                                                  << "max_power@example.com"
                                                                  << "MP";
        QTest::newRow("no address at all") << ""
                                           << ""
                                           << ""
                                           << "User"
                                           << "No email"
                                           << "U";
    }

    void showsTheLoggedInUser()
    {
        QFETCH(QString, accountEmail);
        QFETCH(QString, storedName);
        QFETCH(QString, storedEmail);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initials);
        PlatformFixture platform;
        storeAccount(platform, accountEmail, 3600 * 1000);
        if (!storedName.isEmpty())
            platform.keyValueStore().setString(QStringLiteral("user_name"), storedName);
        if (!storedEmail.isEmpty())
            platform.keyValueStore().setString(QStringLiteral("user_email"), storedEmail);

        // An empty logout action still enables the button, so the logout state can be checked.
        ShownSidebar shown([] {});

        QVERIFY(shown.showsLogout());
        QVERIFY(!shown.showsLogin());
        QCOMPARE(shown.userName(), name);
        QCOMPARE(shown.userEmail(), email);
        QCOMPARE(shown.initials(), initials);
    }

    void theLogoutButtonRunsThePagesActionOrShowsDisabledWithoutOne()
    {
        PlatformFixture platform;
        storeAccount(platform, QStringLiteral("jane@example.com"), 3600 * 1000);
        int logouts = 0;
        ShownSidebar withAction([&logouts] { ++logouts; });
        // Both sidebars read the same stored account; only the logout action differs.
        ShownSidebar withoutAction;

        QTest::mouseClick(withAction.find<QPushButton>("sidebarLogoutButton"), Qt::LeftButton);

        QCOMPARE(logouts, 1);
        QVERIFY(withoutAction.showsLogout());
        // Without an action the logout button is still shown, but disabled.
        QVERIFY(!withoutAction.find<QPushButton>("sidebarLogoutButton")->isEnabled());
    }

    void anUnreadableStoreShowsNobodyLoggedIn()
    {
        PlatformFixture platform;
        storeAccount(platform, QStringLiteral("jane@example.com"), 3600 * 1000);
        // Every store read fails from here on, so the stored account cannot be read.
        platform.keyValueStore().setFailingReads(true);
        // Each ignoreMessage covers one occurrence, so three calls expect the warning exactly
        // three times and fail if it appears fewer times.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The stored user could not be read")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The stored user could not be read")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The stored user could not be read")));
        ShownSidebar shown;
        QVERIFY(shown.showsLogin());
    }

    void takesInitialsFromTheFirstTwoWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Rows show blank input giving U, one word giving one letter, and extra spaces being
        // skipped, with each letter uppercased.
        QTest::newRow("no word") << "   "
                                 << "U";
        QTest::newRow("one word") << "jane"
                                  << "J";
        QTest::newRow("three words") << "jane van doe"
                                     << "JV";
        QTest::newRow("spaces before and between") << "   ada    lovelace "
                                                   << "AL";
        // A letter outside the BMP is a surrogate pair and must come out whole, so initials work
        // on code points rather than UTF-16 units.
        QTest::newRow("letter outside the BMP") << QStringLiteral("\U0001D400bc de") << QStringLiteral("\U0001D400D");
    }

    void takesInitialsFromTheFirstTwoWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(Sidebar::initials(name), initials);
    }
};

QTEST_MAIN(TestSidebar)
#include "test_sidebar.moc"
