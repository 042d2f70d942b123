#include "fake_qr_codes.h"
#include "platform/platform.h"
#include "platform/work_pool.h"
#include "screens/authenticator/totp_import_files.h"
#include "test_program.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace test_totp_import_shutdown {

// The app quits while a picture is still being decoded on the thread pool: the host drops the
// facilities then, and the decode must not reach a facility that is gone.
class TestTotpImportShutdown : public QObject
{
    Q_OBJECT

private slots:
    void quittingDuringADecodeWaitsForIt()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("large.png"));
        FakeQrCodes codes;
        QVERIFY(codes.render(QStringLiteral("otpauth://totp/a?secret=JBSWY3DPEHPK3PXP"), 5000).save(path));
        Platform::setQrCodes(std::make_unique<FakeQrCodes>());

        QObject context;
        QString decoded = QStringLiteral("<not answered>");
        TotpImportFiles::readQrFromImageAsync(&context, path, [&](const QString& text) { decoded = text; });
        Platform::reset();

        WorkPool::instance().waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(decoded, QStringLiteral("otpauth://totp/a?secret=JBSWY3DPEHPK3PXP"));
    }
};

} // namespace test_totp_import_shutdown

QUILLBOX_TEST_GUILESS_MAIN(test_totp_import_shutdown::TestTotpImportShutdown)
#include "test_totp_import_shutdown.moc"
