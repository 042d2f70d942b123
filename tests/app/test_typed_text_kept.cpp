#include "app/app_entry.h"
#include "app/main_navigation.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "core/lock/lock_service.h"
#include "core/totp/totp_editor_kept.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_repository.h"
#include "edition.h"
#include "find_named.h"
#include "lock_fixture.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/linux/widgets/qt_window_control.h"
#include "platform/platform.h"
#include "schema_server.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/authenticator/totp_page.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/update/app_update_gate.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_page.h"
#include "store_write_lock.h"
#include "test_program.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace test_typed_text_kept {

using namespace Qt::Literals::StringLiterals;

// A space and a "!" keep it out of any base64 text: a sealed password's ciphertext, read as text,
// spells a two-letter one by chance about once in a hundred runs.
const QString kTyped = u"typed P2!"_s;
const QString kOldPassword = u"old-pw"_s;
const QString kKeptPasswords = u"vault_pending_password_changes"_s;
// The maker's schema names a version far above the app's.
const QByteArray kUpdateRequired =
    "{\"version\":\"9.9.9\",\"platforms\":[{\"name\":\"linux\",\"url\":\"https://example.com/d\"}]}";

void settle()
{
    for (int frame = 0; frame < 4; ++frame)
        QCoreApplication::processEvents();
}

// The app's home as the user meets it: the window, the lock around the navigator, the tab frame in
// it with the vault tab in front, over one entry Mail/Home whose password is `stored`. Auto-lock is
// on with a passcode, and the window is the one the desktop shell drives. The store is the
// in-memory one, or the real one at `storePath`, which another connection can hold.
struct Home
{
    explicit Home(const QString& stored, const QString& storePath = QString())
    {
        if (!storePath.isEmpty())
            Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(storePath));
        lock.storePasscode();
        lock.setSecurity(true);
        lock.setLastUnlockAgo(0);
        const nlohmann::ordered_json vault{
            {"Mail",
             {{{"title", "Home"},
               {"password", (stored.isEmpty() ? QString() : EncryptionService::encryptPassword(stored)).toStdString()},
               {"description", "old text"},
               {"updatedTime", "2026-01-01T10:00:00.000"}}}}};
        store().setString(u"vault_categories"_s, QString::fromStdString(vault.dump()));
        open();
    }
    ~Home() { delete window; }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    // The window made anew, as the next run of the app makes it; with `updates`, inside the update
    // gate, which asks that host whether this version may still be used.
    void open(SchemaServer* updates = nullptr)
    {
        delete window;
        window = new QWidget;
        Platform::setWindowControl(std::make_unique<QtWindowControl>(window));
        wrapper = new LockWrapper([] {
            auto* pages = new Navigator;
            pages->push(new MainNavigation);
            return pages;
        });
        QWidget* home = wrapper;
        if (updates) {
            gate = new AppUpdateGate(wrapper);
            gate->service().setSchemaUrl(updates->schemaUrl());
            home = gate;
        }
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(home);
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window);
        settle();
    }

    KeyValueStore& store() { return Platform::keyValueStore(); }
    VaultPage* vault() const
    {
        return wrapper && wrapper->child() ? wrapper->child()->findChild<VaultPage*>() : nullptr;
    }
    VaultEntryItem* row() const
    {
        return vault()->list()->entryWidget(vault()->state().category(u"Mail"_s)->entries.at(0).uid());
    }
    ConfirmDialog* question() const { return window->findChild<ConfirmDialog*>(); }
    QString questionTitle() const { return findNamed<QLabel>(*question(), "dialogTitle")->text(); }

    // What the store holds once the vault tab's writes in flight have landed, as they have by the
    // time the app ends or locks.
    nlohmann::ordered_json storedEntry()
    {
        VaultRepository::instance().finishWrites();
        return nlohmann::ordered_json::parse(store().string(u"vault_categories"_s)->toStdString())["Mail"][0];
    }
    // The stored value of the field, a password opened.
    QString stored(const QString& field)
    {
        const QString value = QString::fromStdString(storedEntry()[field.toStdString()].get<std::string>());
        if (field != u"password"_s || value.isEmpty())
            return value;
        return SecureBytes::toUtf8(EncryptionService::decryptPassword(value).view());
    }

    // Opens the field's editor as a click does and types into it, without Return.
    void type(const QString& field, const QString& text)
    {
        const QByteArray display = (u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1)).toLatin1();
        Q_EMIT findNamed<TapToEditText>(*row(), display.constData())->activated();
        settle();
        QWidget* editor = QApplication::focusWidget();
        QCOMPARE(editor, findNamed<QWidget>(*row(), display + "Editor"));
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->selectAll();
            QTest::keyClicks(line, text);
        } else {
            qobject_cast<QPlainTextEdit*>(editor)->selectAll();
            QTest::keyClicks(editor, text);
        }
    }

    // Every text the vault tab's password lines and editors hold.
    QStringList passwordTexts() const
    {
        QStringList texts;
        for (auto* line : vault()->findChildren<QLineEdit*>(u"vaultEntryPasswordEditor"_s))
            texts.append(line->text());
        for (auto* shown : vault()->findChildren<TapToEditText*>(u"vaultEntryPassword"_s))
            texts.append(shown->text());
        return texts;
    }

    void unlock()
    {
        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(u"passcodeKey"_s + digit)->click();
        QTRY_VERIFY(vault());
        settle();
    }

    void answer(bool confirm)
    {
        QTRY_VERIFY(question() && question()->isVisible());
        findNamed<QPushButton>(*question(), confirm ? "confirmDialogConfirm" : "confirmDialogCancel")->click();
        settle();
    }

    // A click on the sidebar item of the tab in front.
    void selectTab(const char* item)
    {
        auto* current = qobject_cast<TabPage*>(wrapper->findChild<MainNavigation*>()->currentTab());
        QTest::mouseClick(findNamed<NavItemButton>(*current->sidebar(), item), Qt::LeftButton);
        settle();
    }

    // Locks by the vault tab's button, which takes no focus: an open editor stays open.
    void lockByHand()
    {
        findNamed<IconButton>(*vault(), "vaultLockButton")->click();
        QTRY_VERIFY(wrapper->isLocked());
        settle();
    }

    LockFixture lock;
    QWidget* window = nullptr;
    // Both go with the tree they hold when the update gate takes it.
    QPointer<LockWrapper> wrapper;
    QPointer<AppUpdateGate> gate;
};

