/*
 * Exercises the quick password search panel against a vault stored as JSON in the fake platform's
 * key-value store. Passwords are encrypted under a test key, and some cases also store one
 * authenticator account. Each case opens a panel whose close callback counts calls in m_closed and
 * which shares m_queryText, so a query outlives the panel. Helpers read the panel's state by
 * object name: the field, the results list and the page its stacked body shows. Cases cover
 * matching, row texts, copying passwords and codes by key and by click, clipboard wiping, keyboard
 * order, unreadable data and tooltips in several languages.
 */
#include "catalogue_holder.h"
#include "core/clipboard/clipboard_service.h"
#include "core/crypto/encryption_service.h"
#include "core/totp/totp_document.h"
#include "core/totp/totp_item.h"
#include "find_named.h"
#include "log_capture.h"
#include "platform_fixture.h"
#include "screens/desktop/quick_password_search_panel.h"
#include "screens/desktop/quick_search_hit_delegate.h"
#include "screens/desktop/quick_search_hit_model.h"
#include "test_program.h"
#include "typed_key.h"
#include "ui/controls/button_keys.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace test_quick_password_search_panel {

namespace {

// The key under which storeVault and the unreadable-vault case write the vault JSON that the panel
// loads.
const QString kVaultKey = QStringLiteral("vault_categories");
// Links the Mail entry's totpId to the account that storeAccount saves; Bank points at an id that
// no stored account has.
const QString kAccountId = QStringLiteral("0f5c3a2e-7d41-4b8e-9a0c-2d6e8f1b3c57");

// Vault texts are built from members so that each case reads as the data it stores.
QString entryJson(const QString& title, const QString& password, const QString& description, const QString& totpId = {})
{
    // Values go in as they are, without JSON escaping, so callers pass no quotes or backslashes.
    // An empty totpId leaves that key out, so ("Wiki", c, "") gives
    // {"title":"Wiki","password":"c","description":""}.
    QString json = QStringLiteral("{\"title\":\"%1\",\"password\":\"%2\",\"description\":\"%3\"")
                       .arg(title, password, description);
    if (!totpId.isEmpty())
        json += QStringLiteral(",\"totpId\":\"%1\"").arg(totpId);
    return json + u'}';
}

} // namespace

class TestQuickPasswordSearchPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PlatformFixture> m_platform;
    std::unique_ptr<QuickPasswordSearchPanel> m_panel;
    // Passed to every panel by reference, and the panel writes the typed query into it; this is
    // how a reopened panel starts with the last search.
    QString m_queryText;
    // Counts runs of the panel's close callback; a copy that succeeds closes, while a failed one
    // leaves the count unchanged.
    int m_closed = 0;

    void storeVault()
    {
        // Work holds Mail (linked to an account), Wiki (no description) and an untitled entry with
        // an empty password. Personal holds mailbox, plus Bank, whose password is not cipher text
        // and whose account id is not stored.
        const QString vault =
            QStringLiteral("{\"Work\":[%1,%2,%3],\"Personal\":[%4,%5]}")
                .arg(entryJson(QStringLiteral("Mail"), EncryptionService::encryptPassword(QStringLiteral("m41l-pass")),
                               QStringLiteral("team inbox"), kAccountId),
                     entryJson(QStringLiteral("Wiki"), EncryptionService::encryptPassword(QStringLiteral("wiki-pass")),
                               QString()),
                     entryJson(QString(), QString(), QStringLiteral("door code")),
                     entryJson(QStringLiteral("mailbox"), EncryptionService::encryptPassword(QStringLiteral("home")),
                               QStringLiteral("family")),
                     entryJson(QStringLiteral("Bank"), QStringLiteral("not-a-cipher-text"), QString(),
                               QStringLiteral("gone-account")));
        m_platform->keyValueStore().setString(kVaultKey, vault);
    }

    void storeAccount()
    {
        TotpItem item;
        item.id = kAccountId;
        item.label = QStringLiteral("mail");
        // The secret is stored encrypted, like the passwords, in a one-item document under
        // vault_totp.
        item.encryptedSecret = EncryptionService::encryptPassword(QStringLiteral("JBFHX9CSUMMI2IFV"));
        m_platform->keyValueStore().setString(QStringLiteral("vault_totp"), TotpDocument::toText({item}));
    }

    void openPanel()
    {
        // The lambda counts closes; m_queryText seeds the field and keeps whatever is typed.
        m_panel = std::make_unique<QuickPasswordSearchPanel>([this] { ++m_closed; }, m_queryText);
        m_panel->resize(560, 520);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // One pass of the event loop lets the initial load and focus settle before the case
        // starts.
        QTest::qWait(0);
    }

    QLineEdit* field() { return findNamed<QLineEdit>(*m_panel, "quickSearchField"); }
    QListView* list() { return findNamed<QListView>(*m_panel, "quickSearchResults"); }
    // Returns whichever page of the stacked body is shown; cases compare its object name with the
    // hint, no-results or list page.
    QWidget* shownBody() { return m_panel->findChild<QStackedWidget*>()->currentWidget(); }

    // Setting the text is enough, because the results follow the change without an Enter.
    void search(const QString& query) { field()->setText(query); }

    QStringList titles()
    {
        QStringList shown;
        // While another page is shown, the list counts as empty even if its model still holds
        // rows.
        if (shownBody() != list())
            return shown;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            shown << list()->model()->index(row, 0).data().toString();
        return shown;
    }

    QString subtitle(int row)
    {
        return list()->model()->index(row, 0).data(QuickSearchHitModel::kSubtitleRole).toString();
    }

    void clickRow(int row, QuickSearchHitDelegate::Part part)
    {
        const auto* delegate = static_cast<QuickSearchHitDelegate*>(list()->itemDelegate());
        // The option is built as the view would build it for that row, including layout direction,
        // so the delegate's button rectangles match what is painted.
        QStyleOptionViewItem option;
        const QModelIndex index = list()->model()->index(row, 0);
        option.rect = list()->visualRect(index);
        option.direction = list()->layoutDirection();
        // The row body is hit 40 px right of and 10 px below the top-left corner, away from both
        // buttons; the button parts use the centres of their rectangles.
        QPoint point = option.rect.topLeft() + QPoint(40, 10);
        if (part == QuickSearchHitDelegate::Part::CopyButton)
            point = delegate->copyButtonRect(option).center();
        else if (part == QuickSearchHitDelegate::Part::CodeButton)
            point = delegate->codeButtonRect(option, index).center();
        // Checking the delegate's hit test first makes a geometry mismatch fail here rather than
        // as a wrong copy.
        QCOMPARE(delegate->partAt(option, index, point), part);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
    }

