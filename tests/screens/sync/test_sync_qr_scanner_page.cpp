/*
 * Tests the QR scanner page pushed over a plain root page in a Navigator, with a fake camera whose
 * last frame source each test drives by detecting batches of codes, failing with a reason, or
 * closing by button or Escape. init installs a new fake camera, builds a root with two buttons,
 * gives focus to the second one as the opener, then pushes the scanner and records every scanned
 * signal. The checks cover the navigator falling back to depth 1, at most one payload being
 * emitted, the error text for each failure, and focus returning to the opener.
 */
#include "fake_qr_camera.h"
#include "find_named.h"
#include "pairing_payload_of.h"
#include "screens/sync/sync_qr_scanner_page.h"
#include "test_program.h"
#include "ui/navigation/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Registers Failure as a QFETCH column for aCameraThatCannotBeUsedSaysWhy.
Q_DECLARE_METATYPE(QrFrameSource::Failure)

namespace test_sync_qr_scanner_page {

namespace {

QString localPayload()
{
    // A local-network payload with a numeric address and a port.
    return payloadOf("abc123", "192.168.1.20", 45892).toJsonString();
}

QString bluetoothPayload()
{
    // A bluetooth payload with neither host nor port.
    return payloadOf("bt0001", nullptr, std::nullopt, "bluetooth").toJsonString();
}

} // namespace

class TestSyncQrScannerPage : public QObject
{
    Q_OBJECT

private:
    FakeQrCamera* m_camera = nullptr;
    std::unique_ptr<Navigator> m_navigator;
    SyncQrScannerPage* m_scanner = nullptr;
    QPushButton* m_opener = nullptr;
    QList<SyncPairingPayload> m_scanned;

    // The source created by the installed camera; closing the scanner leaves it null, as the last
    // test checks.
    FakeQrFrameSource* source() const { return m_camera->lastSource(); }

private slots:
    void init()
    {
        auto camera = std::make_unique<FakeQrCamera>();
        m_camera = camera.get();
        QrCamera::install(std::move(camera));
        m_scanned.clear();
        m_navigator = std::make_unique<Navigator>();
        // The page under the scanner, with the button that opened it after another control.
        auto* root = new QWidget;
        auto* rootLayout = new QVBoxLayout(root);
        // A control ahead of the opener, so giving focus back to the first focusable widget would
        // not pass the focus check.
        rootLayout->addWidget(new QPushButton(QStringLiteral("first")));
        m_opener = new QPushButton(QStringLiteral("scan"));
        rootLayout->addWidget(m_opener);
        m_navigator->push(root);
        m_navigator->resize(700, 800);
        m_navigator->show();
        // The window must be active for setFocus and the later focus check to take effect.
        QApplication::setActiveWindow(m_navigator.get());
        m_opener->setFocus(Qt::TabFocusReason);
        m_scanner = new SyncQrScannerPage;
        connect(m_scanner, &SyncQrScannerPage::scanned, this,
                [this](const SyncPairingPayload& payload) { m_scanned.append(payload); });
        m_navigator->push(m_scanner);
    }

    void cleanup() { m_navigator.reset(); }

    // The first batch of codes closes the page once: with the first pairing payload among them, or,
    // when none is one, with a payload that has neither token nor address, which the sync tab
    // refuses as a code it cannot use.
    void theFirstBatchClosesThePageOnce_data()
    {
        QTest::addColumn<QList<QStringList>>("batches");
        QTest::addColumn<QString>("taken");
        const QString otpauth = QStringLiteral("otpauth://totp/Site:me?secret=JBFHX9CSUMMI2IFV");
        const QString other = payloadOf("zzz999", "10.0.0.2", 45892).toJsonString();
        // The JSON of a default payload stands for "no usable code", which the page emits for
        // anything that is not a pairing payload.
        const QString refused = SyncPairingPayload{}.toJsonString();
        QTest::newRow("authenticator link") << QList<QStringList>{{otpauth}} << refused;
        QTest::newRow("plain text and empty codes")
            << QList<QStringList>{{QStringLiteral("hello")}, {QString(), QStringLiteral("{}")}} << refused;
        QTest::newRow("empty code") << QList<QStringList>{{QString()}} << refused;
        QTest::newRow("invalid codes before a payload in one batch")
            << QList<QStringList>{{otpauth, QString(), QStringLiteral("{\"token\":1}"), localPayload()}}
            << localPayload();
        QTest::newRow("bluetooth payload") << QList<QStringList>{{bluetoothPayload()}} << bluetoothPayload();
        QTest::newRow("first of one batch") << QList<QStringList>{{localPayload(), other}} << localPayload();
        // The first batch already closes the page, so the later ones add no further scanned
        // signal.
        QTest::newRow("later batches change nothing")
            << QList<QStringList>{{localPayload()}, {other}, {otpauth}, {bluetoothPayload()}} << localPayload();
    }

