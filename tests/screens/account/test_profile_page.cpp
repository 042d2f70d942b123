/*
 * Drives the profile page through an AccountScreenFixture and checks what it shows. It covers
 * ProfileFormat's relative-time, clock, date and storage strings against fixed inputs, the guest
 * and signed-in cards, the switch between wide and narrow layouts, right-to-left alignment, and
 * the danger-zone and device-ID actions. Each test function and data row gets a fresh fixture from
 * init, which cleanup drops, so stored accounts and queued server answers do not pass between
 * cases. Page tests call logIn, queue server answers and seed the key-value store before open,
 * which builds the page and pushes it onto the navigator.
 */
#include "account_screen_fixture.h"
#include "app_localizations.h"
#include "app_localizations_lookup.h"
#include "catalogue_holder.h"
#include "core/account/account.h"
#include "core/profile/profile_data.h"
#include "find_named.h"
#include "ink.h"
#include "screens/account/login_page.h"
#include "screens/account/profile_format.h"
#include "screens/account/profile_page.h"
#include "test_program.h"
#include "ui/navigation/sidebar.h"
#include "visual_order.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace test_profile_page {

using namespace Qt::Literals::StringLiterals;

namespace {

// Looks up the English messages on the first call only; every later call returns the same
// instance, which the formatting rows compare against.
const AppLocalizations& english()
{
    static const auto messages = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return *messages;
}

// A fixed "now" keeps each relative-time row independent of the wall clock; the 7-day row falls on
// February 22, 2026.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0));

} // namespace

