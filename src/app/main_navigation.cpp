#include "app/main_navigation.h"

#include "core/sync/local_network_sync_service.h"
#include "core/totp/totp_editor_kept.h"
#include "screens/account/profile_page.h"
#include "screens/authenticator/totp_page.h"
#include "screens/generator/password_generator_page.h"
#include "screens/security/security_page.h"
#include "screens/settings/settings_page.h"
#include "screens/sync/sync_data_page.h"
#include "screens/sync/sync_qr_scanner_page.h"
#include "screens/vault/vault_page.h"
#include "ui/controls/focus_scroll.h"
#include "ui/dialogs/modal_overlay.h"
#include "ui/layout/after_first_paint.h"
#include "ui/layout/breakpoint.h"
#include "ui/navigation/bottom_nav_bar.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/navigation/sidebar.h"
#include "ui/navigation/tab_page.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace TabNavigation;

MainNavigation::MainNavigation(QWidget* parent)
    : QWidget(parent), m_tabs(new QStackedWidget(this)), m_breakpoint(new Breakpoint(this)),
      m_nextTabTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("mainNavigation"));
    m_tabs->setObjectName(QStringLiteral("mainNavigationTabs"));

    const Navigate navigate = [this](int index) { onItemTapped(index); };
    const auto registrar = [this](void (MainNavigation::*registration)(TabSelectedCallback)) {
        return RegisterTabSelectedCallback(
            [this, registration](TabSelectedCallback callback) { (this->*registration)(std::move(callback)); });
    };
    // Each page is made inside the stack, as a page moved into it would be styled anew.
    m_makers = {
        [=](QWidget* stack) {
            return new VaultPage(navigate, registrar(&MainNavigation::registerVaultTabSelectedCallback), stack);
        },
        [=](QWidget* stack) { return new PasswordGeneratorPage(navigate, stack); },
        [=](QWidget* stack) {
            return new SecurityPage(navigate, registrar(&MainNavigation::registerSecurityTabSelectedCallback), stack);
        },
        [=](QWidget* stack) {
            return new TotpPage(navigate, registrar(&MainNavigation::registerTotpTabSelectedCallback), {}, stack);
        },
        [=](QWidget* stack) {
            auto* sync =
                new SyncDataPage(navigate, registrar(&MainNavigation::registerSyncTabSelectedCallback),
                                 std::make_unique<LocalNetworkSyncService>(LocalNetworkSyncService::kPort), stack);
            sync->setPairingScanner(&SyncQrScannerPage::scan);
            return sync;
        },
        [=](QWidget* stack) {
            return new SettingsPage(navigate, registrar(&MainNavigation::registerSettingsTabSelectedCallback), stack);
        },
    };
    if (hasProfileTab())
        m_makers.push_back([=](QWidget* stack) {
            return new ProfilePage(navigate, registrar(&MainNavigation::registerProfileRefreshCallback), stack);
        });
    m_pages.assign(m_makers.size(), nullptr);
    for (std::size_t index = 0; index < m_makers.size(); ++index)
        m_tabs->addWidget(new QWidget);

    m_bottomBar = new BottomNavBar(m_selectedIndex, navigate, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_bottomBar);

    connect(m_breakpoint, &Breakpoint::wideChanged, this, &MainNavigation::updateView);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now)
            return;
        m_focusWasInside = isAncestorOf(now);
        // Qt hands the focus of a control of the frame that is hidden to the next one in the chain,
        // which the user did not choose.
        m_focusHandedOn = old && !old->isVisible() && isAncestorOf(old);
    });
    // After the tab that stands in for the authenticator is shown.
    connect(m_breakpoint, &Breakpoint::wideChanged, this,
            [this] { QTimer::singleShot(0, this, &MainNavigation::keepFocusShown); });
    updateView();
    // The other tabs wait until the user leaves the keyboard and the mouse alone for a moment:
    // making one holds the window's thread for longer than a key may wait for its frame, and the
    // search has the focus after the unlock, so users type at once.
    m_nextTabTimer->setObjectName(QStringLiteral("mainNavigationNextTabTimer"));
    m_nextTabTimer->setSingleShot(true);
    connect(m_nextTabTimer, &QTimer::timeout, this, &MainNavigation::makeNextTab);
    AfterFirstPaint::run(this, [this] {
        QCoreApplication::instance()->installEventFilter(this);
        m_nextTabTimer->start(kQuietMilliseconds);
    });
}

bool MainNavigation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (m_nextTabTimer->isActive())
            m_nextTabTimer->start(kQuietMilliseconds);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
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

QWidget* MainNavigation::tab(int index)
{
    if (index < 0 || index >= tabCount())
        return nullptr;
    makeTab(index);
    return m_pages[std::size_t(index)];
}

void MainNavigation::makeTab(int index)
{
    QWidget*& page = m_pages[std::size_t(index)];
    if (page)
        return;
    page = m_makers[std::size_t(index)](m_tabs);
    QWidget* standIn = m_tabs->widget(index);
    const bool shown = m_tabs->currentWidget() == standIn;
    // The stack lays the page out only later, after a frame that would show it at another size.
    page->setGeometry(standIn->geometry());
    m_tabs->insertWidget(index, page);
    m_tabs->removeWidget(standIn);
    delete standIn;
    if (shown)
        m_tabs->setCurrentWidget(page);
}

void MainNavigation::makeNextTab()
{
    const auto next = std::find(m_pages.cbegin(), m_pages.cend(), nullptr);
    if (next == m_pages.cend()) {
        QCoreApplication::instance()->removeEventFilter(this);
        return;
    }
    makeTab(int(next - m_pages.cbegin()));
    m_nextTabTimer->start(0);
}

QWidget* MainNavigation::currentTab()
{
    return tab(m_tabs->currentIndex());
}

void MainNavigation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An authenticator sheet the lock took, or the end of the last run, waits on its tab: the frame
    // made after the unlock opens there, chosen at the width it is first shown at.
    const bool firstShow = std::all_of(m_pages.cbegin(), m_pages.cend(), [](const QWidget* page) { return !page; });
    if (firstShow)
        TotpEditorKept::bringBackFromLastRun();
    if (firstShow && TotpEditorKept::isWaiting()) {
        m_selectedIndex = kAuthenticator;
        updateView();
    }
    // The shown tab is made here rather than with the frame: the frame is built before the views
    // around it and moved into each of them, and every move styles all the widgets inside anew.
    makeTab(m_tabs->currentIndex());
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
    // Until the frame is first shown the stand-in holds the place.
    if (isVisible())
        makeTab(shown);
    m_tabs->setCurrentIndex(shown);
    m_bottomBar->setVisible(!wide);
    m_bottomBar->setCurrentIndex(m_selectedIndex == kAuthenticator ? kSecurity : m_selectedIndex);
}

void MainNavigation::keepFocusShown()
{
    if (!m_focusWasInside || !isVisible())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !m_focusHandedOn && focus->window() == window() && focus->isVisible()) {
        // Where the control now stands is known once the pages are laid out for the new width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        FocusScroll::reveal(focus);
        return;
    }
    QWidget* item = nullptr;
    if (m_bottomBar->isVisible()) {
        item = m_bottomBar->currentItem();
    } else if (auto* page = qobject_cast<TabPage*>(m_tabs->currentWidget()); page && page->sidebar()) {
        item = page->sidebar()->selectedItem();
    }
    if (!item)
        item = ModalOverlay::firstFocusableIn(m_tabs->currentWidget());
    if (item)
        item->setFocus(Qt::OtherFocusReason);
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
