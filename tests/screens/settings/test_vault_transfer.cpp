/*
 * Tests the settings data-management section's vault export and import against a fake platform. A
 * fake file-dialog service answers at once, the platform fixture supplies the key-value store,
 * clock and vault key, and the app secret reaches AppConfig through a built environment. Each test
 * clicks the section's buttons, then checks the recorded dialog requests, the snack bar text, and
 * whether the vault key was written to the store. Import cases cover malformed files, files gated
 * by a wrapped passcode, cancellation, one import at a time, and long imports that run on WorkPool
 * while the window keeps painting. init() rebuilds all state per test, and cleanup() destroys the
 * window before the fixture.
 */
#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/lock/lock_service.h"
#include "core/vault/vault_repository.h"
#include "find_named.h"
#include "platform/file_dialogs.h"
#include "platform/work_pool.h"
#include "platform_fixture.h"
#include "screens/settings/data_management_section.h"
#include "screens/settings/import_passcode_dialog.h"
#include "screens/settings/vault_import_flow.h"
#include "test_program.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace test_vault_transfer {

using namespace Qt::StringLiterals;

// Store key that holds the vault; tests check for it to tell whether an import wrote anything.
const QString kVaultKey = QStringLiteral("vault_categories");
// Installed as APP_SECRET in init(); the passcodes inside import files are wrapped with it.
const QString kAppSecret = QStringLiteral("shared-app-secret-0123456789");

// Answers every dialog at once with the path it was given; the empty path cancels.
struct FakeFileDialogs : FileDialogs
{
    // The path every dialog returns; an empty path stands for a cancelled dialog.
    QString answer;
    // Records each request in order, so tests can check the title, suggested name and filters, and
    // count how many dialogs a click opened.
    QList<FileDialogRequest> requests;

    // The reply runs before saveFile returns, so the export goes on within the button click
    // itself.
    void saveFile(const FileDialogRequest& request, AsyncReply<QString> reply) override
    {
        requests << request;
        reply(answer);
    }
    void openFile(const FileDialogRequest& request, AsyncReply<QString> reply) override
    {
        requests << request;
        reply(answer);
    }
};

// Rebuilds AppConfig from an environment holding only APP_SECRET. An empty secret leaves the
// variable out entirely, which is how the "not configured" case is produced.
void configureAppSecret(const QString& secret)
{
    QProcessEnvironment environment;
    if (!secret.isEmpty())
        environment.insert(QStringLiteral("APP_SECRET"), secret);
    AppConfig::initialize({}, environment);
}

// Wraps a passcode as an exporting device would, encrypting it with the secret's UTF-8 bytes as
// the key. Passing another secret yields a file this device cannot unwrap.
QString wrappedPasscode(const char* passcode, const QString& secret = kAppSecret)
{
    return EncryptionService::encryptWithKey(passcode, secret.toUtf8());
}

class TestVaultTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlatformFixture> m_platform;
    // Not owned here: Platform takes ownership of the fake in init().
    FakeFileDialogs* m_dialogs = nullptr;
    std::unique_ptr<QTemporaryDir> m_directory;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child widget.
    DataManagementSection* m_section = nullptr;

    // An empty string means no snack bar has been shown yet, which the import tests read as "not
    // finished".
    QString snackBar() const { return SnackBarHost::forWindow(m_section)->currentText(); }
    ImportPasscodeDialog* passcodeDialog() const { return m_window->findChild<ImportPasscodeDialog*>(); }

    // Always the same file name in the temporary directory, so each call overwrites the previous
    // file.
    QString writeImportFile(const QByteArray& bytes) const
    {
        const QString path = m_directory->filePath(QStringLiteral("import.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Returns right after the click; the import may still be running on the pool.
    void startImport(const QByteArray& bytes)
    {
        m_dialogs->answer = writeImportFile(bytes);
        findNamed<QPushButton>(*m_section, "settingsImportButton")->click();
    }

    // Until the import ends in its snack bar or asks for a passcode.
    void importFile(const QByteArray& bytes)
    {
        startImport(bytes);
        // The 20-second limit leaves room for the large-file cases.
        QTRY_VERIFY_WITH_TIMEOUT(!snackBar().isEmpty() || passcodeDialog(), 20000);
    }

    bool waiting() const
    {
        // Found by object name under the window; a missing or hidden dialog both count as not
        // waiting.
        const auto* dialog = m_window->findChild<QWidget*>(QStringLiteral("waitingDialog"));
        return dialog && dialog->isVisible();
    }

    // An export of `entries` entries under this device's key, megabytes for a few tens of
    // thousands: long enough to read and merge that the window must answer meanwhile.
    static QByteArray largeExport(int entries)
    {
        // Sealed under whatever vault key is installed, so useVaultKey must run first, as init()
        // does. The one ciphertext is reused for every entry. The empty fingerprint and passcode
        // mean no passcode gate, and all entries go into category A; with entries = 2 the array
        // holds "site 0" and "site 1".
        const QString password = EncryptionService::encryptPassword(QStringLiteral("pw"));
        QByteArray file = R"({"app":{"fingerprint":"","encryptedPassCode":""},"data":{"A":[)";
        for (int i = 0; i < entries; ++i) {
            // A comma before every entry but the first keeps the array valid JSON.
            if (i > 0)
                file += ',';
            file += QStringLiteral(R"({"title":"site %1","password":"%2","description":"an account"})")
                        .arg(i)
                        .arg(password)
                        .toUtf8();
        }
        return file + "]}}";
    }

    void typePasscode(const char* text)
    {
        auto* field = findNamed<QLineEdit>(*passcodeDialog(), "importPasscodeField");
        // Cleared first so a retry does not append to the previous attempt's digits.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }

private slots:
    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        // The fake is installed before the section is built, and the vault key before anything is
        // encrypted.
        auto dialogs = std::make_unique<FakeFileDialogs>();
        m_dialogs = dialogs.get();
        Platform::setFileDialogs(std::move(dialogs));
        m_platform->useVaultKey('k');
        configureAppSecret(kAppSecret);
        m_directory = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_section = new DataManagementSection(m_window.get());
        m_window->show();
    }

    // The window goes first, so the section and any dialogs under it are destroyed before the
    // platform fixture.
    void cleanup()
    {
        m_window.reset();
        m_platform.reset();
    }

    void exportsToTheChosenFile()
    {
        // A vault with one empty category, so the export has something to write.
        m_platform->keyValueStore().setString(kVaultKey, QStringLiteral(R"({"Work":[]})"));
        // A fixed clock makes the suggested file name, built from the current time, predictable.
        m_platform->clock().setNow(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123)));
        const QString path = m_directory->filePath(QStringLiteral("chosen.json"));
        m_dialogs->answer = path;
        findNamed<QPushButton>(*m_section, "settingsExportButton")->click();

        QCOMPARE(m_dialogs->requests.constFirst().title, QStringLiteral("Save Vault Export"));
        QCOMPARE(m_dialogs->requests.constFirst().suggestedName,
                 QStringLiteral("quillbox_export_2025-03-04T05-06-07.json"));
        QCOMPARE(m_dialogs->requests.constFirst().nameFilters, QStringList{QStringLiteral("JSON (*.json)")});
        QVERIFY(QFile::exists(path));
        // The path label belongs to the success dialog, so finding it proves the export finished.
        QCOMPARE(findNamed<QLabel>(*m_window, "settingsExportPath")->text(), path);
        findNamed<QPushButton>(*m_window, "settingsExportSuccessOkButton")->click();
    }

    // Rows cover a missing vault, a cancelled dialog (empty answer, no snack bar expected), a path
    // whose directory does not exist, and a vault stored as a JSON array. The unwritable row
    // checks only the message prefix, since the system's error text follows.
    void exportTellsWhyNothingWasWritten_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("no vault") << std::optional<QString>() << u"x.json"_s << u"No vault data to export"_s;
        QTest::newRow("cancelled") << std::optional<QString>(QStringLiteral("{}")) << u""_s << u""_s;
        QTest::newRow("unwritable") << std::optional<QString>(QStringLiteral("{}")) << u"/nonexistent/dir/x.json"_s
                                    << u"Error exporting vault: "_s;
        QTest::newRow("vault not an object") << std::optional<QString>(QStringLiteral("[]")) << u"x.json"_s
                                             << u"Error exporting vault: the stored vault is not a JSON object"_s;
    }

    void exportTellsWhyNothingWasWritten()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        if (stored)
            m_platform->keyValueStore().setString(kVaultKey, *stored);
        // Relative answers are placed in the temporary directory; empty and absolute ones pass
        // through unchanged.
        m_dialogs->answer = answer.isEmpty() || answer.startsWith(u'/') ? answer : m_directory->filePath(answer);
        // Error rows also log an "Export error:" warning; ignoreMessage hides it and also makes
        // the test fail if it never appears.
        if (message.startsWith(QLatin1String("Error")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Export error: ")));
        findNamed<QPushButton>(*m_section, "settingsExportButton")->click();
        // On failure the actual snack bar text is printed.
        QVERIFY2(message.isEmpty() ? snackBar().isEmpty() : snackBar().startsWith(message), qPrintable(snackBar()));
        // No export-path label means the success dialog never opened.
        QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("settingsExportPath")));
    }

    void eachImportOutcomeEndsInItsSnackBar_data()
    {
        // Data functions run before init(): the passwords are sealed under the key init() installs.
        PlatformFixture platform;
        platform.useVaultKey('k');
        const QString password = EncryptionService::encryptPassword(QStringLiteral("pw"));
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Each row is a file body and the exact snack bar text it must end in.
        QTest::newRow("not JSON") << QByteArray("{oops") << u"Invalid JSON file format"_s;
        QTest::newRow("wrong structure") << QByteArray(R"({"app":{},"data":[1,2]})")
                                         << u"Invalid data structure in import file"_s;
        // The lone byte 0xE4 starts no valid UTF-8 sequence, so decoding fails before any JSON is
        // read.
        QTest::newRow("not UTF-8") << QByteArray("{\"K\xe4se\":[]}")
                                   << u"Error importing passwords: the file is not valid UTF-8 text"_s;
        // The fingerprint unwraps to something other than this device's key, so the entry
        // passwords cannot be decrypted.
        QTest::newRow("foreign fingerprint")
            << QStringLiteral(R"({"app":{"fingerprint":"%1"},"data":{"A":[{"title":"t","password":"%2"}]}})")
                   .arg(EncryptionService::encryptWithKey("not a key", kAppSecret.toUtf8()), password)
                   .toUtf8()
            << u"Failed to decrypt imported passwords. Please ensure the file was exported from this app."_s;
        QTest::newRow("passcode under another secret")
            << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{}})")
                   .arg(wrappedPasscode("123456", QStringLiteral("other")))
                   .toUtf8()
            << u"Could not verify this backup. The file may be damaged, or the app security key does not match the "_s
               "device that created the export.";
        // The wrapped bytes unwrap correctly but are not valid UTF-8, so no passcode can be
        // compared against them.
        QTest::newRow("passcode that is not text")
            << QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{"A":[{"title":"t","password":"%2"}]}})")
                   .arg(EncryptionService::encryptWithKey(QByteArrayView("12\xff\xfe"
                                                                         "34"),
                                                          kAppSecret.toUtf8()),
                        password)
                   .toUtf8()
            << u"Could not verify this backup. The file may be damaged, or the app security key does not match the "_s
               "device that created the export.";
        // Both deep-nesting rows must be refused as bad JSON rather than parsed.
        QTest::newRow("a megabyte of opening brackets")
            << QByteArray(1024 * 1024, '[') << u"Invalid JSON file format"_s;
        QTest::newRow("nested deeper than 256")
            << "{\"A\":" + QByteArray(257, '[') + QByteArray(257, ']') + "}" << u"Invalid JSON file format"_s;
        // The explicit length of 27 keeps the embedded NUL and everything after it in the array.
        QTest::newRow("NUL between the members")
            << QByteArray("{\"app\":{}\0,\"data\":{\"A\":[]}}", 27) << u"Invalid JSON file format"_s;
        // A file without the app/data wrapper is taken as the vault itself.
        QTest::newRow("bare vault") << QStringLiteral(R"({"A":[{"title":"t","password":"%1"}]})").arg(password).toUtf8()
                                    << u"Passwords imported successfully"_s;
        QTest::newRow("export without passcode")
            << QStringLiteral(R"({"app":{"name":"Brenmoor","version":"1","fingerprint":"","encryptedPassCode":""},)"
                              R"("data":{"A":[{"title":"t","password":"%1"}]}})")
                   .arg(password)
                   .toUtf8()
            << u"Passwords imported successfully"_s;
    }

    void eachImportOutcomeEndsInItsSnackBar()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        // Only the "Error importing" rows log an "Import error:" warning.
        if (message.startsWith(QLatin1String("Error importing")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Import error: ")));
        importFile(file);
        // No row may open the passcode dialog, including the rows that carry a passcode.
        QVERIFY(!passcodeDialog());
        QCOMPARE(snackBar(), message);
        // Every failed import leaves the store without a vault.
        if (message != u"Passwords imported successfully"_s)
            QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));
    }

    void aMissingFileIsNamedAsSuch()
    {
        // This file is never written, so the path does not exist.
        m_dialogs->answer = m_directory->filePath(QStringLiteral("gone.json"));
        findNamed<QPushButton>(*m_section, "settingsImportButton")->click();
        QTRY_COMPARE(snackBar(), QStringLiteral("Selected file does not exist"));
    }

    void cancellingTheOpenDialogSaysNothing()
    {
        m_dialogs->answer.clear();
        findNamed<QPushButton>(*m_section, "settingsImportButton")->click();
        // The open dialog's title proves the import asked for a file and then stopped silently.
        QCOMPARE(m_dialogs->requests.constFirst().title, QStringLiteral("Select JSON file to import"));
        QCOMPARE(snackBar(), QString());
    }

    void withoutAnAppSecretAPasscodeFileIsRefused()
    {
        const QByteArray file = QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{"A":[]}})")
                                    .arg(wrappedPasscode("123456"))
                                    .toUtf8();
        // The file is wrapped with kAppSecret, but the secret is cleared before importing, so the
        // import sees none.
        configureAppSecret({});
        importFile(file);
        QCOMPARE(snackBar(),
                 QStringLiteral("Cannot verify this backup: the app security key (APP_SECRET) is not configured."));
        QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));
    }

    // A file whose members part well but that is no JSON is named so at once, as a file read whole
    // always was: no passcode asked first, and no complaint about a missing app secret.
    void aBrokenMemberBesideAPasscodeIsNotJsonFirst_data()
    {
        QTest::addColumn<QString>("appSecret");
        QTest::newRow("with an app secret") << kAppSecret;
        QTest::newRow("without an app secret") << QString();
    }

    void aBrokenMemberBesideAPasscodeIsNotJsonFirst()
    {
        // Both rows must give the JSON error, whether or not a secret is set.
        QFETCH(QString, appSecret);
        configureAppSecret(appSecret);
        importFile(QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{"A":[]},"x":tru})")
                       .arg(wrappedPasscode("123456"))
                       .toUtf8());
        QVERIFY2(!passcodeDialog(), "the passcode was asked for a file that is no JSON");
        QCOMPARE(snackBar(), u"Invalid JSON file format"_s);
        QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));
    }

    void thePasscodeGateAsksForTheExportingDevicesPasscode()
    {
        // This device's own lock passcode, deliberately different from the passcode wrapped into
        // the file.
        QVERIFY(LockService::setLockPassword("999999"));
        const QString password = EncryptionService::encryptPassword(QStringLiteral("pw"));
        importFile(QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{"A":[{"title":"t","password":"%2"}]}})")
                       .arg(wrappedPasscode("123456"), password)
                       .toUtf8());
        QVERIFY(passcodeDialog());
        auto* field = findNamed<QLineEdit>(*passcodeDialog(), "importPasscodeField");
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // The field keeps only digits, at most six. From "1a2-3b4567" the digits 1234567 remain,
        // and the cap leaves 123456.
        QTest::keyClicks(field, QStringLiteral("1a2-3b4567"));
        QCOMPARE(field->text(), QStringLiteral("123456"));

        // The visibility button switches the field from Password to Normal echo.
        findNamed<QAbstractButton>(*passcodeDialog(), "importPasscodeVisibilityButton")->click();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);

        // This device's own passcode is not the one asked for; wrong codes may be tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            typePasscode("999999");
            // Dismissed before each attempt, so the QTRY_COMPARE below sees a fresh mismatch
            // message rather than the previous one.
            SnackBarHost::forWindow(m_section)->dismissCurrent();
            findNamed<QPushButton>(*passcodeDialog(), "importPasscodeVerifyButton")->click();
            QVERIFY(passcodeDialog());
            QTRY_COMPARE(snackBar(), QStringLiteral("Passcode does not match. Try again."));
            QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));
        }
        typePasscode("123456");
        // Return submits the passcode just as the verify button does.
        QTest::keyClick(findNamed<QLineEdit>(*passcodeDialog(), "importPasscodeField"), Qt::Key_Return);
        QTRY_VERIFY(!passcodeDialog());
        // The merge goes on on the pool once the dialog is closed.
        QTRY_VERIFY_WITH_TIMEOUT(m_platform->keyValueStore().contains(kVaultKey), 10000);
        // Behind the last mismatch message.
        QTRY_COMPARE_WITH_TIMEOUT(snackBar(), QStringLiteral("Passwords imported successfully"), 10000);
    }

    void cancellingThePasscodeGateEndsTheImportSilently()
    {
        importFile(QStringLiteral(R"({"app":{"encryptedPassCode":"%1"},"data":{"A":[]}})")
                       .arg(wrappedPasscode("123456"))
                       .toUtf8());
        findNamed<QPushButton>(*passcodeDialog(), "importPasscodeCancelButton")->click();
        QTRY_VERIFY(!passcodeDialog());
        // Gives any late snack bar a moment to appear before asserting that none did.
        QTest::qWait(50);
        QCOMPARE(snackBar(), QString());
        QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));
    }

    void aSuccessfulImportMakesTheTabsReload()
    {
        // The spy must be attached before the import starts, or the changed signal could be
        // missed.
        QSignalSpy changed(&VaultRepository::instance(), &VaultRepository::changed);
        importFile(QByteArray(R"({"A":[]})"));
        QCOMPARE(snackBar(), QStringLiteral("Passwords imported successfully"));
        QVERIFY(!changed.isEmpty());
    }

    // Qt's raster engine splits a large fill onto the global thread pool and waits for it. With one
    // thread for that pool and one for the app's long work, frames are drawn while the import's
    // work runs, not only between its steps.
    void theWindowAnswersWhileALargeFileIsImported()
    {
        // The scope guard restores both pool sizes even when a failed check returns early.
        const int globalThreads = QThreadPool::globalInstance()->maxThreadCount();
        const int workThreads = WorkPool::instance().maxThreadCount();
        const auto restoreThreads = qScopeGuard([&] {
            QThreadPool::globalInstance()->setMaxThreadCount(globalThreads);
            WorkPool::instance().setMaxThreadCount(workThreads);
        });
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        WorkPool::instance().setMaxThreadCount(1);

        int ticksWhileImporting = 0;
        int framesWhileWorking = 0;
        QImage frame(1200, 800, QImage::Format_ARGB32_Premultiplied);
        QTimer ticker;
        // With a zero interval the timer fires whenever the event loop is idle; ticks stop
        // counting once the snack bar appears.
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!snackBar().isEmpty())
                return;
            ++ticksWhileImporting;
            // A frame counts only when WorkPool is busy both before and after the fill, so the
            // painting overlapped the import's work.
            const bool workingBefore = WorkPool::instance().activeThreadCount() > 0;
            QPainter painter(&frame);
            painter.fillRect(frame.rect(), QColor(20, 40, 60, 128));
            painter.end();
            if (workingBefore && WorkPool::instance().activeThreadCount() > 0)
                ++framesWhileWorking;
        });
        ticker.start(0);
        startImport(largeExport(40000));
        // The waiting dialog is already visible when the click returns.
        QVERIFY(waiting());
        QTRY_COMPARE_WITH_TIMEOUT(snackBar(), QStringLiteral("Passwords imported successfully"), 60000);
        QVERIFY2(ticksWhileImporting > 0, "the event loop answered while the import ran");
        QVERIFY2(framesWhileWorking > 0, "no frame was drawn while the import's work ran");
        QTRY_VERIFY(!waiting());
        // All 40000 entries land in the one category of the export.
        QCOMPARE(VaultRepository::instance().document().categories().at(0).entries.size(), 40000);
        // The fixture's store records which thread wrote each key.
        QVERIFY2(m_platform->keyValueStore().writingThread(kVaultKey) != QThread::currentThread(),
                 "the vault was written on the window's thread");
    }

    // One import at a time, and an import whose tab goes (as a lock takes the tabs) writes nothing.
    void aSecondImportWaitsAndAGoneTabWritesNothing()
    {
        // Large enough that the first import is still running when the second click arrives.
        const QByteArray file = largeExport(20000);
        startImport(file);
        findNamed<QPushButton>(*m_section, "settingsImportButton")->click();
        // The second click opened no dialog, so the request count stays at one.
        QCOMPARE(m_dialogs->requests.size(), 1);

        // The section is deleted mid-import. waitForDone lets the pool work finish, processEvents
        // delivers any queued results, and the store must still have no vault.
        delete m_section;
        WorkPool::instance().waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!m_platform->keyValueStore().contains(kVaultKey));

        // A fresh section imports the same file normally, opening the second dialog.
        m_section = new DataManagementSection(m_window.get());
        importFile(file);
        QCOMPARE(m_dialogs->requests.size(), 2);
        QCOMPARE(snackBar(), QStringLiteral("Passwords imported successfully"));
    }

    void unknownMergeResultsHaveTheirOwnText()
    {
        // A known result code maps to its own text; any other code gets the generic text.
        QCOMPARE(VaultImportFlow::failureText(QStringLiteral("save_failed")),
                 QStringLiteral("Failed to save imported passwords"));
        QCOMPARE(VaultImportFlow::failureText(QStringLiteral("what")), QStringLiteral("Unknown error occurred"));
    }
};

} // namespace test_vault_transfer

QUILLBOX_TEST_MAIN(test_vault_transfer::TestVaultTransfer)
#include "test_vault_transfer.moc"
