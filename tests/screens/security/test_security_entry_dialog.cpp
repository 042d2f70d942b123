/*
 * Tests for the entry dialog opened from a password issue on the security screen. Each test stores
 * a vault document under "vault_categories" in the platform fixture's key-value store and shows a
 * host widget. It then opens the dialog for an issue built by issue() and drives the dialog's
 * tap-to-edit fields through their activated signal and editors. Finally it reads the stored
 * document back. Between steps, settle() drains the event loop so that focus changes and deferred
 * saves have landed before anything is checked.
 */
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/lock/lock_service.h"
#include "core/vault/vault_repository.h"
#include "find_named.h"
#include "leaving_rows.h"
#include "lock_fixture.h"
#include "platform_fixture.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/security/security_entry_dialog.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/vault_entry_item.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

namespace test_security_entry_dialog {

using namespace Qt::StringLiterals;

namespace {

// Two "Home" entries under Mail differ only in description and updatedTime, so a lookup by title
// alone cannot tell them apart. The issue's time has to pick one, and the descriptions show which
// one was picked. All passwords are empty.
const QString kVault =
    uR"({"Mail":[{"title":"Home","password":"","description":"first","updatedTime":"2026-01-03T10:00:00.000"},)"
    uR"({"title":"Home","password":"","description":"second","updatedTime":"2026-01-02T10:00:00.000"},)"
    uR"({"title":"Work","password":"","description":"","updatedTime":"2026-01-01T10:00:00.000"}]})"_s;

// Runs the event loop several times, because one pass can post further events that only a later
// pass delivers.
void settle()
{
    for (int frame = 0; frame < 4; ++frame)
        QCoreApplication::processEvents();
}

struct ShownPage
{
    // The vault is made once the facilities exist, so its passwords are under the fixture's key.
    explicit ShownPage(const std::function<QString()>& vault = [] { return kVault; })
    {
        // The vault callback runs in the body, after the platform member is constructed (it is
        // declared before page), so the store and its key already exist.
        platform.keyValueStore().setString(u"vault_categories"_s, vault());
        page.resize(900, 700);
        page.show();
        QApplication::setActiveWindow(&page);
    }

    nlohmann::ordered_json stored()
    {
        // Parses into ordered_json so the entries keep their stored order. The stored optional is
        // dereferenced, so the key must be present.
        return nlohmann::ordered_json::parse(platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
    }

    PlatformFixture platform;
    QWidget page;
};

// Every issue built here is of kind kWeak. An empty updatedTime gives the dialog no time to match
// against.
PasswordIssue issue(const QString& category, const QString& title, std::optional<QString> updatedTime = {})
{
    return {title, PasswordIssue::kWeak, 0, category, std::move(updatedTime)};
}

} // namespace

class TestSecurityEntryDialog : public QObject
{
    Q_OBJECT

private slots:
    void aMissingEntryOpensNoDialog_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The first row names a category the vault lacks; the second names a category that exists
        // but no title in it. The snack bar text tells which of the two lookups failed.
        QTest::newRow("category") << u"Bank"_s << u"Home"_s << u"Error: Could not find category"_s;
        QTest::newRow("entry renamed elsewhere") << u"Mail"_s << u"Gone"_s << u"Error: Could not find entry"_s;
    }

