#pragma once

#include "app/qt_translations.h"
#include "app_locale.h"
#include "core/l10n/locale_chooser.h"
#include "core/l10n/localizations_holder.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class AppLocalizations;
class Navigator;

// The app object: the root of every screen and the owner of the theme, the window title and the
// interface language. Its routes start with the home tree; the account editions' login page takes
// that route's place and puts a new home tree back afterwards.
//
// How the screens follow a change of language, which every widget that shows catalogue text
// takes part in:
// - A widget sets its catalogue texts in one function that runs when the widget is built and
//   again from changeEvent() on QEvent::LanguageChange, reading LocalizationsHolder::of(this).
//   setLocale sends LanguageChange to every window before it returns, so the whole app shows the
//   new language at once and keeps its state: typed text, selections, open dialogs.
// - The layout direction and Qt's own texts follow by themselves.
// - What is not a widget (the tray menu), or what is built anew for each language, follows the
//   localeChanged signal.
class MyApp : public QWidget, public LocalizationsHolder, public LocaleChooser
{
    Q_OBJECT

public:
    // `savedLocale` is the language the user chose earlier, or none to follow the system's.
    explicit MyApp(std::optional<AppLocale> savedLocale, QWidget* parent = nullptr);
    ~MyApp() override;

    // The app object above the widget. A widget not placed below one yet, such as a page being
    // built before it is pushed, gets the running app object; null only when none exists.
    static MyApp* of(const QWidget* widget);

    // ar, de, en, es, fr, it, ja, ko, nl, pt, zh, zh_Hant_HK, zh_Hant_TW. The first is the fallback.
    static const QList<AppLocale>& supportedLocales();
    // One of `supported` for the wanted locale: the one equal in language, script and country;
    // else the first with the same language; else, and when nothing is wanted, the first of all.
    static AppLocale resolveLocale(const std::optional<AppLocale>& wanted, const QList<AppLocale>& supported);

    const AppLocalizations& localizations() const override { return *m_localizations; }
    // The language the user chose, or none while the app follows the system.
    const std::optional<AppLocale>& chosenLocale() const override { return m_chosenLocale; }
    // The supported locale the app shows.
    const AppLocale& currentLocale() const override { return m_currentLocale; }

    // Switches the whole app to the locale at once, then stores it as the user's choice. A failed
    // write is logged, not reported: the app shows the language all the same.
    void setLocale(const AppLocale& locale) override;

    Navigator* navigator() const { return m_navigator; }

signals:
    void localeChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyLocale(const AppLocale& locale);
    void switchTo(const AppLocale& wanted);
    void adoptLocaleStoredMeanwhile();

    std::optional<AppLocale> m_chosenLocale;
    AppLocale m_currentLocale;
    std::unique_ptr<AppLocalizations> m_localizations;
    QtTranslations m_qtTranslations;
    Navigator* m_navigator = nullptr;
    bool m_shownBefore = false;
};