enum class Leaving { OtherTab, Minimise, Tray, MinimiseFiveMinutes };

enum class Sheet { Edit, Add };

const QString kAccountSecret = u"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"_s;
const QString kTypedSecret = u"JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"_s;
const QString kKeptSheetKey = u"totp_pending_editor"_s;

// The authenticator's editor sheet in the home's frame, as the user fills it in: the edit of the one
// stored account, ACME (alice), or the addition of a new one. What is typed replaces a field's text;
// an empty text leaves the field alone.
struct AuthenticatorSheet
{
    struct Typed
    {
        QString issuer;
        QString label;
        QString secret;
    };

    explicit AuthenticatorSheet(Home& frame) : home(frame)
    {
        TotpAccountDraft draft;
        draft.issuer = u"ACME"_s;
        draft.label = u"alice"_s;
        draft.secret = kAccountSecret;
        stored = TotpStore::addFromDraft(draft);
    }

    TotpEditorSheet* editor() const { return home.window->findChild<TotpEditorSheet*>(); }
    QString text(const char* field) const { return findNamed<QLineEdit>(*editor(), field)->text(); }

    void open(Sheet sheet)
    {
        home.selectTab("sidebarItemAuthenticator");
        auto* page = home.wrapper->findChild<TotpPage*>();
        QVERIFY(page && page->isVisible());
        if (sheet == Sheet::Edit) {
            QTest::keyClick(page->shownCards().at(0), Qt::Key_Return);
            settle();
            findNamed<QPushButton>(*home.window, "totpViewEdit")->click();
        } else {
            findNamed<QPushButton>(*page, "totpAddButton")->click();
        }
        settle();
        QVERIFY(editor() && editor()->isVisible());
    }

    void type(const Typed& typed)
    {
        const std::pair<const char*, QString> fields[] = {
            {"totpEditorIssuer", typed.issuer}, {"totpEditorLabel", typed.label}, {"totpEditorSecret", typed.secret}};
        for (const auto& [field, text] : fields) {
            if (text.isEmpty())
                continue;
            auto* line = findNamed<QLineEdit>(*editor(), field);
            line->setFocus(Qt::MouseFocusReason);
            line->selectAll();
            QTest::keyClicks(line, text);
        }
    }

