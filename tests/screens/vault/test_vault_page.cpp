/*
 * Drives the vault page through its real widgets, with each vault written as JSON into the
 * platform key-value store under "vault_categories" before a page is built to read it. ShownPage
 * and WrappedPage own a LockFixture, which supplies the store and the encryption key, together
 * with the page or the lock wrapper around it. The helpers above them build vaults, including
 * sealed passwords and linked authenticator accounts, and read back the stored order or a
 * decrypted password. Each test changes widgets, focus or the store, then calls settle() so that
 * background writes and posted events have landed before it reads the store or the widgets.
 */
#include "catalogue_holder.h"
#include "core/account/account.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/lock/lock_service.h"
#include "core/totp/totp_store.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "edition.h"
#include "find_named.h"
#include "ink.h"
#include "leaving_rows.h"
#include "lock_fixture.h"
#include "paint_probe.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "platform/work_pool.h"
#include "screens/account/account_button.h"
#include "screens/authenticator/totp_focus_request.h"
#include "screens/authenticator/totp_page.h"
#include "screens/authenticator/totp_view_sheet.h"
#include "screens/lock/lock_screen.h"
#include "screens/lock/lock_wrapper.h"
#include "screens/vault/category_section.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/totp_link_sheets.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_page.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/icon_button.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/navigation/arrow_keys.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "ui/theme/app_colors.h"
#include "whole_in_view.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <nlohmann/json.hpp>

namespace test_vault_page {

using namespace Qt::StringLiterals;

// One plaintext, sealed into several vaults, that the tests look for among every widget text to
// show whether a decrypted copy is still held anywhere.
const QString kPassword = QStringLiteral("correct horse battery");

// A vault of the given categories, each holding entries of the given titles, newest first.
QString vaultText(const QList<std::pair<QString, QStringList>>& categories, const QString& password = {})
{
    // An ordered_json keeps keys in insertion order, so categories are stored in the order the
    // caller lists them; storedOrder and the drag and key-move tests compare against that order.
    nlohmann::ordered_json vault = nlohmann::ordered_json::object();
    for (const auto& [name, titles] : categories) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        // Every title becomes an entry with the same password text as given (already sealed or
        // empty), an empty description and one fixed old time; tests later check updatedTime
        // against that time to see whether an edit gave the entry a new one.
        for (const QString& title : titles)
            entries.push_back({{"title", title.toStdString()},
                               {"password", password.toStdString()},
                               {"description", ""},
                               {"updatedTime", "2026-01-01T10:00:00.000"}});
        // A repeated category name would replace the earlier one's entries in place rather than
        // add a second key. For example {{"Mail", {"Home"}}} gives
        // {"Mail":[{"title":"Home","password":"",...}]}.
        vault[name.toStdString()] = entries;
    }
    // dump() without an indent gives compact text, which is what tests compare byte for byte
    // against the store.
    return QString::fromStdString(vault.dump());
}

// The vault of one entry, Mail/Home, linked to a new authenticator account whose id is returned.
QString linkedVault(QString& totpId)
{
    // The unsealed vault has to be stored first so that linkToVault can find the Mail/Home entry
    // it links to.
    Platform::keyValueStore().setString(u"vault_categories"_s, vaultText({{u"Mail"_s, {u"Home"_s}}}));
    TotpAccountDraft draft;
    draft.secret = u"JBFHX9CSUMMI2IFV"_s;
    draft.issuer = u"GitHub"_s;
    // The draft's secret and issuer only need to be accepted; the returned account's id is what
    // the caller compares against later.
    totpId = TotpStore::addFromDraft(draft).id;
    TotpStore::linkToVault(u"Mail"_s, u"Home"_s, totpId);
    // Returns the vault as the store holds it after linking, so when ShownPage::show writes this
    // text back, it leaves whatever the link stored unchanged.
    return *Platform::keyValueStore().string(u"vault_categories"_s);
}

// One category of one entry holding the given texts, its password sealed, linked to an
// authenticator account, so that a rename would change the accounts as well.
QString linkedEntryVault(const QString& category, const QString& title, const QString& password,
                         const QString& description)
{
    // The password is sealed here with EncryptionService, so this must run inside a ShownPage
    // lambda, after the fixture that provides the key exists.
    const nlohmann::ordered_json vault{{category.toStdString(),
                                        {{{"title", title.toStdString()},
                                          {"password", EncryptionService::encryptPassword(password).toStdString()},
                                          {"description", description.toStdString()},
                                          {"updatedTime", "2026-01-01T10:00:00.000"}}}}};
    Platform::keyValueStore().setString(u"vault_categories"_s, QString::fromStdString(vault.dump()));
    TotpAccountDraft draft;
    draft.secret = u"JBFHX9CSUMMI2IFV"_s;
    draft.issuer = u"GitHub"_s;
    // The link puts the category into the accounts store ("vault_totp"); the untouched-editor test
    // checks that before and after, so a rename of the category or title would show up there.
    TotpStore::linkToVault(category, title, TotpStore::addFromDraft(draft).id);
    return *Platform::keyValueStore().string(u"vault_categories"_s);
}

// Decrypts the password of Mail's first stored entry and returns an empty string when that entry
// has no password; it expects a Mail category with at least one entry.
QString storedPasswordOf(LockFixture& fixture)
{
    // Background writes are awaited first, or the store could still hold the vault from before the
    // last edit.
    VaultRepository::instance().finishWrites();
    const auto stored = nlohmann::ordered_json::parse(
        fixture.platform.keyValueStore().string(QStringLiteral("vault_categories"))->toStdString());
    const QString sealed = QString::fromStdString(stored["Mail"][0]["password"].get<std::string>());
    // An empty sealed text means no password was ever stored, so there is nothing to decrypt.
    if (sealed.isEmpty())
        return {};
    const SecretBuffer plain = EncryptionService::decryptPassword(sealed);
    // The secret buffer is read as UTF-8 into a QString that tests can compare with the typed
    // text.
    return SecureBytes::toUtf8(plain.view());
}

// The category names in the order the store holds them. Parsing into ordered_json keeps the order
// of the written text, so this reflects what a reorder actually stored.
QStringList storedOrder(LockFixture& fixture)
{
    // As in storedPasswordOf, pending writes land before reading.
    VaultRepository::instance().finishWrites();
    const auto stored = nlohmann::ordered_json::parse(
        fixture.platform.keyValueStore().string(QStringLiteral("vault_categories"))->toStdString());
    QStringList names;
    for (const auto& [name, entries] : stored.items())
        names.append(QString::fromStdString(name));
    return names;
}

// Builds a vault page on the fixture's store, and the members are declared with the fixture first,
// so the page is destroyed before the fixture whose store and key it uses.
struct ShownPage
{
    // The vault is built once the facilities exist, so its passwords are under the fixture's key.
    explicit ShownPage(const std::function<QString()>& vault, int width = 1200, TabNavigation::Navigate onNavigate = {})
    {
        // The width picks the layout; the breakpoint test shows 768 gives one column and 769 gives
        // two.
        show(vault, width, std::move(onNavigate));
    }

    // Over the real store in `file`, where another connection may store a vault meanwhile.
    ShownPage(const QString& file, const std::function<QString()>& vault)
    {
        // Swaps the platform store for one on a SQLite file before anything is stored, so a second
        // SqliteKeyValueStore opened on the same file sees the vault and can overwrite it while
        // the page is open.
        Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(file));
        show(vault, 1200, {});
    }

    void show(const std::function<QString()>& vault, int width, TabNavigation::Navigate onNavigate)
    {
        // The vault text is produced only here, after the fixture member exists, and written
        // before the page is made, because the page shows what the store holds when it is built.
        Platform::keyValueStore().setString(QStringLiteral("vault_categories"), vault());
        openPage(width, std::move(onNavigate));
    }

    // A vault tab on what the store holds, as the next unlock makes one.
    void openPage(int width = 1200, TabNavigation::Navigate onNavigate = {})
    {
        // Assigning replaces and destroys any earlier page; a test that has reset the page calls
        // this again to get the next tab on the stored vault.
        page = std::make_unique<VaultPage>(std::move(onNavigate), TabNavigation::RegisterTabSelectedCallback{});
        page->resize(width, 800);
        page->show();
        // The page is made the active window so that focus goes to its editors; focusWidget()
        // checks depend on this.
        QApplication::setActiveWindow(page.get());
        settle();
    }

    // The page's writes land in the background; what they come to is taken in here.
    static void settle()
    {
        // Four rounds of finishing writes and then processing events: a write that finishes can
        // post events, and events can start new writes, so one round is not enough. The count is
        // fixed; it does not wait until nothing is left.
        for (int frame = 0; frame < 4; ++frame) {
            VaultRepository::instance().finishWrites();
            QCoreApplication::processEvents();
        }
    }

    // Null when the list has no card widget for that category.
    CategorySection* section(const QString& name) const { return page->list()->sectionWidget(name); }
    VaultEntryItem* row(const QString& category, qsizetype index) const
    {
        // Looks up the entry at that index in the page's state and returns its row widget by uid,
        // or null when the row has no widget right now. The category must exist and the index must
        // be in range.
        return page->list()->entryWidget(page->state().category(category)->entries.at(index).uid());
    }
    void search(const QString& text)
    {
        // setText fires the field's change as typing would, without sending key events.
        findNamed<QLineEdit>(*page, "vaultSearchField")->setText(text);
        settle();
    }
    // The categories and titles the list shows, as "Category: title, title".
    QStringList shownCards() const
    {
        // Walks categories in state order and counts a card or a row as shown when a widget for it
        // exists; it does not check visibility. A folded card with no row widgets reads "Mail: ".
        QStringList cards;
        for (const VaultCategory& category : page->state().categories()) {
            CategorySection* card = section(category.name);
            if (!card)
                continue;
            QStringList titles;
            for (const VaultEntry& entry : category.entries) {
                if (VaultEntryItem* row = page->list()->entryWidget(entry.uid()))
                    titles.append(findNamed<TapToEditText>(*row, "vaultEntryTitle")->text());
            }
            cards.append(category.name + u": "_s + titles.join(u", "_s));
        }
        return cards;
    }
    // Everything any widget of the page shows or holds as text.
    QStringList texts() const
    {
        QStringList all;
        // Line edits, tap-to-edit texts, labels and plain-text editors are gathered; button
        // captions are not.
        for (auto* line : page->findChildren<QLineEdit*>())
            all.append(line->text());
        for (auto* text : page->findChildren<TapToEditText*>())
            all.append(text->text());
        for (auto* label : page->findChildren<QLabel*>())
            all.append(label->text());
        for (auto* text : page->findChildren<QPlainTextEdit*>())
            all.append(text->toPlainText());
        return all;
    }

    // Drags a card by its header to the point in the list's viewport, holding it first where the
    // single list asks for a long press.
    void drag(const QString& name, const QPoint& to)
    {
        // The press goes to the card's header, 20 pixels in from its corner, since a drag starts
        // from the header.
        QWidget* header = section(name)->header();
        const QPoint start(20, 20);
        // Events are sent straight to the header, synchronously, with the global position mapped
        // from the local one so that both agree.
        auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, header->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(header, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // In one column a drag needs a long press, so the press is held 100 ms past the list's
        // threshold; with two columns the drag starts on the move.
        if (!page->list()->twoColumns())
            QTest::qWait(VaultListView::kLongPressMilliseconds + 100);
        // The caller gives the drop point in viewport coordinates, but every event goes to the
        // header, so the point is mapped into the header's coordinates.
        const QPoint target = header->mapFrom(page->list()->viewport(), to);
        // A 30-pixel move away from the press comes before the jump to the target, so the drag is
        // under way before the drop point is reached.
        send(QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton);
        send(QEvent::MouseMove, target, Qt::LeftButton);
        // The release carries no held buttons, as a real release would.
        send(QEvent::MouseButtonRelease, target, Qt::NoButton);
        settle();
    }

    LockFixture fixture;
    std::unique_ptr<VaultPage> page;
};

