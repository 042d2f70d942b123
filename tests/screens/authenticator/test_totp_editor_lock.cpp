/*
 * Checks how the authenticator's editor sheet behaves across the app lock. A sheet that was saved
 * and is closing keeps nothing. An open add or edit sheet is wiped of its secret and kept with
 * that secret sealed while the lock screen shows, then restored with what was typed once the
 * passcode is entered. TotpEditorKept holds the kept sheet between lock and unlock, and cleanup
 * takes whatever is left so nothing carries into the next test. Animations are off for the whole
 * run, and settle pumps events after each step so showing, closing and locking finish before the
 * checks.
 */
#include "core/crypto/encryption_service.h"
#include "core/lock/lock_service.h"
#include "core/totp/totp_editor_kept.h"
#include "core/totp/totp_store.h"
#include "core/vault/open_edits.h"
#include "find_named.h"
#include "lock_fixture.h"
#include "process_memory.h"
#include "screens/authenticator/totp_card.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/authenticator/totp_page.h"
#include "screens/authenticator/totp_secret_field.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/bottom_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace test_totp_editor_lock {

// Two different Base32 secrets: one stored before the sheet opens, one typed into it.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kTypedSecret = QStringLiteral("JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI");

// Which sheet the test opens, and how the lock is brought on.
enum class Sheet { Edit, Add };
enum class Lock { FiveMinuteRule, ByHand };

void settle()
{
    // A fixed four passes of the event loop, without waiting on any timer.
    for (int frame = 0; frame < 4; ++frame)
        QCoreApplication::processEvents();
}

} // namespace test_totp_editor_lock

// Registers the enums so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(test_totp_editor_lock::Sheet)
Q_DECLARE_METATYPE(test_totp_editor_lock::Lock)