class TestProfilePage : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test function and data row, and released by cleanup.
    std::unique_ptr<AccountScreenFixture> m_fixture;
    // Set only by open, and owned by the navigator once pushed; find and the page tests need open
    // to have run first.
    ProfilePage* m_page = nullptr;
    // Collects, in call order, the indexes the page passes to its navigation callback.
    QList<int> m_navigatedTo;

    // Looks a child up by object name under the current page, not the whole window.
    template <typename T> T* find(const char* name) const { return findNamed<T>(*m_page, name); }

    void open(int width)
    {
        // The window is resized before the page is built and pushed, so the page first appears at
        // this width; the height stays at 800.
        m_fixture->window.resize(width, 800);
        m_page = new ProfilePage([this](int index) { m_navigatedTo << index; }, {});
        m_fixture->navigator->push(m_page);
    }

    void logIn()
    {
        // The token expires 60 s after the fixture clock's current time, so the stored account is
        // still unexpired while the test runs.
        Account::save(Account{.userId = u"u-1"_s,
                              .email = u"a@example.com"_s,
                              .accessToken = u"token"_s,
                              .expiredAt = m_fixture->platform.clock().now().toMSecsSinceEpoch() + 60000});
    }

    // Searches the whole window, not just the page, so the confirmation dialogs of the danger zone
    // are found by the text of their visible button; returns null when no visible button has that
    // text.
    QPushButton* visibleButton(const QString& text) const
    {
        for (QPushButton* candidate : m_fixture->window.findChildren<QPushButton*>()) {
            if (candidate->isVisible() && candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

private slots:
    void init() { m_fixture = std::make_unique<AccountScreenFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The rows sit on both sides of each boundary: under 60 s reads Now, including future times;
    // under an hour counts minutes, under a day hours, 24 to 48 h is Yesterday, under a week
    // counts days, and from 7 days on the full date is shown. For example, 119 s is still "1
    // minute ago".
    void formatsTheLastActivity_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("future") << qint64(-30) << "Now";
        QTest::newRow("59 s") << qint64(59) << "Now";
        QTest::newRow("60 s") << qint64(60) << "1 minute ago";
        QTest::newRow("119 s") << qint64(119) << "1 minute ago";
        QTest::newRow("120 s") << qint64(120) << "2 minutes ago";
        QTest::newRow("59 min 59 s") << qint64(3599) << "59 minutes ago";
        QTest::newRow("60 min") << qint64(3600) << "1 hour ago";
        QTest::newRow("23 h 59 min") << qint64(86340) << "23 hours ago";
        QTest::newRow("24 h") << qint64(86400) << "Yesterday";
        QTest::newRow("47 h 59 min") << qint64(172740) << "Yesterday";
        QTest::newRow("48 h") << qint64(172800) << "2 days ago";
        QTest::newRow("6 d 23 h") << qint64(6 * 86400 + 23 * 3600) << "6 days ago";
        QTest::newRow("7 d") << qint64(7 * 86400) << "February 22, 2026";
    }

    void formatsTheLastActivity()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // Negating secondsAgo turns it into a past time: the "future" row's -30 gives a time 30 s
        // after kNow.
        QCOMPARE(ProfileFormat::formatLastActive(kNow.addSecs(-secondsAgo), kNow, english()), text);
    }

    // The strings are computed here and only compared in the test. formatTime uses a 12-hour clock
    // without a leading zero (0:05 becomes 12:05 AM), and formatStorage prints the used amount
    // with one decimal even when it exceeds the limit.
    void formatsTimesDatesAndStorage_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QDate day(2025, 1, 1);
        QTest::newRow("00:05") << ProfileFormat::formatTime(QDateTime(day, QTime(0, 5))) << "12:05 AM";
        QTest::newRow("09:07") << ProfileFormat::formatTime(QDateTime(day, QTime(9, 7))) << "9:07 AM";
        QTest::newRow("12:00") << ProfileFormat::formatTime(QDateTime(day, QTime(12, 0))) << "12:00 PM";
        QTest::newRow("23:59") << ProfileFormat::formatTime(QDateTime(day, QTime(23, 59))) << "11:59 PM";
        QTest::newRow("date") << ProfileFormat::formatDate(QDateTime(day, QTime(8, 0)), english()) << "January 1, 2025";
        // The first argument is already in KB: 1.5 KB for the 1536 bytes the row name counts.
        QTest::newRow("1536 bytes") << ProfileFormat::formatStorage(1.5, 100000) << "1.5 KB / 100000 KB";
        QTest::newRow("nothing") << ProfileFormat::formatStorage(0, 100000) << "0.0 KB / 100000 KB";
        QTest::newRow("above the limit") << ProfileFormat::formatStorage(123456.78, 100000)
                                         << "123456.8 KB / 100000 KB";
    }

    void formatsTimesDatesAndStorage()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void aGuestIsInvitedToLogIn()
    {
        open(1200);
        QTRY_VERIFY(find<QWidget>("profileGuestCard")->isVisible());
        QVERIFY(!find<QWidget>("profileUserCard")->isVisible());

        find<QPushButton>("profileRegisterOrLoginButton")->click();

        // Three screens deep: one more than after open, because the login page is pushed on top of
        // the profile page.
        QVERIFY(m_fixture->page<LoginPage>());
        QCOMPARE(m_fixture->navigator->depth(), 3);
    }

    void showsTheAccount()
    {
        logIn();
        // The user card's name and its two-letter initials come from this profile answer.
        m_fixture->server.answer(R"({"data":{"userId":"u-1","name":"Ada Lovelace","motherLang":1},"status":200})");
        // One category holding one entry, which the page counts as a total of 1 password.
        m_fixture->platform.keyValueStore().setString(u"vault_categories"_s, uR"({"A":[{"title":"x"}]})"_s);
        open(1200);

        QTRY_COMPARE(find<QLabel>("profileUserName")->text(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(find<QLabel>("profileAvatar")->text(), QStringLiteral("AL"));
        QCOMPARE(find<QLabel>("profileUserEmail")->text(), QStringLiteral("a@example.com"));
        QCOMPARE(find<QLabel>("profileMemberSinceValue")->text(), QStringLiteral("October 31, 2025"));
        QCOMPARE(find<QLabel>("profileTotalPasswordsValue")->text(), QStringLiteral("1"));
        // Usage that was not sent still prints with one decimal, as in the formatStorage rows.
        QCOMPARE(find<QLabel>("profileStorageValue")->text(), QStringLiteral("0.0 KB / 100000 KB"));
        QVERIFY(find<QWidget>("profileDevicesCard")->isVisible());
        QVERIFY(find<QWidget>("profileHelpButton")->isVisible());
    }

    void switchesLayoutAtTheBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The breakpoint lies between 768 and 769 px. At 768 the page is still narrow, so both the
        // sidebar and the floating help button are hidden.
        QTest::newRow("768 is narrow") << 768 << false;
        QTest::newRow("769 is wide") << 769 << true;
    }

    void switchesLayoutAtTheBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        open(width);
        QTRY_COMPARE(m_page->sidebar()->isVisible(), wide);
        QCOMPARE(find<QWidget>("profileHelpButton")->isVisible(), wide);
    }

    // The help button floats over the page; no card may pass under it, wherever the page is scrolled.
    void theHelpButtonCoversNoCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1200x800") << QSize(1200, 800);
        QTest::newRow("769x800") << QSize(769, 800);
        QTest::newRow("1000x520") << QSize(1000, 520);
        QTest::newRow("1500x900") << QSize(1500, 900);
    }

    void theHelpButtonCoversNoCard()
    {
        QFETCH(QSize, size);
        logIn();
        m_fixture->server.answer(R"({"data":{"userId":"u-1","name":"Ada Lovelace","motherLang":1},"status":200})");
        open(size.width());
        // open sets only the width, so the full size is applied after it to vary the height as
        // well.
        m_fixture->window.resize(size);
        QTRY_COMPARE(find<QLabel>("profileUserName")->text(), QStringLiteral("Ada Lovelace"));
        QVERIFY(find<QWidget>("profileDevicesCard")->isVisible());
        auto* help = find<QWidget>("profileHelpButton");
        QVERIFY(help->isVisible());
        auto* scroll = find<QScrollArea>("profileScroll");
        // The button's rectangle in page coordinates is taken once and reused at both scroll
        // positions.
        const QRect button(help->mapTo(m_page, QPoint()), help->size());
        // Checks the two extremes of the scroll range, top and bottom.
        for (int position : {scroll->verticalScrollBar()->minimum(), scroll->verticalScrollBar()->maximum()}) {
            scroll->verticalScrollBar()->setValue(position);
            const QRect shown(scroll->viewport()->mapTo(m_page, QPoint()), scroll->viewport()->size());
            for (const char* name : {"profileUserCard", "profileDetailsCard", "profileUsageCard", "profileDevicesCard",
                                     "profileDangerCard", "profileLogoutButton"}) {
                auto* card = find<QWidget>(name);
                // Only the part of a card inside the viewport counts, so a card scrolled out of
                // view cannot fail the check.
                const QRect placed = QRect(card->mapTo(m_page, QPoint()), card->size()).intersected(shown);
                QVERIFY2(!placed.intersects(button),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 lies under the help button at %6,%7")
                                        .arg(QLatin1String(name))
                                        .arg(placed.x())
                                        .arg(placed.y())
                                        .arg(placed.width())
                                        .arg(placed.height())
                                        .arg(button.x())
                                        .arg(button.y())));
            }
        }
    }

    // Names and addresses in Latin script line up with the Arabic rows beside them, on the page and
    // in its help dialog.
    void latinTextsLineUpWithTheLayout()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The layout direction is application-wide, so the scope guard restores it even when a
        // failed check returns early.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        logIn();
        m_fixture->server.answer(R"({"data":{"userId":"u-1","name":"Ada Lovelace","motherLang":1},"status":200})");
        open(1200);
        QTRY_COMPARE(find<QLabel>("profileUserName")->text(), QStringLiteral("Ada Lovelace"));
        const auto linesUp = [](QLabel* label, const QString& name) {
            const QImage image = label->grab().toImage();
            // The drawn text is found by its pixels: the bounds of every pixel whose colour
            // differs from the top-left pixel, which is taken as the background.
            const QRect text = Ink::bounds(image, image.rect(), Ink::differingFrom(image.pixel(0, 0)));
            // The label must be more than 40 px wider than its text; otherwise a label filled by
            // its text would pass the edge check below however it is aligned.
            QVERIFY2(image.width() - text.width() > 40, qPrintable(name));
            // In right-to-left the leading edge is the right one, and the text may end at most 3
            // px before it: in a 300 px image, text.right() must be at least 296.
            QVERIFY2(image.width() - 1 - text.right() <= 3,
                     qPrintable(QStringLiteral("%1 ends %2 px before the leading edge")
                                    .arg(name)
                                    .arg(image.width() - 1 - text.right())));
        };
        for (const char* name : {"profileUserName", "profileUserEmail", "profileEmailValue", "profileDeviceName"})
            linesUp(find<QLabel>(name), QLatin1String(name));

        find<QPushButton>("profileHelpButton")->click();
        auto* dialog = findNamed<QWidget>(m_fixture->window, "profileHelpDialog");
        QTRY_VERIFY(dialog->isVisible());
        // Dialog labels are matched by exact text against the English support address.
        const QString address = english().profileEmailSupportAddress();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == address)
                linesUp(label, QStringLiteral("the help dialog's address"));
        }
    }

    // "Today at 9:30 AM" in Arabic reads the Arabic words first and the time whole, not "AM 9:30".
    void todaysActivityKeepsItsTimeWholeInArabic()
    {
        // The page is opened while this Arabic catalogue holder is alive.
        CatalogueHolder arabic(u"ar"_s);
        logIn();
        m_fixture->server.answer(R"({"data":{"userId":"u-1","name":"Ada Lovelace","motherLang":1},"status":200})");
        open(1200);
        auto* value = find<QLabel>("profileLastActivityValue");
        // Waits until the value shows a time, recognised by its colon.
        QTRY_VERIFY(value->text().contains(u':'));

        const QString shown = value->text();
        const qsizetype colon = shown.indexOf(u':');
        // The first capital M is taken as belonging to AM or PM. The colon must lie to its left in
        // visual order, so the time reads whole rather than split around the meridiem.
        const qsizetype meridiem = shown.indexOf(u'M');
        QVERIFY2(VisualOrder::xOf(shown, colon) < VisualOrder::xOf(shown, meridiem), qPrintable(shown));
    }

    // The line under the guest's invitation shows whole, in Arabic too, however wide the window.
    void theGuestsFeatureLinesAreNotCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1200") << 1200;
        QTest::newRow("700") << 700;
    }

    void theGuestsFeatureLinesAreNotCut()
    {
        QFETCH(int, width);
        CatalogueHolder arabic(u"ar"_s);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        open(width);
        auto* card = find<QWidget>("profileGuestCard");
        QTRY_VERIFY(card->isVisible());
        // The expected lines come from the Arabic catalogue, so labels are matched by their exact
        // text.
        const QStringList lines = {arabic.localizations().profileSyncToCloud(),
                                   arabic.localizations().profileShareAcrossDevices()};
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!lines.contains(label->text()))
                continue;
            const QImage image = label->grab().toImage();
            const QRect ink = Ink::bounds(image, image.rect(), Ink::differingFrom(image.pixel(0, 0)));
            // The ink must exist and keep at least one pixel of margin on each side; ink reaching
            // column 0 or the last column means the line was cut.
            QVERIFY2(!ink.isEmpty() && ink.left() > 0 && ink.right() < image.width() - 1,
                     qPrintable(QStringLiteral("%1: ink %2..%3 in %4 px")
                                    .arg(label->text())
                                    .arg(ink.left())
                                    .arg(ink.right())
                                    .arg(image.width())));
        }
    }

    void dangerZoneDeletesNothing()
    {
        logIn();
        // An empty category store, so any deletion would show as a change to this stored value.
        m_fixture->platform.keyValueStore().setString(u"vault_categories"_s, u"{}"_s);
        open(1200);
        QTRY_VERIFY(find<QWidget>("profileDangerCard")->isVisible());

        // Each delete button is confirmed through its dialog's visible Delete button, and the test
        // waits for that dialog to close before going on to the next.
        for (const char* button : {"profileDeletePasswordsButton", "profileDeleteAccountButton"}) {
            find<QPushButton>(button)->click();
            QTRY_VERIFY(visibleButton(QStringLiteral("Delete")));
            visibleButton(QStringLiteral("Delete"))->click();
            QTRY_VERIFY(!visibleButton(QStringLiteral("Delete")));
        }

        // After both confirmations, the account is still stored and the categories are unchanged.
        QVERIFY(Account::load());
        QCOMPARE(m_fixture->stored("vault_categories"), QStringLiteral("{}"));
    }

    void copiesTheDeviceId()
    {
        logIn();
        open(1200);
        // Waits for the copy button by name, since it belongs to a device row that may appear only
        // after the push.
        QTRY_VERIFY(m_page->findChild<QWidget*>(QStringLiteral("profileCopyDeviceUuid")));
        // The expected ID is read from the page's own first device row.
        const QString id = m_page->data()->deviceRows().front().deviceUuid.value();

        find<QAbstractButton>("profileCopyDeviceUuid")->click();

        QCOMPARE(m_fixture->platform.clipboard().text(), id);
        // The ID is placed on the clipboard as ordinary text, not marked as secret.
        QVERIFY(!m_fixture->platform.clipboard().lastWasSecret());
        QCOMPARE(m_fixture->takeSnackBar(), QStringLiteral("Device ID copied"));
    }
};

} // namespace test_profile_page

QUILLBOX_TEST_MAIN(test_profile_page::TestProfilePage)
#include "test_profile_page.moc"
