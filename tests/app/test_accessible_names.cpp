#include "app/main_navigation.h"
#include "app/my_app.h"
#include "core/totp/totp_store.h"
#include "edition.h"
#include "fake_file_dialogs.h"
#include "fake_qr_camera.h"
#include "fake_qr_codes.h"
#include "lock_fixture.h"
#include "platform/platform.h"
#include "screens/account/account_routes.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/navigation/navigator.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>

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

bool isFocusable(const QWidget* widget)
{
    return widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// What assistive technology would announce badly among the shown, focusable widgets of root:
// no name, no role of its own, a password field not marked as one, a switch without its state.
QStringList faultsIn(QWidget* root)
{
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!isFocusable(widget))
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (!node) {
            faults << describe(widget) + u": not accessible"_s;
            continue;
        }
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(widget) + u": no name"_s;
        if (node->role() == QAccessible::NoRole || node->role() == QAccessible::Client)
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
        lock.platform.keyValueStore().setString(
            u"vault_categories"_s, uR"({"Social Media":[{"title":"Facebook","password":""}],"Work":[]})"_s);
        app = std::make_unique<MyApp>(std::nullopt);
        app->resize(width, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        settle();
    }

    ~Walk() { app.reset(); }

    MainNavigation* tabs() const { return app->findChild<MainNavigation*>(); }

    void unlock()
    {
        QTest::keyClicks(QApplication::focusWidget(), LockFixture::kPasscode);
        QTRY_VERIFY(tabs());
        settle();
    }

    // Presses every button of the page once; what opens (a dialog, a sheet, a page) is looked at
    // and closed again before the next.
    void pressEverythingOn(QWidget* page, const QString& where)
    {
        QList<QPointer<QAbstractButton>> buttons;
        for (auto* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && !kNotPressed.contains(button->objectName()))
                buttons.append(button);
        }
        for (const QPointer<QAbstractButton>& button : std::as_const(buttons)) {
            if (!button || !button->isVisible() || !button->isEnabled() || openOverlayIn(app.get()))
                continue;
            const QString pressed = where + u", after "_s + describe(button);
            const QMap<Navigator*, int> depths = navigatorDepths();
            button->click();
            settle();
            if (ModalOverlay* overlay = openOverlayIn(app.get())) {
                faults << prefixed(faultsIn(overlay), pressed);
                overlay->dismiss();
                settle();
            }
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

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
