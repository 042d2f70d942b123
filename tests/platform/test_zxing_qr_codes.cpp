/*
 * Checks ZxingQrCodes and the QR frame sources built on it. Rendered codes are decoded back as
 * they are, turned, and as a small code inside a large photo, and images without a code decode to
 * an empty list. A PNG written to a temporary directory feeds ImageQrFrameSource, which must emit
 * frames and report the code, whether or not Qt's global thread pool is free. LinuxQrCamera, on a
 * machine without a camera, reports an Unsupported failure at once. Platform::setQrCodes installs
 * the decoder for the sources, and Platform::reset undoes it at the end of each test.
 */
#include "platform/linux/image_qr_frame_source.h"
#include "platform/linux/linux_qr_camera.h"
#include "platform/linux/zxing_qr_codes.h"
#include "platform/platform.h"
#include "test_program.h"

#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTransform>

namespace test_zxing_qr_codes {

class TestZxingQrCodes : public QObject
{
    Q_OBJECT

private slots:
    void renderedCodesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rotation");
        // One code holds a link with a query string, another a percent-encoded and a non-ASCII
        // label, so the text must come back exactly, character for character.
        QTest::newRow("link") << "otpauth://totp/ACME:alice?secret=GEZDGNBVGY3TQOJQ&issuer=ACME" << 0;
        QTest::newRow("non-ascii") << "otpauth://totp/Caf%C3%A9:zoë?secret=JBSWY3DP" << 0;
        QTest::newRow("turned") << "otpauth://totp/x?secret=JBSWY3DP" << 90;
    }

    void renderedCodesReadBack()
    {
        QFETCH(QString, text);
        QFETCH(int, rotation);
        const ZxingQrCodes codes;
        // The rotation turns the rendered code about the origin: the "turned" row decodes a code
        // lying on its side.
        const QImage image = codes.render(text, 200).transformed(QTransform().rotate(rotation));
        // decode returns every code found, so exactly one entry is expected.
        QCOMPARE(codes.decode(image), QStringList{text});
    }

    void aSmallCodeInALargePhotoIsFound()
    {
        const ZxingQrCodes codes;
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QPainter painter(&photo);
        // The 120-pixel code sits at 3700,2700 and ends at 3820,2820, inside the 4000×3000 photo
        // and far from its centre.
        painter.drawImage(QPoint(3700, 2700),
                          codes.render(QStringLiteral("otpauth://totp/small?secret=JBSWY3DP"), 120));
        // The painter is ended before decoding so that all drawing on the photo is finished.
        painter.end();
        QCOMPARE(codes.decode(photo), QStringList{QStringLiteral("otpauth://totp/small?secret=JBSWY3DP")});
    }

    void anImageWithoutACodeHoldsNone()
    {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(ZxingQrCodes().decode(blank).isEmpty());
        // A null QImage must also give an empty list rather than fail.
        QVERIFY(ZxingQrCodes().decode(QImage()).isEmpty());
    }

    void aStillImageStandsInForTheCamera_data()
    {
        QTest::addColumn<bool>("qtPoolBusy");
        QTest::newRow("Qt's pool free") << false;
        // Qt's painting borrows its global pool and waits for it: the frames are not decoded there.
        QTest::newRow("Qt's pool busy") << true;
    }

    void aStillImageStandsInForTheCamera()
    {
        QFETCH(bool, qtPoolBusy);
        QThreadPool& qtPool = *QThreadPool::globalInstance();
        // The pool's thread count is kept so that the guard can put it back for later tests.
        const int qtThreads = qtPool.maxThreadCount();
        QSemaphore qtPoolFreed;
        // The order matters: the semaphore is released first so the blocking task can end, then
        // the pool is drained, then its size is restored. Waiting before the release would never
        // return.
        const auto freeQtPool = qScopeGuard([&] {
            qtPoolFreed.release();
            qtPool.waitForDone();
            qtPool.setMaxThreadCount(qtThreads);
        });
        // With one thread taken by a task that waits on the semaphore, anything queued on the
        // global pool cannot run until the guard releases it. Detection must then still happen for
        // QTRY_VERIFY to pass.
        if (qtPoolBusy) {
            qtPool.setMaxThreadCount(1);
            qtPool.start([&qtPoolFreed] { qtPoolFreed.acquire(); });
        }
        Platform::setQrCodes(std::make_unique<ZxingQrCodes>());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code.png"));
        // save returns false when the PNG cannot be written, which fails the test before the
        // source opens a missing file.
        QVERIFY(Platform::qrCodes().render(QStringLiteral("otpauth://totp/a?secret=JBSWY3DP"), 240).save(path));
        ImageQrFrameSource source(path);
        QSignalSpy frames(&source, &QrFrameSource::frameChanged);
        QSignalSpy detected(&source, &QrFrameSource::detected);
        source.start();
        // Detection is asynchronous, so this polls until QTRY's time limit.
        QTRY_VERIFY(!detected.isEmpty());
        QVERIFY(!frames.isEmpty());
        // The detected signal's first argument is the list of decoded texts.
        QCOMPARE(detected.first().first().toStringList(),
                 QStringList{QStringLiteral("otpauth://totp/a?secret=JBSWY3DP")});
        source.stop();
        Platform::reset();
    }

    // Test machines have no camera: the scanner then says scanning is not supported.
    void aMachineWithoutACameraCannotScan()
    {
        Platform::setQrCodes(std::make_unique<ZxingQrCodes>());
        // Cleared so that nothing set in the environment changes which frame source LinuxQrCamera
        // opens.
        qunsetenv("QUILLBOX_TEST_CAMERA_IMAGE");
        const std::unique_ptr<QrFrameSource> source = LinuxQrCamera().openFrameSource();
        QSignalSpy failed(source.get(), &QrFrameSource::failed);
        source->start();
        // The count is checked straight after start, with no wait: the failure is expected to be
        // emitted during start itself.
        QCOMPARE(failed.count(), 1);
        // Failure has to be known to QVariant for value<> to read it from the spy.
        QCOMPARE(failed.first().first().value<QrFrameSource::Failure>(), QrFrameSource::Failure::Unsupported);
        source->stop();
        Platform::reset();
    }
};

} // namespace test_zxing_qr_codes

QUILLBOX_TEST_MAIN(test_zxing_qr_codes::TestZxingQrCodes)
#include "test_zxing_qr_codes.moc"
