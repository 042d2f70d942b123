/*
 * Drives the sidebar the way a tab page shows it: ShownSidebar builds and shows one that records
 * each navigation index the sidebar hands back, and the tests find its items by object name. Each
 * test makes a PlatformFixture before the sidebar, and storeAccount puts an account into it whose
 * expiry is set against the fixture's clock, so the sidebar shown afterwards finds the user logged
 * in or out. init puts the full edition back before every test. Other tests check the items'
 * accessible roles, walking the items by keyboard, the gap between icon and label in both layout
 * directions, and the initials taken from a name.
 */
#include "core/account/account.h"
#include "core/config/app_config.h"
#include "edition.h"
#include "platform_fixture.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/elided_label.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/navigation/sidebar.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

namespace test_sidebar {

using namespace Qt::Literals::StringLiterals;

namespace {

// Saves an account for the given address whose expiry is validForMsecs after the fixture's clock:
// 3600 * 1000 keeps it valid for an hour, and -1 makes it expire a millisecond ago.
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
    // The 2 passed to the sidebar makes the security item the selected one, and each index the
    // sidebar hands back is appended to navigatedTo; an empty logoutAction is the default.
    explicit ShownSidebar(std::function<void()> logoutAction = {})
        : sidebar(
              2, [this](int index) { navigatedTo << index; }, std::move(logoutAction))
    {
        // The sidebar is shown because its buttons report isVisible only once their window is
        // shown, and showsLogin and showsLogout rely on that.
        sidebar.resize(Sidebar::kWidth, 700);
        sidebar.show();
    }

    template <typename T> T* find(const char* name) const { return sidebar.findChild<T*>(QLatin1String(name)); }
    bool showsLogin() const { return find<QPushButton>("sidebarLoginButton")->isVisible(); }
    bool showsLogout() const { return find<QPushButton>("sidebarLogoutButton")->isVisible(); }
    QString userName() const { return find<ElidedLabel>("sidebarUserName")->text(); }
    QString userEmail() const { return find<ElidedLabel>("sidebarUserEmail")->text(); }
    QString initials() const { return find<QLabel>("sidebarAvatar")->text(); }

    // navigatedTo is declared before sidebar, so it is built before the sidebar's callback can
    // append to it; swapping the two would let the callback touch a list that is not yet built.
    QList<int> navigatedTo;
    Sidebar sidebar;
};

// How far the label of a sidebar item lies from its icon in an app laid out in the given direction
// (as the app is in Arabic): the gap between the icon's columns at the leading edge and the
// nearest column of the label.
int gapBetweenIconAndLabel(Qt::LayoutDirection direction)
{
    // The app-wide direction is set for the item built below, and the guard puts it back to left
    // to right however the function returns.
    QGuiApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    NavItemButton item(AppIcon::Shield, NavItemButton::Arrangement::IconBesideLabel, QStringLiteral("item"));
    item.setText(QStringLiteral("\u0627\u0644\u062e\u0632\u0646\u0629"));
    item.resize(256, item.sizeHint().height());
    // The item is grabbed into an image, and each column is scanned from top to bottom for its
    // first pixel that differs from the background.
    const QImage image = item.grab().toImage();
    // The pixel at the middle column of row 1 is taken as the background; any other colour in a
    // column counts as ink.
    const QRgb background = image.pixel(image.width() / 2, 1);
    QList<int> inked;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                // In right to left the column is mirrored, so that distances run from the leading
                // edge: in a 256-pixel image, x = 250 becomes 5.
                inked << (direction == Qt::RightToLeft ? image.width() - 1 - x : x);
                break;
            }
        }
    }
    // Sorting puts the mirrored columns back in order from the leading edge.
    std::sort(inked.begin(), inked.end());
    // The icon is the first run of inked columns from the leading edge; the label starts after
    // the first gap wider than the icon's own blank columns.
    for (qsizetype i = 1; i < inked.size(); ++i) {
        // Worked case: inked columns 5 to 20 and then 32 give 32 - 20 = 12, the first step over 6,
        // which is returned as the gap; -1 means that no such gap was found.
        if (inked[i] - inked[i - 1] > 6)
            return inked[i] - inked[i - 1];
    }
    return -1;
}

} // namespace

class TestSidebar : public QObject
{
    Q_OBJECT

private slots:
    // Enter presses a focused item through the toolkit, as in the app.
    void initTestCase() { ButtonKeys::installOn(*qApp); }

    // Each test starts in the full edition, and a test that wants another edition sets it itself.
    void init() { useEdition(QStringLiteral("full")); }