// A vault page under a real lock wrapper, unlocked and shown, with a passcode to unlock it again.
struct WrappedPage
{
    // The passcode is stored and security is on, and the last unlock was zero ago, so the wrapper
    // opens unlocked; the passcode is what unlock() types later.
    explicit WrappedPage(const std::function<QString()>& vault)
    {
        fixture.storePasscode();
        fixture.setSecurity(true);
        fixture.setLastUnlockAgo(0);
        fixture.platform.keyValueStore().setString(u"vault_categories"_s, vault());
        // The wrapper gets a factory, not a page, so each unlock builds a fresh VaultPage from the
        // store; a pointer to the old page is not valid after a lock.
        wrapper = std::make_unique<LockWrapper>([] { return new VaultPage({}, {}); });
        wrapper->resize(1200, 800);
        wrapper->show();
        QApplication::setActiveWindow(wrapper.get());
        ShownPage::settle();
    }

    // Null while the wrapper's child is not a VaultPage, as during a lock; unlock() waits for it
    // to become non-null.
    VaultPage* page() const { return qobject_cast<VaultPage*>(wrapper->child()); }
    // Parses the store as it is, without waiting for writes, so callers settle first.
    nlohmann::ordered_json stored()
    {
        return nlohmann::ordered_json::parse(
            fixture.platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
    }

    // As the lock button does; it takes no focus, so an editor it leaves open has not saved on leaving.
    void lockByTheButton()
    {
        findNamed<IconButton>(*page(), "vaultLockButton")->click();
        ShownPage::settle();
        // QVERIFY in a void helper returns from the helper on failure and marks the test failed;
        // the caller continues, so later checks may also report.
        QVERIFY(wrapper->isLocked());
    }

    void unlock()
    {
        // Each passcode digit is pressed through the lock screen's key button, found by the object
        // name "passcodeKey" followed by the digit.
        for (const QChar digit : LockFixture::kPasscode)
            wrapper->lockScreen()->findChild<QAbstractButton*>(u"passcodeKey"_s + digit)->click();
        // The page appears only after the wrapper rebuilds it, which can take more than one
        // event-loop turn.
        QTRY_VERIFY(page());
        ShownPage::settle();
    }

    LockFixture fixture;
    std::unique_ptr<LockWrapper> wrapper;
};

class TestVaultPage : public QObject
{
    Q_OBJECT

private slots:
    // Arrow keys behave as they do in the app.
    void initTestCase() { ArrowKeys::installOn(*qApp); }

    // Two rows on either side of the breakpoint fix it to the pixel: 768 wide is one column, 769
    // is two.
    void layoutFollowsTheBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("768 is narrow") << 768 << false;
        QTest::newRow("769 is wide") << 769 << true;
    }

