#pragma once

#include "app_localizations_lookup.h"
#include "core/l10n/localizations_holder.h"

#include <QWidget>

// A window that shows the widgets under it in the catalogue of one locale, as the app object does
// for the whole app; widgets built before they are placed under it get that catalogue too.
class CatalogueHolder : public QWidget, public LocalizationsHolder
{
public:
    explicit CatalogueHolder(const QString& localeName)
        : m_localizations(lookupAppLocalizations(*AppLocale::fromString(localeName)))
    {
        becomeRunning(this);
    }

    const AppLocalizations& localizations() const override { return *m_localizations; }

private:
    std::unique_ptr<AppLocalizations> m_localizations;
};
