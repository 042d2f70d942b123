/*
 * Finds the catalogue for an object. The first choice is the nearest LocalizationsHolder in its
 * parent chain, then the holder registered through becomeRunning. The last fallback is an English
 * catalogue built once and kept for the life of the process.
 */
#include "core/l10n/localizations_holder.h"

#include "app_locale.h"
#include "app_localizations.h"
#include "app_localizations_delegate.h"

#include <QObject>
#include <memory>

namespace {

QPointer<QObject>& runningHolder()
{
    // A QPointer reads null once the running holder's QObject is destroyed, and the lookup then
    // falls back to English.
    static QPointer<QObject> holder;
    return holder;
}

const LocalizationsHolder* holderOf(const QObject* object)
{
    return dynamic_cast<const LocalizationsHolder*>(object);
}

} // namespace

const AppLocalizations& LocalizationsHolder::of(const QObject* object)
{
    for (const QObject* ancestor = object; ancestor; ancestor = ancestor->parent()) {
        if (const LocalizationsHolder* holder = holderOf(ancestor))
            return holder->localizations();
    }
    if (const LocalizationsHolder* holder = holderOf(runningHolder().data()))
        return holder->localizations();
    static const std::unique_ptr<AppLocalizations> english =
        AppLocalizations::delegate().load(AppLocale(QStringLiteral("en")));
    return *english;
}

void LocalizationsHolder::becomeRunning(QObject* self)
{
    runningHolder() = self;
}
