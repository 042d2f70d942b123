/*
 * Drives the authenticator's sheets through their own widgets and checks what reaches the account
 * store. The widgets covered are the TOTP editor, the view sheet, the secret field, the vault
 * entry picker and the QR scanner page. Every test builds them over a PlatformFixture whose
 * key-value store, clipboard and camera are fakes. It finds controls by object name, clicks, types
 * or presses keys, then reads TotpStore or the store's raw keys. Before each test, init clears the
 * account and vault keys and installs fresh fake file dialogs and QR codes, so no test sees
 * another's accounts. breakStore and the store's refusal and delay switches inject failing or slow
 * writes, each undone by a scope guard.
 */
#include "catalogue_holder.h"
#include "core/crypto/encryption_service.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_repository.h"
#include "fake_file_dialogs.h"
#include "fake_qr_camera.h"
#include "fake_qr_codes.h"
#include "find_named.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "process_memory.h"
#include "screens/authenticator/totp_code_display.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/authenticator/totp_page.h"
#include "screens/authenticator/totp_qr_scanner_page.h"
#include "screens/authenticator/totp_secret_field.h"
#include "screens/authenticator/totp_view_sheet.h"
#include "screens/authenticator/vault_entry_choices.h"
#include "screens/authenticator/vault_entry_picker.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace test_totp_sheets {

namespace {

// The Base32 secret that storedItem saves and that several tests type. Decrypted stored secrets
// are compared against it.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

// Adds an account named ACME / alice with kSecret and returns it as stored, so tests can compare
// its id later. The defaults SHA1, 6 digits and 30 seconds are the same settings the import rows
// expect for a new account.
TotpItem storedItem(const QString& algorithm = QStringLiteral("SHA1"), int digits = 6, int period = 30)
{
    TotpAccountDraft draft;
    draft.issuer = QStringLiteral("ACME");
    draft.label = QStringLiteral("alice");
    draft.secret = kSecret;
    draft.algorithm = algorithm;
    draft.digits = digits;
    draft.period = period;
    return TotpStore::addFromDraft(draft);
}

// An editor on its own in a window, as the tab opens it.
struct ShownEditor
{
    // The editor is parented to the window, so the window deletes it. Window lookups reach the
    // editor's fields and any dialog or picker it opens.
    explicit ShownEditor(std::optional<TotpItem> item = std::nullopt)
        : editor(new TotpEditorSheet(std::move(item), &window))
    {
        window.resize(1200, 800);
        editor->resize(600, 700);
        // Widgets of a window never shown report isVisible() false, so the error and preview
        // checks depend on this show.
        window.show();
    }

    // Both helpers search the whole window rather than the editor, so they also find controls on
    // overlays the editor adds.
    QLineEdit* field(const char* name) const { return findNamed<QLineEdit>(window, name); }
    QPushButton* button(const char* name) const { return findNamed<QPushButton>(window, name); }
    // Clicks Confirm on the last ConfirmDialog the window holds. Call it only while a dialog is
    // open, since last() needs a non-empty list.
    void confirm() const
    {
        const QList<ConfirmDialog*> dialogs = window.findChildren<ConfirmDialog*>();
        findNamed<QPushButton>(*dialogs.last(), "confirmDialogConfirm")->click();
    }

    // Declared before editor so that it is constructed first; the editor's initializer passes
    // &window as the parent.
    QWidget window;
    TotpEditorSheet* editor;
};

// What the account store does when the editor saves.
enum class StoreFault { None, Unreadable, RefusesWrites };

} // namespace

} // namespace test_totp_sheets

// Lets QTest::addColumn and QFETCH carry StoreFault. The macro must stand at global scope, which
// is why the namespace is closed around it.
Q_DECLARE_METATYPE(test_totp_sheets::StoreFault)

namespace test_totp_sheets {

// Each private slot is a test function. A slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestTotpSheets : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. Animations stay off for the whole run.
    void initTestCase() { UiAnimations::setEnabled(false); }

    // Runs the mirroring test once per layout direction.
    void theSecretFieldsButtonsStandAtItsTrailingEdge_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    // As the eye of a password field does: the buttons and the room kept for them mirror.
    void theSecretFieldsButtonsStandAtItsTrailingEdge()
    {
        QFETCH(bool, rightToLeft);
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* field = new TotpSecretField;
        (new QVBoxLayout(&window))->addWidget(field);
        window.resize(400, 80);
        window.show();
        // Waits until the window is laid out, so button geometry and margins are real before they
        // are read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* visibility = findNamed<QWidget>(*field, "totpSecretVisibility");
        auto* copy = findNamed<QWidget>(*field, "totpSecretCopy");
        // In left-to-right both buttons centre in the field's right half; in right-to-left they
        // centre in its left half.
        for (const QWidget* button : {visibility, copy})
            QCOMPARE(button->geometry().center().x() < field->width() / 2, rightToLeft);
        // Left to right, the visibility button sits left of copy, leaving copy at the trailing
        // edge; right to left, the order is reversed.
        QCOMPARE(visibility->x() > copy->x(), rightToLeft);
        // The text margin reserved for the buttons is larger on the buttons' side, so typed text
        // never runs under them.
        const QMargins room = field->textMargins();
        QCOMPARE(room.left() > room.right(), rightToLeft);
    }