    void aMissingEntryOpensNoDialog()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, message);
        ShownPage shown;
        // open returns null when nothing is found, and the reason goes to the snack bar of the
        // page's window.
        QVERIFY(!SecurityEntryDialog::open(&shown.page, issue(category, title)));
        QCOMPARE(SnackBarHost::forWindow(&shown.page)->currentText(), message);
    }

    void theIssuesTimePicksAmongEqualTitles_data()
    {
        QTest::addColumn<std::optional<QString>>("updatedTime");
        QTest::addColumn<QString>("description");
        // This time equals the second "Home" entry's updatedTime, so that entry opens even though
        // it is not first in the array.
        QTest::newRow("the matching time") << std::optional<QString>(u"2026-01-02T10:00:00.000"_s) << u"second"_s;
        // With no time given, the first matching title in stored order opens.
        QTest::newRow("no time: the first") << std::optional<QString>() << u"first"_s;
    }

    void theIssuesTimePicksAmongEqualTitles()
    {
        QFETCH(std::optional<QString>, updatedTime);
        QFETCH(QString, description);
        ShownPage shown;
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(&shown.page, issue(u"Mail"_s, u"Home"_s, updatedTime));
        QVERIFY(dialog);
        QCOMPARE(findNamed<TapToEditText>(*dialog, "vaultEntryDescription")->text(), description);
    }

    void closeSavesTheFieldBeingEditedAndEndsTheEdit_data()
    {
        QTest::addColumn<bool>("clickOutside");
        QTest::newRow("Close") << false;
        QTest::newRow("a click outside the dialog") << true;
    }

    void closeSavesTheFieldBeingEditedAndEndsTheEdit()
    {
        QFETCH(bool, clickOutside);
        ShownPage shown;
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(&shown.page, issue(u"Mail"_s, u"Work"_s));
        QVERIFY(dialog);
        // The spy is attached before any interaction so that it counts the single finished signal
        // the close must produce.
        QSignalSpy finished(dialog, &DialogCard::finished);
        settle();
        // Emitting activated starts the edit directly, without depending on where the display sits
        // for a click.
        Q_EMIT findNamed<TapToEditText>(*dialog, "vaultEntryTitle")->activated();
        settle();
        auto* editor = findNamed<QLineEdit>(*dialog, "vaultEntryTitleEditor");
        editor->setText(u"Office"_s);
        // Tab leaves the editor before the dialog is closed; the row's close then has to save the
        // text and end the edit.
        QVERIFY(typeKey(editor, {Qt::Key_Tab}));
        settle();
        if (clickOutside)
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
        else
            findNamed<QPushButton>(*dialog, "securityEntryClose")->click();
        // The close can finish asynchronously, so the test waits for exactly one finished signal.
        QTRY_COMPARE(finished.size(), 1);
        const auto stored = shown.stored();
        // The finished edit stamps the entry, which now stands first as the newest.
        QCOMPARE(stored["Mail"][0]["title"].get<std::string>(), std::string("Office"));
        // The saved entry must carry a new time rather than keep the one it was stored with.
        QVERIFY(stored["Mail"][0]["updatedTime"].get<std::string>() != "2026-01-01T10:00:00.000");
    }

    // The dialog's row leaves stored texts as they are when nothing was typed, however it is left.
    void anEditorLeftUntouchedWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("way");

        const QStringList ways{u"Return"_s, u"Tab, then Close"_s, u"Close"_s, u"a click outside"_s, u"Escape"_s};
        // The rows supply the field, stored and way columns fetched below, with each way taken
        // from this list of five.
        addLeavingRows(storedEntryTextsBeyondTheEditors(), ways);
    }

    void anEditorLeftUntouchedWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, way);
        // When the title itself is the text under test, the issue has to name that same title or
        // the dialog would not find the entry.
        const QString title = field == u"title"_s ? stored : u"Home"_s;
        ShownPage shown([&] {
            // One entry where only the field under test holds the stored text and the others hold
            // fixed values. The password is encrypted here, after the fixture and its key exist.
            const nlohmann::ordered_json vault{
                {"Mail",
                 {{{"title", title.toStdString()},
                   {"password",
                    EncryptionService::encryptPassword(field == u"password"_s ? stored : u"pw"_s).toStdString()},
                   {"description", (field == u"description"_s ? stored : u"notes"_s).toStdString()},
                   {"updatedTime", "2026-01-01T10:00:00.000"}}}}};
            return QString::fromStdString(vault.dump());
        });
        // A snapshot of the exact stored string. Any write that changes it fails the final
        // comparison, even one that keeps the same meaning.
        const std::optional<QString> before = shown.platform.keyValueStore().string(u"vault_categories"_s);
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(&shown.page, issue(u"Mail"_s, title));
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &DialogCard::finished);
        settle();
        // For example, "password" becomes "vaultEntryPassword", and its editor is then
        // "vaultEntryPasswordEditor".
        const QByteArray display = (u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1)).toLatin1();
        Q_EMIT findNamed<TapToEditText>(*dialog, display.constData())->activated();
        settle();
        QWidget* editor = findNamed<QWidget>(*dialog, display + "Editor");
        // The editor must hold the focus, so the keys typed below reach it.
        QCOMPARE(QApplication::focusWidget(), editor);
        // The editor may be single-line or plain-text; either way it must open showing the stored
        // text unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QCOMPARE(line->text(), stored);
        else
            QCOMPARE(qobject_cast<QPlainTextEdit*>(editor)->toPlainText(), stored);

        if (way == u"Return"_s) {
            // Return commits the field before the Close button is pressed.
            typeKey(editor, {Qt::Key_Return});
            settle();
            findNamed<QPushButton>(*dialog, "securityEntryClose")->click();
        } else if (way == u"Escape"_s) {
            // Escape alone has to end the dialog; finished is still expected once.
            typeKey(editor, {Qt::Key_Escape});
        } else if (way == u"a click outside"_s) {
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
        } else {
            if (way.startsWith(u"Tab"_s)) {
                typeKey(editor, {Qt::Key_Tab});
                settle();
            }
            findNamed<QPushButton>(*dialog, "securityEntryClose")->click();
        }
        QTRY_COMPARE(finished.size(), 1);
        settle();

        // Comparing optionals also catches the key having been removed.
        QCOMPARE(shown.platform.keyValueStore().string(u"vault_categories"_s), before);
        SnackBarHost* messages = SnackBarHost::forWindow(&shown.page);
        // No message may be showing. If one is, its text becomes the failure message.
        QVERIFY2(!messages->isShowing(), qPrintable(messages->currentText()));
    }

    // The lock comes by hand while the dialog's password editor is open: a first password is
    // stored before the lock takes the dialog, and one that replaces a stored password waits,
    // sealed, for its question at the next vault tab, where a yes stores it.
    void aLockKeepsAPasswordTyped_data()
    {
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("afterLock");
        // With no stored password, the typed "P2" is already stored when the lock takes over.
        QTest::newRow("a first password") << QString() << u"P2"_s;
        // With a stored password, the store still holds "old-pw" right after the lock; "P2" only
        // arrives after the question is answered.
        QTest::newRow("a replacing password") << u"old-pw"_s << u"old-pw"_s;
    }

    void aLockKeepsAPasswordTyped()
    {
        QFETCH(QString, storedPassword);
        QFETCH(QString, afterLock);
        LockFixture fixture;
        // A stored passcode, security turned on, and an unlock just now set the app up for a lock
        // by hand and an unlock by keypad.
        fixture.storePasscode();
        fixture.setSecurity(true);
        fixture.setLastUnlockAgo(0);
        fixture.platform.keyValueStore().setString(
            u"vault_categories"_s,
            QString::fromStdString(nlohmann::ordered_json{
                {"Mail",
                 {{{"title", "Home"},
                   {"password", storedPassword.isEmpty()
                                    ? std::string()
                                    : EncryptionService::encryptPassword(storedPassword).toStdString()},
                   {"description", ""},
                   {"updatedTime", "2026-01-01T10:00:00.000"}}}}}
                                       .dump()));
        // Decrypts the stored password, or returns an empty string when none is stored.
        const auto storedPasswordNow = [&fixture] {
            const auto stored = nlohmann::ordered_json::parse(
                fixture.platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
            const QString sealed = QString::fromStdString(stored["Mail"][0]["password"].get<std::string>());
            return sealed.isEmpty() ? QString()
                                    : SecureBytes::toUtf8(EncryptionService::decryptPassword(sealed).view());
        };
        // The wrapper builds its child from the factory; the dialog is opened on that child.
        LockWrapper wrapper([] { return new QWidget; });
        wrapper.resize(900, 700);
        wrapper.show();
        QApplication::setActiveWindow(&wrapper);
        settle();
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(wrapper.child(), issue(u"Mail"_s, u"Home"_s));
        QVERIFY(dialog);
        settle();
        Q_EMIT findNamed<TapToEditText>(*dialog, "vaultEntryPassword")->activated();
        settle();
        auto* editor = findNamed<QLineEdit>(*dialog, "vaultEntryPasswordEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        // The text is set while the editor stays open, so the lock arrives in the middle of the
        // edit.
        editor->setText(u"P2"_s);

        // A lock taken by hand, not by timeout.
        LockService::lockApp();
        settle();
        QVERIFY(wrapper.isLocked());
        QCOMPARE(storedPasswordNow(), afterLock);

        // Enters the fixture's passcode by clicking each key button, found by "passcodeKey" plus
        // its digit.
        for (const QChar digit : LockFixture::kPasscode)
            wrapper.lockScreen()->findChild<QAbstractButton*>(u"passcodeKey"_s + digit)->click();
        // Waits until the unlocked wrapper has a child to show again.
        QTRY_VERIFY(wrapper.child());
        // A freshly loaded tab state stands for the next visit to the vault tab.
        VaultTabState tab(VaultRepository::instance());
        tab.load();
        int questions = 0;
        // Every question is answered yes and counted.
        VaultEntryOperations(tab).askAgainSetAside([&questions](const VaultAnswer& answer) {
            ++questions;
            answer(true);
        });
        // Only the replacing password was set aside to be asked about; a first password raises no
        // question.
        QCOMPARE(questions, storedPassword.isEmpty() ? 0 : 1);
        QCOMPARE(storedPasswordNow(), u"P2"_s);
    }
};

} // namespace test_security_entry_dialog

QUILLBOX_TEST_MAIN(test_security_entry_dialog::TestSecurityEntryDialog)
#include "test_security_entry_dialog.moc"
