/*
 * Tests VaultEntryItem, the editable row for one vault entry. A ShownRow window hosts the row, and
 * a script of steps drives its tap-to-edit fields through focus changes and typed keys. Edits
 * leave through the onUpdate action as VaultEntryChange values. ShownRow records each one as text
 * such as "title=Work finished=0" and answers it with its stored flag, so a test can refuse a
 * change. Other tests cover length limits and their snack-bar messages, the password mask, reveal
 * and copy with the clipboard's pending wipe, password generation, concealing and releasing the
 * row, and which action buttons appear. Flows that should leave nothing typed or decrypted behind
 * end by checking hasLiveState.
 */
#include "core/clipboard/clipboard_service.h"
#include "core/crypto/encryption_service.h"
#include "core/settings/settings_storage.h"
#include "core/settings/settings_vo.h"
#include "find_named.h"
#include "platform_fixture.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/vault_entry_item.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/icon_button.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace test_vault_entry_item {

using namespace Qt::StringLiterals;

namespace {

// The plain password that every row starts with, encrypted into the entry. Tests compare the
// revealed text, the editor and the clipboard against it.
const QString kPassword = QStringLiteral("hunter2-secret");

// A row in a window of its own beside a field that takes the focus away, recording what the row
// reports; each report is answered with `stored`.
struct ShownRow
{
    // The window is made active and the event loop is run, so focus and editor opening work before
    // the first step. The entry starts with the title Mail, the encrypted kPassword and an empty
    // description.
    explicit ShownRow(bool answer = true) : stored(answer)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(row);
        layout->addWidget(elsewhere);
        row->setActions({.onUpdate =
                             [this](const VaultEntryChange& change, const VaultEntryItem::Answer& answered) {
                                 calls.append(describe(change));
                                 // Reads this->stored at the time of each report instead of
                                 // capturing it, so a test can set it to false between steps of
                                 // one session.
                                 answered(this->stored);
                             },
                         .onDelete = [this] { calls.append(QStringLiteral("delete")); }});
        row->setEntry({QStringLiteral("Mail"), EncryptionService::encryptPassword(kPassword), QString()});
        window.resize(500, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }

    // A change with only a title gives "title=Work finished=0". A change with no fields gives
    // "bare finished=1", the report that ends a session with nothing left to store. arg renders
    // the flag as 0 or 1, as the expected strings show.
    static QString describe(const VaultEntryChange& change)
    {
        QStringList parts;
        if (change.title)
            parts << u"title="_s + *change.title;
        if (change.password)
            parts << u"password="_s + *change.password;
        if (change.description)
            parts << u"description="_s + *change.description;
        if (parts.isEmpty())
            parts << QStringLiteral("bare");
        parts << QStringLiteral("finished=%1").arg(change.editingFinished);
        return parts.join(u' ');
    }

    // Four passes of processEvents let work posted over several turns of the loop, such as an
    // editor opening on the next turn, finish before a step's effects are checked.
    static void settle()
    {
        for (int frame = 0; frame < 4; ++frame)
            QCoreApplication::processEvents();
    }

    // Finds a child of the window by object name. The tests build names such as vaultEntryTitle
    // from the field names.
    template <typename T> T* find(const char* name) const { return findNamed<T>(window, name); }
    QString shown(const char* name) const { return find<TapToEditText>(name)->text(); }
    // The text currently shown by the window's snack bar, where refusals and copy notices appear.
    QString snack() { return SnackBarHost::forWindow(&window)->currentText(); }