    void layoutFollowsTheBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}}); }, width);
        QCOMPARE(shown.page->list()->twoColumns(), wide);
        // The narrow header is shown only in one column, and the status chip only in two.
        QCOMPARE(findNamed<QWidget>(*shown.page, "vaultHeader")->isVisible(), !wide);
        QCOMPARE(findNamed<QLabel>(*shown.page, "vaultStatusChip")->isVisible(), wide);
        QCOMPARE(findNamed<QPushButton>(*shown.page, "vaultAddCategoryButton")->text(),
                 wide ? QStringLiteral("Add New Category") : QStringLiteral("Add Category"));
        const QString mask = findNamed<TapToEditText>(*shown.row(u"Mail"_s, 0), "vaultEntryPassword")->text();
        // The password mask is 12 bullets wide in two columns and 8 in one.
        QCOMPARE(mask, QString(wide ? 12 : 8, QChar(0x2022)));
    }

    // Every width from the narrowest window through the switch to two columns beside the sidebar and
    // past the widths where the columns are tightest; a linked entry has a button more by its mask.
    void thePasswordMaskFitsAtEveryWidth()
    {
        QString totpId;
        // Starts at the narrowest width with a linked entry, whose row carries one more button
        // beside the mask, the tightest case for its room.
        ShownPage shown([&totpId] { return linkedVault(totpId); }, 560, [](int) {});
        QList<int> widths;
        // Every width from 560 to 1000 inclusive, 441 widths, so no single width between the
        // breakpoint and the widest tight layout is skipped.
        for (int width = 560; width <= 1000; ++width)
            widths << width;
        QStringList cut;
        for (int width : std::as_const(widths)) {
            shown.page->resize(width, 800);
            ShownPage::settle();
            const auto* mask = findNamed<TapToEditText>(*shown.row(u"Mail"_s, 0), "vaultEntryPassword");
            // The mask counts as cut when it is given less than its size hint; each case is
            // recorded as width, actual width and hinted width so that all of them are reported
            // together.
            if (mask->width() < mask->sizeHint().width())
                cut << QStringLiteral("%1 px: %2 of %3").arg(width).arg(mask->width()).arg(mask->sizeHint().width());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(u"the mask is cut at "_s + cut.join(u", "_s)));
        // At 1000 pixels, the last width, the list must already have switched to two columns.
        QVERIFY2(shown.page->list()->twoColumns(), "two columns once each holds a whole row");
    }

    // The app's Latin name in the narrow header of an Arabic layout stands by the brand mark.
    void theHeaderNameLinesUpWithTheLayout()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The guard restores left to right even when a check fails, so later tests are not run
        // right to left.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}}); }, 700);
        auto* name = findNamed<QLabel>(*shown.page, "vaultHeaderAppName");
        const QImage image = name->grab().toImage();
        // The top-left pixel is taken as the background; the text's bounds are where pixels differ
        // from it.
        const QRect text = Ink::bounds(image, image.rect(), Ink::differingFrom(image.pixel(0, 0)));
        // The label must be more than 40 pixels wider than its text, or its alignment could not be
        // seen.
        QVERIFY2(image.width() - text.width() > 40, "the name's line is wider than the name");
        // In a right-to-left layout the leading edge is the right one; the text must end within 3
        // pixels of it.
        QVERIFY2(
            image.width() - 1 - text.right() <= 3,
            qPrintable(
                QStringLiteral("the name ends %1 px before the leading edge").arg(image.width() - 1 - text.right())));
    }

    void crossingTheBreakpointKeepsWhatIsBeingEdited()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}}); }, 1200);
        VaultEntryItem* row = shown.row(u"Bank"_s, 0);
        // Emitting activated() opens the title's editor as a tap would.
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryTitle")->activated();
        ShownPage::settle();
        findNamed<QLineEdit>(*row, "vaultEntryTitleEditor")->setText(QStringLiteral("Half typed"));
        // From 1200 to 700 wide crosses the breakpoint into one column.
        shown.page->resize(700, 800);
        ShownPage::settle();
        QVERIFY(!shown.page->list()->twoColumns());
        // The same row widget is kept across the switch rather than rebuilt, which is what keeps
        // the unfinished text and the open editor.
        QCOMPARE(shown.row(u"Bank"_s, 0), row);
        QCOMPARE(findNamed<QLineEdit>(*row, "vaultEntryTitleEditor")->text(), QStringLiteral("Half typed"));
        QVERIFY(findNamed<QLineEdit>(*row, "vaultEntryTitleEditor")->isVisible());
    }

    // A newer entry of the same title arrives (a sync, an import) while a description is being
    // typed: what was typed is stored first, later than the newer entry, so it stays.
    void aDescriptionBeingTypedTakesPartInAMerge_data()
    {
        // "sync" merges synchronously with mergeImportedPasswords; "import" uses mergeInBackground
        // and receives the answer through its callback.
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("sync") << false;
        QTest::newRow("import") << true;
    }

    void aDescriptionBeingTypedTakesPartInAMerge()
    {
        QFETCH(bool, inBackground);
        ShownPage shown([] {
            return vaultText({{u"Mail"_s, {u"Home"_s}}}, EncryptionService::encryptPassword(kPassword));
        });
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryDescription")->activated();
        ShownPage::settle();
        // The text is set into the open editor but not committed by any key or focus change.
        findNamed<QPlainTextEdit>(*row, "vaultEntryDescriptionEditor")->setPlainText(u"typed, not committed"_s);
        // The incoming copy of the same entry is newer than the stored one and carries another
        // password and description.
        const QString newer = QString::fromStdString(nlohmann::ordered_json{
            {"Mail",
             {{{"title", "Home"},
               {"password", EncryptionService::encryptPassword(u"newer"_s).toStdString()},
               {"description", "from elsewhere"},
               {"updatedTime",
                "2026-02-01T00:00:00.000"}}}}}.dump());

        QString result;
        if (inBackground)
            MergePasswordService::mergeInBackground(shown.page.get(), newer,
                                                    [&result](const QString& answer) { result = answer; });
        else
            result = MergePasswordService::mergeImportedPasswords(newer);
        // QTRY_COMPARE waits for the background answer; in the synchronous case the result is
        // already set.
        QTRY_COMPARE(result, MergePasswordService::kSuccess);

        const auto stored = nlohmann::ordered_json::parse(
            shown.fixture.platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
        // One entry remains: the incoming copy of the same title is merged into it, not added
        // beside it.
        QCOMPARE(stored["Mail"].size(), std::size_t(1));
        // The uncommitted description wins: it was stored before the merge with a time later than
        // the incoming copy's.
        QCOMPARE(QString::fromStdString(stored["Mail"][0]["description"].get<std::string>()),
                 u"typed, not committed"_s);
    }

    // Imported or synced texts reach the editors as they are stored, and an editor left without
    // typing leaves them so, whatever the editors would make of a typed text.
    void anEditorLeftUntouchedWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("way");

        QList<std::pair<QString, QString>> values = storedEntryTextsBeyondTheEditors();
        // Besides the entry texts the helper gives, a category name padded with spaces, which a
        // typed name would not keep unchanged.
        values.append({u"category"_s, u"  Spaced Cat  "_s});
        const QStringList ways{u"a click on the search field"_s,
                               u"Tab, then the search field"_s,
                               u"Return"_s,
                               u"Escape, then the search field"_s,
                               u"a tab switch"_s,
                               u"an import"_s,
                               u"the window going inactive"_s};
        addLeavingRows(values, ways);
    }

    void anEditorLeftUntouchedWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, way);
        // Only the field under test takes the unusual stored text; the other fields hold ordinary
        // values.
        const QString category = field == u"category"_s ? stored : u"Mail"_s;
        const QString title = field == u"title"_s ? stored : u"Home"_s;
        const QString password = field == u"password"_s ? stored : u"pw"_s;
        const QString description = field == u"description"_s ? stored : u"notes"_s;
        // The entry is linked to an account, so a change of category or title would also rewrite
        // "vault_totp" and show there.
        ShownPage shown([&] { return linkedEntryVault(category, title, password, description); });
        FakeKeyValueStore& store = shown.fixture.platform.keyValueStore();
        // Both keys are snapshotted before any editor opens; the end compares the store against
        // these exact texts.
        const std::optional<QString> vaultBefore = store.string(u"vault_categories"_s);
        const std::optional<QString> accountsBefore = store.string(u"vault_totp"_s);
        // The accounts store must mention the category, or the check on "vault_totp" would prove
        // nothing about a rename.
        QVERIFY(accountsBefore && accountsBefore->contains(category));

        // A category name is edited on its card; the entry fields are edited on the row.
        QWidget* owner = field == u"category"_s ? static_cast<QWidget*>(shown.section(category))
                                                : static_cast<QWidget*>(shown.row(category, 0));
        // The display's object name comes from the field: "title" becomes "vaultEntryTitle" and
        // "password" becomes "vaultEntryPassword"; a category uses "vaultCategoryName".
        const QByteArray display = field == u"category"_s
                                       ? QByteArray("vaultCategoryName")
                                       : (u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1)).toLatin1();
        Q_EMIT findNamed<TapToEditText>(*owner, display.constData())->activated();
        ShownPage::settle();
        QWidget* editor = findNamed<QWidget>(*owner, display + "Editor");
        QCOMPARE(QApplication::focusWidget(), editor);
        // What the editor opened with; the last check shows it is the stored text exactly, spaces
        // included.
        const QString opened = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)->text()
                                                                : qobject_cast<QPlainTextEdit*>(editor)->toPlainText();

        auto* searchField = findNamed<QLineEdit>(*shown.page, "vaultSearchField");
        // Tab and Escape are the first step of two; the second step below then moves the focus to
        // the search field.
        if (way.startsWith(u"Tab"_s)) {
            typeKey(editor, {Qt::Key_Tab});
            ShownPage::settle();
        } else if (way.startsWith(u"Escape"_s)) {
            typeKey(editor, {Qt::Key_Escape});
            ShownPage::settle();
            // Escape alone must already leave the vault as it was, before any later step could
            // hide a write it made.
            QCOMPARE(store.string(u"vault_categories"_s), vaultBefore);
        }
        if (way.endsWith(u"search field"_s)) {
            searchField->setFocus(Qt::MouseFocusReason);
        } else if (way == u"Return"_s) {
            typeKey(editor, {Qt::Key_Return});
        } else if (way == u"a tab switch"_s) {
            // Hiding and showing the page is how a tab switch reaches it.
            shown.page->hide();
            ShownPage::settle();
            shown.page->show();
        } else if (way == u"an import"_s) {
            // The same commit of every open editor that an import makes.
            OpenEdits::instance().commitAll();
        } else if (way == u"the window going inactive"_s) {
            // The window loses activation for one settle and then gets it back.
            QApplication::setActiveWindow(nullptr);
            ShownPage::settle();
            QApplication::setActiveWindow(shown.page.get());
        }
        ShownPage::settle();

        // value_or makes a removed key compare as an empty text rather than fail on an empty
        // optional.
        QCOMPARE(store.string(u"vault_categories"_s).value_or(QString()), *vaultBefore);
        QCOMPARE(store.string(u"vault_totp"_s).value_or(QString()), *accountsBefore);
        SnackBarHost* messages = SnackBarHost::forWindow(shown.page.get());
        // No message may be showing; if one is, its text is the failure report.
        QVERIFY2(!messages->isShowing(), qPrintable(messages->currentText()));
        QCOMPARE(opened, stored);
    }

    // The lock button takes no focus, so its click leaves an editor open: what the editor holds is
    // stored before the lock takes the page. A new password that waits for its yes is asked about
    // again once the vault is back, and stored only on that yes.
    void aLockKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("askedBeforeTheLock");
        // The button that answers the question asked after the unlock; none for no question.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("afterLock");
        QTest::addColumn<QString>("afterUnlock");

        // A title or a description typed before the lock is stored at the lock, and nothing is
        // asked afterwards.
        QTest::newRow("title") << u"title"_s << u"old"_s << u"NEWTITLE"_s << false << QString() << u"NEWTITLE"_s
                               << u"NEWTITLE"_s;
        QTest::newRow("description") << u"description"_s << u"old"_s << u"NEWTEXT"_s << false << QString()
                                     << u"NEWTEXT"_s << u"NEWTEXT"_s;
        // With no stored password, the first one needs no yes and is stored at the lock.
        QTest::newRow("a first password")
            << u"password"_s << QString() << u"NEWPASS"_s << false << QString() << u"NEWPASS"_s << u"NEWPASS"_s;
        // Replacing a stored password waits for a yes: the lock keeps "old", the question comes
        // back after the unlock, and only Confirm stores NEWPASS.
        QTest::newRow("a new password, yes after the unlock") << u"password"_s << u"old"_s << u"NEWPASS"_s << false
                                                              << u"confirmDialogConfirm"_s << u"old"_s << u"NEWPASS"_s;
        QTest::newRow("a new password, cancelled after the unlock")
            << u"password"_s << u"old"_s << u"NEWPASS"_s << false << u"confirmDialogCancel"_s << u"old"_s << u"old"_s;
        // Return before the lock opens the question while the page is still unlocked; the lock
        // takes that question away and the unlock asks again.
        QTest::newRow("a question open at the lock, yes after the unlock")
            << u"password"_s << u"old"_s << u"NEWPASS"_s << true << u"confirmDialogConfirm"_s << u"old"_s
            << u"NEWPASS"_s;
    }

    void aLockKeepsWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(QString, typed);
        QFETCH(bool, askedBeforeTheLock);
        QFETCH(QString, answer);
        QFETCH(QString, afterLock);
        QFETCH(QString, afterUnlock);
        WrappedPage wrapped([&] {
            // An empty storedPassword gives an entry without a password; otherwise it is sealed
            // under the fixture's key.
            return vaultText({{u"Mail"_s, {u"Home"_s}}},
                             storedPassword.isEmpty() ? QString() : EncryptionService::encryptPassword(storedPassword));
        });
        QVERIFY(wrapped.page());
        // A password is decrypted from the store, while any other field is read as stored text
        // from Mail's first entry.
        const auto storedField = [&] {
            if (field == u"password"_s)
                return storedPasswordOf(wrapped.fixture);
            return QString::fromStdString(wrapped.stored()["Mail"][0][field.toStdString()].get<std::string>());
        };

        VaultPage* page = wrapped.page();
        VaultEntryItem* row = page->list()->entryWidget(page->state().category(u"Mail"_s)->entries.at(0).uid());
        const QByteArray display = (u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1)).toLatin1();
        Q_EMIT findNamed<TapToEditText>(*row, display.constData())->activated();
        ShownPage::settle();
        // The editor that took the focus on opening is the one typed into; the next line checks
        // that it belongs to this row.
        QWidget* editor = QApplication::focusWidget();
        QCOMPARE(editor, findNamed<QWidget>(*row, display + "Editor"));
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(typed);
        else
            qobject_cast<QPlainTextEdit*>(editor)->setPlainText(typed);
        if (askedBeforeTheLock) {
            // Return commits the editor and opens the confirmation dialog; the wrapper is searched
            // because the dialog may not be a child of the page.
            typeKey(editor, {Qt::Key_Return});
            ShownPage::settle();
            QVERIFY(wrapped.wrapper->findChild<ConfirmDialog*>());
        }

        wrapped.lockByTheButton();
        // What the lock stored, read before the unlock can change it.
        QCOMPARE(storedField(), afterLock);

        wrapped.unlock();
        auto* question = wrapped.wrapper->findChild<ConfirmDialog*>();
        // A question must be open after the unlock exactly when the row names a button to answer
        // it.
        QCOMPARE(bool(question), !answer.isEmpty());
        if (question) {
            // The dialog's buttons are found by their object names, "confirmDialogConfirm" or
            // "confirmDialogCancel".
            findNamed<QPushButton>(*question, answer.toLatin1().constData())->click();
            ShownPage::settle();
        }
        QCOMPARE(storedField(), afterUnlock);
        // The dialog has to close after the answer; QTRY waits for any deferred deletion.
        QTRY_VERIFY(!wrapped.wrapper->findChild<ConfirmDialog*>());
    }

    // A category's name is edited in place as an entry's title is, and the lock button leaves its
    // editor open the same way: the typed name is stored before the lock takes the page.
    void aLockKeepsATypedCategoryName()
    {
        WrappedPage wrapped([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}}); });
        CategorySection* section = wrapped.page()->list()->sectionWidget(u"Mail"_s);
        Q_EMIT findNamed<TapToEditText>(*section, "vaultCategoryName")->activated();
        ShownPage::settle();
        auto* editor = findNamed<QLineEdit>(*section, "vaultCategoryNameEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        // The new name is set but not committed; only the lock's save can store it.
        editor->setText(u"Cat2"_s);

        wrapped.lockByTheButton();
        // The renamed category keeps Mail's place first, ahead of Bank.
        QCOMPARE(storedOrder(wrapped.fixture), QStringList({u"Cat2"_s, u"Bank"_s}));

        wrapped.unlock();
        QCOMPARE(storedOrder(wrapped.fixture), QStringList({u"Cat2"_s, u"Bank"_s}));
        // Mail's entry moved under the new name with it.
        QCOMPARE(wrapped.stored()["Cat2"][0]["title"].get<std::string>(), std::string("Home"));
        QVERIFY(wrapped.page()->list()->sectionWidget(u"Cat2"_s));
    }

    // A password typed over the stored one waits for its yes while a sync brings the peer's copy of
    // the entry, which the vault names afresh: the answer acts on that copy, found by its category
    // and title. Where another writer removed the entry, a yes says that it is not found.
    void aPasswordWaitingForItsYesFollowsItsEntryThroughASync_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("answer");
        // Home's password afterwards, and the message shown.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // Confirm stores the typed password on the peer's copy; Cancel keeps the peer's password;
        // either way the peer's description stays.
        QTest::newRow("Confirm") << false << u"confirmDialogConfirm"_s << u"P2"_s << QString();
        QTest::newRow("Cancel") << false << u"confirmDialogCancel"_s << u"peer-pw"_s << QString();
        // When another writer has removed Home, a yes changes nothing and shows the not-found
        // message.
        QTest::newRow("the entry removed, Confirm")
            << true << u"confirmDialogConfirm"_s << QString() << u"Error: Could not find entry"_s;
    }

    void aPasswordWaitingForItsYesFollowsItsEntryThroughASync()
    {
        QFETCH(bool, removed);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        ShownPage shown([] {
            return vaultText({{u"Mail"_s, {u"Home"_s}}}, EncryptionService::encryptPassword(u"old-pw"_s));
        });
        // The uid is taken before the sync, which names the entry afresh; the check below shows
        // whether the page still knows that uid.
        const quint64 uid = shown.page->state().category(u"Mail"_s)->entries.at(0).uid();
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryPassword")->activated();
        ShownPage::settle();
        auto* editor = findNamed<QLineEdit>(*row, "vaultEntryPasswordEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        editor->setText(u"P2"_s);
        // Return asks for the yes; typeKey reports whether the key was delivered.
        QVERIFY(typeKey(editor, {Qt::Key_Return}));
        ShownPage::settle();
        auto* question = shown.page->findChild<ConfirmDialog*>();
        QVERIFY(question);

        FakeKeyValueStore& store = shown.fixture.platform.keyValueStore();
        if (removed) {
            // The other writer's vault goes straight into the store, bypassing the page, so the
            // page learns of it only when the answer writes.
            store.setString(u"vault_categories"_s, vaultText({{u"Mail"_s, {u"Work"_s}}}));
        } else {
            const QString peer = QString::fromStdString(nlohmann::ordered_json{
                {"Mail",
                 {{{"title", "Home"},
                   {"password", EncryptionService::encryptPassword(u"peer-pw"_s).toStdString()},
                   {"description", "from the peer"},
                   {"updatedTime",
                    "2026-02-01T00:00:00.000"}}}}}.dump());
            // The peer's copy is newer and is merged at once, and the page shows it.
            QCOMPARE(MergePasswordService::mergeImportedPasswords(peer), MergePasswordService::kSuccess);
        }
        ShownPage::settle();
        // The other writer's vault is read at the answer's write; the sync's is shown at once.
        QCOMPARE(bool(shown.page->state().entry(uid)), removed);
        // Snapshot taken just before the answer; when the entry is gone, the store must still
        // match it afterwards.
        const std::optional<QString> beforeTheAnswer = store.string(u"vault_categories"_s);
        findNamed<QPushButton>(*question, answer.toLatin1().constData())->click();
        ShownPage::settle();

        const auto vault = nlohmann::ordered_json::parse(store.string(u"vault_categories"_s)->toStdString());
        QCOMPARE(vault["Mail"].size(), std::size_t(1));
        if (removed) {
            QCOMPARE(store.string(u"vault_categories"_s), beforeTheAnswer);
        } else {
            QCOMPARE(storedPasswordOf(shown.fixture), stored);
            // The peer's description survives, so the answer acted on the peer's copy rather than
            // writing the old entry back.
            QCOMPARE(vault["Mail"][0]["description"].get<std::string>(), std::string("from the peer"));
        }
        SnackBarHost* messages = SnackBarHost::forWindow(shown.page.get());
        // No message is expected for Confirm or Cancel on a found entry; the removed case expects
        // the not-found text.
        QCOMPARE(messages->isShowing() ? messages->currentText() : QString(), message);
    }

    void searchShowsTheMatchingCardsAndRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<bool>("noResults");
        // A query of spaces only is trimmed to nothing and filters nothing.
        QTest::newRow("spaces only filter nothing")
            << u"   "_s << QStringList{u"Mail: Home, Work"_s, u"Bank: Main"_s} << false;
        // A term that matches a category's name shows all of that category's rows.
        QTest::newRow("a category name shows all its rows") << u"mail"_s << QStringList{u"Mail: Home, Work"_s} << false;
        // Every term has to match, across the category name and the title together: "mail" matches
        // the category and "wor" matches Work.
        QTest::newRow("terms must all match") << u"mail wor"_s << QStringList{u"Mail: Work"_s} << false;
        QTest::newRow("nothing matches") << u"zzz"_s << QStringList{} << true;
    }

    void searchShowsTheMatchingCardsAndRows()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, cards);
        QFETCH(bool, noResults);
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}, {u"Bank"_s, {u"Main"_s}}}); });
        shown.search(query);
        QCOMPARE(shown.shownCards(), cards);
        QCOMPARE(findNamed<QWidget>(*shown.page, "vaultNoResults")->isVisible(), noResults);
        // A search counts as on only when the trimmed query holds text.
        const bool searching = !query.trimmed().isEmpty();
        QCOMPARE(findNamed<QPushButton>(*shown.page, "vaultAddCategoryButton")->isVisible(), !searching);
        // On each shown card, a search hides adding and deleting and shows the anchor button
        // instead.
        for (CategorySection* section : shown.page->findChildren<CategorySection*>()) {
            if (!section->isVisible())
                continue;
            QCOMPARE(findNamed<QWidget>(*section, "vaultAddEntryButton")->isVisible(), !searching);
            QCOMPARE(findNamed<QWidget>(*section, "vaultCategoryDeleteButton")->isVisible(), !searching);
            QCOMPARE(findNamed<QWidget>(*section, "vaultCategoryAnchorButton")->isVisible(), searching);
        }
    }

    // The add button leaves the page as a search begins and comes back as it ends: the list takes
    // or gives up its room at once, so the hits are laid out at the height they are shown at, not
    // laid out again for it at the next turn of the event loop.
    void theListTakesItsNewHeightWithTheSearchsFirstKey()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}, {u"Bank"_s, {u"Main"_s}}}); });
        auto* field = findNamed<QLineEdit>(*shown.page, "vaultSearchField");
        const QWidget* viewport = shown.page->list()->viewport();
        // The viewport's height outside a search, with the add button still on the page.
        const int outsideASearch = viewport->height();
        for (const QString& query : {u"m"_s, QString()}) {
            field->setText(query);
            // Read straight after the text changes, before any event is processed; it must already
            // equal the height after settling.
            const int atTheKey = viewport->height();
            ShownPage::settle();
            QCOMPARE(atTheKey, viewport->height());
        }
        field->setText(u"m"_s);
        // During a search the viewport is taller, because the add button's room has passed to the
        // list.
        QVERIFY(viewport->height() > outsideASearch);
    }

    // Preparing the search of a large vault would hold up the first frame; the first key comes
    // only after that frame, and finds the search ready.
    // A key typed as the vault appears finds the search's texts prepared: they are prepared while
    // the first frame is made, not after it.
    void theSearchIsPreparedBeforeTheFirstFrame()
    {
        LockFixture fixture;
        fixture.platform.keyValueStore().setString(u"vault_categories"_s, vaultText({{u"Mail"_s, {u"Home"_s}}}));
        // The page is built on a vault in the store and is never shown.
        VaultPage page({}, {});
        // Preparation finishes without any frame being drawn.
        QTRY_VERIFY(page.search().isPrepared());
        QVERIFY(!page.isVisible());
    }

    // The search's texts are prepared on the app's pool, not on the window's thread: while that
    // pool is busy elsewhere, the page draws and answers, and takes the texts in once they are ready.
    void theSearchIsPreparedOffTheWindowsThread()
    {
        LockFixture fixture;
        fixture.platform.keyValueStore().setString(u"vault_categories"_s, vaultText({{u"Mail"_s, {u"Home"_s}}}));
        // The pool's size is saved so the guard can restore it.
        const int threads = WorkPool::instance().maxThreadCount();
        WorkPool::instance().setMaxThreadCount(1);
        const auto restoreThreads = qScopeGuard([threads] { WorkPool::instance().setMaxThreadCount(threads); });
        QSemaphore busy;
        // The pool's only thread is taken by a task that blocks on an empty semaphore, so no other
        // pool work can start until it is released.
        WorkPool::instance().start([&busy] { busy.acquire(); });
        // Guards run in reverse order, so this release runs before the pool size is restored, and
        // a failing check cannot leave the blocked task holding the thread.
        const auto release = qScopeGuard([&busy] { busy.release(); });

        VaultPage page({}, {});
        page.resize(1200, 800);
        bool painted = false;
        PaintProbe probe(page.list()->viewport(), [&] { painted = true; });
        page.show();
        QTRY_VERIFY(painted);
        // A further 100 ms after the first paint, so preparation would have finished by now if the
        // window's thread had done it.
        QTest::qWait(100);
        QVERIFY2(!page.search().isPrepared(), "the search was prepared on the window's thread");

        // Freeing the pool's thread lets the queued preparation run; the page must then take it
        // in.
        busy.release();
        QTRY_VERIFY(page.search().isPrepared());
    }

    // The rows just out of view, there for scrolling, are not the first frame's to make.
    void theFirstFrameMakesWidgetsOnlyForTheRowsInView()
    {
        LockFixture fixture;
        QList<std::pair<QString, QStringList>> categories;
        // Ten categories of twenty entries each, 200 rows, far more than fit in the viewport.
        for (int c = 0; c < 10; ++c)
            categories.append({u"category %1"_s.arg(c), QStringList(20, u"entry"_s)});
        fixture.platform.keyValueStore().setString(u"vault_categories"_s, vaultText(categories));
        VaultPage page({}, {});
        page.resize(1200, 800);
        QWidget* viewport = page.list()->viewport();
        QStringList outOfViewAtFirstFrame;
        // -1 marks that the first paint has not been seen yet, so only that paint is recorded.
        qsizetype widgetsAtFirstFrame = -1;
        PaintProbe probe(viewport, [&] {
            if (widgetsAtFirstFrame >= 0)
                return;
            widgetsAtFirstFrame = page.list()->liveWidgetCount();
            // The viewport's direct children that are visible but lie wholly outside its rectangle
            // are rows made for scrolling, not for the first frame.
            for (QWidget* row : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (row->isVisible() && !row->geometry().intersects(viewport->rect()))
                    outOfViewAtFirstFrame.append(row->objectName());
            }
        });

        page.show();

        // More live widgets appear after the first frame, so rows out of view are made later
        // rather than never.
        QTRY_VERIFY(widgetsAtFirstFrame > 0 && page.list()->liveWidgetCount() > widgetsAtFirstFrame);
        QCOMPARE(outOfViewAtFirstFrame, QStringList());
    }

    // An import can bring a title or a description of megabytes; the row takes the line it shows,
    // and the vault keeps the whole text.
    void aRowTakesNoMoreOfALongTextThanItShows()
    {
        // Texts of 100,000 characters, far beyond what a row shows.
        const std::string title(100'000, 't');
        const std::string description(100'000, 'd');
        ShownPage shown([&] {
            const nlohmann::ordered_json vault{{"Mail",
                                                {{{"title", title},
                                                  {"password", ""},
                                                  {"description", description},
                                                  {"updatedTime", "2026-01-01T10:00:00.000"}}}}};
            return QString::fromStdString(vault.dump());
        });
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        QVERIFY(row);
        // The title shows only its first kShownCharacters characters.
        QCOMPARE(findNamed<TapToEditText>(*row, "vaultEntryTitle")->text(),
                 QString(TapToEditText::kShownCharacters, u't'));
        for (const QString& text : shown.texts())
            QVERIFY(text.size() <= TapToEditText::kShownCharacters);
        QVERIFY(row->accessibleName().size() <= TapToEditText::kShownCharacters);
        // The page's state keeps all 100,000 characters, so nothing is cut from the vault itself.
        QCOMPARE(shown.page->state().category(u"Mail"_s)->entries.at(0).title().size(), qsizetype(title.size()));
    }

    // Rows stand one under another, a row grown by its open editor pushing the ones below it down,
    // and go back when it closes.
    void aRowThatGrowsMovesTheRowsBelowIt()
    {
        // Four entries, 600 pixels wide, so all four rows have widgets on one list.
        ShownPage shown([] { return vaultText({{u"Mail"_s, QStringList(4, u"entry"_s)}}); }, 600);
        // Each row's top in turn, with -1 for a row that has no widget.
        auto tops = [&] {
            QList<int> shownTops;
            for (qsizetype index = 0; index < 4; ++index) {
                const VaultEntryItem* row = shown.row(u"Mail"_s, index);
                shownTops.append(row ? row->geometry().top() : -1);
            }
            return shownTops;
        };
        const QList<int> before = tops();
        QVERIFY(!before.contains(-1));
        // Before any editor opens, the rows are evenly spaced.
        for (qsizetype index = 1; index < 4; ++index)
            QCOMPARE(before.at(index) - before.at(index - 1), before.at(1) - before.at(0));
        VaultEntryItem* grown = shown.row(u"Mail"_s, 1);
        Q_EMIT findNamed<TapToEditText>(*grown, "vaultEntryDescription")->activated();
        ShownPage::settle();
        // How much the second row grew with its description editor open, measured against the
        // closed height.
        const int growth = grown->height() - VaultEntryItem::kClosedHeight;
        QVERIFY(growth > 0);
        const QList<int> during = tops();
        QVERIFY(!during.contains(-1));
        // The rows above and at the grown row keep their places, and each row below moves down by
        // exactly the growth.
        QCOMPARE(during.mid(0, 2), before.mid(0, 2));
        for (qsizetype index = 2; index < 4; ++index)
            QCOMPARE(during.at(index), before.at(index) + growth);
        // The gap under the grown row matches the gap between the first two rows.
        QCOMPARE(shown.row(u"Mail"_s, 2)->geometry().top() - grown->geometry().bottom(),
                 shown.row(u"Mail"_s, 1)->geometry().top() - shown.row(u"Mail"_s, 0)->geometry().bottom());

        // Moving the focus to the search field closes the editor, and the rows return to their
        // first places.
        findNamed<QLineEdit>(*shown.page, "vaultSearchField")->setFocus();
        ShownPage::settle();
        QCOMPARE(tops(), before);
    }

    void anEmptyVaultWithSpacesShowsNoResults()
    {
        // A vault with no categories at all.
        ShownPage shown([] { return QStringLiteral("{}"); });
        shown.search(QStringLiteral("  "));
        // Spaces alone filter nothing, yet with nothing in the vault the no-results notice is
        // shown.
        QVERIFY(findNamed<QWidget>(*shown.page, "vaultNoResults")->isVisible());
    }

    void pinClearsTheSearchAndMovesTheCategoryFirst()
    {
        ShownPage shown([] {
            return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}, {u"Games"_s, {u"Steam"_s}}});
        });
        // The search leaves only Games, whose anchor button is shown during a search.
        shown.search(QStringLiteral("steam"));
        findNamed<IconButton>(*shown.section(u"Games"_s), "vaultCategoryAnchorButton")->click();
        ShownPage::settle();
        QVERIFY(findNamed<QLineEdit>(*shown.page, "vaultSearchField")->text().isEmpty());
        // Pinning moves Games first while Mail and Bank keep their order, and the search is
        // emptied.
        QCOMPARE(storedOrder(shown.fixture), (QStringList{u"Games"_s, u"Mail"_s, u"Bank"_s}));
    }

    void dragReordersTheStoredVault_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("order");
        // In one column the dragged card drops before the target: E to the top gives E A B C D,
        // and A before D gives B C A D E.
        QTest::newRow("single list: E to the top")
            << 700 << u"E"_s << u"A"_s << QStringList{u"E"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        QTest::newRow("single list: A down before D")
            << 700 << u"A"_s << u"D"_s << QStringList{u"B"_s, u"C"_s, u"A"_s, u"D"_s, u"E"_s};
        // The left column holds A C E and the right one B D; a drop stays among its own positions.
        QTest::newRow("left column: E to the top")
            << 1200 << u"E"_s << u"A"_s << QStringList{u"E"_s, u"B"_s, u"A"_s, u"D"_s, u"C"_s};
        // Positions 1 and 3 are the right column: D on B takes position 1 and B goes to 3, giving
        // A D C B E.
        QTest::newRow("right column: D to the top")
            << 1200 << u"D"_s << u"B"_s << QStringList{u"A"_s, u"D"_s, u"C"_s, u"B"_s, u"E"_s};
    }

    void dragReordersTheStoredVault()
    {
        QFETCH(int, width);
        QFETCH(QString, dragged);
        QFETCH(QString, before);
        QFETCH(QStringList, order);
        ShownPage shown(
            [] {
                return vaultText({{u"A"_s, {}}, {u"B"_s, {}}, {u"C"_s, {}}, {u"D"_s, {}}, {u"E"_s, {}}});
            },
            width);
        const QStringList names{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        // cardRect is in the list's content coordinates and is looked up by the target's index
        // among the five.
        const QRect target = shown.page->list()->cardRect(names.indexOf(before));
        shown.drag(dragged,
                   QPoint(target.center().x(), target.top() + 4 - shown.page->list()->verticalScrollBar()->value()));
        QCOMPARE(storedOrder(shown.fixture), order);
    }

    // The keyboard's way to a drag: Alt+Up and Alt+Down on a card's head move it one place within
    // its column and stop at the column's ends; the focus stays on the moved card.
    void theKeysMoveACardWithinItsColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("order");
        // One column is a single list: C up gives A C B D E, and C down gives A B D C E.
        QTest::newRow("single list: C up")
            << 700 << u"C"_s << int(Qt::Key_Up) << QStringList{u"A"_s, u"C"_s, u"B"_s, u"D"_s, u"E"_s};
        QTest::newRow("single list: C down")
            << 700 << u"C"_s << int(Qt::Key_Down) << QStringList{u"A"_s, u"B"_s, u"D"_s, u"C"_s, u"E"_s};
        // At an end of the column the move does nothing and the order stays as stored.
        QTest::newRow("single list: A up stays")
            << 700 << u"A"_s << int(Qt::Key_Up) << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        QTest::newRow("single list: E down stays")
            << 700 << u"E"_s << int(Qt::Key_Down) << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        // The left column holds A C E and the right one B D.
        QTest::newRow("left column: C up")
            << 1200 << u"C"_s << int(Qt::Key_Up) << QStringList{u"C"_s, u"B"_s, u"A"_s, u"D"_s, u"E"_s};
        // B down in the right column swaps with D, from position 1 to 3, giving A D C B E.
        QTest::newRow("right column: B down")
            << 1200 << u"B"_s << int(Qt::Key_Down) << QStringList{u"A"_s, u"D"_s, u"C"_s, u"B"_s, u"E"_s};
        // D is the last card of the right column, so Down leaves it there.
        QTest::newRow("right column: D down stays")
            << 1200 << u"D"_s << int(Qt::Key_Down) << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    }

    void theKeysMoveACardWithinItsColumn()
    {
        QFETCH(int, width);
        QFETCH(QString, moved);
        QFETCH(int, key);
        QFETCH(QStringList, order);
        ShownPage shown(
            [] {
                return vaultText({{u"A"_s, {}}, {u"B"_s, {}}, {u"C"_s, {}}, {u"D"_s, {}}, {u"E"_s, {}}});
            },
            width);
        // The fold button is the focusable head of the card, where the key move is taken.
        auto* fold = findNamed<IconButton>(*shown.section(moved), "vaultCategoryFoldButton");
        fold->setFocus(Qt::TabFocusReason);
        // Its accessible description names the shortcut in the platform's native text, so
        // assistive tools can announce it.
        QVERIFY(fold->accessibleDescription().contains(
            QKeySequence(Qt::ALT | Qt::Key(key)).toString(QKeySequence::NativeText)));
        QTest::keyClick(fold, Qt::Key(key), Qt::AltModifier);
        ShownPage::settle();
        QCOMPARE(storedOrder(shown.fixture), order);
        // The section is looked up again after the move, so the focus is checked on the moved card
        // as it now stands.
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(findNamed<IconButton>(*shown.section(moved), "vaultCategoryFoldButton")));
    }

    // A card moved down past the edge of the list is brought into view, the focus still on it.
    void aCardMovedByTheKeysStaysInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("single list") << 700 << 1;
        QTest::newRow("two columns") << 1200 << 2;
    }

    void aCardMovedByTheKeysStaysInView()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<std::pair<QString, QStringList>> categories;
        // Sixteen categories, A to P, each with two entries, make a list taller than the viewport.
        for (char name = 'A'; name <= 'P'; ++name)
            categories.append({QString(QLatin1Char(name)), {u"Home"_s, u"Work"_s}});
        ShownPage shown([&categories] { return vaultText(categories); }, width);
        const VaultListView* list = shown.page->list();
        // The card whose column-mate below it starts past the viewport's edge.
        const int edge = list->viewport()->height();
        qsizetype moved = 0;
        // Finds the first card whose mate below it in the same column, columns places further on,
        // starts at or past the viewport's bottom edge; with two columns the mate of card 3 is
        // card 5.
        while (moved + columns < categories.size() && list->cardRect(moved + columns).top() < edge)
            ++moved;
        // If no such card exists, the list fits its viewport and the move would prove nothing.
        QVERIFY2(moved + columns < categories.size(), "the list is not taller than its viewport");
        const QString name = categories.at(moved).first;
        auto* fold = findNamed<IconButton>(*shown.section(name), "vaultCategoryFoldButton");
        fold->setFocus(Qt::TabFocusReason);

        QTest::keyClick(fold, Qt::Key_Down, Qt::AltModifier);
        ShownPage::settle();

        // The card moved one place within its column, which is columns places in the stored order.
        QCOMPARE(storedOrder(shown.fixture).indexOf(name), moved + columns);
        const CategorySection* section = shown.section(name);
        QVERIFY(section);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(findNamed<IconButton>(*section, "vaultCategoryFoldButton")));
        // The whole card lies inside the viewport, so the list scrolled it into view.
        QVERIFY2(section->isVisible() && list->viewport()->rect().contains(section->geometry()),
                 qPrintable(u"card at %1 in a viewport %2 high"_s.arg(section->y()).arg(edge)));
    }

    // Only a card's head moves with Alt and the arrows: on an entry's controls, which form no group
    // of arrows, every arrow leaves the focus where it is and the list where it stands, in either
    // direction of writing.
    void arrowsOnAnEntrysControlLeaveTheFocusAndTheListAlone_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // Six keys: Alt with Up and Down, which move a card's head, and the four plain arrows.
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Up, Qt::AltModifier},  {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Up, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier}};
        // Each key is tried on both controls in both directions of writing, 24 rows in all.
        for (const auto& [direction, language] :
             {std::pair{Qt::LeftToRight, "english"}, std::pair{Qt::RightToLeft, "arabic"}}) {
            for (const char* control : {"vaultEntryPassword", "vaultEntryCopyButton"}) {
                for (const auto& [key, modifiers] : keys) {
                    QTest::addRow("%s: %s, %s", language, control,
                                  qPrintable(QKeySequence(QKeyCombination(modifiers, key)).toString()))
                        << direction << QString::fromLatin1(control) << int(key) << modifiers;
                }
            }
        }
    }

    void arrowsOnAnEntrysControlLeaveTheFocusAndTheListAlone()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QGuiApplication::setLayoutDirection(direction);
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        QList<std::pair<QString, QStringList>> categories;
        for (char name = 'A'; name <= 'H'; ++name)
            categories.append({QString(QLatin1Char(name)), {u"Home"_s, u"Work"_s}});
        ShownPage shown([&categories] { return vaultText(categories); }, 700);
        QScrollBar* scroll = shown.page->list()->verticalScrollBar();
        // The list must be scrollable, or an unwanted scroll could not show.
        QVERIFY(scroll->maximum() > 0);
        // Starting halfway down leaves room to scroll either way.
        scroll->setValue(scroll->maximum() / 2);
        ShownPage::settle();
        QWidget* focused = nullptr;
        // Takes the first row whose control is wholly in view, so focusing it does not scroll the
        // list.
        for (VaultEntryItem* row : shown.page->list()->findChildren<VaultEntryItem*>()) {
            auto* candidate = row->findChild<QWidget*>(control);
            if (candidate && wholeInView(candidate)) {
                focused = candidate;
                break;
            }
        }
        QVERIFY2(focused, "no entry's control in view");
        focused->setFocus(Qt::TabFocusReason);
        ShownPage::settle();
        // The scroll position after focusing, which the key presses must leave unchanged.
        const int scrolledTo = scroll->value();

        for (int press = 0; press < 3; ++press) {
            // Each press goes to whatever holds the focus now; if an earlier press moved it, the
            // final check catches that.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
            ShownPage::settle();
        }

        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(scroll->value(), scrolledTo);
        QVERIFY(wholeInView(focused));
    }

    void noKeyMoveDuringASearch()
    {
        ShownPage shown([] { return vaultText({{u"A"_s, {u"x"_s}}, {u"B"_s, {u"x"_s}}}); }, 700);
        shown.search(QStringLiteral("x"));
        auto* fold = findNamed<IconButton>(*shown.section(u"B"_s), "vaultCategoryFoldButton");
        // During a search the fold button offers no key move in its description.
        QVERIFY(fold->accessibleDescription().isEmpty());
        fold->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fold, Qt::Key_Up, Qt::AltModifier);
        ShownPage::settle();
        // Alt+Up on B does nothing during a search.
        QCOMPARE(storedOrder(shown.fixture), (QStringList{u"A"_s, u"B"_s}));
    }

    void noDragDuringASearch()
    {
        ShownPage shown([] { return vaultText({{u"A"_s, {u"x"_s}}, {u"B"_s, {u"x"_s}}}); }, 1200);
        shown.search(QStringLiteral("x"));
        const QRect target = shown.page->list()->cardRect(0);
        // B dragged onto the first card's top-left corner during a search.
        shown.drag(QStringLiteral("B"), target.topLeft());
        QCOMPARE(storedOrder(shown.fixture), (QStringList{u"A"_s, u"B"_s}));
    }

    void foldingHidesTheRowsAndKeepsTheCount()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}}); });
        CategorySection* section = shown.section(u"Mail"_s);
        findNamed<IconButton>(*section, "vaultCategoryFoldButton")->click();
        ShownPage::settle();
        // Folded, the card has no row widgets left, so it reads with no titles.
        QCOMPARE(shown.shownCards(), QStringList{u"Mail: "_s});
        QVERIFY(!findNamed<QWidget>(*section, "vaultAddEntryButton")->isVisible());
        // The count still shows both entries while they are hidden.
        QCOMPARE(findNamed<QLabel>(*section, "vaultCategoryCount")->text(), QStringLiteral("2"));
    }

    // The fold chevron takes no focus, so its click leaves the editor of a row of that card open as
    // the row leaves the list; the page's deletion takes every row. What the editor holds is stored
    // first, with the entry's new time. A password typed over a stored one is asked about and
    // stored on the yes; after the page's deletion the next vault tab asks.
    void aRowThatLeavesTheListStoresWhatWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("way");
        // Three ways the row leaves, across four kinds of field, give twelve rows.
        for (const QString& way : {u"fold"_s, u"fold then unfold"_s, u"the page deleted"_s}) {
            QTest::addRow("title, %s", qPrintable(way)) << u"title"_s << QString() << way;
            QTest::addRow("description, %s", qPrintable(way)) << u"description"_s << QString() << way;
            QTest::addRow("a first password, %s", qPrintable(way)) << u"password"_s << QString() << way;
            QTest::addRow("a replacing password, %s", qPrintable(way)) << u"password"_s << u"old"_s << way;
        }
    }

    void aRowThatLeavesTheListStoresWhatWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, storedPassword);
        QFETCH(QString, way);
        ShownPage shown([&] {
            // Shop gives the vault a second category beside Mail.
            return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Shop"_s, {u"Cart"_s}}},
                             storedPassword.isEmpty() ? QString() : EncryptionService::encryptPassword(storedPassword));
        });
        // The uid is kept to check that the row's widget is gone after the fold.
        const quint64 uid = shown.page->state().category(u"Mail"_s)->entries.at(0).uid();
        const QByteArray display = (u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1)).toLatin1();
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        Q_EMIT findNamed<TapToEditText>(*row, display.constData())->activated();
        ShownPage::settle();
        QWidget* editor = findNamed<QWidget>(*row, display + "Editor");
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, u"Typed"_s);

        // A real mouse click, so the chevron's refusal of the focus is part of what is tested.
        const auto clickFold = [&shown] {
            QTest::mouseClick(findNamed<IconButton>(*shown.section(u"Mail"_s), "vaultCategoryFoldButton"),
                              Qt::LeftButton);
            ShownPage::settle();
        };
        if (way == u"the page deleted"_s) {
            // Destroying the page takes every row at once; the open editor's text must be stored
            // as it goes.
            shown.page.reset();
            ShownPage::settle();
        } else {
            clickFold();
            QVERIFY(!shown.page->list()->entryWidget(uid));
        }
        if (!storedPassword.isEmpty()) {
            // A replacing password is not stored until its yes; "old" is still there after the row
            // leaves.
            QCOMPARE(storedPasswordOf(shown.fixture), storedPassword);
            if (!shown.page)
                shown.openPage();
            auto* question = shown.page->findChild<ConfirmDialog*>();
            QVERIFY(question);
            findNamed<QPushButton>(*question, "confirmDialogConfirm")->click();
            ShownPage::settle();
        }
        if (way == u"fold then unfold"_s) {
            clickFold();
            if (field != u"password"_s)
                QCOMPARE(findNamed<TapToEditText>(*shown.row(u"Mail"_s, 0), display.constData())->text(), u"Typed"_s);
        }

        VaultRepository::instance().finishWrites();
        const auto stored = nlohmann::ordered_json::parse(
            shown.fixture.platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
        const nlohmann::ordered_json& home = stored["Mail"][0];
        // The typed text is what was stored, whichever field it went to.
        QCOMPARE(field == u"password"_s ? storedPasswordOf(shown.fixture)
                                        : QString::fromStdString(home[field.toStdString()].get<std::string>()),
                 u"Typed"_s);
        // The entry's time moved on from the fixed time every entry starts with.
        QVERIFY2(home["updatedTime"].get<std::string>() != "2026-01-01T10:00:00.000", "the entry kept its old time");
    }

    // A description ended by Tab is stored as a step of its row's session, whose end gives the
    // entry its new time; the title's editor opens on the next turn. In a large vault that turn
    // comes late: a click elsewhere and a scroll that come before it take the row out of the list,
    // the step's write still on its way. The end is told all the same: the entry stands first in
    // its category, with the time of the change.
    void aDescriptionEndedByTabGetsItsTimeThoughItsRowScrollsAway()
    {
        ShownPage shown([] {
            QStringList titles;
            // Thirty entries make the list long enough for a scroll to take the edited row out of
            // it.
            for (int entry = 0; entry < 30; ++entry)
                titles.append(u"entry %1"_s.arg(entry));
            return vaultText({{u"Mail"_s, titles}});
        });
        // The second entry, so that its new time moving it ahead of the first shows in the stored
        // order.
        const quint64 uid = shown.page->state().category(u"Mail"_s)->entries.at(1).uid();
        VaultEntryItem* row = shown.row(u"Mail"_s, 1);
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryDescription")->activated();
        ShownPage::settle();
        auto* editor = findNamed<QPlainTextEdit>(*row, "vaultEntryDescriptionEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, u"Typed"_s);

        // Tab stores the description as one step of the row's editing; the title's editor is due
        // on the next turn.
        QVERIFY(typeKey(editor, {Qt::Key_Tab}));
        QTest::mouseClick(findNamed<QLineEdit>(*shown.page, "vaultSearchField"), Qt::LeftButton);
        QScrollBar* bar = shown.page->list()->verticalScrollBar();
        // The click and the scroll to the bottom come before any settle, so the row leaves the
        // list before that next turn.
        bar->setValue(bar->maximum());
        ShownPage::settle();

        QVERIFY(!shown.page->list()->entryWidget(uid));
        VaultRepository::instance().finishWrites();
        const auto stored = nlohmann::ordered_json::parse(
            shown.fixture.platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
        const nlohmann::ordered_json& first = stored["Mail"][0];
        // "entry 1" now stands before "entry 0": with the newest time it is first of its category,
        // newest first.
        QCOMPARE(QString::fromStdString(first["title"].get<std::string>()), u"entry 1"_s);
        QCOMPARE(QString::fromStdString(first["description"].get<std::string>()), u"Typed"_s);
        QVERIFY2(first["updatedTime"].get<std::string>() != "2026-01-01T10:00:00.000", "the entry kept its old time");
    }

    // Another program stores the vault, an entry added to Shop, while Home's title is being typed
    // here. This tab reads that vault at its next change (Add Entry, a dragged card) or at the
    // commit of the app's end: Home is still the entry it was, so the typed title is stored on it
    // beside the other program's entry. Where the other program removed Home, the user is told
    // that what was typed could not be saved.
    void aVaultReadAnewKeepsTheEntryBeingTyped_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("homeRemoved");
        // Mail's titles afterwards, and the message shown.
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("message");
        // The typed title is stored on Home, beside the other program's Bag in Shop, and no
        // message is shown.
        QTest::newRow("Add Entry") << u"Add Entry"_s << false << QStringList{u"Typed"_s} << QString();
        QTest::newRow("a dragged card") << u"a dragged card"_s << false << QStringList{u"Typed"_s} << QString();
        QTest::newRow("the app's end") << u"the app's end"_s << false << QStringList{u"Typed"_s} << QString();
        // If the other program removed Home, nothing is stored on Mail and the user is told that
        // the changes could not be saved.
        QTest::newRow("Home removed, Add Entry")
            << u"Add Entry"_s << true << QStringList{} << u"Your changes could not be saved."_s;
    }

    void aVaultReadAnewKeepsTheEntryBeingTyped()
    {
        QFETCH(QString, way);
        QFETCH(bool, homeRemoved);
        QFETCH(QStringList, titles);
        QFETCH(QString, message);
        // The temporary directory and its database file are removed when the test ends.
        QTemporaryDir directory;
        const QString file = directory.filePath(u"quillbox.sqlite3"_s);
        ShownPage shown(file, [] {
            return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Shop"_s, {u"Cart"_s}}, {u"Misc"_s, {}}});
        });
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryTitle")->activated();
        ShownPage::settle();
        auto* editor = findNamed<QLineEdit>(*row, "vaultEntryTitleEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, u"Typed"_s);

        // A second connection to the same file stands in for another program writing while the
        // page is open.
        SqliteKeyValueStore otherProgram(file);
        otherProgram.setString(u"vault_categories"_s,
                               vaultText({{u"Mail"_s, homeRemoved ? QStringList{} : QStringList{u"Home"_s}},
                                          {u"Shop"_s, {u"Bag"_s, u"Cart"_s}},
                                          {u"Misc"_s, {}}}));
        if (way == u"Add Entry"_s) {
            // Adding an entry makes the page read the store anew before it changes it.
            QTest::mouseClick(findNamed<QPushButton>(*shown.section(u"Shop"_s), "vaultAddEntryButton"), Qt::LeftButton);
        } else if (way == u"a dragged card"_s) {
            // Misc, under Mail in the first column, goes above it.
            const QRect target = shown.page->list()->cardRect(0);
            shown.drag(u"Misc"_s, QPoint(target.center().x(), target.top() + 4));
        }
        ShownPage::settle();
        // The commit that the app's end makes; in the other rows the edit has already been stored
        // by then.
        OpenEdits::instance().commitAll();
        ShownPage::settle();

        // Read through the other connection, so it shows what is in the file rather than any copy
        // in the page.
        const auto stored = nlohmann::ordered_json::parse(otherProgram.string(u"vault_categories"_s)->toStdString());
        QStringList mail;
        for (const auto& entry : stored["Mail"])
            mail.append(QString::fromStdString(entry["title"].get<std::string>()));
        QCOMPARE(mail, titles);
        QStringList shop;
        for (const auto& entry : stored["Shop"])
            shop.append(QString::fromStdString(entry["title"].get<std::string>()));
        // The other program's entry must survive the page's write; on failure, Shop's titles are
        // shown.
        QVERIFY2(shop.contains(u"Bag"_s), qPrintable(shop.join(u", "_s)));
        SnackBarHost* messages = SnackBarHost::forWindow(shown.page.get());
        QCOMPARE(messages->isShowing() ? messages->currentText() : QString(), message);
    }

    // Scripts such as Arabic bring a taller fallback font; the count keeps half-round ends.
    void theCountIsAPillAtAnyFontHeight_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("12 px") << 12;
        QTest::newRow("18 px") << 18;
        QTest::newRow("24 px") << 24;
    }

    void theCountIsAPillAtAnyFontHeight()
    {
        QFETCH(int, pixelSize);
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}}); });
        auto* count = findNamed<QWidget>(*shown.section(u"Mail"_s), "vaultCategoryCount");
        // A larger pixel size stands in for the taller fallback font of some scripts.
        QFont font = count->font();
        font.setPixelSize(pixelSize);
        count->setFont(font);
        ShownPage::settle();

        // Through its parent: a widget grabbed alone is filled edge to edge with its own background.
        QWidget* header = count->parentWidget();
        // Only the count's rectangle is grabbed from its parent, so the header's colour shows
        // around the pill's rounded ends.
        const QImage image = header->grab(count->geometry()).toImage();
        // Pixels within 8 of the surface-variant colour count as the pill's fill.
        const Ink::Picks fill = Ink::near(AppColors::surfaceVariant().rgb(), 8);
        // A pill of height h has ends that are half circles of radius h/2.
        const double radius = image.height() / 2.0;
        QVERIFY2(image.width() >= image.height(), "the pill is at least as wide as it is tall");
        for (int y : {1, 2, 3, image.height() / 2, image.height() - 3}) {
            const QRect row = Ink::bounds(image, QRect(0, y, image.width(), 1), fill);
            // Where a half circle of the pill's height meets this row.
            const double rise = radius - (y + 0.5);
            // Where the half circle meets this row, r minus sqrt(r² minus rise²); for a height of
            // 20 (r=10) at row 1, rise is 8.5, sqrt(27.75) is 5.27 and the inset is 4.73. The max
            // guards against a negative root.
            const double inset = radius - std::sqrt(std::max(0.0, radius * radius - rise * rise));
            const QString where = QStringLiteral("row %1 of %2: fill from %3 to %4, the half circle from %5")
                                      .arg(y)
                                      .arg(image.height())
                                      .arg(row.left())
                                      .arg(row.right())
                                      .arg(inset, 0, 'f', 1);
            // The fill must start and end within 1.5 pixels of the half circle on each side.
            QVERIFY2(std::abs(row.left() - inset) <= 1.5, qPrintable(where));
            QVERIFY2(std::abs(image.width() - 1 - row.right() - inset) <= 1.5, qPrintable(where));
        }
    }

    void aNewEntryStartsTitleEditingOnce()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {}}}); });
        findNamed<QPushButton>(*shown.section(u"Mail"_s), "vaultAddEntryButton")->click();
        ShownPage::settle();
        // The new entry stands first in Mail, newest first, with its title editor open.
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        auto* editor = findNamed<QLineEdit>(*row, "vaultEntryTitleEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        // The editor opens with its placeholder title "New Entry" selected, ready to be typed
        // over.
        QCOMPARE(editor->selectedText(), QStringLiteral("New Entry"));
        // Return commits the placeholder title.
        QVERIFY(typeKey(editor, {Qt::Key_Return}));
        ShownPage::settle();
        // A reload must not open the title editor a second time.
        shown.page->list()->reload();
        ShownPage::settle();
        QVERIFY(!editor->isVisible());
        // A second new entry of the same title is refused.
        findNamed<QPushButton>(*shown.section(u"Mail"_s), "vaultAddEntryButton")->click();
        ShownPage::settle();
        // A second entry with the same placeholder title is refused, leaving Mail with two
        // entries.
        QCOMPARE(shown.page->state().category(u"Mail"_s)->entries.size(), 2);
    }

    // A second instance on the same store renames the category of the title being typed here. This
    // vault reads that write anew with the commit, which names every entry afresh: the title typed
    // cannot be stored, the user is told so, and the keyboard does not pass to a control (another
    // category's name) that the next keys would change.
    void anEditOverrunByAnotherWriterIsToldAndTheKeysChangeNothing_data()
    {
        QTest::addColumn<int>("leavingKey");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }

    void anEditOverrunByAnotherWriterIsToldAndTheKeysChangeNothing()
    {
        QFETCH(int, leavingKey);
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}}); });
        VaultEntryItem* row = shown.row(u"Mail"_s, 0);
        Q_EMIT findNamed<TapToEditText>(*row, "vaultEntryTitle")->activated();
        ShownPage::settle();
        auto* editor = findNamed<QLineEdit>(*row, "vaultEntryTitleEditor");
        QCOMPARE(QApplication::focusWidget(), editor);
        editor->setText(u"Typed"_s);
        // Another writer stores the vault with Mail renamed to Post; the page has not yet read it.
        const QString written = vaultText({{u"Post"_s, {u"Home"_s}}, {u"Bank"_s, {u"Main"_s}}});
        shown.fixture.platform.keyValueStore().setString(u"vault_categories"_s, written);

        // The leaving key commits the typed title; the commit reads the store anew and finds no
        // Mail/Home entry to store it on.
        QVERIFY(typeKey(editor, {Qt::Key(leavingKey)}));
        ShownPage::settle();
        QCOMPARE(SnackBarHost::forWindow(shown.page.get())->currentText(), u"Your changes could not be saved."_s);
        // Nothing is written: the store holds exactly the other writer's text.
        QCOMPARE(shown.fixture.platform.keyValueStore().string(u"vault_categories"_s), std::optional(written));

        // The focus must rest outside every card and row, so the keys below cannot reach a
        // category name or an entry.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        for (auto* section : shown.page->findChildren<CategorySection*>())
            QVERIFY2(!section->isAncestorOf(focused), qPrintable(focused->objectName()));
        for (auto* entry : shown.page->findChildren<VaultEntryItem*>())
            QVERIFY2(!entry->isAncestorOf(focused), qPrintable(focused->objectName()));
        // The keys that would open a name's editor, type a name and store it.
        QTest::keyClick(focused, Qt::Key_Return);
        ShownPage::settle();
        QTest::keyClicks(QApplication::focusWidget(), u"Renamed"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ShownPage::settle();
        // The store is unchanged after those keys as well.
        QCOMPARE(shown.fixture.platform.keyValueStore().string(u"vault_categories"_s), std::optional(written));
    }

    void theMoveButtonNeedsASecondCategory()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}}); });
        // With only one category there is nowhere to move to, so the button is hidden.
        QVERIFY(findNamed<QWidget>(*shown.row(u"Mail"_s, 0), "vaultEntryMoveButton")->isHidden());
    }

    void theMovePickerWorksByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("target");
        // The picker lists the other categories, Work then Bank; Return or Space on the first row
        // chooses Work.
        QTest::newRow("return on the first") << QList<int>{Qt::Key_Return} << u"Work"_s;
        QTest::newRow("space on the first") << QList<int>{Qt::Key_Space} << u"Work"_s;
        // Down moves to Bank, and Enter chooses it as Return would.
        QTest::newRow("down, enter") << QList<int>{Qt::Key_Down, Qt::Key_Enter} << u"Bank"_s;
    }

    void theMovePickerWorksByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, target);
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Work"_s, {}}, {u"Bank"_s, {}}}); });
        findNamed<QAbstractButton>(*shown.row(u"Mail"_s, 0), "vaultEntryMoveButton")->click();
        // The picker's search takes the focus as soon as the click returns.
        QCOMPARE(QApplication::focusWidget()->objectName(), u"vaultMoveEntrySearch"_s);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* list = qobject_cast<QListWidget*>(QApplication::focusWidget());
        QVERIFY2(list, "Tab does not lead from the search to the categories");
        for (const int key : keys) {
            // Before each key, the current row must be shown as selected.
            QVERIFY2(list->currentItem() && list->currentItem()->isSelected(), "the focused category is not marked");
            QTest::keyClick(list, Qt::Key(key));
        }
        ShownPage::settle();

        // The entry is now in the chosen category and Mail is empty.
        QCOMPARE(shown.page->state().category(target)->entries.size(), 1);
        QVERIFY(shown.page->state().category(u"Mail"_s)->entries.isEmpty());
    }

    // From the search field of either picker, typing narrows the list, Down moves into it and on
    // through it with the current row marked, and Return chooses the current row, from the field
    // as from the list. Escape first empties a search that holds text.
    void thePickersAreChosenFromTheirSearchByKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen");
        // The chosen column indexes names: 0 is Work and 1 is Bank.
        QTest::newRow("return in the field") << QString() << QList<int>{Qt::Key_Return} << 0;
        QTest::newRow("down, return") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Return} << 0;
        QTest::newRow("down, down, enter") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 1;
        // "ba" narrows the list to Bank, so Return in the field chooses it.
        QTest::newRow("narrowed, return in the field") << u"ba"_s << QList<int>{Qt::Key_Return} << 1;
        // Escape empties the typed text first, so both rows are back and two Downs end on Bank.
        QTest::newRow("escape empties, down, down, return")
            << u"ba"_s << QList<int>{Qt::Key_Escape, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 1;
    }

    void thePickersAreChosenFromTheirSearchByKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        const QStringList names{u"Work"_s, u"Bank"_s};
        // The same keys are tried on the move picker and on the account picker, each on a fresh
        // page.
        for (const bool move : {true, false}) {
            const QString which = move ? u"move picker"_s : u"attach picker"_s;
            ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Work"_s, {}}, {u"Bank"_s, {}}}); });
            std::optional<QString> picked;
            bool answered = false;
            if (move) {
                findNamed<QAbstractButton>(*shown.row(u"Mail"_s, 0), "vaultEntryMoveButton")->click();
            } else {
                // Accounts whose id and label are the category names, so the chosen id can be
                // compared with names.
                QList<TotpItem> accounts;
                for (const QString& name : names) {
                    TotpItem account;
                    account.id = name;
                    account.label = name;
                    accounts.append(account);
                }
                // The callback records the chosen id and that an answer came.
                TotpLinkSheets::pickAccount(shown.page.get(), accounts, [&](std::optional<QString> id) {
                    picked = id;
                    answered = true;
                });
            }
            ShownPage::settle();
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY2(field, qPrintable(which));
            // The two pickers' lists have different object names.
            auto* list = shown.page->findChild<QListWidget*>(move ? u"vaultMoveEntryList"_s : u"vaultTotpPickerList"_s);
            // Each list must carry an accessible name.
            QVERIFY2(!QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).isEmpty(),
                     qPrintable(which));
            QTest::keyClicks(field, typed);
            for (const int key : keys) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus, Qt::Key(key));
                // After each Down the focus must be on the list with its current row shown as
                // selected.
                if (key == Qt::Key_Down) {
                    QVERIFY2(QApplication::focusWidget() == list,
                             qPrintable(which + u": Down does not reach the list"_s));
                    QVERIFY2(list->currentItem() && list->currentItem()->isSelected(),
                             qPrintable(which + u": the current row is not marked"_s));
                }
            }
            ShownPage::settle();
            if (move) {
                QCOMPARE(shown.page->state().category(names.at(chosen))->entries.size(), 1);
                QVERIFY(shown.page->state().category(u"Mail"_s)->entries.isEmpty());
            } else {
                // The answer may come later than the keys, so QTRY waits for it.
                QTRY_VERIFY2(answered, qPrintable(which + u": nothing chosen"_s));
                QCOMPARE(picked, std::optional<QString>(names.at(chosen)));
            }
        }
    }

    // The vault's own search empties on Escape, and stays where it is.
    void escapeEmptiesTheVaultSearch()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s}}, {u"Work"_s, {u"Wiki"_s}}}); });
        auto* field = findNamed<QLineEdit>(*shown.page, "vaultSearchField");
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, u"wiki"_s);
        ShownPage::settle();
        QCOMPARE(shown.shownCards(), QStringList{u"Work: Wiki"_s});
        // Escape in the vault's own search empties it and leaves the focus in the field.
        QTest::keyClick(field, Qt::Key_Escape);
        ShownPage::settle();
        QCOMPARE(field->text(), QString());
        QCOMPARE(shown.shownCards().size(), 2);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void onlyRowsNearTheViewportHaveWidgetsExceptOnesWithLiveState()
    {
        ShownPage shown([] {
            QList<std::pair<QString, QStringList>> categories;
            // Forty categories of twenty-five entries, 1,000 rows, each with the sealed password.
            for (int c = 0; c < 40; ++c) {
                QStringList titles;
                for (int e = 0; e < 25; ++e)
                    titles.append(u"entry %1"_s.arg(e));
                categories.append({u"category %1"_s.arg(c), titles});
            }
            return vaultText(categories, EncryptionService::encryptPassword(kPassword));
        });
        VaultListView* list = shown.page->list();
        // Fewer than 40 widgets are live, far fewer than the rows.
        QVERIFY(list->liveWidgetCount() < 40);
        VaultEntryItem* first = shown.row(u"category 0"_s, 0);
        // Revealing the first row's password gives it live state to keep.
        findNamed<IconButton>(*first, "vaultEntryRevealButton")->click();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        ShownPage::settle();
        QVERIFY(list->liveWidgetCount() < 40);
        // The last row of the last category has a widget once it is in view.
        QVERIFY(shown.row(u"category 39"_s, 24));
        // The revealed row keeps its widget out of view; a hidden one is given back.
        QCOMPARE(shown.row(u"category 0"_s, 0), first);
        QVERIFY(!shown.row(u"category 0"_s, 1));
        findNamed<IconButton>(*first, "vaultEntryRevealButton")->click();
        // One below the maximum is a new value, so the bar reports a change; setting the value it
        // already holds would report none.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() - 1);
        ShownPage::settle();
        // Hidden again, the first row's widget is given back.
        QVERIFY(!shown.row(u"category 0"_s, 0));
        // No widget text holds the plaintext any more.
        QCOMPARE(shown.texts().filter(kPassword), QStringList{});
    }

    void nothingDecryptedRemainsWhenThePageIsCovered_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::newRow("the app locks") << true;
        QTest::newRow("the page is hidden") << false;
    }

    void nothingDecryptedRemainsWhenThePageIsCovered()
    {
        QFETCH(bool, lock);
        ShownPage shown([] {
            return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}}, EncryptionService::encryptPassword(kPassword));
        });
        // One row's password is revealed and another row's password editor is opened, so two
        // decrypted copies are on screen.
        findNamed<IconButton>(*shown.row(u"Mail"_s, 0), "vaultEntryRevealButton")->click();
        Q_EMIT findNamed<TapToEditText>(*shown.row(u"Mail"_s, 1), "vaultEntryPassword")->activated();
        ShownPage::settle();
        // Both the revealed mask and the editor hold the plaintext.
        QCOMPARE(shown.texts().count(kPassword), 2);
        if (lock)
            LockService::lockApp();
        else
            shown.page->hide();
        ShownPage::settle();
        QCOMPARE(shown.texts().filter(kPassword), QStringList{});
        // The revealed row has dropped its live state as well.
        QVERIFY(!shown.row(u"Mail"_s, 0)->hasLiveState());
    }

    void theHeaderOffersLoginOrLogoutInTheAccountEditions_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("accountButton");
        // The single edition shows no account button, whether logged in or not.
        QTest::newRow("single edition, logged out") << "single" << false << QString();
        QTest::newRow("single edition, logged in") << "single" << true << QString();
        // An edition with accounts offers Login when logged out and Logout when logged in.
        QTest::newRow("account edition, logged out") << "full" << false << "Login";
        QTest::newRow("account edition, logged in") << "full" << true << "Logout";
    }

    void theHeaderOffersLoginOrLogoutInTheAccountEditions()
    {
        QFETCH(QString, feature);
        QFETCH(bool, loggedIn);
        QFETCH(QString, accountButton);
        useEdition(feature);
        // The guard puts the single edition back even when a check fails.
        const auto singleAgain = qScopeGuard([] { useEdition(u"single"_s); });
        ShownPage shown(
            [loggedIn] {
                if (loggedIn)
                    Account::save(Account{.userId = u"u-1"_s,
                                          .email = u"jane@example.com"_s,
                                          .accessToken = u"access"_s,
                                          .expiredAt = Platform::clock().now().toMSecsSinceEpoch() + 3600 * 1000});
                return vaultText({{u"Mail"_s, {u"Home"_s}}});
            },
            700);
        // Synced is added to the status only with a saved account.
        QCOMPARE(findNamed<QLabel>(*shown.page, "vaultHeaderStatus")->text(),
                 loggedIn ? u"Encrypted & Synced"_s : u"Encrypted"_s);
        // Logged in, the initial is taken from the account's email; logged out, it is a fixed
        // letter.
        QCOMPARE(findNamed<QLabel>(*shown.page, "vaultHeaderInitial")->text(), loggedIn ? u"J"_s : u"G"_s);
        auto* button = findNamed<AccountButton>(*findNamed<QWidget>(*shown.page, "vaultHeader"), "accountButton");
        // The button is shown exactly when the row names its tooltip.
        QCOMPARE(button->isVisible(), !accountButton.isEmpty());
        if (button->isVisible())
            QCOMPARE(button->toolTip(), accountButton);
    }

    void theListIsReadAsAListOfEntries()
    {
        ShownPage shown([] { return vaultText({{u"Mail"_s, {u"Home"_s, u"Work"_s}}}); });
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.page->list());
        // The list is read as a list named "Your Vault", and each row as a list item named by its
        // title.
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"Your Vault"_s);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(shown.row(u"Mail"_s, 1));
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), u"Work"_s);
    }

    void theLinkChoicesReadAsWritten_data()
    {
        QTest::addColumn<QString>("locale");
        // Thirteen locales, each with its own translation of the two link choices.
        for (const char* locale :
             {"ar", "de", "en", "es", "fr", "it", "ja", "ko", "nl", "pt", "zh", "zh_Hant_HK", "zh_Hant_TW"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    // "Create & link TOTP" and its translations hold an ampersand, which a button would take for
    // the mark of a shortcut.
    void theLinkChoicesReadAsWritten()
    {
        QFETCH(QString, locale);
        LockFixture fixture;
        // The holder loads that locale's translations, so the sheet's buttons are built in it.
        CatalogueHolder holder(locale);
        holder.resize(700, 800);
        holder.show();
        // The sheet is only opened; the choice callback does nothing.
        TotpLinkSheets::chooseLinkAction(&holder, [](std::optional<VaultEntryTotpLinks::Choice>) {});
        const auto texts = lookupAppLocalizations(*AppLocale::fromString(locale));
        for (const auto& [name, text] : {std::pair{"vaultTotpCreateChoice", texts->totpVaultCreateLink()},
                                         std::pair{"vaultTotpAttachChoice", texts->totpVaultAttach()}}) {
            auto* button = findNamed<QPushButton>(holder, name);
            // The accessible name must equal the translation as written, ampersand included.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), text);
            // No single ampersand in the button's text may mark a shortcut key.
            QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
        }
    }

    void aLinkedAccountOpensOnTheAuthenticatorTabOnWideWindows()
    {
        QString totpId;
        QList<int> navigatedTo;
        // Wide at 1200, with a callback that records each tab it is asked to go to.
        ShownPage shown([&totpId] { return linkedVault(totpId); }, 1200,
                        [&navigatedTo](int index) { navigatedTo << index; });
        findNamed<IconButton>(*shown.row(u"Mail"_s, 0), "vaultEntryManageTotpButton")->click();
        // The manage button goes to the authenticator tab once.
        QCOMPARE(navigatedTo, QList<int>{TabNavigation::kAuthenticator});
        // The request to focus the linked account is left pending for that tab to take.
        QTRY_VERIFY(TotpFocusRequest::isPending());
        // take() returns the id and consumes the request.
        QCOMPARE(TotpFocusRequest::take(), std::optional(totpId));
        // A linked entry opens its account directly, without the choice sheet.
        QVERIFY(!shown.page->findChild<QWidget*>(u"vaultTotpChoiceSheet"_s));
    }

    void aLinkedAccountOpensOnAPushedAuthenticatorPageOnNarrowWindows()
    {
        LockFixture fixture;
        QString totpId;
        // linkedVault has already stored the vault; storing the returned text again leaves it
        // unchanged.
        fixture.platform.keyValueStore().setString(u"vault_categories"_s, linkedVault(totpId));
        Navigator navigator;
        navigator.resize(700, 800);
        auto* page = new VaultPage([](int) {}, {});
        // The navigator is given the page on the heap and shows it first.
        navigator.push(page);
        navigator.show();
        ShownPage::settle();
        const quint64 uid = page->state().category(u"Mail"_s)->entries.at(0).uid();
        findNamed<IconButton>(*page->list()->entryWidget(uid), "vaultEntryManageTotpButton")->click();

        // At 700 wide the authenticator opens as a page pushed on top of the vault.
        auto* pushed = qobject_cast<TotpPage*>(navigator.currentPage());
        QVERIFY(pushed);
        QTRY_VERIFY(navigator.findChild<TotpViewSheet*>());
        // Its view sheet shows the linked account.
        QCOMPARE(navigator.findChild<TotpViewSheet*>()->item().id, totpId);
        navigator.pop();
        // Popping returns to the same vault page.
        QTRY_COMPARE(navigator.currentPage(), page);
        // The pushed page took the focus request, so none is left pending.
        QVERIFY(!TotpFocusRequest::isPending());
    }
};

} // namespace test_vault_page

// Expands to the program's main for this test class; the generated meta-object file included after
// it is needed because a Q_OBJECT class defined in a .cpp file has its private slots found as test
// functions only through that code.
QUILLBOX_TEST_MAIN(test_vault_page::TestVaultPage)
#include "test_vault_page.moc"