    // The fields hold what was typed over what the sheet opened with.
    void expectTyped(Sheet sheet, const Typed& typed) const
    {
        const auto shown = [sheet](const QString& typedText, const QString& opened) {
            return typedText.isEmpty() ? (sheet == Sheet::Edit ? opened : QString()) : typedText;
        };
        QCOMPARE(text("totpEditorIssuer"), shown(typed.issuer, stored.issuer));
        QCOMPARE(text("totpEditorLabel"), shown(typed.label, stored.label));
        QCOMPARE(text("totpEditorSecret"), shown(typed.secret, kAccountSecret));
    }

    // A click where the sidebar's item stands, as the pointer gives it to the window: whatever lies
    // on top there takes it.
    void clickSidebarItem(const char* item) const
    {
        auto* current = qobject_cast<TabPage*>(home.wrapper->findChild<MainNavigation*>()->currentTab());
        auto* button = findNamed<NavItemButton>(*current->sidebar(), item);
        const QPoint where = button->mapTo(home.window, button->rect().center());
        QTest::mouseClick(home.window->windowHandle(), Qt::LeftButton, {}, where);
        settle();
    }

    // Save, and the store holds what was typed.
    void saveAndExpectStored(Sheet sheet, const Typed& typed)
    {
        findNamed<QPushButton>(*editor(), "totpEditorSave")->click();
        settle();
        QTRY_VERIFY(!editor());
        const QList<TotpItem> accounts = TotpStore::loadAll();
        QCOMPARE(accounts.size(), sheet == Sheet::Edit ? 1 : 2);
        const TotpItem& saved = *std::find_if(accounts.cbegin(), accounts.cend(), [this, sheet](const TotpItem& item) {
            return (item.id == stored.id) == (sheet == Sheet::Edit);
        });
        if (!typed.issuer.isEmpty())
            QCOMPARE(saved.issuer, typed.issuer);
        if (!typed.label.isEmpty())
            QCOMPARE(saved.label, typed.label);
        const QString secret = typed.secret.isEmpty() ? kAccountSecret : typed.secret;
        QCOMPARE(EncryptionService::decryptPassword(saved.encryptedSecret).view(), secret.toLatin1());
    }

    // Every text the store holds, whatever its key.
    QString storedTexts() const
    {
        QString texts;
        for (const QString& key : home.store().keys())
            texts += home.store().string(key).value_or(QString());
        return texts;
    }

    Home& home;
    TotpItem stored;
};

} // namespace test_typed_text_kept

Q_DECLARE_METATYPE(test_typed_text_kept::Leaving)
Q_DECLARE_METATYPE(test_typed_text_kept::Sheet)
Q_DECLARE_METATYPE(test_typed_text_kept::AuthenticatorSheet::Typed)