    // Runs before every test function and every data row. Removing the two keys gives each test an
    // empty account store and vault.
    void init()
    {
        m_platform.useVaultKey('k');
        m_platform.keyValueStore().remove(QStringLiteral("vault_totp"));
        m_platform.keyValueStore().remove(QStringLiteral("vault_categories"));
        // Platform takes the fake by unique_ptr; m_dialogs keeps a plain pointer so tests can
        // script its answer.
        auto dialogs = std::make_unique<FakeFileDialogs>();
        m_dialogs = dialogs.get();
        Platform::setFileDialogs(std::move(dialogs));
        Platform::setQrCodes(std::make_unique<FakeQrCodes>());
    }

    // A typed secret is upper-cased and loses its spaces, e.g. "gezd gnbv gy3t qojq" is stored as
    // "GEZDGNBVGY3TQOJQ". Dashes and '=' are kept as typed.
    void aNewAccountIsStoredCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case with spaces") << "gezd gnbv gy3t qojq"
                                                << "GEZDGNBVGY3TQOJQ";
        QTest::newRow("dashes and padding stay") << "GEZD-GNBV="
                                                 << "GEZD-GNBV=";
    }

    void aNewAccountIsStoredCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ShownEditor shown;
        QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
        shown.field("totpEditorSecret")->setText(typed);
        // The preview shows for both rows, so the editor takes the typed text as a secret before
        // Save is pressed.
        QVERIFY(findNamed<QWidget>(shown.window, "totpEditorPreview")->isVisible());
        shown.button("totpEditorSave")->click();
        QCOMPARE(changed.count(), 1);
        const QList<TotpItem> items = TotpStore::loadAll();
        QCOMPARE(items.size(), 1);
        // The stored secret is encrypted, so it is decrypted before comparing. Without a link the
        // algorithm stays SHA1.
        QCOMPARE(QString::fromLatin1(EncryptionService::decryptPassword(items.first().encryptedSecret).view()), stored);
        QCOMPARE(items.first().algorithm, QStringLiteral("SHA1"));
    }

    // A counter-based (hotp) link still shows a preview, but Save refuses it and shows the error
    // without signalling. A totp link then fills only blanks: the label typed before it stays
    // "typed", while the empty issuer takes "ACME" from the link.
    void linksFillBlankNamesAndHotpIsRefused()
    {
        ShownEditor shown;
        QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
        shown.field("totpEditorSecret")
            ->setText(QStringLiteral("otpauth://hotp/ACME:alice?secret=%1&counter=1").arg(kSecret));
        QVERIFY(findNamed<QWidget>(shown.window, "totpEditorPreview")->isVisible());
        shown.button("totpEditorSave")->click();
        QCOMPARE(changed.count(), 0);
        QVERIFY(findNamed<QWidget>(shown.window, "totpEditorError")->isVisible());

        shown.field("totpEditorLabel")->setText(QStringLiteral("typed"));
        shown.field("totpEditorSecret")
            ->setText(QStringLiteral("otpauth://totp/ACME:alice?secret=%1&issuer=ACME").arg(kSecret));
        shown.button("totpEditorSave")->click();
        QCOMPARE(changed.count(), 1);
        const TotpItem item = TotpStore::loadAll().first();
        QCOMPARE(item.label, QStringLiteral("typed"));
        QCOMPARE(item.issuer, QStringLiteral("ACME"));
    }

    // Return and the keypad's Enter both save, from any line field, for a new account as for an
    // edited one.
    void enterInAFieldSaves_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("new account, return in the secret") << false << "totpEditorSecret" << int(Qt::Key_Return);
        QTest::newRow("new account, enter in the issuer") << false << "totpEditorIssuer" << int(Qt::Key_Enter);
        QTest::newRow("edited account, return in the label") << true << "totpEditorLabel" << int(Qt::Key_Return);
    }

    void enterInAFieldSaves()
    {
        QFETCH(bool, existing);
        QFETCH(QString, field);
        QFETCH(int, key);
        ShownEditor shown(existing ? std::optional(storedItem()) : std::nullopt);
        QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
        shown.field("totpEditorSecret")->setText(kSecret);
        shown.field("totpEditorIssuer")->setText(QStringLiteral("Typed"));

        // The field's name comes from the data row as a QString, so it is turned into the char
        // pointer the lookup takes.
        QTest::keyClick(shown.field(field.toLatin1().constData()), Qt::Key(key));

        QCOMPARE(changed.count(), 1);
        const QList<TotpItem> items = TotpStore::loadAll();
        // One item in both cases: the edited account is updated in place, not added again.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().issuer, QStringLiteral("Typed"));
    }

    // Three ways to reach the error: a refused link, an account store that can't be parsed, and a
    // store that fails writes.
    void theErrorStaysUntilTheInputChanges_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<StoreFault>("fault");
        QTest::newRow("a counter-based link")
            << QStringLiteral("otpauth://hotp/ACME:alice?secret=%1&counter=1").arg(kSecret) << StoreFault::None;
        QTest::newRow("an unreadable account store") << kSecret << StoreFault::Unreadable;
        QTest::newRow("a store that refuses the write") << kSecret << StoreFault::RefusesWrites;
    }

    void theErrorStaysUntilTheInputChanges()
    {
        QFETCH(QString, secret);
        QFETCH(StoreFault, fault);
        // The fault stays until restore is destroyed at the end of this function.
        const auto restore = breakStore(fault);
        ShownEditor shown;
        shown.field("totpEditorSecret")->setText(secret);
        shown.button("totpEditorSave")->click();
        auto* error = findNamed<QWidget>(shown.window, "totpEditorError");
        QVERIFY(error->isVisible());

        // The preview's countdown ticks every second.
        QVERIFY(QMetaObject::invokeMethod(shown.editor->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly),
                                          "timeout"));
        // invokeMethod fires a direct child QTimer's timeout at once, so the test need not wait a
        // second for the tick.
        QVERIFY2(error->isVisible(), "the tick hid the error");
        // Any change to the input, here the label, clears the error.
        shown.field("totpEditorLabel")->setText(QStringLiteral("bob"));
        QVERIFY(!error->isVisible());
    }

    // A valid secret that the store did not take is told as a refused write, not as a bad secret.
    void theErrorSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<StoreFault>("fault");
        QTest::addColumn<QString>("message");
        // A refused link and a non-Base32 text share this message; both store faults share
        // notSaved.
        const QString invalid = QStringLiteral("Invalid Base32 secret or otpauth URI");
        const QString notSaved = QStringLiteral("Your changes could not be saved.");
        QTest::newRow("a counter-based link")
            << QStringLiteral("otpauth://hotp/ACME:alice?secret=%1&counter=1").arg(kSecret) << StoreFault::None
            << invalid;
        QTest::newRow("not Base32") << QStringLiteral("not base32!") << StoreFault::None << invalid;
        QTest::newRow("a store that refuses the write") << kSecret << StoreFault::RefusesWrites << notSaved;
        QTest::newRow("an unreadable account store") << kSecret << StoreFault::Unreadable << notSaved;
    }

    void theErrorSaysWhatFailed()
    {
        QFETCH(QString, secret);
        QFETCH(StoreFault, fault);
        QFETCH(QString, message);
        const auto restore = breakStore(fault);
        ShownEditor shown;
        shown.field("totpEditorSecret")->setText(secret);
        shown.button("totpEditorSave")->click();
        // The label's exact text is compared, so changing the wording breaks this test.
        QCOMPARE(findNamed<QLabel>(shown.window, "totpEditorError")->text(), message);
    }

    // The account is stored with SHA256 and 8 digits. The editor shows its secret in plain text
    // and previews an 8-digit code. Replacing the secret keeps the id, algorithm and digits.
    void editingKeepsTheAccountsParameters()
    {
        const TotpItem existing = storedItem(QStringLiteral("SHA256"), 8);
        ShownEditor shown(existing);
        QCOMPARE(shown.field("totpEditorSecret")->text(), kSecret);
        QCOMPARE(shown.window.findChild<TotpCodeDisplay*>()->shownCode().size(), 8);
        shown.field("totpEditorSecret")->setText(QStringLiteral("JBFHX9CSUMMI2IFV"));
        shown.button("totpEditorSave")->click();
        const TotpItem saved = TotpStore::loadAll().first();
        QCOMPARE(saved.id, existing.id);
        QCOMPARE(saved.algorithm, QStringLiteral("SHA256"));
        QCOMPARE(saved.digits, 8);
    }

    // A sync renamed the account and gave it a new secret while its editor stood open: Save puts
    // only what the user changed onto the account as stored, never the names or secret the sheet
    // opened with. An account gone meanwhile is not saved, and the sheet says so.
    void aSaveWritesOnlyWhatTheUserChanged_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("secret");
        const QString synced = QStringLiteral("JBFHX9CSUMMI2IFV");
        // Typing the issuer gives "ACME Corp" but keeps the synced label "bob" and the synced
        // secret.
        QTest::newRow("an issuer typed") << "totpEditorIssuer"
                                         << "ACME Corp"
                                         << "ACME Corp"
                                         << "bob" << synced;
        QTest::newRow("a label typed") << "totpEditorLabel"
                                       << "carol"
                                       << "ACME"
                                       << "carol" << synced;
        // A typed secret is saved cleaned ("mfrg gzdf mztw q2lk" becomes "MFRGGZDFMZTWQ2LK") next
        // to the synced label "bob" and the untouched issuer "ACME".
        QTest::newRow("a secret typed") << "totpEditorSecret"
                                        << "mfrg gzdf mztw q2lk"
                                        << "ACME"
                                        << "bob"
                                        << "MFRGGZDFMZTWQ2LK";
        // An empty issuer marks the deletion row; the test body branches on it.
        QTest::newRow("the account deleted") << "totpEditorIssuer"
                                             << "ACME Corp" << QString() << QString() << QString();
    }

    void aSaveWritesOnlyWhatTheUserChanged()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, secret);
        const TotpItem existing = storedItem();
        ShownEditor shown(existing);
        // The store changes after the editor has opened, so the sheet still holds the old names
        // and secret.
        if (issuer.isEmpty()) {
            TotpStore::remove(existing.id);
        } else {
            // The synced copy keeps the issuer "ACME" but changes the label and the secret.
            TotpItem synced = existing;
            synced.label = QStringLiteral("bob");
            synced.encryptedSecret = EncryptionService::encryptPassword(QStringLiteral("JBFHX9CSUMMI2IFV"));
            TotpStore::update(synced);
        }
        // Snapshot for the deleted case, whose save must leave the store exactly as it was.
        const QList<TotpItem> before = TotpStore::loadAll();

        shown.field(field.toLatin1().constData())->setText(typed);
        shown.button("totpEditorSave")->click();

        const QList<TotpItem> after = TotpStore::loadAll();
        if (issuer.isEmpty()) {
            QCOMPARE(after, before);
            QVERIFY(findNamed<QWidget>(shown.window, "totpEditorError")->isVisible());
            return;
        }
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().id, existing.id);
        QCOMPARE(after.first().issuer, issuer);
        QCOMPARE(after.first().label, label);
        // Decryption returns bytes, so the expected secret is compared in its Latin-1 form.
        QCOMPARE(EncryptionService::decryptPassword(after.first().encryptedSecret).view(), secret.toLatin1());
    }

    // Nothing reached the clipboard: a cut leaves the secret where it was.
    void aFailedCutKeepsTheSecret()
    {
        ShownEditor shown;
        auto* secret = shown.window.findChild<TotpSecretField*>();
        // Shows the secret before selecting it, so the cut acts on the real text.
        secret->setSecretHidden(false);
        secret->setText(kSecret);
        secret->selectAll();
        // The fake clipboard rejects writes only for the cut. It is reset right after, so later
        // clipboard use in the process is not affected.
        m_platform.clipboard().setFailingWrites(true);

        QTest::keySequence(secret, QKeySequence::Cut);
        m_platform.clipboard().setFailingWrites(false);

        QCOMPARE(secret->text(), kSecret);
        SnackBarHost* snackBars = SnackBarHost::forWindow(&shown.window);
        QVERIFY(snackBars->isShowing());
        // The failure reaches the user as a snack bar in the editor's window, with the fake
        // clipboard's reason in the text.
        QCOMPARE(snackBars->currentText(), QStringLiteral("Failed to copy: the clipboard refused the text (test)"));
    }

    // The lock covers the app while the window is minimised or hidden, which hides the sheet.
    void aHiddenViewSheetHoldsNoSecret()
    {
        QWidget window;
        // The sheet is a child of cover; hiding cover makes the sheet invisible without hide()
        // being called on the sheet itself.
        auto* cover = new QWidget(&window);
        auto* sheet = new TotpViewSheet(storedItem(), cover);
        cover->resize(600, 700);
        sheet->resize(600, 700);
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* secret = findNamed<TotpSecretField>(window, "totpViewSecret");
        secret->setSecretHidden(false);
        QCOMPARE(secret->text(), kSecret);
        // Records the secret's characters so stillHold can later look for kSecret in process
        // memory.
        const HeldCharacters held(secret->text());

        // From here the sheet cannot be seen, so the field must empty itself and mask again.
        cover->hide();

        QVERIFY2(secret->text().isEmpty(), "the secret stays in the hidden sheet");
        QVERIFY(secret->isSecretHidden());
        // The memory check below needs readable process memory; the text and masking checks above
        // run everywhere.
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QVERIFY2(!held.stillHold(kSecret), "the secret stays in memory");

        cover->show();

        // Shown again, the secret is refilled but stays masked. The code display shows 6 digits,
        // storedItem's default.
        QCOMPARE(secret->text(), kSecret);
        QVERIFY(secret->isSecretHidden());
        QCOMPARE(window.findChild<TotpCodeDisplay*>()->shownCode().size(), 6);
    }

    // The editor's preview turns only while the sheet can be seen: another tab, the tray or a
    // minimised window leaves it still, and its return shows the code of the moment.
    void theEditorsPreviewTicksOnlyWhileShown()
    {
        ShownEditor shown;
        shown.field("totpEditorSecret")->setText(QStringLiteral("JBFHX9CSUMMI2IFV"));
        // The preview timer is found by its object name; the test fails if it is missing or idle
        // once a valid secret is typed.
        const auto* tick = shown.editor->findChild<QTimer*>(QStringLiteral("totpEditorPreviewTick"));
        QVERIFY(tick && tick->isActive());
        shown.editor->hide();
        QVERIFY(!tick->isActive());
        shown.editor->show();
        QVERIFY(tick->isActive());
        // Minimising reaches the widgets through window events that arrive later, so these checks
        // retry until the state settles.
        shown.window.showMinimized();
        QTRY_VERIFY(!tick->isActive());
        shown.window.showNormal();
        QTRY_VERIFY(tick->isActive());
    }

    // An empty secret field is filled with 32 characters without asking. Once it holds a secret,
    // Generate asks first: Cancel keeps the old one, Confirm replaces it. Generating never stores
    // the account.
    void generateAsksBeforeReplacingASecret()
    {
        ShownEditor shown;
        QLineEdit* secret = shown.field("totpEditorSecret");
        shown.button("totpEditorGenerate")->click();
        QCOMPARE(secret->text().size(), 32);
        QVERIFY(!shown.window.findChild<ConfirmDialog*>());

        const QString first = secret->text();
        shown.button("totpEditorGenerate")->click();
        auto* dialog = shown.window.findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        findNamed<QPushButton>(*dialog, "confirmDialogCancel")->click();
        QCOMPARE(secret->text(), first);
        // The dialog goes away after the click returns, so the check waits for it.
        QTRY_VERIFY(!shown.window.findChild<ConfirmDialog*>());

        shown.button("totpEditorGenerate")->click();
        shown.confirm();
        QVERIFY(secret->text() != first);
        QCOMPARE(secret->text().size(), 32);
        QVERIFY(TotpStore::loadAll().isEmpty());
    }

    // A bare secret from a file replaces the secret only; a link or an export also brings its code
    // settings, which go with that secret and no other typed in its place.
    void importingAFileReplacesOnlyTheSecret_data()
    {
        // Each file holds the secret JBSWY3DPEHPK3PXP; the link and the export ask for SHA512 and
        // other digits (the export's account: name "bob", issuer "Bank", SHA512, 8 digits, TOTP).
        const QByteArray link = "otpauth://totp/Bank:bob?secret=JBFHX9CSUMMI2IFV&issuer=Bank&algorithm=SHA512&"
                                "digits=7&period=45";
        const QByteArray migration = "otpauth-migration://offline?data=Ch0KCkhlbGxvId6tvu8SA2JvYhoEQmFuayADKAIwAg";
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("secret");
        // Every case runs twice: for a stored SHA256, 8-digit, 60-second account and for a new
        // account with SHA1, 6 digits and 30 seconds.
        for (const bool existing : {true, false}) {
            const char* account = existing ? "SHA256/8/60 account" : "new account";
            const QString algorithm = QLatin1String(existing ? "SHA256" : "SHA1");
            const int digits = existing ? 8 : 6;
            const int period = existing ? 60 : 30;
            // A bare secret is cleaned ("jbsw y3dp ehpk 3pxp" plus a newline gives
            // "JBFHX9CSUMMI2IFV") and the account keeps its own settings.
            QTest::addRow("%s, bare secret", account) << existing << QByteArray("jbsw y3dp ehpk 3pxp\n") << QString()
                                                      << algorithm << digits << period << "JBFHX9CSUMMI2IFV";
            // The link's SHA512, 7 digits and 45 seconds replace the account's settings along with
            // its secret.
            QTest::addRow("%s, full link", account)
                << existing << link << QString() << QStringLiteral("SHA512") << 7 << 45 << "JBFHX9CSUMMI2IFV";
            // The export brings SHA512 and 8 digits; this row expects a period of 30.
            QTest::addRow("%s, migration code", account)
                << existing << migration << QString() << QStringLiteral("SHA512") << 8 << 30 << "JBFHX9CSUMMI2IFV";
            // Typing another secret after a link drops the link's settings, so the account's own
            // settings are saved with the typed secret.
            QTest::addRow("%s, full link then a typed secret", account)
                << existing << link << "GEZDGNBVGY3TQOJQ" << algorithm << digits << period << "GEZDGNBVGY3TQOJQ";
        }
    }

    void importingAFileReplacesOnlyTheSecret()
    {
        QFETCH(bool, existing);
        QFETCH(QByteArray, file);
        QFETCH(QString, typedAfter);
        QFETCH(QString, algorithm);
        QFETCH(int, digits);
        QFETCH(int, period);
        QFETCH(QString, secret);
        // The file is written to a temporary directory, and the fake dialog is told to answer the
        // next open request with its path.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("account.txt"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(file);
        text.close();
        m_dialogs->answerWith(path);
        // The stored account's SHA256, 8 and 60 match the existing-account columns of the data
        // rows.
        ShownEditor shown(existing ? std::optional(storedItem(QStringLiteral("SHA256"), 8, 60)) : std::nullopt);
        shown.button("totpEditorImportFile")->click();
        QCOMPARE(shown.field("totpEditorSecret")->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
        if (!typedAfter.isEmpty())
            shown.field("totpEditorSecret")->setText(typedAfter);
        shown.button("totpEditorSave")->click();
        const QList<TotpItem> items = TotpStore::loadAll();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().algorithm, algorithm);
        QCOMPARE(items.first().digits, digits);
        QCOMPARE(items.first().period, period);
        QCOMPARE(QString::fromLatin1(EncryptionService::decryptPassword(items.first().encryptedSecret).view()), secret);
    }

    // Each block opens its own editor, which is destroyed when the block ends. Every step reopens
    // the editor from the store, so it sees what the previous step saved.
    void linkUnlinkAndDelete()
    {
        // Gives the vault one entry, "mail" in category "Email", for the picker to offer.
        m_platform.keyValueStore().setString(QStringLiteral("vault_categories"),
                                             QStringLiteral(R"({"Email":[{"title":"mail","password":""}]})"));
        const TotpItem existing = storedItem();
        {
            ShownEditor shown(existing);
            QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
            shown.button("totpEditorLink")->click();
            auto* picker = shown.window.findChild<VaultEntryPickerSheet*>();
            QVERIFY(picker);
            // Emits the picker's choice directly instead of clicking a row. The link is saved
            // later, so the count below is polled.
            emit picker->chosen({QStringLiteral("Email"), QStringLiteral("mail")});
            QTRY_COMPARE(changed.count(), 1);
            QVERIFY(TotpStore::loadAll().first().isLinkedTo(QStringLiteral("Email"), QStringLiteral("mail")));
        }
        {
            ShownEditor shown(TotpStore::loadAll().first());
            QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
            shown.button("totpEditorUnlink")->click();
            QCOMPARE(changed.count(), 1);
            QVERIFY(!TotpStore::loadAll().first().isLinked());
        }
        {
            ShownEditor shown(TotpStore::loadAll().first());
            QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
            shown.button("totpEditorDelete")->click();
            // Cancel keeps the account; only the second Delete, once confirmed, removes it and
            // signals once.
            findNamed<QPushButton>(*shown.window.findChild<ConfirmDialog*>(), "confirmDialogCancel")->click();
            QCOMPARE(TotpStore::loadAll().size(), 1);
            QTRY_VERIFY(!shown.window.findChild<ConfirmDialog*>());
            shown.button("totpEditorDelete")->click();
            shown.confirm();
            QCOMPARE(changed.count(), 1);
            QVERIFY(TotpStore::loadAll().isEmpty());
        }
    }

    // An edit of a linked account writes the entry's link again, and linking from the picker saves
    // the form: each is one change. A store that takes the first write and refuses the next (a
    // disk filling up) gets none of it, so the message that nothing was saved is true.
    void anEditAndItsLinkAreStoredTogetherOrNotAtAll_data()
    {
        QTest::addColumn<bool>("throughPicker");
        QTest::newRow("save of a linked account") << false;
        QTest::newRow("link from the picker") << true;
    }

    // Linking first gives the save path an account that is already linked. The picker path links
    // during the test.
    void anEditAndItsLinkAreStoredTogetherOrNotAtAll()
    {
        QFETCH(bool, throughPicker);
        m_platform.keyValueStore().setString(QStringLiteral("vault_categories"),
                                             QStringLiteral(R"({"Email":[{"title":"mail","password":""}]})"));
        TotpItem existing = storedItem();
        if (!throughPicker) {
            TotpStore::linkToVault(QStringLiteral("Email"), QStringLiteral("mail"), existing.id);
            existing = TotpStore::loadAll().first();
        }
        // Raw snapshots of both keys. After the failure each key must hold exactly what it held
        // here.
        const std::optional<QString> vault = m_platform.keyValueStore().string(QStringLiteral("vault_categories"));
        const std::optional<QString> accounts = m_platform.keyValueStore().string(QStringLiteral("vault_totp"));
        ShownEditor shown(existing);
        QSignalSpy changed(shown.editor, &TotpEditorSheet::storeChanged);
        shown.field("totpEditorLabel")->setText(QStringLiteral("bob"));
        // The store accepts the first write and refuses from the second, so an update spread over
        // two writes would fail halfway through.
        m_platform.keyValueStore().refuseWritesFrom(2);
        // Stops the refusal even when a check fails and the function returns early.
        const auto restore = qScopeGuard([this] { m_platform.keyValueStore().stopRefusing(); });

        if (throughPicker) {
            shown.button("totpEditorLink")->click();
            auto* picker = shown.window.findChild<VaultEntryPickerSheet*>();
            QVERIFY(picker);
            emit picker->chosen({QStringLiteral("Email"), QStringLiteral("mail")});
        } else {
            shown.button("totpEditorSave")->click();
        }

        QTRY_COMPARE(findNamed<QLabel>(shown.window, "totpEditorError")->text(),
                     QStringLiteral("Your changes could not be saved."));
        // Neither key changed and nothing was signalled, so the write the store accepted was not
        // left behind.
        QCOMPARE(m_platform.keyValueStore().string(QStringLiteral("vault_totp")), accounts);
        QCOMPARE(m_platform.keyValueStore().string(QStringLiteral("vault_categories")), vault);
        QCOMPARE(changed.count(), 0);
    }

    // The picker opened at once after an entry's rename, while its write is still under way, offers
    // the entry by the title the vault tab shows.
    void thePickerOffersAnEntryRenamedWhileItsWriteRuns()
    {
        m_platform.keyValueStore().setString(QStringLiteral("vault_categories"),
                                             QStringLiteral(R"({"Email":[{"title":"mail","password":""}]})"));
        const TotpItem existing = storedItem();
        VaultRepository& repository = VaultRepository::instance();
        // Loads the vault document now, before writes are slowed.
        repository.document();
        // Every store write takes 300 ms, so the rename is still being written when the picker
        // opens.
        m_platform.keyValueStore().delayWrites(std::chrono::milliseconds(300));
        // Lets pending writes finish before removing the delay, so none outlives the test.
        const auto restore = qScopeGuard([this, &repository] {
            repository.finishWrites();
            m_platform.keyValueStore().delayWrites(std::chrono::milliseconds(0));
        });
        // Renames the first entry of "Email" from "mail" to "inbox". Returning true lets the write
        // go ahead.
        const auto rename = [](VaultDocument& document) {
            document.category(u"Email")->entries[0].setValue(VaultEntry::kTitle, QStringLiteral("inbox"));
            return true;
        };
        QCOMPARE(repository.writeInBackground(repository.revision(), rename, {}, {}),
                 VaultRepository::WriteResult::Written);

        ShownEditor shown(existing);
        shown.button("totpEditorLink")->click();

        auto* picker = shown.window.findChild<VaultEntryPickerSheet*>();
        QVERIFY(picker);
        // The picker lists the new title, not the "mail" still on disk.
        QCOMPARE(picker->shownChoices(), (QList<VaultEntryRef>{{QStringLiteral("Email"), QStringLiteral("inbox")}}));
    }

    void linkingAnInvalidSecretOpensNoPicker()
    {
        // The entry has no password field; the picker must stay shut regardless, because the
        // secret is checked first.
        m_platform.keyValueStore().setString(QStringLiteral("vault_categories"),
                                             QStringLiteral(R"({"Email":[{"title":"mail"}]})"));
        ShownEditor shown(storedItem());
        shown.field("totpEditorSecret")->setText(QStringLiteral("not base32!"));
        shown.button("totpEditorLink")->click();
        QVERIFY(!shown.window.findChild<VaultEntryPickerSheet*>());
        QVERIFY(findNamed<QWidget>(shown.window, "totpEditorError")->isVisible());
    }

    // Only object entries with a title are kept: "" and the string "x" are dropped, the numeric
    // title 7 becomes "7", and the non-array "note" is skipped. The sort orders by category, then
    // title, ignoring case ("alpha" before "Beta"). A top-level array or unparsable text gives no
    // choices.
    void pickerChoicesAreSortedAndSkipUntitledEntries()
    {
        QList<VaultEntryRef> choices = VaultEntryChoices::fromVaultText(QStringLiteral(
            R"({"work":[{"title":"Beta"},{"title":"alpha"},{"title":""},"x",{"title":7}],"Bank":[{"title":"My bank login"}],"note":"skip"})"));
        VaultEntryChoices::sort(choices);
        const QList<VaultEntryRef> expected{{QStringLiteral("Bank"), QStringLiteral("My bank login")},
                                            {QStringLiteral("work"), QStringLiteral("7")},
                                            {QStringLiteral("work"), QStringLiteral("alpha")},
                                            {QStringLiteral("work"), QStringLiteral("Beta")}};
        QCOMPARE(choices, expected);
        QVERIFY(VaultEntryChoices::fromVaultText(QStringLiteral("[1]")).isEmpty());
        QVERIFY(VaultEntryChoices::fromVaultText(QStringLiteral("{bad")).isEmpty());
    }

    void pickerSearchMatchesCategoryOrTitle_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("matches");
        // "BANK" matches case-insensitively either way: the two "Bank" rows by category and "My
        // bank login" by title, 3 in all. A query of spaces only shows all 4 rows.
        QTest::newRow("category and title") << "BANK" << 3;
        QTest::newRow("spaces only") << "   " << 4;
        QTest::newRow("none") << "zzz" << 0;
    }

    void pickerSearchMatchesCategoryOrTitle()
    {
        QFETCH(QString, query);
        QFETCH(int, matches);
        const QList<VaultEntryRef> choices{{QStringLiteral("Bank"), QStringLiteral("a")},
                                           {QStringLiteral("Bank"), QStringLiteral("b")},
                                           {QStringLiteral("work"), QStringLiteral("My bank login")},
                                           {QStringLiteral("work"), QStringLiteral("mail")}};
        QWidget window;
        VaultEntryPickerSheet picker(choices, &window);
        picker.searchField()->setText(query);
        QCOMPARE(picker.shownChoices().size(), matches);
        // The clear button appears only when the query holds more than spaces.
        QCOMPARE(picker.searchField()->isClearButtonEnabled(), !query.trimmed().isEmpty());
    }

    // As in the app's other pickers: typing narrows the list, Down moves from the search into it and
    // on through it, Return chooses the current row from the field as from the list, and the list is
    // one Tab stop named as search results; in an Arabic window as well.
    void thePickerIsChosenFromItsSearchByKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("linkedTitle");
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            const QByteArray in = locale.toLatin1();
            // Return from the field with nothing typed chooses the first row, "alpha".
            QTest::newRow(in + ": return in the field") << locale << QString() << QList<int>{Qt::Key_Return} << "alpha";
            // The first Down moves into the list onto "alpha"; the second moves on to "beta".
            QTest::newRow(in + ": down, down, return")
                << locale << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "beta";
            // "gam" leaves only "gamma", which the first Down makes current.
            QTest::newRow(in + ": narrowed, down, enter")
                << locale << QStringLiteral("gam") << QList<int>{Qt::Key_Down, Qt::Key_Enter} << "gamma";
        }
    }

    void thePickerIsChosenFromItsSearchByKeys()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, linkedTitle);
        m_platform.keyValueStore().setString(
            QStringLiteral("vault_categories"),
            QStringLiteral(R"({"Email":[{"title":"alpha"},{"title":"beta"},{"title":"gamma"}]})"));
        const TotpItem existing = storedItem();
        // Opened with the row's locale, as the app's window is.
        CatalogueHolder window(locale);
        window.setLayoutDirection(locale == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        auto* editor = new TotpEditorSheet(existing, &window);
        window.resize(700, 800);
        editor->resize(600, 700);
        window.show();
        // Focus checks need an active window; the test waits until the window manager agrees.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy changed(editor, &TotpEditorSheet::storeChanged);
        findNamed<QPushButton>(window, "totpEditorLink")->click();
        auto* picker = window.findChild<VaultEntryPickerSheet*>();
        QVERIFY(picker);
        QTRY_COMPARE(QApplication::focusWidget(), picker->searchField());
        auto* list = findNamed<QListWidget>(*picker, "vaultEntryPickerList");
        // The list's accessible name is the localized search-results label from the window's
        // catalogue.
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 window.localizations().searchResultsLabel());

        // The rows are no stops of their own.
        QSet<QWidget*> stops;
        // Collects every visible child the Tab key can stop on.
        for (QWidget* widget : picker->findChildren<QWidget*>()) {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus))
                stops.insert(widget);
        }
        QCOMPARE(stops, (QSet<QWidget*>{picker->searchField(), list}));

        QTest::keyClicks(picker->searchField(), typed);
        for (const int key : keys) {
            // Each key goes to whatever holds focus, so the keys themselves must move focus from
            // the field into the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            // After each Down the list holds focus and its current row is selected.
            if (key == Qt::Key_Down) {
                QCOMPARE(QApplication::focusWidget(), list);
                QVERIFY(list->currentItem() && list->currentItem()->isSelected());
            }
        }
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(TotpStore::loadAll().first().isLinkedTo(QStringLiteral("Email"), linkedTitle));
    }

    // A bare secret is not answered. A batch holding an https link and an upper-case migration
    // link is answered with the migration link. A later otpauth link is ignored, so scanned fires
    // once and the scanner pops itself.
    void theScannerAnswersTheFirstLinkOnlyOnce()
    {
        auto camera = std::make_unique<FakeQrCamera>();
        FakeQrCamera* fake = camera.get();
        QrCamera::install(std::move(camera));
        Navigator navigator;
        // A page beneath the scanner, so popping it leaves a depth of 1.
        navigator.push(new QWidget);
        auto* scanner = new TotpQrScannerPage;
        QSignalSpy scanned(scanner, &TotpQrScannerPage::scanned);
        navigator.push(scanner);
        navigator.show();
        // Showing the page starts the fake camera's frame source.
        QVERIFY(fake->lastSource()->isRunning());
        fake->lastSource()->detect({QStringLiteral("JBFHX9CSUMMI2IFV")});
        fake->lastSource()->detect(
            {QStringLiteral("https://example.com"), QStringLiteral("OTPAUTH-MIGRATION://offline?data=AA")});
        fake->lastSource()->detect({QStringLiteral("otpauth://totp/second")});
        QTRY_COMPARE(scanned.count(), 1);
        QCOMPARE(scanned.first().first().toString(), QStringLiteral("OTPAUTH-MIGRATION://offline?data=AA"));
        QTRY_COMPARE(navigator.depth(), 1);
    }

    // Escape goes where a key press goes: to the focused control, else to the window, which holds
    // the navigator as the app's window does.
    void escapeClosesTheScannerAsItsCrossDoes_data()
    {
        QTest::addColumn<bool>("fromTab");
        QTest::addColumn<bool>("cameraFailed");
        QTest::newRow("pushed, while scanning") << false << false;
        QTest::newRow("pushed, on the camera error with Cancel focused") << false << true;
        QTest::newRow("from the tab's scan action") << true << false;
    }

    void escapeClosesTheScannerAsItsCrossDoes()
    {
        QFETCH(bool, fromTab);
        QFETCH(bool, cameraFailed);
        auto camera = std::make_unique<FakeQrCamera>();
        FakeQrCamera* fake = camera.get();
        QrCamera::install(std::move(camera));
        QWidget window;
        // The navigator sits in the window's layout, so unfocused key presses reach the window
        // that holds it.
        auto* navigator = new Navigator;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(navigator);
        window.resize(1200, 800);
        window.show();
        if (fromTab) {
            // The tab page, with a callback that does nothing; pressing Space on its scan action
            // pushes the scanner.
            auto* tab = new TotpPage([](int) {});
            navigator->push(tab);
            QApplication::setActiveWindow(&window);
            auto* scan = findNamed<QAbstractButton>(*tab, "totpScanAction");
            scan->setFocus();
            QTest::keyClick(scan, Qt::Key_Space);
        } else {
            navigator->push(new QWidget);
            navigator->push(new TotpQrScannerPage);
            QApplication::setActiveWindow(&window);
        }
        // Whichever way it was opened, the scanner must now be the current page.
        auto* scanner = qobject_cast<TotpQrScannerPage*>(navigator->currentPage());
        QVERIFY(scanner);
        QSignalSpy scanned(scanner, &TotpQrScannerPage::scanned);
        if (cameraFailed) {
            // Simulates a denied camera; the error view's Cancel button then takes focus.
            emit scanner->frameSource()->failed(QrFrameSource::Failure::PermissionDenied);
            findNamed<QPushButton>(*scanner, "qrScannerCancel")->setFocus();
        }

        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &window, Qt::Key_Escape);

        // Escape pops the scanner and the camera's source is gone; nothing was reported as
        // scanned.
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY2(!fake->lastSource(), "the camera stops with the page");
        QCOMPARE(scanned.count(), 0);
    }

    void aMachineWithoutACameraSaysSo()
    {
        QrCamera::install(std::make_unique<FakeQrCamera>());
        TotpQrScannerPage scanner;
        scanner.show();
        // An Unsupported failure shows its own message and a visible Cancel button.
        emit scanner.frameSource()->failed(QrFrameSource::Failure::Unsupported);
        QCOMPARE(findNamed<QLabel>(scanner, "qrScannerErrorText")->text(),
                 QStringLiteral("Camera scanning is not supported on this device."));
        QVERIFY(findNamed<QPushButton>(scanner, "qrScannerCancel")->isVisible());
    }

private:
    // Puts the account store in `fault` until the returned guard goes.
    [[nodiscard]] QScopeGuard<std::function<void()>> breakStore(StoreFault fault)
    {
        if (fault == StoreFault::Unreadable)
            m_platform.keyValueStore().setString(QStringLiteral("vault_totp"), QStringLiteral("{not json"));
        m_platform.keyValueStore().setFailingWrites(fault == StoreFault::RefusesWrites);
        return QScopeGuard<std::function<void()>>([this] { m_platform.keyValueStore().setFailingWrites(false); });
    }

    // Lives as long as the test object, so its fakes are shared by every test; init resets the
    // keys these tests use.
    PlatformFixture m_platform;
    // Does not own the dialogs; Platform does. init sets it for each test.
    FakeFileDialogs* m_dialogs = nullptr;
};

} // namespace test_totp_sheets

QUILLBOX_TEST_MAIN(test_totp_sheets::TestTotpSheets)
#include "test_totp_sheets.moc"