    // One step of a script: "title", "password" and "description" open that field's editor,
    // "=text" puts text into the focused editor, "Tab", "Backtab" and "Enter" are typed, "blur"
    // moves the focus out of the row.
    void run(const QString& step)
    {
        // The focus is read before the step acts, so text and keys go to the editor that is open
        // at that moment.
        QWidget* focused = QApplication::focusWidget();
        if (step == u"title"_s || step == u"password"_s || step == u"description"_s) {
            // "title" becomes vaultEntryTitle, and emitting that field's activated signal opens
            // its editor.
            const QString name = u"vaultEntry"_s + step.at(0).toUpper() + step.mid(1);
            Q_EMIT find<TapToEditText>(name.toLatin1().constData())->activated();
        } else if (step.startsWith(u'=')) {
            // Replaces the editor's contents instead of typing them, so no key events reach the
            // row. If no editor has focus, the step does nothing.
            if (auto* line = qobject_cast<QLineEdit*>(focused))
                line->setText(step.mid(1));
            else if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
                text->setPlainText(step.mid(1));
        } else if (step == u"Tab"_s) {
            typeKey(focused, {Qt::Key_Tab});
        } else if (step == u"Backtab"_s) {
            // Sent with Shift held, since Shift+Tab reaches widgets as Backtab with that modifier.
            typeKey(focused, {Qt::Key_Backtab, Qt::ShiftModifier});
        } else if (step == u"Enter"_s) {
            typeKey(focused, {Qt::Key_Return});
        } else if (step == u"blur"_s) {
            // Moves the focus to the line edit outside the row, which ends an open edit the way a
            // click elsewhere would.
            elsewhere->setFocus();
        }
        settle();
    }

    PlatformFixture platform;
    QWidget window;
    // Raw pointers: the constructor's layout reparents both widgets into window, whose destruction
    // deletes them. platform is declared before window, so it outlives every widget.
    VaultEntryItem* row = new VaultEntryItem;
    QLineEdit* elsewhere = new QLineEdit;
    // The answer given to each update report. aRefusedTitleShowsTheStoredOneAgain starts with
    // false, and aRefusedChangeAfterStoredStepsStillClosesTheSession changes it mid-session.
    bool stored;
    QStringList calls;
};

// The controls of a widget that were shown or hidden, by name, while this lives.
struct VisibilityChanges : QObject
{
    // Watches only the children that exist at construction, so widgets created later go
    // unrecorded.
    explicit VisibilityChanges(QWidget& widget)
    {
        for (QWidget* child : widget.findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // Records entries such as "shown vaultEntryMoveButton". It returns false so the event still
    // reaches the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            seen.append((event->type() == QEvent::Show ? u"shown "_s : u"hidden "_s) + watched->objectName());
        return false;
    }

    QStringList seen;
};

// Saves the default settings with only the privacy auto-clear flag changed. The copy test calls it
// after building the row, so the row must read the setting when the copy happens.
void storeAutoClear(bool autoClear)
{
    const SettingsVO defaults = SettingsVO::defaults();
    SettingsStorage::save(
        defaults.copyWith({.privacy = defaults.privacy().copyWith({.autoClearClipboard = autoClear})}));
}

} // namespace

class TestVaultEntryItem : public QObject
{
    Q_OBJECT

private slots:
    // Each script runs on a fresh row whose onUpdate accepts. A field whose value changes is
    // reported as it is left: finished=0 when Tab moves on, finished=1 when Enter or a loss of
    // focus ends the edit. When the last report came from a Tab step, a bare finished=1 follows to
    // end the session. Unchanged fields, blank titles and an unchanged password report nothing.
    void sessionReportsEachStoredChangeAndOneEnd_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("calls");