namespace test_totp_editor_lock {

// The authenticator under the lock, as the app holds it: what the user was typing into an editor
// sheet is there again after the unlock, and nothing of a typed secret is left open behind the lock.
class TestTotpEditorLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }
    // Empties the kept editor state; the returned value is discarded.
    void cleanup() { TotpEditorKept::take(); }

    // A sheet the user saved is on its way out while it closes: a lock that comes before it has gone
    // keeps nothing of it to bring back, where a second Save would store the account twice.
    void aSheetOnItsWayOutIsNotKeptThroughTheLock()
    {
        LockFixture fixture;
        TotpPage page{QString()};
        page.resize(1200, 800);
        page.show();
        settle();
        findNamed<QPushButton>(page, "totpAddButton")->click();
        settle();
        findNamed<QLineEdit>(page, "totpEditorSecret")->setText(kSecret);
        findNamed<QPushButton>(page, "totpEditorSave")->click();
        // The Save already stored the account before the lock is applied.
        QCOMPARE(TotpStore::loadAll().size(), 1);

        // Keeping everything through a lock right after Save must leave nothing to take back.
        OpenEdits::instance().keepAllThroughLock();
        QVERIFY(!TotpEditorKept::take());
    }

    void theSheetComesBackAfterTheUnlock_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("edit, a typed label, the five-minute rule")
            << Sheet::Edit << Lock::FiveMinuteRule << QStringLiteral("totpEditorLabel")
            << QStringLiteral("label-typed2");
        QTest::newRow("edit, a typed secret, the lock by hand")
            << Sheet::Edit << Lock::ByHand << QStringLiteral("totpEditorSecret") << kTypedSecret;
        QTest::newRow("add, a typed secret, the five-minute rule")
            << Sheet::Add << Lock::FiveMinuteRule << QStringLiteral("totpEditorSecret") << kTypedSecret;
    }

    void theSheetComesBackAfterTheUnlock()
    {
        QFETCH(Sheet, sheet);
        QFETCH(Lock, lock);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        LockFixture fixture;
        fixture.storePasscode();
        fixture.setSecurity(true);
        // Just unlocked, so only the later step decides whether the app locks.
        fixture.setLastUnlockAgo(0);
        TotpAccountDraft draft;
        draft.issuer = QStringLiteral("ACME");
        draft.label = QStringLiteral("alice");
        draft.secret = kSecret;
        const TotpItem stored = TotpStore::addFromDraft(draft);

        LockWrapper wrapper([] { return new TotpPage(QString()); });
        wrapper.resize(1200, 800);
        wrapper.show();
        QApplication::setActiveWindow(&wrapper);
        settle();
        // Re-reads the wrapper's child on each call, so it follows whatever the wrapper shows;
        // after the unlock the test waits until that child is a TotpPage again.
        const auto page = [&wrapper] { return qobject_cast<TotpPage*>(wrapper.child()); };
        QVERIFY(page());
        if (sheet == Sheet::Edit) {
            // Return on the first card opens its view, whose Edit button then opens the sheet.
            QTest::keyClick(page()->shownCards().at(0), Qt::Key_Return);
            settle();
            findNamed<QPushButton>(wrapper, "totpViewEdit")->click();
        } else {
            findNamed<QPushButton>(wrapper, "totpAddButton")->click();
        }
        settle();
        QVERIFY(wrapper.findChild<TotpEditorSheet*>());
        auto* input = findNamed<QLineEdit>(wrapper, field.toLatin1().constData());
        // Selecting everything first makes the typed text replace the field's content rather than
        // add to it.
        input->selectAll();
        QTest::keyClicks(input, typed);
        QCOMPARE(input->text(), typed);
        auto* secret = findNamed<TotpSecretField>(wrapper, "totpEditorSecret");
        // A copy of its own, which shares nothing with the field's text.
        const QString secretBefore(secret->text().constData(), secret->text().size());
        // Records the secret's characters so the memory check can look for them after the lock.
        const HeldCharacters held(secret->text());
        // Watches the secret field so the test can see it being emptied as the lock comes on.
        QSignalSpy secretTexts(secret, &QLineEdit::textChanged);

        if (lock == Lock::ByHand) {
            LockService::lockApp();
        } else {
            // Six minutes since the last unlock is past the five-minute rule; going inactive and
            // then active again prompts the app to apply it.
            fixture.setLastUnlockAgo(6 * kMinute);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        }
        settle();
        QVERIFY(wrapper.isLocked());
        // The lock stores nothing: the store still holds only the account added at the start.
        QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{stored});

        // The field was wiped before it went, and what waits for the unlock holds the secret sealed.
        QVERIFY(!secretTexts.isEmpty());
        QCOMPARE(secretTexts.last().at(0).toString(), QString());
        // The kept state is taken only to inspect it, then put back at once so the unlock can
        // restore the sheet.
        std::optional<TotpEditorKept> kept = TotpEditorKept::take();
        QVERIFY(kept);
        QVERIFY(!secretBefore.isEmpty());
        // The sealed form must not contain the secret as plain text.
        QVERIFY(!kept->sealedSecret.contains(secretBefore));
        TotpEditorKept::keep(std::move(*kept));
        for (const QLineEdit* line : wrapper.findChildren<QLineEdit*>())
            QVERIFY(line->text() != secretBefore);
        // Where process memory cannot be read, the test is skipped from here on, including the
        // unlock.
        SKIP_UNLESS_PROCESS_MEMORY_READABLE();
        QVERIFY2(!held.stillHold(secretBefore), "the secret field's text stays in memory");

        // Enters the passcode by clicking the lock screen's key buttons, named "passcodeKey"
        // followed by the digit.
        for (const QChar digit : LockFixture::kPasscode)
            wrapper.lockScreen()->findChild<QAbstractButton*>(QStringLiteral("passcodeKey") + digit)->click();
        QTRY_VERIFY(page());
        settle();
        auto* editor = wrapper.findChild<TotpEditorSheet*>();
        QVERIFY2(editor, "the sheet is gone after the unlock");
        QVERIFY(editor->isVisible());
        QCOMPARE(findNamed<QLineEdit>(*editor, field.toLatin1().constData())->text(), typed);
        QCOMPARE(findNamed<QLineEdit>(*editor, "totpEditorSecret")->text(), secretBefore);
        QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{stored});

        findNamed<QPushButton>(*editor, "totpEditorSave")->click();
        settle();
        QTRY_VERIFY(!wrapper.findChild<TotpEditorSheet*>());
        const QList<TotpItem> accounts = TotpStore::loadAll();
        // Editing replaces the one stored account, while adding creates a second one.
        QCOMPARE(accounts.size(), sheet == Sheet::Edit ? 1 : 2);
        // The test expects the account just saved to come first in loadAll.
        const TotpItem& saved = accounts.first();
        if (field == QLatin1String("totpEditorLabel"))
            QCOMPARE(saved.label, typed);
        else if (field == QLatin1String("totpEditorIssuer"))
            QCOMPARE(saved.issuer, typed);
        else
            QCOMPARE(EncryptionService::decryptPassword(saved.encryptedSecret).view(), typed.toLatin1());
    }
};

} // namespace test_totp_editor_lock

QUILLBOX_TEST_MAIN(test_totp_editor_lock::TestTotpEditorLock)
#include "test_totp_editor_lock.moc"
