/*
 * Carries out a logout. showLogoutDialog asks for confirmation, and a confirmed dialog calls
 * logout. logout reads the session key, tells the server, wipes the stored account through
 * clearAccountData and shows the login page alone. The server's answer only decides what is
 * logged, since the stored data is cleared whatever the answer.
 */
#include "screens/account/logout_utils.h"

#include "app_localizations.h"
#include "core/account/account.h"
#include "core/account/account_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "screens/account/account_routes.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/waiting_dialog.h"
#include "ui/snack_bar/snack_bar.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <memory>

void LogoutUtils::showLogoutDialog(QWidget* context)
{
    const AppLocalizations& messages = LocalizationsHolder::of(context);
    auto* dialog =
        new ConfirmDialog(context, messages.logoutTitle(), messages.logoutConfirmMessage(), messages.commonCancel(),
                          messages.logoutTitle(), ConfirmDialog::Style::Destructive);
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    // The page is the connection's receiver, so nothing runs if the page is gone before the user
    // confirms.
    QObject::connect(dialog, &ConfirmDialog::confirmed, context, [context] { logout(context); });
    dialog->open();
}

std::function<void()> LogoutUtils::actionFor(QWidget* context)
{
    return [context] { showLogoutDialog(context); };
}

void LogoutUtils::logout(QWidget* context)
{
    auto waiting = std::make_shared<WaitingDialog>(context);
    // If the account can't be read, the key stays empty; the error is logged and the logout goes
    // on.
    QString sessionKey;
    try {
        if (const auto account = Account::load())
            sessionKey = account->accessToken;
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error reading the account before logout: ") +
                                           QString::fromUtf8(error.what());
    }
    // The stored traces go even when the page went meanwhile (a lock); only the routes need it.
    const QPointer<QWidget> page(context);
    AccountService::logout(
        sessionKey, AccountService::Reply<bool>(nullptr, [page, waiting](auto response) {
            try {
                waiting->close();
                // Clearing happens before the status check, so success, a false result and an
                // error all leave no stored account.
                clearAccountData();
                if (!response.isNotOk() && response.data == true)
                    qCInfo(lcAccount) << "Logout successful";
                else
                    qCInfo(lcAccount).noquote() << QStringLiteral("Logout API returned error: ") + response.message;
                if (page)
                    AccountRoutes::showLoginPageOnly(page);
            } catch (const std::exception& error) {
                // On any exception, clearing is tried once more and its own failure is only
                // logged. The user is then told the logout happened locally before the login page
                // shows.
                waiting->close();
                try {
                    clearAccountData();
                } catch (const std::exception& again) {
                    qCInfo(lcAccount).noquote()
                        << QStringLiteral("Error clearing account data: ") + QString::fromUtf8(again.what());
                }
                qCInfo(lcAccount).noquote()
                    << QStringLiteral("Error during logout: ") + QString::fromUtf8(error.what());
                if (!page)
                    return;
                SnackBar::show(page, LocalizationsHolder::of(page).logoutLocalMessage(), SnackBarKind::Warning);
                AccountRoutes::showLoginPageOnly(page);
            }
        }));
}

void LogoutUtils::clearAccountData()
{
    // If Account::clear throws, none of the keys below is removed; the catch path in logout calls
    // this method again.
    Account::clear();
    KeyValueStore& store = Platform::keyValueStore();
    for (const char* key : {"user_email", "user_name", "auth_provider", "user_id", "session_key", "user_sex"})
        store.remove(QString::fromLatin1(key));
}
