#include "app/main_navigation.h"
#include "app/my_app.h"
#include "core/crypto/encryption_service.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "edition.h"
#include "fake_file_dialogs.h"
#include "fake_qr_camera.h"
#include "fake_qr_codes.h"
#include "lock_fixture.h"
#include "platform/platform.h"
#include "screens/account/account_routes.h"
#include "screens/authenticator/vault_entry_picker.h"
#include "screens/desktop/quick_password_search_panel.h"
#include "screens/lock/passcode_dots.h"
#include "screens/vault/move_entry_category_picker.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <algorithm>

namespace test_accessible_names {

using namespace Qt::Literals::StringLiterals;

namespace {

// Buttons the walk leaves alone: they end what is being walked (the session, the window, the
// data) rather than open something to look at.
const QStringList kNotPressed = {
    u"vaultLockButton"_s,     u"vaultHeaderLockButton"_s,      u"settingsLogoutButton"_s,
    u"profileLogoutButton"_s, u"profileDeleteAccountButton"_s,
};

QString describe(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* at = widget; at && path.size() < 4; at = at->parentWidget())
        path.prepend(QString::fromLatin1(at->metaObject()->className()) +
                     (at->objectName().isEmpty() ? QString() : u'#' + at->objectName()));
    return path.join(u" > "_s);
}

// What assistive technology offers to move to: anything that takes the focus in any way, and
// every button shown, as a screen reader walks them all whether Tab stops there or not.
bool isOffered(const QWidget* widget)
{
    if (!widget->isVisible() || widget->focusProxy())
        return false;
    return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
}

// A name that reads out the dots of a hidden text says nothing of what the control does.
bool isMasked(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'\u2022'; });
}

// What assistive technology would announce badly among the shown widgets of root that it offers:
// no name, no role of its own, a password field not marked as one, a switch without its state.
QStringList faultsIn(QWidget* root)
{
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!isOffered(widget))
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (!node) {
            faults << describe(widget) + u": not accessible"_s;
            continue;
        }
        const QString name = node->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            faults << describe(widget) + u": no name"_s;
        if (isMasked(name))
            faults << describe(widget) + u": named by a masked text"_s;
        if (node->role() == QAccessible::NoRole || node->role() == QAccessible::Client ||
            node->role() == QAccessible::Border)
            faults << describe(widget) + u": no role"_s;
        if (const auto* edit = qobject_cast<QLineEdit*>(widget);
            edit && edit->echoMode() != QLineEdit::Normal && !node->state().passwordEdit)
            faults << describe(widget) + u": a hidden text not marked as a password"_s;
        if (const auto* button = qobject_cast<QAbstractButton*>(widget);
            button && button->isCheckable() &&
            (!node->state().checkable || bool(node->state().checked) != button->isChecked()))
            faults << describe(widget) + u": its on/off state is not told"_s;
    }
    return faults;
}