    void theSingleEditionHasNoProfileItemAndNoAccountBox()
    {
        useEdition(QStringLiteral("single"));
        PlatformFixture platform;
        ShownSidebar shown;
        QStringList items;
        for (const NavItemButton* item : shown.sidebar.findChildren<NavItemButton*>())
            items << item->objectName();
        // Six items in this order, with no profile item.
        QCOMPARE(items,
                 QStringList({u"sidebarItemVault"_s, u"sidebarItemGenerator"_s, u"sidebarItemSecurity"_s,
                              u"sidebarItemAuthenticator"_s, u"sidebarItemSyncData"_s, u"sidebarItemSettings"_s}));
        QVERIFY(!shown.find<QWidget>("sidebarAccountBox"));
        QCOMPARE(shown.find<ElidedLabel>("sidebarTitle")->text(), QStringLiteral("Orvella Local"));
    }

    void marksThePagesTabAndHandsClicksToTheTabFrame()
    {
        PlatformFixture platform;
        ShownSidebar shown;
        QVERIFY(shown.find<NavItemButton>("sidebarItemSecurity")->isSelected());
        QVERIFY(!shown.find<NavItemButton>("sidebarItemVault")->isSelected());
        // The full edition has a profile item; clicking it hands 6 to the callback, and clicking
        // security hands 2.
        QVERIFY(shown.find<NavItemButton>("sidebarItemProfile"));

        QTest::mouseClick(shown.find<NavItemButton>("sidebarItemProfile"), Qt::LeftButton);
        QTest::mouseClick(shown.find<NavItemButton>("sidebarItemSecurity"), Qt::LeftButton);

        QCOMPARE(shown.navigatedTo, QList<int>({6, 2}));
        // The page that draws the sidebar decides what is selected, not the click.
        QVERIFY(!shown.find<NavItemButton>("sidebarItemProfile")->isSelected());
    }

    // The tab shown is a state that assistive technology words in the user's language, never an
    // English description.
    void theItemsAreTabsAndTheShownOneIsSelected()
    {
        PlatformFixture platform;
        ShownSidebar shown;
        for (NavItemButton* item : shown.sidebar.findChildren<NavItemButton*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            QCOMPARE(accessible->role(), QAccessible::PageTab);
            QCOMPARE(accessible->text(QAccessible::Name), item->text());
            QVERIFY(accessible->text(QAccessible::Description).isEmpty());
            QVERIFY(accessible->state().selectable);
            QCOMPARE(bool(accessible->state().selected), item->isSelected());
        }
        auto* security = shown.find<NavItemButton>("sidebarItemSecurity");
        QVERIFY(QAccessible::queryAccessibleInterface(security)->state().selected);
        // Unselecting the item must show at once in its accessible state.
        security->setSelected(false);
        QVERIFY(!QAccessible::queryAccessibleInterface(security)->state().selected);
    }

    void theLabelSitsBesideItsIconInEitherDirection()
    {
        const int leftToRight = gapBetweenIconAndLabel(Qt::LeftToRight);
        const int rightToLeft = gapBetweenIconAndLabel(Qt::RightToLeft);
        // The left-to-right gap must be found, so not -1, and be under 24 pixels, and the
        // right-to-left gap must be within 3 pixels of it.
        QVERIFY2(leftToRight > 0 && leftToRight < 24, qPrintable(QString::number(leftToRight)));
        QVERIFY2(
            qAbs(rightToLeft - leftToRight) <= 3,
            qPrintable(QStringLiteral("%1 px left to right, %2 px right to left").arg(leftToRight).arg(rightToLeft)));
    }

