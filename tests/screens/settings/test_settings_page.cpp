/*
 * Tests for the settings page. They cover the windows it opens, the order of its sections by
 * edition, login and width, its defaults when stored settings cannot be read, and which stored
 * document each switch writes. They also cover manual sync, relative-time texts, parsing of the
 * last-sync time, the launch-at-login switch and the crash-report switch. init creates a fresh
 * fixture, a fake launch-at-login host on the method channel, and the auto-start and crash-report
 * services, and waits for auto-start to initialise; cleanup destroys them in reverse order.
 * Settings are JSON documents stored under a per-user key or the anonymous key.
 */
#include "app_localizations.h"
#include "app_localizations_delegate.h"
#include "core/account/account.h"
#include "core/config/app_config.h"
#include "core/crash/crash_report_service.h"
#include "core/desktop/auto_start_service.h"
#include "core/settings/settings_storage.h"
#include "edition.h"
#include "find_named.h"
#include "platform/error_tracking_transport.h"
#include "platform/method_channel.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "screens/settings/relative_time.h"
#include "screens/settings/settings_page.h"
#include "test_program.h"
#include "ui/controls/card.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QApplication>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPushButton>
#include <QTest>

namespace test_settings_page {

using namespace Qt::StringLiterals;

// The key of the settings document used when no login is valid, as the switch test asserts.
const QString kAnonymousKey = QStringLiteral("settings_vo_anonymous");

// The host's side of the launch-at-login channel, answering from a flag, or never while held.
struct LaunchAtStartupHost
{
    // Every call is answered with the current flag. A set call is counted, fails while failing is
    // true, and otherwise takes its "setEnabledValue" argument first.
    LaunchAtStartupHost() : channel(QStringLiteral("launch_at_startup"))
    {
        channel.setMethodCallHandler([this](const MethodCall& call) {
            if (call.method == QLatin1String("launchAtStartupSetEnabled")) {
                ++setCalls;
                if (failing)
                    return MethodResult::error(QStringLiteral("denied"), QStringLiteral("no autostart folder"));
                enabled = call.arguments.toMap().value(QStringLiteral("setEnabledValue")).toBool();
            }
            return MethodResult::success(enabled);
        });
    }

    MethodChannel channel;
    bool enabled = false;
    bool failing = false;
    int setCalls = 0;
};

// Reports every send as delivered, so enabling crash reports needs no network.
struct SilentTransport : ErrorTrackingTransport
{
    void send(const QUrl&, const QByteArray&, const QByteArray&, AsyncReply<bool> delivered) override
    {
        delivered(true);
    }
};

// Returns Undefined when the key is absent. Unparsable text, a missing section or a missing field
// also end in Undefined through the empty objects that the lookups return.
QJsonValue storedField(PlatformFixture& platform, const QString& section, const QString& field,
                       const QString& key = kAnonymousKey)
{
    const std::optional<QString> text = platform.keyValueStore().string(key);
    if (!text)
        return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson(text->toUtf8()).object().value(section).toObject().value(field);
}

// Every window shown while it lives.
struct WindowWatch : QObject
{
    // Records the class name and object name of every window that receives a Show event. Returning
    // false lets each event continue on.
    WindowWatch() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            shown << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        return false;
    }
    QStringList shown;
};

class TestSettingsPage : public QObject
{
    Q_OBJECT

    struct ShownPage
    {
        // The services are passed by reference and belong to the test object, which resets them
        // only in cleanup, after the page is gone.
        ShownPage(AutoStartService& autoStart, CrashReportService& crashReports, int width = 700)
            : page({}, {}, autoStart, crashReports)
        {
            page.resize(width, 800);
            page.show();
        }

        template <typename T> T* find(const char* name) const { return findNamed<T>(page, name); }
        ToggleSwitch* toggle(const char* name) const { return find<ToggleSwitch>(name); }
        // Visibility relative to the page, which does not depend on the window being exposed.
        bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(&page); }
        // The sections from top to bottom as they stand on the page.
        QStringList sectionOrder() const
        {
            QList<Card*> cards;
            for (Card* card : page.findChildren<Card*>()) {
                // Only visible cards whose names start with "settings" count, which includes
                // "settings_analytics_section".
                if (card->isVisibleTo(&page) && card->objectName().startsWith(QLatin1String("settings")))
                    cards.append(card);
            }
            // Sorts by top edge, then left edge. On a wide layout the security and sync cards
            // share a row, and security comes first because it sits further left.
            std::sort(cards.begin(), cards.end(), [this](Card* a, Card* b) {
                const QPoint pa = a->mapTo(&page, QPoint()), pb = b->mapTo(&page, QPoint());
                return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
            });
            QStringList names;
            for (Card* card : cards)
                names << card->objectName();
            return names;
        }
        // forWindow takes a non-const widget, hence the cast from this const helper.
        QString snackBar() const { return SnackBarHost::forWindow(const_cast<SettingsPage*>(&page))->currentText(); }

