#include "app/startup_error_message.h"

#include "app/my_app.h"
#include "core/l10n/system_locale.h"
#include "app_localizations.h"
#include "app_localizations_delegate.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

QMessageBox* StartupErrorMessage::open(const QString& error)
{
    const AppLocale locale = MyApp::resolveLocale(SystemLocale::preferred(), MyApp::supportedLocales());
    const std::unique_ptr<AppLocalizations> messages = AppLocalizations::delegate().load(locale);

    auto* box =
        new QMessageBox(QMessageBox::Critical, messages->appName(), messages->genericError(error), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("startupErrorMessage"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setObjectName(QStringLiteral("startupErrorOkButton"));
    QObject::connect(box, &QMessageBox::finished, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(kExitStatus); });
    box->open();
    return box;
}
