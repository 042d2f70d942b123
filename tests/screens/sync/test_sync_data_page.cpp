/*
 * Drives the sync tab page through its own widgets and checks button texts, visible hints and the
 * dialogs that end each run. Before any page is made, init stores a lock passcode, installs a fake
 * QR renderer and sets up the app config. Cleanup destroys the page before the lock fixture. Most
 * send runs go through a stubbed pairing scanner that answers at once with m_scanned, so a test
 * sets that member before clicking scan; two tests instead open the real scanner page over the tab
 * on a fake camera. Receive runs are answered by a second in-process LocalNetworkSyncService
 * acting as sender, and scripted peers come from UserServer.
 */
#include "app_localizations.h"
#include "core/config/app_config.h"
#include "core/l10n/localizations_holder.h"
#include "core/sync/local_network_sync_service.h"
#include "core/text/bidi_text.h"
#include "core/vault/vault_document.h"
#include "fake_qr_camera.h"
#include "lock_fixture.h"
#include "pairing_payload_of.h"
#include "platform/platform.h"
#include "platform/qr_codes.h"
#include "running_localizations.h"
#include "screens/sync/sync_data_page.h"
#include "screens/sync/sync_qr_scanner_page.h"
#include "test_program.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/navigation/navigator.h"
#include "user_server.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>

namespace test_sync_data_page {

// init stores this as the lock passcode; the right-passcode rows type it, and the sender in
// aReceivedSyncEndsReceiveModeWithItsResult sends the same six digits as a literal.
const QString kPasscode = QStringLiteral("246810");

// Records what it is asked to draw; draws nothing when told to fail.
class FakeQrCodes : public QrCodes
{
public:
    // Decoding is never exercised through this fake; scanned codes reach the page through
    // FakeQrCamera or the stubbed scanner instead.
    QStringList decode(const QImage&) const override { return {}; }
    QImage render(const QString& text, int size) const override
    {
        // The text is appended before the failure checks, so a failed render is still recorded;
        // tests compare the last entry with the payload's JSON.
        rendered.append(text);
        if (failure == Failure::Throws)
            throw std::runtime_error("too much data");
        if (failure == Failure::NullImage)
            return {};
        // A plain black square of the requested size stands for a drawn code; no test reads its
        // pixels.
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }

    // Picks the render outcome: NullImage should make the page show its generic "QR error", and
    // Throws should surface the exception's own text.
    enum class Failure { None, NullImage, Throws };
    Failure failure = Failure::None;
    // Mutable because render is const but must still record each request.
    mutable QStringList rendered;
};

} // namespace test_sync_data_page

// Registers Failure so it can be a QFETCH column in aCodeThatCannotBeDrawnShowsTheError.
Q_DECLARE_METATYPE(test_sync_data_page::FakeQrCodes::Failure)

namespace test_sync_data_page {

const AppLocalizations& texts()
{
    // Expected strings are looked up rather than written out, so each comparison follows the same
    // localization object the page reads from.
    return LocalizationsHolder::of(nullptr);
}

// Any free port, so that the tests never meet the app (or anything else) listening on its own.
std::unique_ptr<LocalNetworkSyncService> receiveServiceOn(quint16 port = 0)
{
    // Only aBusyPortEndsReceiveModeWithTheError passes a non-zero port, to collide with a port it
    // already holds.
    return std::make_unique<LocalNetworkSyncService>(port);
}

// The sync tab in a navigator, its "Scan QR Code" pressed: the scanner stands over it, on a fake
// camera.
struct ScannerOverSyncTab
{
    ScannerOverSyncTab()
    {
        auto fake = std::make_unique<FakeQrCamera>();
        // A raw pointer is kept before ownership moves to QrCamera::install, so the test can still
        // reach the fake's last frame source and feed it codes.
        camera = fake.get();
        QrCamera::install(std::move(fake));
        auto* page = new SyncDataPage({}, nullptr, receiveServiceOn());
        // Unlike showPage's stub, this installs the real scanner, so the scan click pushes a
        // SyncQrScannerPage onto the navigator.
        page->setPairingScanner(&SyncQrScannerPage::scan);
        navigator.push(page);
        navigator.resize(1200, 800);
        navigator.show();
        // After this click the navigator holds the tab and the scanner, which is why callers check
        // for a depth of 2 first.
        page->findChild<QPushButton*>(QStringLiteral("syncScanButton"))->click();
    }

