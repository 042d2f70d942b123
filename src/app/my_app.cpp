/*
 * Builds and runs the app object. The constructor installs the theme and the app-wide input
 * filters, applies the start-up locale, then pushes the home tree into a margin-free Navigator.
 * Every language change goes through applyLocale, which sets the catalogue, Qt's default locale,
 * the layout direction and Qt's own translations. switchTo adds the LanguageChange broadcast and
 * the localeChanged signal. When no locale was chosen, the first show queues a single check for a
 * locale stored after start-up.
 */
#include "app/my_app.h"

#include "app/home_tree.h"
#include "app_localizations.h"
#include "app_localizations_delegate.h"
#include "core/l10n/saved_app_locale.h"
#include "core/l10n/system_locale.h"
#include "platform/platform_error.h"
#include "screens/account/account_routes.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/focus_scroll.h"
#include "ui/controls/rest_after_input.h"
#include "ui/navigation/arrow_keys.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A QPointer, so it becomes null once the app object is deleted, and of() then returns null rather
// than a dangling pointer.
QPointer<MyApp>& runningApp()
{
    static QPointer<MyApp> app;
    return app;
}

// Dialogs and overlays are windows of their own, so each window is told, not just the app's.
void retranslateAllWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent languageChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &languageChange);
    }
}

} // namespace

MyApp::MyApp(std::optional<AppLocale> savedLocale, QWidget* parent)
    : QWidget(parent), m_chosenLocale(std::move(savedLocale)), m_currentLocale(supportedLocales().front())
{
    setObjectName(QStringLiteral("myApp"));
    runningApp() = this;
    becomeRunning(this);
    // qobject_cast gives null under a QCoreApplication without widgets, and then the theme and
    // filters are skipped.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::lightTheme().applyTo(*application);
        ButtonKeys::installOn(*application);
        ArrowKeys::installOn(*application);
        RestAfterInput::installOn(*application);
        FocusScroll::installOn(*application);
    }
    // Without a chosen locale, the system's preferred one is resolved. For example, de_AT matches
    // no entry exactly and falls to de by language.
    applyLocale(resolveLocale(m_chosenLocale ? m_chosenLocale : SystemLocale::preferred(), supportedLocales()));

    m_navigator = new Navigator(this);
    m_navigator->setObjectName(QStringLiteral("appNavigator"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    AccountRoutes::setHomeTreeBuilder(&HomeTree::build);
    Sidebar::setLoginRoute(&AccountRoutes::pushLoginPage);
    m_navigator->push(HomeTree::build());
}

MyApp::~MyApp() = default;

MyApp* MyApp::of(const QWidget* widget)
{
    // Walks the parent chain, so the nearest enclosing MyApp wins over the running one.
    for (const QWidget* ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (const auto* app = qobject_cast<const MyApp*>(ancestor))
            return const_cast<MyApp*>(app);
    }
    return runningApp();
}

const QList<AppLocale>& MyApp::supportedLocales()
{
    return AppLocalizations::supportedLocales();
}

AppLocale MyApp::resolveLocale(const std::optional<AppLocale>& wanted, const QList<AppLocale>& supported)
{
    // AppLocale keeps its codes in canonical form ("iw" is "he"), so plain equality compares them.
    if (wanted) {
        for (const AppLocale& candidate : supported) {
            if (candidate == *wanted)
                return candidate;
        }
        // This pass runs only when the exact pass found nothing. A wanted zh_Hant_TW therefore
        // gets zh_Hant_TW, while zh_Hant_MO gets the earlier zh.
        for (const AppLocale& candidate : supported) {
            if (candidate.languageCode() == wanted->languageCode())
                return candidate;
        }
    }
    return supported.front();
}

void MyApp::setLocale(const AppLocale& locale)
{
    // The choice is recorded before switching, so chosenLocale() already reports it to widgets
    // retranslating during the broadcast. Saving comes last, so a failed write leaves the new
    // language shown.
    m_chosenLocale = locale;
    switchTo(locale);
    try {
        saveAppLocale(locale);
    } catch (const PlatformError& error) {
        qWarning().noquote() << "MyApp.setLocale could not store app_locale:" << error.what();
    }
}

void MyApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    window()->setWindowTitle(m_localizations->appName());
    // The title is set on every show, but the stored-locale check is queued only on the first.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // A zero timeout runs the check after the first show has been handled.
    if (!m_chosenLocale)
        QTimer::singleShot(0, this, &MyApp::adoptLocaleStoredMeanwhile);
}

void MyApp::applyLocale(const AppLocale& locale)
{
    m_currentLocale = locale;
    m_localizations = AppLocalizations::delegate().load(locale);
    const QLocale qtLocale(locale.toString());
    QLocale::setDefault(qtLocale);
    QGuiApplication::setLayoutDirection(qtLocale.textDirection());
    m_qtTranslations.install(locale);
}

void MyApp::switchTo(const AppLocale& wanted)
{
    applyLocale(resolveLocale(wanted, supportedLocales()));
    retranslateAllWindows();
    emit localeChanged();
}

// Start-up read the saved locale before anything was shown; one stored after that read is taken
// up here, once.
void MyApp::adoptLocaleStoredMeanwhile()
{
    // Does nothing if the user chose a language after the check was queued, or if the app is
    // hidden.
    if (m_chosenLocale || !isVisible())
        return;
    std::optional<AppLocale> stored;
    try {
        stored = loadSavedAppLocale();
    } catch (const PlatformError& error) {
        qWarning().noquote() << "MyApp could not read app_locale:" << error.what();
        return;
    }
    if (!stored)
        return;
    m_chosenLocale = stored;
    switchTo(*stored);
}
