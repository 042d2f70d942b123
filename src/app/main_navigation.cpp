#include "app/main_navigation.h"

#include "screens/account/profile_page.h"
#include "screens/authenticator/totp_page.h"
#include "screens/generator/password_generator_page.h"
#include "screens/security/security_page.h"
#include "screens/settings/settings_page.h"
#include "screens/sync/sync_data_page.h"
#include "screens/sync/sync_qr_scanner_page.h"
#include "screens/vault/vault_page.h"
#include "ui/layout/breakpoint.h"
#include "ui/navigation/bottom_nav_bar.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace TabNavigation;

MainNavigation::MainNavigation(QWidget* parent)
    : QWidget(parent), m_tabs(new QStackedWidget(this)), m_breakpoint(new Breakpoint(this))
{
    setObjectName(QStringLiteral("mainNavigation"));
    m_tabs->setObjectName(QStringLiteral("mainNavigationTabs"));

    const Navigate navigate = [this](int index) { onItemTapped(index); };
    const auto registrar = [this](void (MainNavigation::*registration)(TabSelectedCallback)) {
        return RegisterTabSelectedCallback(
            [this, registration](TabSelectedCallback callback) { (this->*registration)(std::move(callback)); });
    };
    m_tabs->addWidget(new VaultPage(navigate, registrar(&MainNavigation::registerVaultTabSelectedCallback)));
    m_tabs->addWidget(new PasswordGeneratorPage(navigate));
    m_tabs->addWidget(new SecurityPage(navigate, registrar(&MainNavigation::registerSecurityTabSelectedCallback)));
    m_tabs->addWidget(new TotpPage(navigate, registrar(&MainNavigation::registerTotpTabSelectedCallback)));
    auto* sync = new SyncDataPage(navigate, registrar(&MainNavigation::registerSyncTabSelectedCallback));
    sync->setPairingScanner(&SyncQrScannerPage::scan);
    m_tabs->addWidget(sync);
    m_tabs->addWidget(new SettingsPage(navigate, registrar(&MainNavigation::registerSettingsTabSelectedCallback)));
    if (hasProfileTab())
        m_tabs->addWidget(new ProfilePage(navigate, registrar(&MainNavigation::registerProfileRefreshCallback)));

    m_bottomBar = new BottomNavBar(m_selectedIndex, navigate, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_bottomBar);

    connect(m_breakpoint, &Breakpoint::wideChanged, this, &MainNavigation::updateView);
    updateView();
}

void MainNavigation::onItemTapped(int index)
{
    if (index == kProfile && !hasProfileTab())
        return;
    m_selectedIndex = index;
    updateView();
    if (index >= 0 && index < static_cast<int>(m_tabSelectedCallbacks.size()) && m_tabSelectedCallbacks[index])
        m_tabSelectedCallbacks[index]();
}

void MainNavigation::registerVaultTabSelectedCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kVault] = std::move(callback);
}

void MainNavigation::registerSecurityTabSelectedCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kSecurity] = std::move(callback);
}

void MainNavigation::registerTotpTabSelectedCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kAuthenticator] = std::move(callback);
}

void MainNavigation::registerSyncTabSelectedCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kSyncData] = std::move(callback);
}

void MainNavigation::registerSettingsTabSelectedCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kSettings] = std::move(callback);
}

void MainNavigation::registerProfileRefreshCallback(TabSelectedCallback callback)
{
    m_tabSelectedCallbacks[kProfile] = std::move(callback);
}

int MainNavigation::tabCount() const
{
    return m_tabs->count();
}

QWidget* MainNavigation::tab(int index) const
{
    return m_tabs->widget(index);
}

QWidget* MainNavigation::currentTab() const
{
    return m_tabs->currentWidget();
}

void MainNavigation::updateView()
{
    int shown = m_selectedIndex;
    if (shown < 0 || shown >= m_tabs->count()) {
        shown = kVault;
        selectAfterDrawing(m_selectedIndex, kVault);
    }
    const bool wide = m_breakpoint->isWide();
    // The bottom bar has no authenticator item; the security tab stands in for it.
    if (!wide && shown == kAuthenticator) {
        shown = kSecurity;
        selectAfterDrawing(kAuthenticator, kSecurity);
    }
    m_tabs->setCurrentIndex(shown);
    m_bottomBar->setVisible(!wide);
    m_bottomBar->setCurrentIndex(m_selectedIndex == kAuthenticator ? kSecurity : m_selectedIndex);
}

void MainNavigation::selectAfterDrawing(int expected, int corrected)
{
    QTimer::singleShot(0, this, [this, expected, corrected] {
        if (m_selectedIndex != expected)
            return;
        m_selectedIndex = corrected;
        updateView();
    });
}