    FakeQrCamera* camera;
    Navigator navigator;
};

class TestSyncDataPage : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in each init and reset in cleanup after the page.
    std::unique_ptr<LockFixture> m_lock;
    // Non-owning; Platform::setQrCodes owns the fake after init.
    FakeQrCodes* m_qrCodes = nullptr;
    std::unique_ptr<SyncDataPage> m_page;
    // Each index the page passes to its navigation callback; closing the success dialog should
    // record 0.
    QList<int> m_navigated;
    // What the stubbed scanner answers; left empty, a scan click behaves like a scanner closed
    // without a code.
    std::optional<SyncPairingPayload> m_scanned;

    // Assigning a new page builds it before the old one is destroyed, so tests that need the old
    // page's server gone first reset m_page themselves.
    void showPage(int width = 1200, quint16 port = 0)
    {
        m_page = std::make_unique<SyncDataPage>([this](int index) { m_navigated.append(index); }, nullptr,
                                                receiveServiceOn(port));
        // The stub replies synchronously, so the passcode dialog or the refusal is already in
        // place when scan()->click() returns.
        m_page->setPairingScanner(
            [this](QWidget*, AsyncReply<std::optional<SyncPairingPayload>> reply) { reply(m_scanned); });
        m_page->resize(width, 800);
        m_page->show();
    }

    template <typename T> T* find(const char* name) const { return m_page->findChild<T*>(QLatin1String(name)); }
    QPushButton* toggle() const { return find<QPushButton>("syncReceiveToggle"); }
    QPushButton* scan() const { return find<QPushButton>("syncScanButton"); }
    // Searches the page's whole top-level window rather than the page, so dialogs that are not
    // children of the page are still found.
    MessageDialog* dialog(const char* name) const
    {
        return m_page->window()->findChild<MessageDialog*>(QLatin1String(name));
    }
    // Joins the text of every label in the dialog, so a test can use contains without knowing
    // which label holds the message.
    QString messageOf(MessageDialog* shown) const
    {
        QStringList lines;
        for (const QLabel* label : shown->findChildren<QLabel*>())
            lines << label->text();
        return lines.join(QLatin1Char('\n'));
    }
    // The scanner hint is visible only in the idle state, so tests use it to tell that the page is
    // neither receiving nor syncing.
    bool showsHints() const { return find<TextLabel>("syncScannerHint")->isVisible(); }

    // Scans `payload`, types `typed` into the passcode dialog and confirms with Enter or OK.
    QLineEdit* enterPasscode(const SyncPairingPayload& payload, const QString& typed, bool withEnter)
    {
        m_scanned = payload;
        scan()->click();
        // A refused payload never creates a visible field; the nullptr return lets callers tell
        // that case apart with QVERIFY.
        QLineEdit* field = m_page->window()->findChild<QLineEdit*>(QStringLiteral("syncPasscodeField"));
        if (!field || !field->isVisible())
            return nullptr;
        // Typed key by key, so the field's maximum length and any input filtering apply just as
        // they would for a user.
        QTest::keyClicks(field, typed);
        if (withEnter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            m_page->window()->findChild<QPushButton*>(QStringLiteral("syncPasscodeOkButton"))->click();
        return field;
    }

private slots:
    void init()
    {
        // A new lock fixture for each test, with the passcode stored so both receive mode and
        // in-process receivers find a lock.
        m_lock = std::make_unique<LockFixture>();
        m_lock->storePasscode(kPasscode);
        auto qrCodes = std::make_unique<FakeQrCodes>();
        m_qrCodes = qrCodes.get();
        // Installed before any page exists, so the first pairing code a page renders already goes
        // through the fake.
        Platform::setQrCodes(std::move(qrCodes));
        QProcessEnvironment environment;
        // AppConfig is initialized with no arguments and an environment holding only APP_SECRET.
        environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("0123456789abcdefABCDEF0123456789"));
        AppConfig::initialize({}, environment);
        // Per-test recordings start empty, so a stale scan or navigation cannot carry over.
        m_navigated.clear();
        m_scanned.reset();
    }

