/*
 * Checks that registerPlatformFacilities installs every platform facility for a widget, with the
 * data folder pointed through QUILLBOX_DATA_DIR into a fresh temporary directory for each case.
 * One case uses the facilities it installed and sees the key-value store create its SQLite file
 * there. The other plants an unreadable store file, then expects a PlatformError and the file left
 * byte for byte unchanged. cleanup resets Platform, so each case registers from nothing.
 */
#include "platform/clock.h"
#include "platform/device_info.h"
#include "platform/key_value_store.h"
#include "platform/network_info.h"
#include "platform/package_info.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/qr_camera.h"
#include "platform/qr_codes.h"
#include "platform_registration.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace test_platform_registration {

class TestPlatformRegistration : public QObject
{
    Q_OBJECT

private:
    // A new directory for each case, removed with it, so no store survives into the next case.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The data folder lies below the temporary directory and is not created here; the first
        // case sees registration create the store file in it.
        qputenv("QUILLBOX_DATA_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    }

    void cleanup()
    {
        // Drops the facilities the case registered so the next init starts without any.
        Platform::reset();
        qunsetenv("QUILLBOX_DATA_DIR");
    }

    void installsTheLinuxFacilities()
    {
        QWidget window;
        registerPlatformFacilities(window);
        Platform::keyValueStore().setString(QStringLiteral("app_locale"), QStringLiteral("de"));
        QCOMPARE(Platform::keyValueStore().string(QStringLiteral("app_locale")),
                 std::optional<QString>(QStringLiteral("de")));
        // Writing a value is enough to leave the store file at this path inside the data folder.
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("data/quillbox.sqlite3"))));
        QCOMPARE(Platform::packageInfo().appName(), QStringLiteral("Quillbox"));
        // These accessors are called only so that each one is reached after registration; their
        // results are not checked.
        Platform::deviceInfo().systemGuid();
        Platform::clock().now();
        Platform::secureStore();
        Platform::clipboard();
        Platform::urlLauncher();
        Platform::hotkey();
        Platform::networkInfo().interfaces();
        Platform::fileDialogs();
        QrCamera::installed();
        // Rendering a text at size 120 and decoding the image must give back exactly that one
        // text.
        QCOMPARE(Platform::qrCodes().decode(Platform::qrCodes().render(QStringLiteral("otpauth://totp/a"), 120)),
                 QStringList{QStringLiteral("otpauth://totp/a")});
        Platform::tray();
        Platform::screenInfo();
        Platform::windowControl();
    }

    void anUnreadableStoreStopsTheStartAndIsKept()
    {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data"))));
        const QString path = m_dir->filePath(QStringLiteral("data/quillbox.sqlite3"));
        // 4096 copies of one byte, written before registration so the store meets it when it
        // opens.
        const QByteArray garbage(4096, '\x5a');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();

        QWidget window;
        // An unreadable store must stop registration with PlatformError rather than let the app
        // start on a new, empty store.
        QVERIFY_THROWS_EXCEPTION(PlatformError, registerPlatformFacilities(window));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is reread in full: registration must neither truncate nor replace the damaged
        // store.
        QCOMPARE(file.readAll(), garbage);
    }
};

} // namespace test_platform_registration

QUILLBOX_TEST_MAIN(test_platform_registration::TestPlatformRegistration)
#include "test_platform_registration.moc"