    void theFirstBatchClosesThePageOnce()
    {
        QFETCH(QList<QStringList>, batches);
        QFETCH(QString, taken);
        QVERIFY(source()->isRunning());
        for (const QStringList& batch : batches)
            source()->detect(batch);
        QTRY_COMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_scanned.size(), 1);
        // A default payload is compared as is; anything else is parsed back from its JSON.
        const SyncPairingPayload expected = taken == SyncPairingPayload{}.toJsonString()
                                                ? SyncPairingPayload{}
                                                : *SyncPairingPayload::fromJsonString(taken);
        QCOMPARE(m_scanned.first(), expected);
    }

    void aCameraThatCannotBeUsedSaysWhy_data()
    {
        QTest::addColumn<QrFrameSource::Failure>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("permission denied") << QrFrameSource::Failure::PermissionDenied
                                           << QStringLiteral("Camera permission is required to scan QR codes.");
        QTest::newRow("unsupported") << QrFrameSource::Failure::Unsupported
                                     << QStringLiteral("Camera scanning is not supported on this device.");
        QTest::newRow("other") << QrFrameSource::Failure::Other
                               << QStringLiteral("Unable to open the camera. Please try again.");
    }

    void aCameraThatCannotBeUsedSaysWhy()
    {
        QFETCH(QrFrameSource::Failure, failure);
        QFETCH(QString, message);
        // Failing the source switches the page to its error view.
        source()->fail(failure);
        QCOMPARE(findNamed<QLabel>(*m_scanner, "qrScannerErrorText")->text(), message);
        QVERIFY(findNamed<QWidget>(*m_scanner, "qrScannerError")->isVisible());
        auto* cancel = findNamed<QAbstractButton>(*m_scanner, "qrScannerCancel");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    }

    void closingByHandAnswersNothingAndGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("cameraFailed");
        QTest::addColumn<QString>("button");
        QTest::newRow("close button") << false << "qrScannerClose";
        QTest::newRow("cancel of the error view") << true << "qrScannerCancel";
        // Escape leaves as the close button does, wherever the focus is on the page.
        QTest::newRow("Escape") << false << "";
        QTest::newRow("Escape on the error view") << true << "";
    }

    void closingByHandAnswersNothingAndGivesTheFocusBack()
    {
        QFETCH(bool, cameraFailed);
        QFETCH(QString, button);
        QApplication::setActiveWindow(m_navigator.get());
        if (cameraFailed)
            source()->fail(QrFrameSource::Failure::PermissionDenied);
        if (button.isEmpty()) {
            QWidget* focus = m_scanner->focusWidget();
            // Escape goes to the focused child when there is one, otherwise to the page itself.
            QTest::keyClick(focus ? focus : m_scanner, Qt::Key_Escape);
        } else {
            findNamed<QAbstractButton>(*m_scanner, button.toLatin1().constData())->click();
        }
        QTRY_COMPARE(m_navigator->depth(), 1);
        QVERIFY(m_scanned.isEmpty());
        // Closing by hand also releases the camera source.
        QVERIFY(!source());
        // Focus returns to the button that opened the scanner, not to the first control on the
        // root.
        QCOMPARE(QApplication::focusWidget(), m_opener);
    }
};

} // namespace test_sync_qr_scanner_page

QUILLBOX_TEST_MAIN(test_sync_qr_scanner_page::TestSyncQrScannerPage)
#include "test_sync_qr_scanner_page.moc"