        SettingsPage page;
    };

    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<LaunchAtStartupHost> m_host;
    std::unique_ptr<AutoStartService> m_autoStart;
    std::unique_ptr<CrashReportService> m_crashReports;

    void logIn()
    {
        // User "u1", so this login's settings live under "settings_vo_u1". The token expires one
        // day after the fixture clock's present.
        Account::save(Account{.userId = QStringLiteral("u1"),
                              .email = QStringLiteral("ada@example.com"),
                              .freshToken = std::nullopt,
                              .accessToken = QStringLiteral("token"),
                              .expiredAt = m_platform->clock().now().addDays(1).toMSecsSinceEpoch()});
    }

    void initializeAutoStart()
    {
        bool done = false;
        // Initialisation answers asynchronously; the test waits for its completion callback.
        m_autoStart->initialize({nullptr, [&done] { done = true; }});
        QTRY_VERIFY(done);
    }

private slots:
    void init()
    {
        // The edition is set before the services are built. Individual tests change it again
        // before they create their page.
        useEdition(QStringLiteral("single"));
        m_platform = std::make_unique<PlatformFixture>();
        m_host = std::make_unique<LaunchAtStartupHost>();
        m_autoStart = std::make_unique<AutoStartService>();
        m_crashReports = std::make_unique<CrashReportService>();
        initializeAutoStart();
    }

    void cleanup()
    {
        // Destroyed in the reverse of their creation order.
        m_crashReports.reset();
        m_autoStart.reset();
        m_host.reset();
        m_platform.reset();
    }

    void thePageOpensNoWindowOfItsOwn()
    {
        useEdition(QStringLiteral("single"));
        WindowWatch watch;
        {
            SettingsPage page({}, {}, *m_autoStart, *m_crashReports);
            page.resize(700, 800);
            page.show();
            // Growing the page past the wide threshold lays it out again; even then, the page
            // itself must be the only window ever shown.
            page.resize(1300, 800);
            QTest::qWait(50);
        }
        QCOMPARE(watch.shown, QStringList{u"SettingsPage settingsPage"_s});
    }

    void laysOutTheSectionsByEditionLoginAndWidth_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("twoFAShown");
        const QString security = QStringLiteral("settingsSecuritySection");
        const QString sync = QStringLiteral("settingsSyncBackupSection");
        const QString notifications = QStringLiteral("settingsNotificationsSection");
        const QString privacy = QStringLiteral("settingsPrivacySection");
        const QString crash = QStringLiteral("settings_analytics_section");
        const QStringList tail = {QStringLiteral("settingsDataManagementSection"),
                                  QStringLiteral("settingsLanguageSection"), QStringLiteral("settingsDeviceSection"),
                                  QStringLiteral("settingsAboutSection")};
        // The single edition has no sync, notifications or privacy sections at any width, and no
        // two-factor switch.
        QTest::newRow("single, narrow") << u"single"_s << false << 700 << (QStringList{security, crash} + tail)
                                        << false;
        QTest::newRow("single, wide") << u"single"_s << true << 1200 << (QStringList{security, crash} + tail) << false;
        QTest::newRow("account, logged out, narrow")
            << u"full"_s << false << 700 << (QStringList{security, notifications, privacy, crash} + tail) << false;
        QTest::newRow("account, logged in, narrow")
            << u"full"_s << true << 700 << (QStringList{security, sync, notifications, privacy, crash} + tail) << true;
        QTest::newRow("account, logged in, wide")
            << u"full"_s << true << 1300 << (QStringList{security, sync, crash, notifications, privacy} + tail) << true;
    }

    void laysOutTheSectionsByEditionLoginAndWidth()
    {
        QFETCH(QString, edition);
        QFETCH(bool, loggedIn);
        QFETCH(int, width);
        QFETCH(QStringList, order);
        useEdition(edition);
        if (loggedIn)
            logIn();
        ShownPage shown(*m_autoStart, *m_crashReports, width);
        QCOMPARE(shown.sectionOrder(), order);
        QTEST(shown.shown("settingsTwoFASwitch"), "twoFAShown");
        // On wide layouts the security and sync cards must also share a row and a width.
        if (width > 768 && order.contains(QStringLiteral("settingsSyncBackupSection"))) {
            const auto* security = shown.find<Card>("settingsSecuritySection");
            const auto* sync = shown.find<Card>("settingsSyncBackupSection");
            QCOMPARE(security->y(), sync->y());
            QCOMPARE(security->width(), sync->width());
        }
    }

    void showsTheDefaultsWhenNothingReadableIsStored_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("nothing") << std::optional<QString>();
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{oops"));
        // The field holds the string "false" where a boolean belongs, so the whole document falls
        // back to defaults.
        QTest::newRow("a wrong type") << std::optional<QString>(
            QStringLiteral(R"({"privacy":{"autoClearClipboard":"false"}})"));
    }

    void showsTheDefaultsWhenNothingReadableIsStored()
    {
        QFETCH(std::optional<QString>, stored);
        useEdition(QStringLiteral("full"));
        logIn();
        if (stored)
            m_platform->keyValueStore().setString(QStringLiteral("settings_vo_u1"), *stored);
        ShownPage shown(*m_autoStart, *m_crashReports);
        const QList<QPair<const char*, bool>> expected = {
            {"settingsTwoFASwitch", false},
            {"settingsBiometricUnlockSwitch", true},
            {"settingsAutoLockSwitch", true},
            {"settingsAutoStartSwitch", false},
            {"settingsAutoSyncSwitch", true},
            {"settingsWifiOnlySwitch", true},
            {"settingsSecurityAlertsSwitch", true},
            {"settingsPasswordExpiryRemindersSwitch", true},
            {"settingsLoginNotificationsSwitch", false},
            {"settingsHidePasswordByDefaultSwitch", true},
            {"settingsClearClipboardSwitch", true},
            {"settings_analytics_toggle", true},
        };
        for (const auto& [name, on] : expected)
            QVERIFY2(shown.toggle(name)->isChecked() == on, name);
        // Auto sync defaults to on, so the Sync now button is hidden.
        QVERIFY(!shown.shown("settingsSyncNowButton"));
        QVERIFY(shown.find<QLabel>("settingsLastSyncedValue")->text().endsWith(QLatin1String("days ago")));
        // Reading defaults writes nothing back: the stored text, or its absence, is unchanged.
        QCOMPARE(m_platform->keyValueStore().string(QStringLiteral("settings_vo_u1")), stored);
    }

    void storesEachSwitchInItsField_data()
    {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("field");
        QTest::newRow("two-factor") << u"settingsTwoFASwitch"_s << u"security"_s << u"twoFA"_s;
        QTest::newRow("biometric") << u"settingsBiometricUnlockSwitch"_s << u"security"_s << u"biometricUnlock"_s;
        QTest::newRow("auto-lock") << u"settingsAutoLockSwitch"_s << u"security"_s << u"autoLock"_s;
        QTest::newRow("wifi only") << u"settingsWifiOnlySwitch"_s << u"syncAndBackup"_s << u"wifiOnly"_s;
        QTest::newRow("security alerts") << u"settingsSecurityAlertsSwitch"_s << u"notifications"_s
                                         << u"securityAlert"_s;
        QTest::newRow("expiry") << u"settingsPasswordExpiryRemindersSwitch"_s << u"notifications"_s
                                << u"passwordExpiryReminder"_s;
        QTest::newRow("login") << u"settingsLoginNotificationsSwitch"_s << u"notifications"_s << u"loginNotification"_s;
        QTest::newRow("hide") << u"settingsHidePasswordByDefaultSwitch"_s << u"privacy"_s << u"hidePasswordByDefault"_s;
        QTest::newRow("clipboard") << u"settingsClearClipboardSwitch"_s << u"privacy"_s << u"autoClearClipboard"_s;
    }

    // The login runs out while the page is shown, so the current document becomes the anonymous
    // one; meanwhile another writer stored a value of the user's. A switch changes its one value in
    // the user's document the page shows, and leaves the anonymous document alone.
    void storesEachSwitchInItsField()
    {
        QFETCH(QString, switchName);
        QFETCH(QString, section);
        QFETCH(QString, field);
        useEdition(QStringLiteral("full"));
        logIn();
        const QString userKey = QStringLiteral("settings_vo_u1");
        const QString anonymous = QStringLiteral(R"({"privacy":{"hidePasswordByDefault":false}})");
        m_platform->keyValueStore().setString(kAnonymousKey, anonymous);
        m_platform->keyValueStore().setString(userKey, QStringLiteral(R"({"security":{"autoLock":false}})"));
        ShownPage shown(*m_autoStart, *m_crashReports);
        ToggleSwitch* toggle = shown.toggle(switchName.toLatin1().constData());
        const bool before = toggle->isChecked();
        // Another writer's version of the user's document, stored after the page loaded its own
        // copy.
        const QString meanwhile = QStringLiteral(
            R"({"security":{"autoLock":false},"syncAndBackup":{"lastSyncDate":"2026-02-01T08:00:00.000"}})");
        m_platform->keyValueStore().setString(userKey, meanwhile);
        // Two days pass the login's one-day expiry, so the current key becomes the anonymous one.
        m_platform->clock().advance(2LL * 24 * 3600 * 1000);
        QCOMPARE(SettingsStorage::currentKey(), kAnonymousKey);

        toggle->click();

        QCOMPARE(toggle->isChecked(), !before);
        // The expectation is that newer document, normalised through a SettingsVO round trip, with
        // only the switch's field flipped. So the page writes onto the latest stored user
        // document, not onto its loaded copy.
        QJsonObject expected =
            QJsonDocument::fromJson(SettingsVO::fromJsonText(meanwhile).toJsonText().toUtf8()).object();
        QJsonObject changedSection = expected.value(section).toObject();
        changedSection.insert(field, !before);
        expected.insert(section, changedSection);
        QCOMPARE(
            QJsonDocument::fromJson(m_platform->keyValueStore().string(userKey).value_or(QString()).toUtf8()).object(),
            expected);
        QCOMPARE(m_platform->keyValueStore().string(kAnonymousKey), std::optional<QString>(anonymous));
    }

    void syncNowAppearsWhileAutoSyncIsOff()
    {
        useEdition(QStringLiteral("full"));
        logIn();
        ShownPage shown(*m_autoStart, *m_crashReports);
        auto* autoSync = shown.toggle("settingsAutoSyncSwitch");
        autoSync->click();
        QVERIFY(shown.shown("settingsSyncNowButton"));
        // Turning auto sync off stores this default last-sync time.
        QCOMPARE(storedField(*m_platform, QStringLiteral("syncAndBackup"), QStringLiteral("lastSyncDate"),
                             QStringLiteral("settings_vo_u1"))
                     .toString(),
                 QStringLiteral("2025-11-11T00:00:00Z"));

        const QString before = m_platform->keyValueStore().string(QStringLiteral("settings_vo_u1")).value();
        shown.find<QPushButton>("settingsSyncNowButton")->click();
        const QString after = m_platform->keyValueStore().string(QStringLiteral("settings_vo_u1")).value();
        // Sync now stamps the fixture clock's present. Swapping the stamp back must give the
        // earlier text, proving the stamp is the only change.
        QCOMPARE(
            QString(after).replace(QStringLiteral("2026-03-01T12:00:00.000"), QStringLiteral("2025-11-11T00:00:00Z")),
            before);
        QCOMPARE(shown.snackBar(), QStringLiteral("Sync completed successfully"));
        // The success message stays for 2000 ms.
        QCOMPARE(SnackBarHost::forWindow(&shown.page)->currentMilliseconds(), 2000);

        autoSync->click();
        QVERIFY(!shown.shown("settingsSyncNowButton"));
        // The stamp just written is the clock's present, so the label reads "Just now".
        QCOMPARE(shown.find<QLabel>("settingsLastSyncedValue")->text(), QStringLiteral("Just now"));
    }

    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << qint64(30) << u"Just now"_s;
        // A time in the future reads "Just now", the same as under a minute.
        QTest::newRow("future") << qint64(-600) << u"Just now"_s;
        QTest::newRow("1 min") << qint64(60) << u"1 minute ago"_s;
        QTest::newRow("2 min") << qint64(120) << u"2 minutes ago"_s;
        QTest::newRow("59 min") << qint64(59 * 60) << u"59 minutes ago"_s;
        QTest::newRow("60 min") << qint64(3600) << u"1 hour ago"_s;
        // Whole units round down: 23 h 59 min gives "23 hours ago", and 49 h gives "2 days ago".
        QTest::newRow("23 h 59 min") << qint64(24 * 3600 - 60) << u"23 hours ago"_s;
        QTest::newRow("24 h") << qint64(24 * 3600) << u"1 day ago"_s;
        QTest::newRow("49 h") << qint64(49 * 3600) << u"2 days ago"_s;
    }

    void relativeTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const auto english = AppLocalizations::delegate().load(AppLocale(QStringLiteral("en")));
        // The function takes microseconds: 30 s becomes 30,000,000.
        QCOMPARE(RelativeTime::text(*english, seconds * 1000 * 1000), text);
    }

    void relativeTimesInEveryLocale()
    {
        for (const AppLocale& locale : AppLocalizations::supportedLocales()) {
            const auto texts = AppLocalizations::delegate().load(locale);
            // The expected number follows from the minutes. 5 minutes shows 5, 300 minutes are 5
            // hours and show 5, and 3000 minutes are 50 hours and show 2 days. The zero case is
            // only checked for having text, with no leftover "{" placeholder.
            for (qint64 minutes : {0, 5, 300, 3000}) {
                const QString text = RelativeTime::text(*texts, minutes * 60 * 1000 * 1000);
                QVERIFY2(!text.isEmpty() && !text.contains(u'{'), qPrintable(locale.toString()));
                QVERIFY2(minutes == 0 || text.contains(QString::number(minutes < 60     ? minutes
                                                                       : minutes < 1440 ? 5
                                                                                        : 2)),
                         qPrintable(locale.toString() + u": "_s + text));
            }
        }
    }

    void parsesStoredTimesOrSaysNever_data()
    {
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTC") << now.toUTC().addSecs(-120).toString(Qt::ISODate) << u"2 minutes ago"_s;
        QTest::newRow("local with micros") << u"2026-03-01T09:00:00.000123"_s << u"2 hours ago"_s;
        // Text that cannot be parsed, and empty text, both read "Never".
        QTest::newRow("unparsable") << u"yesterday"_s << u"Never"_s;
        QTest::newRow("empty") << u""_s << u"Never"_s;
    }

    void parsesStoredTimesOrSaysNever()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        const QString document = QStringLiteral(R"({"syncAndBackup":{"lastSyncDate":"%1"}})").arg(stored);
        useEdition(QStringLiteral("full"));
        logIn();
        m_platform->keyValueStore().setString(QStringLiteral("settings_vo_u1"), document);
        ShownPage shown(*m_autoStart, *m_crashReports);
        QCOMPARE(shown.find<QLabel>("settingsLastSyncedValue")->text(), text);
    }

    void launchAtStartupFollowsTheServiceOnly()
    {
        ShownPage shown(*m_autoStart, *m_crashReports);
        auto* toggle = shown.toggle("settingsAutoStartSwitch");
        // Two quick clicks, on then off. The switch does not take its own click: it still shows
        // off, then turns on once the host answers the single set call. The second click sends no
        // further call.
        toggle->click();
        toggle->click();
        QVERIFY(!toggle->isChecked());
        QTRY_VERIFY(toggle->isChecked());
        QCOMPARE(m_host->setCalls, 1);

        // A change made elsewhere (the tray) reaches the switch by itself.
        bool answered = false;
        // Setting the service directly, the way another caller would, must update the switch
        // without any page action.
        m_autoStart->setEnabled(false, {nullptr, [&answered](bool) { answered = true; }});
        QTRY_VERIFY(answered);
        QVERIFY(!toggle->isChecked());
    }

    void aFailedLaunchAtStartupChangeKeepsTheOldValue()
    {
        m_host->failing = true;
        ShownPage shown(*m_autoStart, *m_crashReports);
        auto* toggle = shown.toggle("settingsAutoStartSwitch");
        // The failed call logs a warning, which the test declares as expected.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AutoStartService.setEnabled failed")));
        toggle->click();
        QTRY_COMPARE(shown.snackBar(), QStringLiteral("Failed to update launch at startup setting."));
        // The switch keeps its old value, off, after the failure.
        QVERIFY(!toggle->isChecked());
    }

    void crashReportsAreStoredBeforeTheServiceIsTold()
    {
        // A delivering transport and a configured endpoint let the crash-report service actually
        // turn on; the endpoint is cleared again at the end.
        Platform::setErrorTrackingTransport(std::make_unique<SilentTransport>());
        AppConfig::setSentryDsn(QStringLiteral("http://publickey@127.0.0.1:9/42"));
        ShownPage shown(*m_autoStart, *m_crashReports);
        auto* toggle = shown.toggle("settings_analytics_toggle");
        toggle->click();
        // The stored false is checked at the same moment as the service's state, right after the
        // click.
        QCOMPARE(storedField(*m_platform, QStringLiteral("privacy"), QStringLiteral("analyticsEnabled")),
                 QJsonValue(false));
        QVERIFY(!m_crashReports->isEnabled());
        // The service starts from the stored switch: it opens only when the page stored true first.
        toggle->click();
        QCOMPARE(storedField(*m_platform, QStringLiteral("privacy"), QStringLiteral("analyticsEnabled")),
                 QJsonValue(true));
        QVERIFY(m_crashReports->isEnabled());
        AppConfig::setSentryDsn(QString());
    }
};

} // namespace test_settings_page

QUILLBOX_TEST_MAIN(test_settings_page::TestSettingsPage)
#include "test_settings_page.moc"