private slots:
    void init()
    {
        m_platform = std::make_unique<PlatformFixture>();
        // The vault key is set before storeVault encrypts the passwords.
        m_platform->useVaultKey('k');
        m_queryText.clear();
        m_closed = 0;
        storeVault();
    }

    void cleanup()
    {
        m_panel.reset();
        // A wipe armed by one case runs before the platform is destroyed, so it cannot reach the
        // next case's clipboard.
        ClipboardService::flushPendingWipe();
        m_platform.reset();
    }

    void searchFindsEntriesByCategoryTitleAndDescription_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("body");
        const QString results = QStringLiteral("quickSearchResults");
        // Only spaces counts as an empty query and keeps the hint; a lone quote counts as a query
        // but matches nothing.
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringList()
                                     << QStringLiteral("quickSearchEmptyHint");
        QTest::newRow("a lone quote") << QStringLiteral("\"") << QStringList()
                                      << QStringLiteral("quickSearchNoResults");
        QTest::newRow("nothing matches") << QStringLiteral("zebra") << QStringList()
                                         << QStringLiteral("quickSearchNoResults");
        // Each term may match a different field, with "mail" matching the title and "work" the
        // category, so mailbox in Personal drops out.
        QTest::newRow("terms across fields")
            << QStringLiteral("mail work") << QStringList{QStringLiteral("Mail")} << results;
        // Matching ignores case, so MAIL finds both Mail and mailbox.
        QTest::newRow("capitals") << QStringLiteral("MAIL")
                                  << QStringList{QStringLiteral("Mail"), QStringLiteral("mailbox")} << results;
        // The untitled entry matches by its description and is listed under the title "—".
        QTest::newRow("description") << QStringLiteral("door") << QStringList{QStringLiteral("—")} << results;
        // Quotes make the enclosed words match as one phrase.
        QTest::newRow("quoted phrase") << QStringLiteral("\"team inbox\"") << QStringList{QStringLiteral("Mail")}
                                       << results;
        // The stored password is cipher text: a piece of it says nothing about the entry.
        QTest::newRow("cipher text") << QStringLiteral("cipher") << QStringList()
                                     << QStringLiteral("quickSearchNoResults");
    }

    void searchFindsEntriesByCategoryTitleAndDescription()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        QFETCH(QString, body);
        openPanel();
        QCOMPARE(shownBody()->objectName(), QStringLiteral("quickSearchEmptyHint"));
        search(query);
        QCOMPARE(this->titles(), titles);
        QCOMPARE(shownBody()->objectName(), body);
        // The panel writes each typed query back into m_queryText.
        QCOMPARE(m_queryText, query);
    }

    void rowsShowCategoryAndDescription()
    {
        openPanel();
        search(QStringLiteral("work"));
        // Rows keep their stored order within a category. Subtitles join category and description
        // with " · ", or show only the category when the description is empty.
        QCOMPARE(titles(), (QStringList{QStringLiteral("Mail"), QStringLiteral("Wiki"), QStringLiteral("—")}));
        QCOMPARE(subtitle(0), QStringLiteral("Work · team inbox"));
        QCOMPARE(subtitle(1), QStringLiteral("Work"));
    }

    void enterCopiesTheFirstHitAndArmsTheWipe()
    {
        openPanel();
        // With no hits, Enter neither closes the panel nor touches the clipboard.
        search(QStringLiteral("zebra"));
        typeKey(field(), {Qt::Key_Return});
        QCOMPARE(m_closed, 0);
        QVERIFY(m_platform->clipboard().text().isEmpty());

        search(QStringLiteral("mail"));
        // Enter copies the first hit's decrypted password marked as secret, arms a wipe and closes
        // once; flushing the wipe then empties the clipboard.
        typeKey(field(), {Qt::Key_Return});
        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("m41l-pass"));
        QVERIFY(m_platform->clipboard().lastWasSecret());
        QVERIFY(ClipboardService::hasPendingWipe());
        QCOMPARE(m_closed, 1);
        ClipboardService::flushPendingWipe();
        QVERIFY(m_platform->clipboard().text().isEmpty());
    }

    // Tab leads from the field past its clear button to the named list; Escape closes the window
    // from anywhere, with the query left as it was.
    void theKeyboardReachesTheListAndEscapeCloses()
    {
        openPanel();
        QVERIFY(field()->hasFocus());
        search(QStringLiteral("mail"));
        QTest::keyClick(m_panel.get(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Clear search"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(list()->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(list())->text(QAccessible::Name),
                 QStringLiteral("Search results"));
        // Down moves from Mail to mailbox, so Return copies mailbox's password "home".
        QTest::keyClick(list(), Qt::Key_Down);
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("home"));
        QCOMPARE(m_closed, 1);

        // Escape closes a second time and leaves the query text in the field.
        field()->setFocus();
        QTest::keyClick(field(), Qt::Key_Escape);
        QCOMPARE(m_closed, 2);
        QCOMPARE(field()->text(), QStringLiteral("mail"));
    }

    void theClearButtonEmptiesTheSearchByKeys_data()
    {
        QTest::addColumn<Qt::Key>("press");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void theClearButtonEmptiesTheSearchByKeys()
    {
        QFETCH(Qt::Key, press);
        // Installed on the whole application before the panel opens. The case expects both Enter
        // and Space on the focused clear button to empty the field.
        ButtonKeys::installOn(*qApp);
        openPanel();
        search(QStringLiteral("mail"));
        QTest::keyClick(field(), Qt::Key_Tab);
        QWidget* clear = QApplication::focusWidget();
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear search"));
        QTest::keyClick(clear, press);
        // After clearing, focus returns to the field and the empty hint shows, with no close.
        QCOMPARE(field()->text(), QString());
        QVERIFY(field()->hasFocus());
        QCOMPARE(shownBody()->objectName(), QStringLiteral("quickSearchEmptyHint"));
        QCOMPARE(m_closed, 0);
    }

    void clicksCopyThePasswordOrTheCode()
    {
        storeAccount();
        openPanel();
        // "mail work" leaves only Mail, the one entry linked to a stored account.
        search(QStringLiteral("mail work"));
        clickRow(0, QuickSearchHitDelegate::Part::CodeButton);
        QCOMPARE(m_closed, 1);
        const QString code = m_platform->clipboard().text();
        // Only the length is checked, because a time-based code's value changes with the clock.
        QCOMPARE(code.size(), 6);
        QVERIFY(ClipboardService::hasPendingWipe());

        clickRow(0, QuickSearchHitDelegate::Part::CopyButton);
        QCOMPARE(m_platform->clipboard().text(), QStringLiteral("m41l-pass"));
        // Each click closes the panel again; the click on the row body is the third close.
        clickRow(0, QuickSearchHitDelegate::Part::Row);
        QCOMPARE(m_closed, 3);
    }

    void aCodeOfAMissingAccountDoesNothing()
    {
        openPanel();
        search(QStringLiteral("bank"));
        // Row 0 is Bank, whose account id has no stored account, so nothing is copied and the
        // panel stays open.
        m_panel->copyCode(0);
        QCOMPARE(m_closed, 0);
        QVERIFY(m_platform->clipboard().text().isEmpty());
    }

    void aPasswordThatCannotBeDecryptedKeepsThePanelOpen()
    {
        openPanel();
        search(QStringLiteral("bank"));
        // Bank's stored password is not cipher text; decryption fails, so nothing is copied and
        // the panel stays open.
        m_panel->copyPassword(0);
        QCOMPARE(m_closed, 0);
        QVERIFY(m_platform->clipboard().text().isEmpty());
    }

    void anEmptyPasswordCopiesEmptyTextAndCloses()
    {
        // Earlier non-secret text shows that copying an empty password replaces the clipboard text
        // rather than skipping the copy.
        m_platform->clipboard().setText(QStringLiteral("earlier"), false);
        openPanel();
        search(QStringLiteral("door"));
        m_panel->copyPassword(0);
        QVERIFY(m_platform->clipboard().text().isEmpty());
        QCOMPARE(m_closed, 1);
    }

    void anUnreadableVaultShowsNothingAndStaysUntouched()
    {
        // The panel fails to load this entry, which has a numeric "pin". It logs one load error,
        // shows no results, ignores Enter and never writes the stored text back.
        const QString stored = QStringLiteral("{\"Work\":[{\"title\":\"Mail\",\"pin\":1234}]}");
        m_platform->keyValueStore().setString(kVaultKey, stored);
        LogCapture log;
        openPanel();
        QVERIFY(log.lines().filter(QStringLiteral("Quick search load error: ")).size() == 1);
        search(QStringLiteral("mail"));
        QCOMPARE(shownBody()->objectName(), QStringLiteral("quickSearchNoResults"));
        typeKey(field(), {Qt::Key_Return});
        QCOMPARE(m_platform->keyValueStore().string(kVaultKey), std::optional<QString>(stored));
        QCOMPARE(m_closed, 0);
    }

    // A query kept from the last search fills the list while the window still has its normal size;
    // it then shrinks to the quick search's.
    void rowsFitTheWindowAfterItShrinks()
    {
        // Seeding m_queryText before construction fills the list at 1200×800, ahead of the shrink
        // to 560×520.
        m_queryText = QStringLiteral("mail");
        m_panel = std::make_unique<QuickPasswordSearchPanel>([this] { ++m_closed; }, m_queryText);
        m_panel->resize(1200, 800);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QCOMPARE(titles().size(), 2);
        m_panel->resize(560, 520);
        // Fifty milliseconds give the view time to lay out again after the resize.
        QTest::qWait(50);

        QVERIFY(!list()->horizontalScrollBar()->isVisible());
        const QRect row = list()->visualRect(list()->model()->index(0, 0));
        // Rows follow the viewport width after shrinking, so no horizontal scrollbar appears and
        // the copy button stays in the visible area.
        QCOMPARE(row.width(), list()->viewport()->width());
        QStyleOptionViewItem option;
        option.rect = row;
        const auto* delegate = static_cast<QuickSearchHitDelegate*>(list()->itemDelegate());
        QVERIFY(list()->viewport()->rect().contains(delegate->copyButtonRect(option)));
    }

    void ctrlEnterCopiesTheCode_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::newRow("in the field, the first hit") << false;
        QTest::newRow("in the list, the current row") << true;
    }

    void ctrlEnterCopiesTheCode()
    {
        QFETCH(bool, fromList);
        storeAccount();
        openPanel();
        search(QStringLiteral("mail"));
        QWidget* target = field();
        if (fromList) {
            // Down in the field moves focus to the list and makes its first row current.
            QTest::keyClick(field(), Qt::Key_Down);
            QVERIFY(list()->hasFocus());
            QCOMPARE(list()->currentIndex().row(), 0);
            target = list();
        }
        // Ctrl+Return copies a six-character code, not Mail's password, and closes the panel.
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_closed, 1);
        QCOMPARE(m_platform->clipboard().text().size(), 6);
        QVERIFY(m_platform->clipboard().text() != QStringLiteral("m41l-pass"));
    }

    void theCodeKeyIsToldToTheUser_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("tip");
        QTest::newRow("English") << QStringLiteral("en")
                                 << QStringLiteral("Copy verification code (\u2068Ctrl+Return\u2069)");
        QTest::newRow("Arabic") << QStringLiteral("ar") << QStringLiteral("نسخ رمز التحقق (\u2068Ctrl+إدخال\u2069)");
        QTest::newRow("German") << QStringLiteral("de")
                                << QStringLiteral("Bestätigungscode kopieren (\u2068Strg+Eingabe\u2069)");
    }

    void theCodeKeyIsToldToTheUser()
    {
        QFETCH(QString, locale);
        QFETCH(QString, tip);
        storeAccount();
        const CatalogueHolder holder(locale);
        openPanel();
        search(QStringLiteral("mail"));

        const QModelIndex withCode = list()->model()->index(0, 0);
        const QModelIndex withoutCode = list()->model()->index(1, 0);
        // Only Mail, the row with a linked account, ends its accessible description with a newline
        // and the tip.
        QVERIFY(withCode.data(Qt::AccessibleDescriptionRole).toString().endsWith(u'\n' + tip));
        QVERIFY(!withoutCode.data(Qt::AccessibleDescriptionRole).toString().contains(tip));
        QStyleOptionViewItem option;
        option.rect = list()->visualRect(withCode);
        option.direction = list()->layoutDirection();
        const auto* delegate = static_cast<QuickSearchHitDelegate*>(list()->itemDelegate());
        const QPoint at = delegate->codeButtonRect(option, withCode).center();
        // A tooltip event at the code button's centre, with its global position, asks the view for
        // the tip that hovering there would show.
        QHelpEvent help(QEvent::ToolTip, at, list()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), tip);
        // Hidden so the tooltip does not carry into the next case.
        QToolTip::hideText();
    }

    void reopeningKeepsTheQueryWithTheCaretAtTheEnd()
    {
        openPanel();
        search(QStringLiteral("wiki"));
        // Destroying the panel leaves "wiki" in m_queryText for the next panel.
        m_panel.reset();
        openPanel();
        QCOMPARE(field()->text(), QStringLiteral("wiki"));
        // The caret sits after the fourth character, at the end of "wiki".
        QCOMPARE(field()->cursorPosition(), 4);
        QVERIFY(field()->hasFocus());
        QCOMPARE(titles(), QStringList{QStringLiteral("Wiki")});
    }
};

} // namespace test_quick_password_search_panel

QUILLBOX_TEST_MAIN(test_quick_password_search_panel::TestQuickPasswordSearchPanel)
#include "test_quick_password_search_panel.moc"