        // Three Tabs from the title pass through password and description and wrap back to the
        // title, so Enter ends on an unchanged field.
        QTest::newRow("unchanged Tab through every field and back makes no call")
            << QStringList{u"title"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Enter"_s} << QStringList{};
        QTest::newRow("changed title, Tab, Tab, Enter: the change, then a bare end")
            << QStringList{u"title"_s, u"=Work"_s, u"Tab"_s, u"Tab"_s, u"Enter"_s}
            << QStringList{u"title=Work finished=0"_s, u"bare finished=1"_s};
        // Shift+Tab leaves the field with finished=0 just as Tab does, and Enter then closes the
        // session with a bare report.
        QTest::newRow("Shift+Tab moves on like Tab") << QStringList{u"title"_s, u"=Work"_s, u"Backtab"_s, u"Enter"_s}
                                                     << QStringList{u"title=Work finished=0"_s, u"bare finished=1"_s};
        QTest::newRow("changed title and Enter")
            << QStringList{u"title"_s, u"=Work"_s, u"Enter"_s} << QStringList{u"title=Work finished=1"_s};
        QTest::newRow("changed title and a click elsewhere")
            << QStringList{u"title"_s, u"=Work"_s, u"blur"_s} << QStringList{u"title=Work finished=1"_s};
        QTest::newRow("title trimmed") << QStringList{u"title"_s, u"=  Work  "_s, u"Enter"_s}
                                       << QStringList{u"title=Work finished=1"_s};
        QTest::newRow("emptied title is no change") << QStringList{u"title"_s, u"=   "_s, u"Enter"_s} << QStringList{};
        QTest::newRow("the same password is no change")
            << QStringList{u"password"_s, u"="_s + kPassword, u"Enter"_s} << QStringList{};
        // Unlike a blanked title, a cleared password is reported, with an empty value.
        QTest::newRow("a cleared password is sent as empty")
            << QStringList{u"password"_s, u"="_s, u"Enter"_s} << QStringList{u"password= finished=1"_s};
        // Unlike a title, the password keeps its leading and trailing spaces. The double space
        // before finished is the trailing space plus the separator.
        QTest::newRow("a password is sent as typed")
            << QStringList{u"password"_s, u"= new one "_s, u"Tab"_s, u"Enter"_s}
            << QStringList{u"password= new one  finished=0"_s, u"bare finished=1"_s};
        QTest::newRow("description on Enter")
            << QStringList{u"description"_s, u"=notes"_s, u"Enter"_s} << QStringList{u"description=notes finished=1"_s};
        // The click on another field of the row starts a session of its own.
        QTest::newRow("changed title, Tab, a click on the description: the change, then a bare end")
            << QStringList{u"title"_s, u"=Work"_s, u"Tab"_s, u"description"_s, u"Enter"_s}
            << QStringList{u"title=Work finished=0"_s, u"bare finished=1"_s};
        // The last change is reported by Enter with finished=1 itself, so no bare end follows.
        QTest::newRow("every field changed on the way")
            << QStringList{u"title"_s, u"=Work"_s, u"Tab"_s, u"=pw"_s, u"Tab"_s, u"=notes"_s, u"Enter"_s}
            << QStringList{u"title=Work finished=0"_s, u"password=pw finished=0"_s, u"description=notes finished=1"_s};
    }

