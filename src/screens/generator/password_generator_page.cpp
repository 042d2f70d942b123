#include "screens/generator/password_generator_page.h"

#include "app_localizations.h"

PasswordGeneratorPage::PasswordGeneratorPage(TabNavigation::Navigate onNavigate, QWidget* parent)
    : TabPage(TabNavigation::kGenerator, &AppLocalizations::passwordGeneratorTitle, std::move(onNavigate), {}, parent)
{
    setObjectName(QStringLiteral("passwordGeneratorPage"));
}