    void cleanup()
    {
        // The page goes first, which stops its receive service, and only then the lock fixture.
        m_page.reset();
        m_lock.reset();
    }

    void startsWithBothHintsAndNoServer()
    {
        showPage();
        // The idle tab offers to receive, shows both hints, hides the starting hint and has no
        // pairing payload, meaning no server is listening.
        QCOMPARE(toggle()->text(), texts().syncReadyToReceive());
        QVERIFY(showsHints());
        QVERIFY(!find<TextLabel>("syncStartingHint")->isVisible());
        QCOMPARE(find<TextLabel>("syncStatusHint")->text(), texts().syncScanQRHint());
        QVERIFY(!m_page->receiveService().currentPayload());
    }

    void theScanButtonWaitsForAScanner()
    {
        SyncDataPage page({}, nullptr, receiveServiceOn());
        // Without setPairingScanner the scan button stays disabled.
        QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("syncScanButton"))->isEnabled());
    }

    void theScannerPageHandsItsPayloadToTheSendFlow_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("payload scanned") << true;
        QTest::newRow("scanner closed") << false;
    }

    void theScannerPageHandsItsPayloadToTheSendFlow()
    {
        QFETCH(bool, scanned);
        ScannerOverSyncTab opened;
        FakeQrCamera* fake = opened.camera;
        Navigator& navigator = opened.navigator;
        QCOMPARE(navigator.depth(), 2);
        // The payload row feeds one JSON code through the fake camera, and the other row closes
        // the scanner by hand. Either way the scanner pops back to depth 1, and a passcode field
        // should exist only for the payload.
        if (scanned)
            fake->lastSource()->detect({payloadOf("tok", "127.0.0.1", 1).toJsonString()});
        else
            navigator.findChild<QAbstractButton*>(QStringLiteral("qrScannerClose"))->click();
        QTRY_COMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")) != nullptr, scanned);
    }

    void receivingShowsThePairingCodeUntilStopped_data()
    {
        QTest::addColumn<QString>("stopWith");
        QTest::newRow("toggle") << "syncReceiveToggle";
        QTest::newRow("method tile") << "syncMethodLocalNetworkTile";
    }

    void receivingShowsThePairingCodeUntilStopped()
    {
        // Names the widget that ends receive mode: the toggle itself or the local-network method
        // tile.
        QFETCH(QString, stopWith);
        showPage();
        toggle()->click();
        QCOMPARE(toggle()->text(), texts().syncStopReceive());
        // A payload exists only while the receive server runs.
        const std::optional<SyncPairingPayload> payload = m_page->receiveService().currentPayload();
        QVERIFY(payload);
        // The code names the port the service took, not the 0 it was asked for.
        QTcpSocket probe;
        // Connecting to the advertised port proves that the server listens there; value_or(0)
        // covers a payload without a port, which the connect would then fail.
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(payload->port.value_or(0)));
        QVERIFY(probe.waitForConnected(5000));
        // abort drops the probe at once, so it does not linger as a client of the receive server.
        probe.abort();
        QVERIFY(find<QLabel>("syncPairingQrCode")->isVisible());
        // The last rendered text equals the payload's JSON, so the code on screen carries exactly
        // the advertised pairing.
        QCOMPARE(m_qrCodes->rendered.last(), payload->toJsonString());
        QCOMPARE(find<TextLabel>("syncPairingHint")->text(), texts().syncShowQRForPairing());

        // toLatin1 turns the column's name into the const char* that find expects.
        find<QPushButton>(stopWith.toLatin1().constData())->click();
        QCOMPARE(toggle()->text(), texts().syncReadyToReceive());
        QVERIFY(!m_page->receiveService().currentPayload());
        QVERIFY(showsHints());
    }

    void aCodeThatCannotBeDrawnShowsTheError_data()
    {
        QTest::addColumn<FakeQrCodes::Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("no image") << FakeQrCodes::Failure::NullImage << "QR error";
        QTest::newRow("error") << FakeQrCodes::Failure::Throws << "too much data";
    }

    void aCodeThatCannotBeDrawnShowsTheError()
    {
        QFETCH(FakeQrCodes::Failure, failure);
        QFETCH(QString, text);
        // Set before the page exists, so the very first render in receive mode fails.
        m_qrCodes->failure = failure;
        showPage();
        toggle()->click();
        QVERIFY(!find<QLabel>("syncPairingQrCode")->isVisible());
        QVERIFY(find<QWidget>("syncPairingQrError")->isVisible());
        QCOMPARE(find<TextLabel>("syncPairingQrErrorText")->text(), text);
    }

    void receivingNeedsALockPasscode()
    {
        // Removes the passcode init stored; the toggle should then raise an error dialog and leave
        // receive mode off, with scanning still possible.
        LockService::clearLockPassword();
        showPage();
        toggle()->click();
        MessageDialog* error = dialog("syncErrorDialog");
        QVERIFY(error);
        QVERIFY(messageOf(error).contains(texts().syncNoLockSetup()));
        QCOMPARE(toggle()->text(), texts().syncReadyToReceive());
        QVERIFY(!m_page->receiveService().currentPayload());
        QVERIFY(scan()->isEnabled());
    }

    void aBusyPortEndsReceiveModeWithTheError()
    {
        // This service takes a free port first; a false result from startAdvertising means it
        // started, and its payload reveals which port it holds.
        LocalNetworkSyncService holder(0);
        QVERIFY(!holder.startAdvertising([](const SyncResult&) {}));
        const std::optional<SyncPairingPayload> held = holder.currentPayload();
        QVERIFY(held && held->port);
        // The page is then asked for that same port, so starting receive mode must fail, show the
        // error and fall back to the ready text.
        showPage(1200, static_cast<quint16>(*held->port));
        toggle()->click();
        QVERIFY(dialog("syncErrorDialog"));
        QCOMPARE(toggle()->text(), texts().syncReadyToReceive());
    }

    void aReceivedSyncEndsReceiveModeWithItsResult()
    {
        // Two top-level groups holding one entry between them; these are the 2 and 1 expected in
        // the success stats below.
        m_lock->platform.keyValueStore().setString(
            VaultDocument::kStorageKey, QStringLiteral(R"({"Mail":[{"title":"a","password":""}],"Bank":[]})"));
        showPage();
        toggle()->click();
        const std::optional<SyncPairingPayload> payload = m_page->receiveService().currentPayload();
        QVERIFY(payload);
        LocalNetworkSyncService sender(0);
        std::optional<SyncResult> sent;
        // The sender goes through the real network path with the passcode init stored, as a second
        // device would.
        sender.syncWithPairing(*payload, SecretBuffer(QByteArrayView("246810")),
                               AsyncReply<SyncResult>(nullptr, [&](SyncResult result) { sent = result; }));
        // QTRY spins the event loop until the asynchronous reply has arrived.
        QTRY_VERIFY(sent);
        QVERIFY(sent->success);
        QTRY_VERIFY(dialog("syncSuccessDialog"));
        QVERIFY(messageOf(dialog("syncSuccessDialog"))
                    .contains(texts().syncSuccessStats(2, 1, (sent->payloadChars + 512) / 1024)));
        QCOMPARE(toggle()->text(), texts().syncReadyToReceive());
        QVERIFY(!m_page->receiveService().currentPayload());

        // Closing the success dialog calls the navigation callback once, with index 0.
        dialog("syncSuccessDialog")->findChild<QPushButton*>(QStringLiteral("messageDialogButton"))->click();
        QCOMPARE(m_navigated, QList<int>{0});
    }

    void aSendRunEndsInItsDialog_data()
    {
        QTest::addColumn<bool>("receiverLocked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("message");
        // An empty message is contained in any text, so this row checks only which dialog appears.
        QTest::newRow("right passcode") << true << kPasscode << "syncSuccessDialog" << QString();
        QTest::newRow("wrong passcode") << true << "135791"
                                        << "syncErrorDialog" << texts().syncInvalidPasscode();
        // Six characters sent with Enter still start a run, which the receiver refuses; compare
        // okTakesOnlySixDigits, where OK keeps the same input back.
        QTest::newRow("six characters, Enter") << true << "12ab56"
                                               << "syncErrorDialog" << texts().syncInvalidPasscode();
        QTest::newRow("receiver without passcode")
            << false << kPasscode << "syncErrorDialog" << texts().syncNoLockSetup();
    }

    void aSendRunEndsInItsDialog()
    {
        QFETCH(bool, receiverLocked);
        QFETCH(QString, typed);
        QFETCH(QString, dialogName);
        QFETCH(QString, message);
        // A separate in-process receiver, so the page under test plays the sending side.
        LocalNetworkSyncService receiver(0);
        QVERIFY(!receiver.startAdvertising([](const SyncResult&) {}));
        const std::optional<SyncPairingPayload> payload = receiver.currentPayload();
        QVERIFY(payload);
        // Cleared after the receiver has started, so the refusal can only come at sync time.
        if (!receiverLocked)
            LockService::clearLockPassword();
        showPage(700);

        QVERIFY(enterPasscode(*payload, typed, true));
        // While the run is in flight the toggle and scan buttons are disabled and the syncing text
        // shows; once a dialog appears, all three are back to normal.
        QTRY_VERIFY(!toggle()->isEnabled());
        QVERIFY(!scan()->isEnabled());
        QVERIFY(find<TextLabel>("syncSyncingText")->isVisible());
        QTRY_VERIFY(dialog(dialogName.toLatin1().constData()));
        QVERIFY(messageOf(dialog(dialogName.toLatin1().constData())).contains(message));
        QVERIFY(toggle()->isEnabled());
        QVERIFY(!find<TextLabel>("syncSyncingText")->isVisible());
    }

    void okTakesOnlySixDigits()
    {
        showPage();
        // Letters among six characters with OK: nothing starts, and after a short wait the
        // passcode field is still open.
        QLineEdit* field = enterPasscode(payloadOf("tok", "127.0.0.1", 1), QStringLiteral("12ab56"), false);
        QVERIFY(field);
        // The wait lets any queued reaction run before the test checks that nothing happened.
        QTest::qWait(20);
        QVERIFY(m_page->window()->findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")));
        QVERIFY(toggle()->isEnabled());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->maxLength(), 6);
    }

    void enterWantsSixCharacters()
    {
        showPage();
        // Five digits with Enter are kept back too, so Enter needs all six characters.
        QVERIFY(enterPasscode(payloadOf("tok", "127.0.0.1", 1), QStringLiteral("12345"), true));
        QTest::qWait(20);
        QVERIFY(m_page->window()->findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")));
        QVERIFY(toggle()->isEnabled());
    }

    void cancellingLeavesTheTabAsItWas()
    {
        showPage();
        // With m_scanned empty, the first click yields no passcode field; only the second click,
        // with a payload, opens the dialog that is then cancelled.
        scan()->click();
        QVERIFY(!m_page->window()->findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")));
        m_scanned = payloadOf("tok", "127.0.0.1", 1);
        scan()->click();
        m_page->window()->findChild<QPushButton*>(QStringLiteral("syncPasscodeCancelButton"))->click();
        QTest::qWait(20);
        // Cancelling should raise no error and leave the toggle enabled.
        QVERIFY(!dialog("syncErrorDialog"));
        QVERIFY(toggle()->isEnabled());
    }

    // A code this device cannot sync with is refused before a passcode is typed for it.
    void aPayloadItCannotReachIsRefusedBeforeThePasscode_data()
    {
        QTest::addColumn<SyncPairingPayload>("payload");
        // A host name instead of a numeric address, and port 0, are both refused.
        QTest::newRow("host name") << payloadOf("tok", "localhost", 45892);
        QTest::newRow("port 0") << payloadOf("tok", "127.0.0.1", 0);
    }

    void aPayloadItCannotReachIsRefusedBeforeThePasscode()
    {
        QFETCH(SyncPairingPayload, payload);
        showPage();
        m_scanned = payload;
        scan()->click();
        // The refusal comes before any passcode field is made, and scanning stays enabled
        // afterwards.
        QVERIFY(!m_page->window()->findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")));
        QTRY_VERIFY(dialog("syncErrorDialog"));
        QVERIFY(messageOf(dialog("syncErrorDialog")).contains(QStringLiteral("Invalid pairing payload")));
        QVERIFY(scan()->isEnabled());
    }

    // Every scanned code closes the scanner: a pairing code this device can sync with goes on to
    // the passcode, anything else says that it is not one, whatever is wrong with it.
    void aScannedCodeIsTakenOrSaysItIsInvalid_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("taken");
        QTest::newRow("valid") << payloadOf("tok", "192.168.1.20", 45892).toJsonString() << true;
        // The control byte sits raw inside the JSON text here, while the next row carries it as a
        // JSON escape; both must be refused.
        QTest::newRow("raw control byte in the token")
            << QStringLiteral("{\"t\":\"to\x01k\",\"h\":\"192.168.1.20\",\"p\":45892}") << false;
        QTest::newRow("escaped control character in the token")
            << QStringLiteral(R"({"t":"to\u0001k","h":"192.168.1.20","p":45892})") << false;
        QTest::newRow("line break in the host")
            << QStringLiteral(R"({"t":"tok","h":"192.168.1.20\r\n","p":45892})") << false;
        QTest::newRow("host name") << payloadOf("tok", "localhost", 45892).toJsonString() << false;
        QTest::newRow("port 0") << payloadOf("tok", "192.168.1.20", 0).toJsonString() << false;
        // A link that is not JSON at all.
        QTest::newRow("not JSON at all") << QStringLiteral("otpauth://totp/Site:me?secret=JBFHX9CSUMMI2IFV") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("truncated JSON") << QStringLiteral(R"({"t":"tok","h":"192.168.1.20","p":458)") << false;
        // Well-formed JSON without the pairing keys.
        QTest::newRow("JSON of another kind") << QStringLiteral(R"({"token":"tok"})") << false;
    }

    void aScannedCodeIsTakenOrSaysItIsInvalid()
    {
        QFETCH(QString, code);
        QFETCH(bool, taken);
        ScannerOverSyncTab opened;
        FakeQrCamera* fake = opened.camera;
        Navigator& navigator = opened.navigator;
        QCOMPARE(navigator.depth(), 2);

        // One batch holding a single code.
        fake->lastSource()->detect({code});

        QTRY_COMPARE(navigator.depth(), 1);
        // After closing, the camera source is either gone or no longer running.
        QVERIFY(!fake->lastSource() || !fake->lastSource()->isRunning());
        QCOMPARE(navigator.findChild<QLineEdit*>(QStringLiteral("syncPasscodeField")) != nullptr, taken);
        if (taken)
            return;
        QTRY_VERIFY(navigator.findChild<MessageDialog*>(QStringLiteral("syncErrorDialog")));
        QStringList lines;
        for (const QLabel* label :
             navigator.findChild<MessageDialog*>(QStringLiteral("syncErrorDialog"))->findChildren<QLabel*>())
            lines << label->text();
        // On failure the labels are printed joined by "|", to show what the dialog said instead.
        QVERIFY2(lines.contains(QStringLiteral("Invalid pairing payload")), qPrintable(lines.join(u'|')));
    }

    // As with the network off: the run ends, and the tab leaves its syncing state with the reason.
    void aPeerWithoutARouteEndsTheSyncingState()
    {
        showPage();
        // The broadcast address stands for a peer the run cannot reach.
        QVERIFY(enterPasscode(payloadOf("tok", "255.255.255.255", 45892), kPasscode, true));
        QTRY_VERIFY(dialog("syncErrorDialog"));
        QVERIFY(messageOf(dialog("syncErrorDialog")).contains(QStringLiteral("The device could not be reached")));
        QVERIFY(toggle()->isEnabled());
        QVERIFY(!find<TextLabel>("syncSyncingText")->isVisible());
    }

    // The run's own texts are English; in a right-to-left dialog they stand apart from the layout's
    // direction, so the status stays after its words.
    void anEnglishResultKeepsItsOrderInARightToLeftDialog()
    {
        // Arabic localizations stay loaded for the scope of this test.
        const RunningLocalizations arabic(QStringLiteral("ar"));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The guard restores left-to-right even when a failed check returns early.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        UserServer peer;
        // The peer answers with status 418 and an empty body, which the run reports as
        // "Verification failed (418)".
        peer.answer({}, 418);
        showPage();

        QVERIFY(enterPasscode(payloadOf("tok", "127.0.0.1", peer.serverPort()), kPasscode, true));

        QTRY_VERIFY(dialog("syncErrorDialog"));
        QCOMPARE(dialog("syncErrorDialog")->layoutDirection(), Qt::RightToLeft);
        const QString shown = messageOf(dialog("syncErrorDialog"));
        QVERIFY2(shown.contains(BidiText::isolated(QStringLiteral("Verification failed (418)"))), qPrintable(shown));
        const auto* message = dialog("syncErrorDialog")->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        // AlignAbsolute makes AlignRight mean the right edge in any layout direction, so the
        // message hugs the right side.
        QCOMPARE(message->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    }

    // The lock takes the tab frame, and the page with it, while a sync runs: the verify went out,
    // the rest never will. The page made at the unlock says the sync did not finish, once.
    void aSyncTheLockCutShortIsToldAfterTheUnlock()
    {
        UserServer peer;
        // The peer's single answer uses Silent delivery, so after the first request the run waits
        // on a reply that is never sent.
        peer.answers = {{200, {}, UserServer::Delivery::Silent}};
        showPage();
        QVERIFY(enterPasscode(payloadOf("tok", "127.0.0.1", peer.serverPort()), kPasscode, true));
        QTRY_COMPARE(peer.requests.size(), 1);
        // Destroying the page mid-run stands for the lock taking the tab.
        m_page.reset();

        showPage();
        QTRY_VERIFY(dialog("syncErrorDialog"));
        QVERIFY(messageOf(dialog("syncErrorDialog")).contains(texts().syncCutShortByLock()));
        // No further request reached the peer after the cut.
        QCOMPARE(peer.requests.size(), 1);

        // A third page, made after the report was shown once, must stay quiet.
        m_page.reset();
        showPage();
        QTest::qWait(20);
        QVERIFY(!dialog("syncErrorDialog"));
    }

    void aBluetoothPayloadIsAnsweredWithoutBluetooth()
    {
        showPage();
        // A payload with no host or port and the bluetooth transport, which this device answers
        // with the Android-only message.
        QVERIFY(enterPasscode(payloadOf("tok", nullptr, std::nullopt, "bluetooth"), kPasscode, true));
        QTRY_VERIFY(dialog("syncErrorDialog"));
        QVERIFY(messageOf(dialog("syncErrorDialog"))
                    .contains(QStringLiteral("Bluetooth sync with QR pairing is available on Android. Please use Local "
                                             "Ethernet on this device.")));
    }

    void aBurntTokenSendsTheUserBackToReceiveMode()
    {
        showPage();
        toggle()->click();
        const std::optional<SyncPairingPayload> payload = m_page->receiveService().currentPayload();
        QVERIFY(payload);
        LocalNetworkSyncService sender(0);
        // Each wrong attempt is awaited before the next, so the receiver counts exactly
        // kMaxWrongPasscodes refusals.
        for (int i = 0; i < SyncReceiveRoutes::kMaxWrongPasscodes; ++i) {
            std::optional<SyncResult> answer;
            sender.syncWithPairing(*payload, SecretBuffer(QByteArrayView("000000")),
                                   AsyncReply<SyncResult>(nullptr, [&](SyncResult result) { answer = result; }));
            QTRY_VERIFY(answer);
        }
        QTRY_VERIFY(dialog("syncErrorDialog"));
        QVERIFY(messageOf(dialog("syncErrorDialog")).contains(texts().syncTooManyWrongPasscodes()));
        // After the refusal dialog the toggle still reads stop, so the user is left in receive
        // mode.
        QCOMPARE(toggle()->text(), texts().syncStopReceive());
    }

    void receiveModeEndsWithThePage()
    {
        showPage();
        toggle()->click();
        const std::optional<SyncPairingPayload> payload = m_page->receiveService().currentPayload();
        QVERIFY(payload && payload->port);
        m_page.reset();
        // The port is free again only when the page's server has closed.
        LocalNetworkSyncService again(static_cast<quint16>(*payload->port));
        QVERIFY(!again.startAdvertising([](const SyncResult&) {}));
    }
};

} // namespace test_sync_data_page

QUILLBOX_TEST_MAIN(test_sync_data_page::TestSyncDataPage)
#include "test_sync_data_page.moc"