    void sessionReportsEachStoredChangeAndOneEnd()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, calls);
        ShownRow shown;
        for (const QString& step : script)
            shown.run(step);
        QCOMPARE(shown.calls, calls);
        // Once the script ends, the row must hold no live state.
        QVERIFY(!shown.row->hasLiveState());
    }

    void tabOnTheDescriptionOpensTheTitleOfTheSameRow()
    {
        // Tab from the description, the last field, wraps to the title of the same row and selects
        // its text.
        ShownRow shown;
        shown.run(QStringLiteral("description"));
        shown.run(QStringLiteral("Tab"));
        QCOMPARE(QApplication::focusWidget(), shown.find<QLineEdit>("vaultEntryTitleEditor"));
        QVERIFY(shown.find<QLineEdit>("vaultEntryTitleEditor")->hasSelectedText());
    }

    // Between a description stored by Tab and the title's editor, which opens on the next turn, no
    // editor is open: a commit then (a list letting the row go, a lock) still ends the session, so
    // that the entry gets its new time.
    void aCommitBetweenTheStepsOfASessionEndsIt()
    {
        ShownRow shown;
        shown.run(QStringLiteral("description"));
        shown.run(QStringLiteral("=notes"));
        // typeKey's result is checked so the Tab is known to have been handled. No settle runs
        // before commitOpenEdits, so the title editor has not opened yet.
        QVERIFY(typeKey(QApplication::focusWidget(), {Qt::Key_Tab}));
        shown.row->commitOpenEdits();
        ShownRow::settle();
        QCOMPARE(shown.calls, (QStringList{u"description=notes finished=0"_s, u"bare finished=1"_s}));
    }

    // Keys that come while the editor is still opening, each with one turn of the event loop after
    // it, as quick typing right after the click brings them: what was typed stays as typed.
    void keysTypedAsTheEditorOpensAreKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("title") << u"title"_s;
        QTest::newRow("description") << u"description"_s;
        QTest::newRow("password") << u"password"_s;
    }

    void keysTypedAsTheEditorOpensAreKept()
    {
        QFETCH(QString, field);
        ShownRow shown;
        const QString name = u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1);
        Q_EMIT shown.find<TapToEditText>(name.toLatin1().constData())->activated();
        // Only one processEvents runs here, so the first key can arrive while the editor is still
        // opening. Each key goes to whatever holds the focus at that moment.
        QCoreApplication::processEvents();
        for (const QChar key : u"Typed"_s) {
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            QCoreApplication::processEvents();
        }
        ShownRow::settle();
        QWidget* editor = shown.find<QWidget>((name + u"Editor"_s).toLatin1().constData());
        // The editor must hold the focus and contain exactly Typed, with no letter lost, doubled
        // or sent elsewhere.
        QCOMPARE(QApplication::focusWidget(), editor);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QCOMPARE(line->text(), u"Typed"_s);
        else
            QCOMPARE(qobject_cast<QPlainTextEdit*>(editor)->toPlainText(), u"Typed"_s);
    }

    void enterInTheDescriptionAddsNoLineBreak()
    {
        ShownRow shown;
        shown.run(QStringLiteral("description"));
        auto* editor = shown.find<QPlainTextEdit>("vaultEntryDescriptionEditor");
        // Return in the plain-text editor commits the edit instead of inserting a newline, so the
        // report carries "ab" and the shown text has no line break.
        QTest::keyClicks(editor, QStringLiteral("ab"));
        QVERIFY(typeKey(editor, {Qt::Key_Return}));
        ShownRow::settle();
        QCOMPARE(shown.calls, QStringList{u"description=ab finished=1"_s});
        QVERIFY(!shown.shown("vaultEntryDescription").contains(u'\n'));
    }

    void overLongValuesAreRefusedAndTheStoredOneRestored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownAfter");

        // 200 emoji are 200 characters to the eye but 400 UTF-16 code units.
        QTest::newRow("title") << u"title"_s << QString(256, u'x') << u"Title cannot exceed 255 characters"_s
                               << u"Mail"_s;
        // Lengths are counted in UTF-16 units, so 200 emoji (400 units) break the 255 limit.
        QTest::newRow("title of emoji") << u"title"_s << QString::fromUtf8("😀").repeated(200)
                                        << u"Title cannot exceed 255 characters"_s << u"Mail"_s;
        // After the refusal the password field shows the stored password in the clear instead of
        // the mask.
        QTest::newRow("password stays revealed")
            << u"password"_s << QString(129, u'x') << u"Password cannot exceed 128 characters"_s << kPassword;
        // With no stored description, the field falls back to its placeholder text after the
        // refusal.
        QTest::newRow("description of emoji")
            << u"description"_s << QString::fromUtf8("😀").repeated(200) << u"Description cannot exceed 256 characters"_s
            << u"Tap to add description"_s;
    }

    // A refusal reports nothing, names the limit in a snack, shows the stored value again, and
    // reopening the title starts from Mail rather than from the refused text.
    void overLongValuesAreRefusedAndTheStoredOneRestored()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shownAfter);
        ShownRow shown;
        shown.run(field);
        shown.run(u'=' + typed);
        shown.run(QStringLiteral("Enter"));
        QCOMPARE(shown.calls, QStringList{});
        QCOMPARE(shown.snack(), message);
        const QString name = u"vaultEntry"_s + field.at(0).toUpper() + field.mid(1);
        QCOMPARE(shown.shown(name.toLatin1().constData()), shownAfter);
        shown.run(field);
        if (field == u"title"_s)
            QCOMPARE(shown.find<QLineEdit>("vaultEntryTitleEditor")->text(), QStringLiteral("Mail"));
    }

    // A stored description beyond the limit (an import's) opens whole: the limit stops what is
    // typed into it, not what is taken out, and only a change is checked against it.
    void aStoredTextBeyondTheLimitOpensWholeAndOnlyShrinks()
    {
        ShownRow shown;
        const QString stored = QString(300, u'd');
        shown.row->setEntry({QStringLiteral("Mail"), EncryptionService::encryptPassword(kPassword), stored});
        shown.run(QStringLiteral("description"));
        auto* editor = shown.find<QPlainTextEdit>("vaultEntryDescriptionEditor");
        QCOMPARE(editor->toPlainText(), stored);
        editor->moveCursor(QTextCursor::End);
        // Typing at the end of the 300-character text is blocked. Backspace is allowed and leaves
        // 299 characters.
        QTest::keyClick(editor, Qt::Key_X);
        QCOMPARE(editor->toPlainText(), stored);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCOMPARE(editor->toPlainText(), QString(299, u'd'));
        // 299 is still over 256, so Enter refuses the shorter text too, and the stored 300
        // characters stay shown.
        shown.run(QStringLiteral("Enter"));
        QCOMPARE(shown.calls, QStringList{});
        QCOMPARE(shown.snack(), u"Description cannot exceed 256 characters"_s);
        QCOMPARE(shown.shown("vaultEntryDescription"), stored);
    }

    void aRefusedTitleShowsTheStoredOneAgain()
    {
        // With every answer false, the change is still reported once with finished=1. Both the
        // shown text and a reopened editor then go back to Mail.
        ShownRow shown(false);
        shown.run(QStringLiteral("title"));
        shown.run(QStringLiteral("=Taken"));
        shown.run(QStringLiteral("Enter"));
        QCOMPARE(shown.calls, QStringList{u"title=Taken finished=1"_s});
        QCOMPARE(shown.shown("vaultEntryTitle"), QStringLiteral("Mail"));
        shown.run(QStringLiteral("title"));
        QCOMPARE(shown.find<QLineEdit>("vaultEntryTitleEditor")->text(), QStringLiteral("Mail"));
    }

    void aRefusedChangeAfterStoredStepsStillClosesTheSession()
    {
        ShownRow shown;
        shown.run(QStringLiteral("title"));
        shown.run(QStringLiteral("=Work"));
        shown.run(QStringLiteral("Tab"));
        // The title was stored by Tab before this. The refused password reported on Enter does not
        // close the session, so a bare finished=1 still follows.
        shown.stored = false;
        shown.run(QStringLiteral("=pw"));
        shown.run(QStringLiteral("Enter"));
        QCOMPARE(shown.calls,
                 (QStringList{u"title=Work finished=0"_s, u"password=pw finished=1"_s, u"bare finished=1"_s}));
    }

    // The number of bullets follows setWide, not the password: 12 wide, 8 narrow, and still 8 with
    // no password at all. The other tests, at the default width, see 12.
    void theMaskHasTwelveBulletsWideAndEightNarrow()
    {
        ShownRow shown;
        shown.row->setWide(true);
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(12, QChar(0x2022)));
        shown.row->setWide(false);
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(8, QChar(0x2022)));
        shown.row->setEntry({QStringLiteral("Mail"), QString(), QString()});
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(8, QChar(0x2022)));
    }

    void copyTellsWhetherTheClipboardWillBeWiped_data()
    {
        QTest::addColumn<bool>("autoClear");
        QTest::addColumn<QString>("message");
        QTest::newRow("auto-clear on") << true << u"Password copied to clipboard, and will be cleared in 30s"_s;
        QTest::newRow("auto-clear off") << false << u"Password copied to clipboard"_s;
    }

    void copyTellsWhetherTheClipboardWillBeWiped()
    {
        QFETCH(bool, autoClear);
        QFETCH(QString, message);
        ShownRow shown;
        // The setting is stored after the row is built. The message and whether a wipe is pending
        // must follow it, and flushPendingWipe at the end leaves no wipe pending for the tests
        // that come after.
        storeAutoClear(autoClear);
        shown.find<IconButton>("vaultEntryCopyButton")->click();
        QCOMPARE(shown.platform.clipboard().text(), kPassword);
        QCOMPARE(shown.snack(), message);
        QCOMPARE(ClipboardService::hasPendingWipe(), autoClear);
        // Copying a hidden password keeps nothing decrypted.
        QVERIFY(!shown.row->hasLiveState());
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(12, QChar(0x2022)));
        ClipboardService::flushPendingWipe();
    }

    void revealThenCopyKeepsThePasswordShownUntilHidden()
    {
        ShownRow shown;
        auto* reveal = shown.find<IconButton>("vaultEntryRevealButton");
        // While the password is revealed, a copy leaves it shown. Only the second reveal click
        // masks it again and clears the row's live state.
        reveal->click();
        QCOMPARE(shown.shown("vaultEntryPassword"), kPassword);
        QCOMPARE(reveal->toolTip(), QStringLiteral("Hide password"));
        shown.find<IconButton>("vaultEntryCopyButton")->click();
        QCOMPARE(shown.platform.clipboard().text(), kPassword);
        QCOMPARE(shown.shown("vaultEntryPassword"), kPassword);
        reveal->click();
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(12, QChar(0x2022)));
        QVERIFY(!shown.row->hasLiveState());
        ClipboardService::flushPendingWipe();
    }

    void generateFillsTheOpenEditorWithoutSaving()
    {
        ShownRow shown;
        shown.run(QStringLiteral("password"));
        auto* editor = shown.find<QLineEdit>("vaultEntryPasswordEditor");
        auto* generate = shown.find<IconButton>("vaultEntryGenerateButton");
        // The generated password fills the open editor with 16 characters, all selected, and keeps
        // the focus there. Nothing is reported, because the session is still open.
        QTest::mouseClick(generate, Qt::LeftButton);
        ShownRow::settle();
        QCOMPARE(editor->text().size(), 16);
        QCOMPARE(editor->selectedText(), editor->text());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(shown.calls, QStringList{});
    }

    // The button stays out of the editors' Tab cycle; the key it names reaches it from the editor.
    void theGenerateKeyFillsThePasswordEditorAndTheButtonNamesIt()
    {
        ShownRow shown;
        shown.run(QStringLiteral("password"));
        auto* editor = shown.find<QLineEdit>("vaultEntryPasswordEditor");

        // Ctrl+G typed in the editor must give the same result as clicking the button.
        QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);

        QCOMPARE(editor->text().size(), 16);
        QCOMPARE(editor->selectedText(), editor->text());
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(shown.calls, QStringList{});
        auto* generate = shown.find<IconButton>("vaultEntryGenerateButton");
        QCOMPARE(generate->accessibleName(), QStringLiteral("Generate New Password"));
        QCOMPARE(generate->toolTip(), QStringLiteral("Generate New Password (Ctrl+G)"));
        QCOMPARE(generate->accessibleDescription(),
                 QStringLiteral("Press Ctrl+G in the password field to generate a new password."));
    }

    void concealingDropsTheRevealedPasswordAndTheOpenEditor()
    {
        ShownRow shown;
        shown.find<IconButton>("vaultEntryRevealButton")->click();
        QCOMPARE(shown.shown("vaultEntryPassword"), kPassword);
        // The first concealSecrets masks the revealed password. The second, made while the
        // password editor holds the decrypted text, empties that editor without reporting a
        // change.
        shown.row->concealSecrets();
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(12, QChar(0x2022)));
        shown.run(QStringLiteral("password"));
        QCOMPARE(shown.find<QLineEdit>("vaultEntryPasswordEditor")->text(), kPassword);
        shown.row->concealSecrets();
        QVERIFY(shown.find<QLineEdit>("vaultEntryPasswordEditor")->text().isEmpty());
        QVERIFY(!shown.row->hasLiveState());
        QCOMPARE(shown.calls, QStringList{});
    }

    void buttonsFollowTheLinkAndTheGivenActions()
    {
        ShownRow shown;
        // The move and TOTP buttons stay hidden until actions are given. The code button also
        // needs an entry whose fourth field is true, and that same field changes the management
        // tooltip from Attach TOTP to Open Authenticator.
        QVERIFY(shown.find<IconButton>("vaultEntryMoveButton")->isHidden());
        QVERIFY(shown.find<IconButton>("vaultEntryTotpCodeButton")->isHidden());
        QVERIFY(shown.find<IconButton>("vaultEntryManageTotpButton")->isHidden());
        shown.row->setActions(
            {.onUpdate = {}, .onDelete = {}, .onMove = [] {}, .onCopyTotpCode = [] {}, .onManageTotp = [] {}});
        auto* manage = shown.find<IconButton>("vaultEntryManageTotpButton");
        QVERIFY(!shown.find<IconButton>("vaultEntryMoveButton")->isHidden());
        QVERIFY(shown.find<IconButton>("vaultEntryTotpCodeButton")->isHidden());
        QCOMPARE(manage->toolTip(), QStringLiteral("Attach TOTP"));
        shown.row->setEntry({QStringLiteral("Mail"), QString(), QString(), true});
        QVERIFY(!shown.find<IconButton>("vaultEntryTotpCodeButton")->isHidden());
        QCOMPARE(manage->toolTip(), QStringLiteral("Open Authenticator"));
    }

    // The list binds a row leaving the view to one coming into it. Every control hidden at the
    // release and shown again at the binding costs that keystroke's frame a round trip to the X
    // server, where Qt asks for the pointer.
    void aRowBoundToAnotherEntryShowsNoControlAnew()
    {
        ShownRow shown;
        const VaultEntryItem::Actions actions{
            .onUpdate = {}, .onDelete = [] {}, .onMove = [] {}, .onCopyTotpCode = {}, .onManageTotp = [] {}};
        shown.row->setActions(actions);
        // The actions are set and settled before the filter is installed, so only show or hide
        // events caused by release and the rebinding are recorded.
        ShownRow::settle();
        VisibilityChanges changes(*shown.row);
        shown.row->release();
        shown.row->setActions(actions);
        shown.row->setEntry({QStringLiteral("Bank"), EncryptionService::encryptPassword(u"other"_s), u"notes"_s});
        // release, followed by the same actions and a new entry, must show or hide no child at
        // all, while the texts switch to Bank's.
        QCOMPARE(changes.seen, QStringList{});
        QCOMPARE(shown.shown("vaultEntryTitle"), QStringLiteral("Bank"));
        QCOMPARE(shown.shown("vaultEntryDescription"), QStringLiteral("notes"));
    }

    // What the old entry showed of its live state goes at the release itself: the row may be put
    // away rather than bound again.
    void aReleasedRowForgetsWhatWasTypedAndRevealed()
    {
        ShownRow shown;
        shown.find<IconButton>("vaultEntryRevealButton")->click();
        shown.run(QStringLiteral("title"));
        shown.run(QStringLiteral("=Half typed"));
        // Released with the title editor open on half-typed text and the password revealed.
        // Nothing is reported, the editor is hidden and emptied, the title text shows again, and
        // the mask returns.
        shown.row->release();
        ShownRow::settle();
        auto* editor = shown.find<QLineEdit>("vaultEntryTitleEditor");
        QVERIFY(editor->isHidden());
        QVERIFY(editor->text().isEmpty());
        QVERIFY(!shown.find<TapToEditText>("vaultEntryTitle")->isHidden());
        QCOMPARE(shown.shown("vaultEntryPassword"), QString(12, QChar(0x2022)));
        QVERIFY(!shown.row->hasLiveState());
        QCOMPARE(shown.calls, QStringList{});
    }
};

} // namespace test_vault_entry_item

// Provides main for this test class. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QUILLBOX_TEST_MAIN(test_vault_entry_item::TestVaultEntryItem)
#include "test_vault_entry_item.moc"