namespace test_typed_text_kept {

class TestTypedTextKept : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }
    void init() { useEdition(u"single"_s); }
    void cleanup() { TotpEditorKept::take(); }

    // Whatever takes the vault tab off the screen, what was typed into an open editor is stored
    // while it is away, except a password typed over a stored one: that waits, sealed, and its
    // question comes when the vault is back (after the unlock, when the return locks). Nothing
    // decrypted stays in the hidden page.
    void typedTextSurvivesThePageGoingAway_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<Leaving>("leaving");
        QTest::addColumn<bool>("asked");
        const QList<std::pair<const char*, Leaving>> ways{{"another tab", Leaving::OtherTab},
                                                          {"a minimise", Leaving::Minimise},
                                                          {"the tray", Leaving::Tray},
                                                          {"a minimise of five minutes", Leaving::MinimiseFiveMinutes}};
        for (const auto& [way, leaving] : ways) {
            QTest::addRow("title, %s", way) << u"title"_s << kOldPassword << leaving << false;
            QTest::addRow("description, %s", way) << u"description"_s << kOldPassword << leaving << false;
            QTest::addRow("a first password, %s", way) << u"password"_s << QString() << leaving << false;
            QTest::addRow("a replacing password, %s", way) << u"password"_s << kOldPassword << leaving << true;
        }
    }

    void typedTextSurvivesThePageGoingAway()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(Leaving, leaving);
        QFETCH(bool, asked);
        Home home(storedPassword);
        QVERIFY(home.vault());
        home.type(field, kTyped);

        switch (leaving) {
        case Leaving::OtherTab:
            home.selectTab("sidebarItemGenerator");
            QVERIFY(!home.vault()->isVisible());
            break;
        case Leaving::Minimise:
        case Leaving::MinimiseFiveMinutes:
            home.window->setWindowState(Qt::WindowMinimized);
            settle();
            break;
        case Leaving::Tray:
            home.window->hide();
            settle();
            break;
        }
        // Nothing asked while away, nothing decrypted held, and what needs no question stored.
        QVERIFY(!home.question() || !home.question()->isVisibleTo(home.window));
        QCOMPARE(home.passwordTexts().filter(kTyped), QStringList());
        QCOMPARE(home.passwordTexts().filter(kOldPassword), QStringList());
        QCOMPARE(home.stored(field), asked ? kOldPassword : kTyped);

        switch (leaving) {
        case Leaving::OtherTab:
            home.selectTab("sidebarItemVault");
            break;
        case Leaving::Minimise:
            home.window->setWindowState(Qt::WindowNoState);
            break;
        case Leaving::MinimiseFiveMinutes:
            home.lock.platform.clock().advance(5 * kMinute);
            home.window->setWindowState(Qt::WindowNoState);
            settle();
            QVERIFY(home.wrapper->isLocked());
            QCOMPARE(home.stored(field), asked ? kOldPassword : kTyped);
            home.unlock();
            break;
        case Leaving::Tray:
            home.window->show();
            break;
        }
        settle();
        QVERIFY(home.vault()->isVisible());
        if (asked)
            home.answer(true);
        else
            QVERIFY(!home.question());
        QCOMPARE(home.stored(field), kTyped);
        QCOMPARE(home.passwordTexts().filter(kTyped), QStringList());
    }

    // The tray's Quit (and the update gate's, which takes the same road) stores what the editors
    // hold before the app ends. A password typed over a stored one is asked about first, in the
    // window brought back, and the app ends after the answer.
    void quitKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("hiddenToTheTray");
        // The button that answers the question; none where nothing is asked.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("storedAtTheEnd");
        for (const bool hidden : {false, true}) {
            const char* where = hidden ? "from the tray" : "with the window shown";
            QTest::addRow("title, %s", where) << u"title"_s << kOldPassword << hidden << QString() << kTyped;
            QTest::addRow("description, %s", where)
                << u"description"_s << kOldPassword << hidden << QString() << kTyped;
            QTest::addRow("a first password, %s", where) << u"password"_s << QString() << hidden << QString() << kTyped;
            QTest::addRow("a replacing password confirmed, %s", where)
                << u"password"_s << kOldPassword << hidden << u"confirm"_s << kTyped;
            QTest::addRow("a replacing password cancelled, %s", where)
                << u"password"_s << kOldPassword << hidden << u"cancel"_s << kOldPassword;
        }
    }

    void quitKeepsWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(bool, hiddenToTheTray);
        QFETCH(QString, answer);
        QFETCH(QString, storedAtTheEnd);
        Home home(storedPassword);
        AutoStartService autoStart;
        DesktopShellService shell(autoStart);
        // What the store holds when the event loop is told to end: nothing runs after that.
        std::optional<int> exitCode;
        QString storedAtExit;
        shell.setExitAction([&](int code) {
            exitCode = code;
            storedAtExit = home.stored(field);
        });
        home.type(field, kTyped);
        if (hiddenToTheTray) {
            shell.hideMainWindow();
            settle();
        }

        shell.quitApp();
        settle();
        if (!answer.isEmpty()) {
            // Asked in the window, which comes back for it; the app waits for the answer.
            QVERIFY(!exitCode);
            QVERIFY(home.window->isVisible());
            QCOMPARE(home.stored(field), kOldPassword);
            home.answer(answer == u"confirm"_s);
        }
        QTRY_COMPARE(exitCode, std::optional<int>(0));
        QCOMPARE(storedAtExit, storedAtTheEnd);
        QVERIFY(!home.store().contains(u"vault_pending_password_changes"_s));
    }

    // A password typed over a stored one and set aside by the lock, still waiting for its yes, is
    // neither lost nor stored in clear by a quit while locked: the next run asks at its unlock.
    void aPasswordWaitingUnderTheLockOutlivesAQuit_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed at the next unlock") << true;
        QTest::newRow("cancelled at the next unlock") << false;
    }

    void aPasswordWaitingUnderTheLockOutlivesAQuit()
    {
        QFETCH(bool, confirm);
        Home home(kOldPassword);
        home.type(u"password"_s, kTyped);
        findNamed<IconButton>(*home.vault(), "vaultLockButton")->click();
        settle();
        QVERIFY(home.wrapper->isLocked());
        {
            AutoStartService autoStart;
            DesktopShellService shell(autoStart);
            std::optional<int> exitCode;
            shell.setExitAction([&exitCode](int code) { exitCode = code; });
            shell.quitApp();
            QCOMPARE(exitCode, std::optional<int>(0));
        }
        const std::optional<QString> kept = home.store().string(u"vault_pending_password_changes"_s);
        QVERIFY(kept);
        QVERIFY(!kept->contains(kTyped));
        QCOMPARE(home.stored(u"password"_s), kOldPassword);

        EncryptionService::forgetVaultKey();
        home.open();
        QVERIFY(home.wrapper->isLocked());
        home.unlock();
        home.answer(confirm);
        QCOMPARE(home.stored(u"password"_s), confirm ? kTyped : kOldPassword);
        QVERIFY(!home.store().contains(u"vault_pending_password_changes"_s));
        QTRY_VERIFY(!home.question());
    }

    // The maker's answer that this version may no longer be used can come seconds after the start,
    // while the user types. The gate then takes the whole tree: what the open editor held is stored
    // first, and a password typed over a stored one is kept sealed. Download, the one way on, ends
    // the app, and the next run asks about that password at its unlock.
    void anUpdateRequiredWhileTypingKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("asked");
        QTest::newRow("title") << u"title"_s << kOldPassword << false;
        QTest::newRow("description") << u"description"_s << kOldPassword << false;
        QTest::newRow("a first password") << u"password"_s << QString() << false;
        QTest::newRow("a replacing password") << u"password"_s << kOldPassword << true;
    }

    void anUpdateRequiredWhileTypingKeepsWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(bool, asked);
        // The test runs skip the check; the user's app makes it.
        const QByteArray testMode = qgetenv("QUILLBOX_TEST_MODE");
        qunsetenv("QUILLBOX_TEST_MODE");
        const auto restoreTestMode = qScopeGuard([testMode] { qputenv("QUILLBOX_TEST_MODE", testMode); });
        SchemaServer updates;
        Home home(storedPassword);
        home.lock.platform.packageInfo().versionText = u"1.2.3"_s;
        home.open(&updates);
        QTRY_COMPARE(updates.requests.size(), 1);
        AutoStartService autoStart;
        DesktopShellService shell(autoStart);
        std::optional<int> exitCode;
        shell.setExitAction([&exitCode](int code) { exitCode = code; });
        home.gate->setQuitAction([&shell] { shell.quitApp(); });
        home.type(field, kTyped);

        updates.response = SchemaServer::Response{200, kUpdateRequired, std::nullopt};
        updates.answerWaiting();
        QTRY_VERIFY(home.gate->offer());
        QVERIFY(!home.wrapper);
        QCOMPARE(home.stored(field), asked ? kOldPassword : kTyped);

        QTest::mouseClick(findNamed<QPushButton>(*home.gate, "updateDownloadButton"), Qt::LeftButton);
        QTRY_COMPARE(exitCode, std::optional<int>(0));
        QCOMPARE(home.store().contains(kKeptPasswords), asked);
        if (!asked)
            return;
        for (const QString& key : home.store().keys())
            QVERIFY2(!home.store().string(key).value_or(QString()).contains(kTyped), qPrintable(key));
        home.lock.setLastUnlockAgo(10 * kMinute);
        EncryptionService::forgetVaultKey();
        home.open();
        home.unlock();
        home.answer(true);
        QCOMPARE(home.stored(field), kTyped);
    }

    // Another program holds the store while the lock by hand commits the open editor: the write is
    // refused while the lock screen covers the page. The typed text is kept (a password sealed) and
    // after the unlock the user is told and asked whether to store it again.
    void aWriteRefusedUnderTheLockIsToldAfterTheUnlock_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("title, saved again") << u"title"_s << kOldPassword << true;
        QTest::newRow("description, saved again") << u"description"_s << kOldPassword << true;
        QTest::newRow("a first password, saved again") << u"password"_s << QString() << true;
        QTest::newRow("title, let go") << u"title"_s << kOldPassword << false;
    }

    void aWriteRefusedUnderTheLockIsToldAfterTheUnlock()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(bool, confirm);
        QTemporaryDir directory;
        const QString path = directory.filePath(u"quillbox.sqlite3"_s);
        Home home(storedPassword, path);
        const QString before = home.stored(field);
        home.type(field, kTyped);
        {
            StoreWriteLock held(path);
            QVERIFY(held.isHeld());
            home.lockByHand();
            VaultRepository::instance().finishWrites();
        }
        QCOMPARE(home.stored(field), before);

        home.unlock();
        QTRY_VERIFY(home.question() && home.question()->isVisible());
        QCOMPARE(home.questionTitle(), u"Your changes could not be saved."_s);
        home.answer(confirm);
        QCOMPARE(home.stored(field), confirm ? kTyped : before);
        QTRY_VERIFY(!home.question());
    }

    // A refusal the user is there to see is asked at once, over the page, with the typed text kept
    // for the answer: the row shows the stored text again meanwhile.
    void aWriteRefusedInSightIsAskedAtOnce()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(u"quillbox.sqlite3"_s);
        Home home(kOldPassword, path);
        auto held = std::make_unique<StoreWriteLock>(path);
        QVERIFY(held->isHeld());
        home.type(u"title"_s, kTyped);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(home.question() && home.question()->isVisible(), 10000);
        QCOMPARE(home.questionTitle(), u"Your changes could not be saved."_s);
        QCOMPARE(findNamed<TapToEditText>(*home.row(), "vaultEntryTitle")->text(), u"Home"_s);

        held.reset();
        home.answer(true);
        QCOMPARE(home.stored(u"title"_s), kTyped);
    }

    // The same refusal at the tray's Quit, which ends the app at once: the next run tells it and
    // asks, a password kept sealed in the meantime.
    void aWriteRefusedAtTheQuitIsToldAtTheNextUnlock_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::newRow("title") << u"title"_s << kOldPassword;
        QTest::newRow("a first password") << u"password"_s << QString();
    }

    void aWriteRefusedAtTheQuitIsToldAtTheNextUnlock()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QTemporaryDir directory;
        const QString path = directory.filePath(u"quillbox.sqlite3"_s);
        Home home(storedPassword, path);
        const QString before = home.stored(field);
        home.type(field, kTyped);
        {
            AutoStartService autoStart;
            DesktopShellService shell(autoStart);
            std::optional<int> exitCode;
            shell.setExitAction([&exitCode](int code) { exitCode = code; });
            auto held = std::make_unique<StoreWriteLock>(path);
            QVERIFY(held->isHeld());
            shell.quitApp();
            QCOMPARE(exitCode, std::optional<int>(0));
            // The other program lets go once the write was refused, before the app's last steps.
            const QMetaObject::Connection letGo =
                connect(&VaultRepository::instance(), &VaultRepository::changed, [&held] { held.reset(); });
            QuillboxApp::keepWhatWasTyped();
            disconnect(letGo);
            QVERIFY(!held);
        }
        QCOMPARE(home.stored(field), before);
        for (const QString& key : home.store().keys())
            QVERIFY2(field != u"password"_s || !home.store().string(key).value_or(QString()).contains(kTyped),
                     qPrintable(key));

        // The next run starts long after the last unlock, on the lock screen.
        home.lock.setLastUnlockAgo(10 * kMinute);
        EncryptionService::forgetVaultKey();
        home.open();
        home.unlock();
        QTRY_VERIFY(home.question() && home.question()->isVisible());
        QCOMPARE(home.questionTitle(), u"Your changes could not be saved."_s);
        home.answer(true);
        QCOMPARE(home.stored(field), kTyped);
        QTRY_VERIFY(!home.question());
    }

    // A password kept across a quit waits in the store until it is answered: a first look at a vault
    // that cannot be read tells nothing about it and keeps it, and the vault tab asks once the vault
    // reads again.
    void aKeptQuestionOutlivesAVaultThatCannotBeRead()
    {
        Home home(kOldPassword);
        home.type(u"password"_s, kTyped);
        home.lockByHand();
        {
            AutoStartService autoStart;
            DesktopShellService shell(autoStart);
            shell.setExitAction([](int) {});
            shell.quitApp();
        }
        QVERIFY(home.store().contains(kKeptPasswords));
        const QString vault = *home.store().string(u"vault_categories"_s);
        home.store().setString(u"vault_categories"_s, u"{\"Mail\":"_s);

        EncryptionService::forgetVaultKey();
        home.open();
        home.unlock();
        settle();
        QVERIFY(!home.question());
        QVERIFY(home.store().contains(kKeptPasswords));
        QCOMPARE(SnackBarHost::forWindow(home.window)->currentText(),
                 u"The stored vault cannot be read. Changes are not being saved."_s);

        home.store().setString(u"vault_categories"_s, vault);
        home.selectTab("sidebarItemGenerator");
        home.selectTab("sidebarItemVault");
        QTRY_VERIFY(home.question() && home.question()->isVisible());
        QVERIFY(home.store().contains(kKeptPasswords));
        home.answer(true);
        QCOMPARE(home.stored(u"password"_s), kTyped);
        QVERIFY(!home.store().contains(kKeptPasswords));
    }

    // A click outside an authenticator sheet that holds what the user typed (on the sidebar's
    // Generator, which the scrim covers) leaves the sheet open with its text, for the user's own Save;
    // a sheet the user has not changed closes on it as before.
    void aClickOutsideKeepsWhatASheetHolds_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<AuthenticatorSheet::Typed>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("edit, a typed label") << Sheet::Edit << AuthenticatorSheet::Typed{{}, u"L8-tab"_s, {}} << true;
        QTest::newRow("add, a typed issuer and secret")
            << Sheet::Add << AuthenticatorSheet::Typed{u"Acme-tab"_s, {}, kTypedSecret} << true;
        QTest::newRow("edit, nothing typed") << Sheet::Edit << AuthenticatorSheet::Typed{} << false;
        QTest::newRow("add, nothing typed") << Sheet::Add << AuthenticatorSheet::Typed{} << false;
    }

    void aClickOutsideKeepsWhatASheetHolds()
    {
        QFETCH(Sheet, sheet);
        QFETCH(AuthenticatorSheet::Typed, typed);
        QFETCH(bool, kept);
        Home home(kOldPassword);
        AuthenticatorSheet form(home);
        form.open(sheet);
        form.type(typed);

        form.clickSidebarItem("sidebarItemGenerator");
        QCOMPARE(home.wrapper->findChild<MainNavigation*>()->selectedIndex(), int(TabNavigation::kAuthenticator));
        QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{form.stored});
        if (!kept) {
            QTRY_VERIFY(!form.editor());
            return;
        }
        QVERIFY2(form.editor() && form.editor()->isVisible(), "the sheet went with what was typed");
        form.expectTyped(sheet, typed);
        QVERIFY(form.editor()->isAncestorOf(QApplication::focusWidget()));

        // The sidebar again, and the scrim above the sheet: the sheet stays for the user's Save.
        form.clickSidebarItem("sidebarItemVault");
        QTest::mouseClick(home.window->windowHandle(), Qt::LeftButton, {}, QPoint(home.window->width() / 2, 10));
        settle();
        QVERIFY(form.editor() && form.editor()->isVisible());
        form.expectTyped(sheet, typed);
        form.saveAndExpectStored(sheet, typed);
    }

    // Escape and the sheet's own close button stay the ways to let go of what a sheet holds: nothing
    // is stored, and nothing waits to come back.
    void escapeAndTheCloseButtonDiscardASheet_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<AuthenticatorSheet::Typed>("typed");
        QTest::addColumn<bool>("escape");
        QTest::newRow("edit, a typed label, Escape")
            << Sheet::Edit << AuthenticatorSheet::Typed{{}, u"L8-tab"_s, {}} << true;
        QTest::newRow("add, a typed issuer and secret, the close button")
            << Sheet::Add << AuthenticatorSheet::Typed{u"Acme-tab"_s, {}, kTypedSecret} << false;
    }

    void escapeAndTheCloseButtonDiscardASheet()
    {
        QFETCH(Sheet, sheet);
        QFETCH(AuthenticatorSheet::Typed, typed);
        QFETCH(bool, escape);
        Home home(kOldPassword);
        AuthenticatorSheet form(home);
        form.open(sheet);
        form.type(typed);

        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(findNamed<QAbstractButton>(*home.window, "bottomSheetClose"), Qt::LeftButton);
        settle();
        QTRY_VERIFY(!form.editor());
        QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{form.stored});

        AutoStartService autoStart;
        DesktopShellService shell(autoStart);
        std::optional<int> exitCode;
        shell.setExitAction([&exitCode](int code) { exitCode = code; });
        shell.quitApp();
        QCOMPARE(exitCode, std::optional<int>(0));
        QVERIFY(!form.storedTexts().contains(u"-tab"_s));
        // The next run, later than the lock's five minutes.
        EncryptionService::forgetVaultKey();
        home.lock.platform.clock().advance(6 * kMinute);
        home.open();
        home.unlock();
        QCOMPARE(home.wrapper->findChild<MainNavigation*>()->selectedIndex(), int(TabNavigation::kVault));
        QVERIFY(!form.editor());
    }

    // The tray's Quit with an authenticator sheet open, or while the lock holds one it took: the
    // sheet waits in the store with its secret sealed, nothing of it stored as an account, and the
    // next run brings it back after the unlock as the user left it.
    void aSheetOutlivesAQuit_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<AuthenticatorSheet::Typed>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("discarded");
        for (const bool locked : {false, true}) {
            const char* when = locked ? "the lock took it" : "the sheet shown";
            QTest::addRow("edit, a typed label, %s", when)
                << Sheet::Edit << AuthenticatorSheet::Typed{{}, u"L8-tab"_s, {}} << locked << false;
            QTest::addRow("add, a typed issuer and secret, %s", when)
                << Sheet::Add << AuthenticatorSheet::Typed{u"Acme-tab"_s, {}, kTypedSecret} << locked << false;
        }
        QTest::addRow("add, a typed issuer and secret, discarded when it is back")
            << Sheet::Add << AuthenticatorSheet::Typed{u"Acme-tab"_s, {}, kTypedSecret} << false << true;
    }

    void aSheetOutlivesAQuit()
    {
        QFETCH(Sheet, sheet);
        QFETCH(AuthenticatorSheet::Typed, typed);
        QFETCH(bool, locked);
        QFETCH(bool, discarded);
        Home home(kOldPassword);
        AuthenticatorSheet form(home);
        form.open(sheet);
        form.type(typed);
        if (locked) {
            LockService::lockApp();
            settle();
            QVERIFY(home.wrapper->isLocked());
        }
        {
            AutoStartService autoStart;
            DesktopShellService shell(autoStart);
            std::optional<int> exitCode;
            shell.setExitAction([&exitCode](int code) { exitCode = code; });
            shell.quitApp();
            QCOMPARE(exitCode, std::optional<int>(0));
        }
        QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{form.stored});
        const QString typedText = typed.label.isEmpty() ? typed.issuer : typed.label;
        QVERIFY2(form.storedTexts().contains(typedText), "nothing of the sheet waits in the store");
        QVERIFY(!form.storedTexts().contains(kTypedSecret));
        QVERIFY(!form.storedTexts().contains(kAccountSecret));
        // The next run knows only what the store holds.
        QVERIFY(!TotpEditorKept::isWaiting());

        EncryptionService::forgetVaultKey();
        home.lock.platform.clock().advance(6 * kMinute);
        home.open();
        QVERIFY(home.wrapper->isLocked());
        QVERIFY(!form.editor());
        home.unlock();
        QTRY_VERIFY(form.editor() && form.editor()->isVisible());
        QCOMPARE(home.wrapper->findChild<MainNavigation*>()->selectedIndex(), int(TabNavigation::kAuthenticator));
        form.expectTyped(sheet, typed);
        // Back on screen it still waits in the store, for a run that ends without its quit, until the
        // user saves or discards it.
        QVERIFY(home.store().contains(kKeptSheetKey));
        if (discarded) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            settle();
            QTRY_VERIFY(!form.editor());
            QCOMPARE(TotpStore::loadAll(), QList<TotpItem>{form.stored});
        } else {
            form.saveAndExpectStored(sheet, typed);
        }
        QVERIFY(!home.store().contains(kKeptSheetKey));
    }
};

} // namespace test_typed_text_kept

QUILLBOX_TEST_MAIN(test_typed_text_kept::TestTypedTextKept)
#include "test_typed_text_kept.moc"