// A control of the app's own that is pressed as a button is (a line of text that opens its
// editor, a card), through what assistive technology calls to press it.
bool pressAsAssistiveTechnology(QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    if (!node || !QList{QAccessible::Button, QAccessible::ListItem, QAccessible::Link}.contains(node->role()))
        return false;
    QAccessibleActionInterface* actions = node->actionInterface();
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

ModalOverlay* openOverlayIn(QWidget* window)
{
    for (auto* overlay : window->findChildren<ModalOverlay*>()) {
        if (overlay->isVisible() && !overlay->isClosing())
            return overlay;
    }
    return nullptr;
}

// The whole app in a window of the given width, unlocked with the stored passcode.
struct Walk
{
    Walk(const QString& edition, int width)
    {
        useEdition(edition);
        lock.storePasscode();
        QrCamera::install(std::make_unique<FakeQrCamera>());
        Platform::setQrCodes(std::make_unique<FakeQrCodes>());
        Platform::setFileDialogs(std::make_unique<FakeFileDialogs>());
        TotpAccountDraft account;
        account.issuer = u"ACME"_s;
        account.label = u"alice"_s;
        account.secret = u"JBSWY3DPEHPK3PXP"_s;
        TotpStore::addFromDraft(account);
        lock.platform.useVaultKey('k');
        VaultDocument vault;
        vault.categories().append(VaultCategory{u"Social Media"_s, {VaultEntry{{VaultEntry::kTitle, u"Facebook"_s}}}});
        // Untitled, and weak enough to be among the security tab's attention cards.
        vault.categories().append(
            VaultCategory{u"Work"_s,
                          {VaultEntry{{VaultEntry::kTitle, QString()},
                                      {VaultEntry::kPassword, EncryptionService::encryptPassword(u"abc"_s)}}}});
        lock.platform.keyValueStore().setString(VaultDocument::kStorageKey, vault.toText());
        app = std::make_unique<MyApp>(std::nullopt);
        app->resize(width, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        settle();
    }

    ~Walk() { app.reset(); }

    MainNavigation* tabs() const { return app->findChild<MainNavigation*>(); }

    // Types the passcode digit by digit; the dots must tell a screen reader each new count.
    void unlock()
    {
        auto* dots = app->findChild<PasscodeDots*>();
        const auto told = [dots] {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(dots);
            return node->text(QAccessible::Value) + u'|' + node->text(QAccessible::Description);
        };
        QStringList heard{told()};
        for (const QChar digit : LockFixture::kPasscode.left(LockFixture::kPasscode.size() - 1)) {
            QTest::keyClicks(QApplication::focusWidget(), QString(digit));
            heard << told();
        }
        if (heard.removeDuplicates() > 0)
            faults << u"lock screen: the passcode dots do not tell how many digits are entered"_s;
        QTest::keyClicks(QApplication::focusWidget(), LockFixture::kPasscode.right(1));
        QTRY_VERIFY(tabs());
        settle();
    }

    // Reports an overlay that a press opened, and closes it.
    void lookAtOverlay(const QString& pressed)
    {
        if (ModalOverlay* overlay = openOverlayIn(app.get())) {
            faults << prefixed(faultsIn(overlay), pressed);
            overlay->dismiss();
            settle();
        }
    }

    // What opens from a sheet or a dialog rather than from a tab.
    void openPickers()
    {
        pickVaultEntry(tabs(), [](const std::optional<VaultEntryRef>&) {});
        settle();
        lookAtOverlay(u"vault entry picker"_s);
        (new MoveEntryCategoryPicker(tabs(), {u"Social Media"_s, u"Work"_s}))->open();
        settle();
        lookAtOverlay(u"category picker"_s);
    }

    // The quick-search window's panel, as the hotkey shows it over an unlocked vault.
    void openQuickSearch()
    {
        QString query;
        QuickPasswordSearchPanel panel([] {}, query);
        panel.resize(700, 500);
        panel.show();
        settle();
        faults << prefixed(faultsIn(&panel), u"quick search"_s);
    }

    // Presses every button of the page once, the app's own pressable controls as assistive
    // technology presses them; what opens (a dialog, a sheet, a page, an editor in place) is
    // looked at and closed again before the next.
    void pressEverythingOn(QWidget* page, const QString& where)
    {
        QList<QPointer<QWidget>> controls;
        for (auto* widget : page->findChildren<QWidget*>()) {
            const bool button = qobject_cast<QAbstractButton*>(widget);
            if (widget->isVisible() && widget->isEnabled() && !kNotPressed.contains(widget->objectName()) &&
                (button || widget->focusPolicy() != Qt::NoFocus))
                controls.append(widget);
        }
        SnackBarHost* snackBars = SnackBarHost::forWindow(app.get());
        for (const QPointer<QWidget>& control : std::as_const(controls)) {
            if (!control || !control->isVisible() || !control->isEnabled() || openOverlayIn(app.get()))
                continue;
            const QString pressed = where + u", after "_s + describe(control);
            const QMap<Navigator*, int> depths = navigatorDepths();
            for (int turn = 0; turn < 8 && snackBars->isShowing(); ++turn)
                snackBars->dismissCurrent();
            const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->click();
            else if (!pressAsAssistiveTechnology(control))
                continue;
            settle();
            if (snackBars->isShowing() && !name.isEmpty() && snackBars->currentText() == name)
                faults << pressed + u": named after the message its press shows"_s;
            // An editor opened in place of the pressed line.
            faults << prefixed(faultsIn(page), pressed);
            lookAtOverlay(pressed);
            // A page pushed by the press, possibly on a later turn of the event loop.
            for (auto [navigator, depth] : navigatorDepths().asKeyValueRange()) {
                if (depth <= depths.value(navigator, depth))
                    continue;
                faults << prefixed(faultsIn(navigator->currentPage()), pressed);
                while (navigator->depth() > depths.value(navigator))
                    navigator->pop();
                settle();
            }
        }
    }

    QMap<Navigator*, int> navigatorDepths() const
    {
        QMap<Navigator*, int> depths;
        for (auto* navigator : app->findChildren<Navigator*>())
            depths.insert(navigator, navigator->depth());
        return depths;
    }

    static QStringList prefixed(const QStringList& found, const QString& where)
    {
        QStringList result;
        for (const QString& fault : found)
            result << where + u": "_s + fault;
        return result;
    }

    LockFixture lock;
    std::unique_ptr<MyApp> app;
    QStringList faults;
};

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }

    void everyFocusableControlIsNamed_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("width");
        QTest::newRow("single edition, wide") << "single" << 1200;
        QTest::newRow("single edition, narrow") << "single" << 700;
        QTest::newRow("account edition, wide") << "account" << 1200;
        QTest::newRow("account edition, narrow") << "account" << 700;
    }

    void everyFocusableControlIsNamed()
    {
        QFETCH(QString, edition);
        QFETCH(int, width);
        Walk walk(edition, width);
        walk.faults << Walk::prefixed(faultsIn(walk.app.get()), u"lock screen"_s);
        walk.unlock();

        for (int index = 0; index < walk.tabs()->tabCount(); ++index) {
            walk.tabs()->onItemTapped(index);
            settle();
            const QString where = u"tab "_s + walk.tabs()->currentTab()->objectName();
            walk.faults << Walk::prefixed(faultsIn(walk.app.get()), where);
            walk.pressEverythingOn(walk.tabs()->currentTab(), where);
            if (!walk.tabs())
                break;
        }
        if (walk.tabs()) {
            walk.openPickers();
            walk.openQuickSearch();
        }
        if (edition != QLatin1String("single") && walk.tabs()) {
            AccountRoutes::pushLoginPage(walk.tabs());
            settle();
            walk.faults << Walk::prefixed(faultsIn(walk.app.get()), u"login page"_s);
        }

        walk.faults.removeDuplicates();
        // Every fault on a line of its own: a test message would cut the list short.
        for (const QString& fault : std::as_const(walk.faults))
            qWarning().noquote() << fault;
        QVERIFY2(walk.faults.isEmpty(), "controls that assistive technology cannot tell apart; see above");
    }
};

} // namespace test_accessible_names

QUILLBOX_TEST_MAIN(test_accessible_names::TestAccessibleNames)
#include "test_accessible_names.moc"
