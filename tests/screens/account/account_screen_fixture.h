/*
 * Sets up the world each account-screen test runs in. It selects the "account" edition against a
 * scripted UserServer and installs two FakeSignIn objects as Google and Apple sign-in. It puts in
 * a home-tree builder that counts its calls and a sidebar login route, and builds a shown window
 * whose navigator already holds a "firstHome" page. The builder and route are static hooks, so the
 * destructor clears them. Members are destroyed in reverse order, so the window goes before the
 * server and the platform.
 */
#pragma once

#include "core/account/account_service.h"
#include "edition.h"
#include "fake_sign_in.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "screens/account/account_routes.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/sidebar.h"
#include "ui/snack_bar/snack_bar_host.h"
#include "user_server.h"

#include <QLabel>
#include <QVBoxLayout>

// An account edition against a scripted user server: a window whose navigator holds a stand-in
// for the home tree, above which the account screens are pushed.
struct AccountScreenFixture
{
    PlatformFixture platform;
    UserServer server;
    QWidget window;
    // The navigator becomes owned by the window once the layout takes it.
    Navigator* navigator = new Navigator;
    // Ownership of google and apple passes to Platform in the constructor; the fixture keeps raw
    // pointers only to script and inspect them.
    FakeSignIn* google = new FakeSignIn;
    FakeSignIn* apple = new FakeSignIn;
    // Counts how many times the routes asked for a new home tree.
    int homeTreesBuilt = 0;

    AccountScreenFixture()
    {
        useEdition(QStringLiteral("account"), server.baseUrl());
        Platform::setGoogleSignIn(std::unique_ptr<SignIn>(google));
        Platform::setAppleSignIn(std::unique_ptr<SignIn>(apple));
        // The lambda captures this, which is why the destructor must clear it before the fixture
        // is gone.
        AccountRoutes::setHomeTreeBuilder([this] {
            ++homeTreesBuilt;
            auto* home = new QLabel(QStringLiteral("home"));
            home->setObjectName(QStringLiteral("homeTree"));
            return home;
        });
        Sidebar::setLoginRoute(&AccountRoutes::pushLoginPage);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        auto* firstHome = new QLabel(QStringLiteral("first home"));
        firstHome->setObjectName(QStringLiteral("firstHome"));
        // This first page is the bottom of the stack, so pushes above it count from a depth of 1.
        navigator->push(firstHome);
        window.resize(1200, 800);
        window.show();
    }

    ~AccountScreenFixture()
    {
        AccountRoutes::setHomeTreeBuilder({});
        Sidebar::setLoginRoute({});
    }

    template <typename T> T* page() const { return qobject_cast<T*>(navigator->currentPage()); }
    // The current page's object name, e.g. "homeTree" once the routes have built a home tree.
    QString route() const { return navigator->currentPage()->objectName(); }

    // The snack bar on screen, which the next call no longer sees.
    QString takeSnackBar()
    {
        // Dismissing the bar after reading it keeps one call from seeing the same message twice;
        // an empty string means no bar was showing.
        SnackBarHost* host = SnackBarHost::forWindow(&window);
        if (!host->isShowing())
            return {};
        const QString text = host->currentText();
        host->dismissCurrent();
        return text;
    }

    QString stored(const char* key)
    {
        return platform.keyValueStore().string(QLatin1String(key)).value_or(QStringLiteral("<none>"));
    }
};
