#pragma once

#include "app_locale.h"
#include "app_localizations.h"
#include "app_localizations_delegate.h"
#include "core/l10n/localizations_holder.h"

#include <QObject>
#include <memory>

// The catalogue of one locale as the one that objects outside any holder read, as the running app
// makes its own; English comes back once this goes.
class RunningLocalizations : public QObject, public LocalizationsHolder
{
public:
    explicit RunningLocalizations(const QString& locale) : m_texts(AppLocalizations::delegate().load(AppLocale(locale)))
    {
        becomeRunning(this);
    }

    const AppLocalizations& localizations() const override { return *m_texts; }

private:
    std::unique_ptr<AppLocalizations> m_texts;
};