    void theKeyboardWalksAndSelectsTheItems_data()
    {
        QTest::addColumn<QString>("focusedFirst");
        QTest::addColumn<QList<TypedKey>>("keys");
        QTest::addColumn<QString>("focusedAfter");
        QTest::addColumn<QList<int>>("navigatedTo");
        const TypedKey up{Qt::Key_Up};
        const TypedKey down{Qt::Key_Down};
        const TypedKey left{Qt::Key_Left};
        const TypedKey right{Qt::Key_Right};
        // The Enter keys carry the carriage-return text a real key press carries, so that handlers
        // that read the text see it too.
        const TypedKey enter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
        const TypedKey keypadEnter{Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")};
        const TypedKey space{Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")};
        // Full-edition indices run vault 0, generator 1, security 2, authenticator 3, sync 4,
        // settings 5, profile 6: two downs from vault reach security, and Enter hands 2.
        QTest::newRow("down and enter") << u"sidebarItemVault"_s << QList<TypedKey>{down, down, enter}
                                        << u"sidebarItemSecurity"_s << QList<int>{2};
        QTest::newRow("up and keypad enter") << u"sidebarItemSettings"_s << QList<TypedKey>{up, keypadEnter}
                                             << u"sidebarItemSyncData"_s << QList<int>{4};
        QTest::newRow("up stops at the first")
            << u"sidebarItemVault"_s << QList<TypedKey>{up, enter} << u"sidebarItemVault"_s << QList<int>{0};
        QTest::newRow("down stops at the last")
            << u"sidebarItemProfile"_s << QList<TypedKey>{down, enter} << u"sidebarItemProfile"_s << QList<int>{6};
        // Left and right move nothing, and Enter on settings hands 5.
        QTest::newRow("right and left stay on the item")
            << u"sidebarItemSettings"_s << QList<TypedKey>{right, left, right, enter} << u"sidebarItemSettings"_s
            << QList<int>{5};
        QTest::newRow("space still selects")
            << u"sidebarItemGenerator"_s << QList<TypedKey>{space} << u"sidebarItemGenerator"_s << QList<int>{1};
    }

    void theKeyboardWalksAndSelectsTheItems()
    {
        QFETCH(QString, focusedFirst);
        QFETCH(QList<TypedKey>, keys);
        QFETCH(QString, focusedAfter);
        QFETCH(QList<int>, navigatedTo);
        PlatformFixture platform;
        ShownSidebar shown;
        shown.sidebar.findChild<NavItemButton*>(focusedFirst)->setFocus(Qt::TabFocusReason);

        // Each key goes to whatever holds the focus at that moment, so the walk follows the focus
        // as it moves.
        for (const TypedKey& key : keys)
            typeKey(shown.sidebar.focusWidget(), key);

        QCOMPARE(shown.sidebar.focusWidget()->objectName(), focusedAfter);
        QCOMPARE(shown.navigatedTo, navigatedTo);
    }

    void offersTheLoginWhenNobodyIsLoggedIn()
    {
        PlatformFixture platform;
        // A stored address without an account does not count as logged in.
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
        // The name is made from the address's local part: the dot splits jane.doe into Jane Doe,
        // and the underscore in max_power gives Max Power.
        QTest::newRow("name made from the address") << "jane.doe@example.com"
                                                    << ""
                                                    << ""
                                                    << "Jane Doe"
                                                    << "jane.doe@example.com"
                                                    << "JD";
        // A stored name is shown as stored, spaces and all, and its initials come from its first
        // two words, Jane and van.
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
        // With no address anywhere, the box shows the fallback name, its initial and the
        // no-address text.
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

        // An action is passed so that the logout button is enabled, as it is in a page that can
        // log out.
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
        // Two sidebars read the same store, and only the one without an action is checked for the
        // disabled button.
        ShownSidebar withoutAction;

        QTest::mouseClick(withAction.find<QPushButton>("sidebarLogoutButton"), Qt::LeftButton);

        QCOMPARE(logouts, 1);
        QVERIFY(withoutAction.showsLogout());
        QVERIFY(!withoutAction.find<QPushButton>("sidebarLogoutButton")->isEnabled());
    }

    void anUnreadableStoreShowsNobodyLoggedIn()
    {
        PlatformFixture platform;
        storeAccount(platform, QStringLiteral("jane@example.com"), 3600 * 1000);
        platform.keyValueStore().setFailingReads(true);
        // Each ignoreMessage swallows one matching warning, and a listed warning that never comes
        // fails the test, so showing the sidebar must warn at least three times.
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
        // Blank input gives the fallback U, and a single word gives one initial.
        QTest::newRow("no word") << "   "
                                 << "U";
        QTest::newRow("one word") << "jane"
                                  << "J";
        QTest::newRow("three words") << "jane van doe"
                                     << "JV";
        QTest::newRow("spaces before and between") << "   ada    lovelace "
                                                   << "AL";
        // The first letter lies above U+FFFF and takes two UTF-16 units; the initial keeps both of
        // them, not half of the pair.
        QTest::newRow("letter outside the BMP") << QStringLiteral("\U0001D400bc de") << QStringLiteral("\U0001D400D");
    }

    void takesInitialsFromTheFirstTwoWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(Sidebar::initials(name), initials);
    }
};

} // namespace test_sidebar

QUILLBOX_TEST_MAIN(test_sidebar::TestSidebar)
#include "test_sidebar.moc"
