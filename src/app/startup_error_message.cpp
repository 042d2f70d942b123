/*
 * Shows a start-up failure as a critical message box in the system's language, since no app object
 * with a chosen language exists yet. textFor maps the failure's cause to a catalogue message,
 * preferring one that names the failing file. open builds the box and sets its direction from the
 * same locale. It ties the box's closing to leaving the event loop with kExitStatus.
 */
#include "app/startup_error_message.h"

#include "app/my_app.h"
#include "app_localizations.h"
#include "app_localizations_delegate.h"
#include "core/l10n/system_locale.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>

namespace {

// Unicode isolate marks, LRI and PDI, bracketing the path.
constexpr char16_t kLeftToRightIsolate = u'\u2066';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';

QString textFor(const AppLocalizations& messages, const StartupSequence::Failure& failure)
{
    // Isolated left to right, so that a right-to-left text keeps the path's slashes in place.
    const QString location =
        QChar(kLeftToRightIsolate) + QDir::toNativeSeparators(failure.location) + QChar(kPopDirectionalIsolate);
    // The store's messages name the file; without one, only the error's own text says anything.
    const bool knowsTheFile = !failure.location.isEmpty();
    // Secure-store causes have fixed messages without a path. Store causes need a location, and an
    // empty one falls back to the raw error text, as Unspecified does after the switch.
    switch (failure.cause) {
    case PlatformError::Cause::SecureStoreUnavailable:
        return messages.startupKeyringUnavailable();
    case PlatformError::Cause::SecureStoreLocked:
        return messages.startupKeyringLocked();
    case PlatformError::Cause::SecureStoreFailed:
        return messages.startupKeyringFailed();
    case PlatformError::Cause::StoreDamaged:
        return knowsTheFile ? messages.startupDataDamaged(location) : messages.genericError(failure.error);
    case PlatformError::Cause::StoreFull:
        return knowsTheFile ? messages.startupDiskFull(location) : messages.genericError(failure.error);
    case PlatformError::Cause::StoreNotPermitted:
        return knowsTheFile ? messages.startupDataNotPermitted(location) : messages.genericError(failure.error);
    case PlatformError::Cause::StoreBusy:
        return knowsTheFile ? messages.startupDataBusy(location) : messages.genericError(failure.error);
    case PlatformError::Cause::StoreUnavailable:
        return knowsTheFile ? messages.startupDataFailed(location) : messages.genericError(failure.error);
    case PlatformError::Cause::Unspecified:
        break;
    }
    return messages.genericError(failure.error);
}

} // namespace

QMessageBox* StartupErrorMessage::open(const StartupSequence::Failure& failure)
{
    // Resolved the way the app does, so a system in fr_CA gets fr.
    const AppLocale locale = MyApp::resolveLocale(SystemLocale::preferred(), MyApp::supportedLocales());
    const std::unique_ptr<AppLocalizations> messages = AppLocalizations::delegate().load(locale);

    auto* box =
        new QMessageBox(QMessageBox::Critical, messages->appName(), textFor(*messages, failure), QMessageBox::Ok);
    box->setObjectName(QStringLiteral("startupErrorMessage"));
    // Plain text, so markup characters in a path or error text are shown, not interpreted.
    box->setTextFormat(Qt::PlainText);
    // The app object, which sets the direction for everything else, never came to exist.
    box->setLayoutDirection(QLocale(locale.toString()).textDirection());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setObjectName(QStringLiteral("startupErrorOkButton"));
    // The context is the application object, and the exit follows any finish of the dialog, not
    // only the Ok button.
    QObject::connect(box, &QMessageBox::finished, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(kExitStatus); });
    box->open();
    return box;
}
