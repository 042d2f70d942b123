#include "app/app_entry.h"
#include "app/my_app.h"
#include "app/startup_error_message.h"
#include "app/startup_sequence.h"
#include "core/config/app_config.h"
#include "platform_error.h"
#include "platform_fixture.h"
#include "core/device/mobile_uuid_service.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

class TestStartupSequence : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qputenv("LANGUAGE", "en_US");
        MobileUuidService::clearCache();
    }

    void namesEveryStepInOrder()
    {
        const auto nothing = [] {};
        const StartupSequence withServices({}, {nothing, nothing, nothing, nothing});
        QStringList names;
        for (const StartupSequence::Step& step : withServices.steps())
            names << step.name;
        QCOMPARE(names, QStringList({u"AppConfig::initialize"_s, u"MobileUuidService::ensureInitialized"_s,
                                     u"loadSavedAppLocale"_s, u"AutoStartService::initialize"_s,
                                     u"DesktopShellService::initialize"_s,
                                     u"CrashReportService::migrateLegacyDefaultOn"_s, u"CrashReportService::start"_s}));

        const StartupSequence withoutServices({}, {});
        QCOMPARE(withoutServices.steps().size(), std::size_t(3));
    }

    void runsEachStepAfterTheOneBeforeAndThenStartsTheApp()
    {
        PlatformFixture platform;
        platform.keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("de"));
        QStringList ran;
        // The service steps see what the steps before them left behind.
        const auto record = [&ran, &platform](const QString& name) {
            return [&ran, &platform, name] {
                QCOMPARE(AppConfig::serverBaseUrl(), QStringLiteral("https://users.example.test"));
                QVERIFY(platform.secureStore().read(QStringLiteral("mobile_app_uuid")).has_value());
                ran << name;
            };
        };
        StartupSequence sequence(
            {QStringLiteral("quillbox"), QStringLiteral("--server-url=https://users.example.test")},
            {record(QStringLiteral("autoStart")), record(QStringLiteral("desktopShell")),
             record(QStringLiteral("crashMigration")), record(QStringLiteral("crashStart"))});
        QMainWindow window;

        QVERIFY(!sequence.run(window).has_value());

        QCOMPARE(ran, QStringList({u"autoStart"_s, u"desktopShell"_s, u"crashMigration"_s, u"crashStart"_s}));
        auto* app = qobject_cast<MyApp*>(window.centralWidget());
        QVERIFY(app);
        QVERIFY(window.isVisible());
        QCOMPARE(app->chosenLocale(), std::optional<AppLocale>(AppLocale(QStringLiteral("de"))));
        QCOMPARE(app->currentLocale(), AppLocale(QStringLiteral("de")));
    }

    void aFailingStepEndsTheStartUpBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("failedStep");
        QTest::newRow("keyring refuses the device identifier") << "secure store"
                                                               << "MobileUuidService::ensureInitialized";
        QTest::newRow("key-value store unreadable") << "key-value store"
                                                    << "loadSavedAppLocale";
        QTest::newRow("window set-up") << "window"
                                       << "DesktopShellService::initialize";
    }

    void aFailingStepEndsTheStartUpBeforeAnythingIsWritten()
    {
        QFETCH(QString, failure);
        QFETCH(QString, failedStep);
        PlatformFixture platform;
        if (failure == QLatin1String("secure store"))
            platform.secureStore().setFailingReads(true);
        if (failure == QLatin1String("key-value store"))
            platform.keyValueStore().setFailingReads(true);
        bool crashReportsStarted = false;
        StartupSequence sequence({}, {{},
                                      [failure] {
                                          if (failure == QLatin1String("window"))
                                              throw PlatformError("window manager not ready");
                                      },
                                      {},
                                      [&crashReportsStarted] { crashReportsStarted = true; }});
        QMainWindow window;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^StartupSequence failed at ") + failedStep));

        const std::optional<StartupSequence::Failure> result = sequence.run(window);

        QVERIFY(result.has_value());
        QCOMPARE(result->step, failedStep);
        QVERIFY(!result->error.isEmpty());
        QVERIFY(!crashReportsStarted);
        QVERIFY(!window.centralWidget());
        QVERIFY(!window.isVisible());
        QCOMPARE(platform.keyValueStore().writeCount(), 0);
        QCOMPARE(platform.secureStore().writeCount(), failure == QLatin1String("secure store") ? 0 : 1);
    }

    void withoutADisplayAFailedStartUpEndsAtOnce()
    {
        PlatformFixture platform;
        platform.secureStore().setFailingReads(true);
        QMainWindow window;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^StartupSequence failed at ")));

        QVERIFY(!QuillboxApp::start(window));

        QVERIFY(!window.centralWidget());
        QVERIFY(!findStartupMessage());
        QCOMPARE(platform.keyValueStore().writeCount(), 0);
    }

    void theStartUpErrorIsShownAndClosingItEndsTheProcessWithAFailureStatus()
    {
        QMessageBox* box = StartupErrorMessage::open(QStringLiteral("The keyring is locked"));

        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Orvella Local"));
        QCOMPARE(box->text(), QStringLiteral("Error: The keyring is locked"));
        QCOMPARE(findStartupMessage(), box);
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        QCOMPARE(QCoreApplication::exec(), StartupErrorMessage::kExitStatus);
    }

private:
    static QMessageBox* findStartupMessage()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("startupErrorMessage") && window->isVisible())
                return qobject_cast<QMessageBox*>(window);
        }
        return nullptr;
    }
};

QTEST_MAIN(TestStartupSequence)
#include "test_startup_sequence.moc"
