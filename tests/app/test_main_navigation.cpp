#include "app/main_navigation.h"
#include "core/config/app_config.h"
#include "core/totp/totp_editor_kept.h"
#include "edition.h"
#include "find_named.h"
#include "paint_probe.h"
#include "platform_fixture.h"
#include "screens/authenticator/authenticator_link_card.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/vault/category_section.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_list_view.h"
#include "screens/vault/vault_page.h"
#include "test_program.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/focus_scroll.h"
#include "ui/controls/toggle_switch.h"
#include "ui/navigation/bottom_nav_bar.h"
#include "ui/navigation/nav_item_button.h"
#include "ui/navigation/sidebar.h"
#include "ui/navigation/tab_page.h"
#include "whole_in_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <nlohmann/json.hpp>

namespace test_main_navigation {

using namespace Qt::Literals::StringLiterals;

namespace {

// The tab frame in a window of the given width, not shown yet, so that no tab is made.
struct Window
{
    explicit Window(int width)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigation);
        window.resize(width, 700);
    }

    // The account editions' sidebars read the stored account when they are shown.
    PlatformFixture platform;
    QWidget window;
    MainNavigation* navigation = new MainNavigation;
};

// The tab frame shown, as the app shows it, every tab made, with their selections counted.
struct Frame : Window
{
    explicit Frame(int width) : Window(width)
    {
        window.show();
        for (int index = 0; index < navigation->tabCount(); ++index)
            selections.emplace_back(std::make_unique<QSignalSpy>(page(index), &TabPage::tabSelected));
    }

    TabPage* page(int index) const { return qobject_cast<TabPage*>(navigation->tab(index)); }
    int selectionsOf(int index) const { return static_cast<int>(selections.at(index)->count()); }
    void settle() const { QCoreApplication::processEvents(); }

    std::vector<std::unique_ptr<QSignalSpy>> selections;
};

// Ten categories of two or three entries, taller than the window in two columns: a card in the
// second column is far from the first column's last row.
QString tenCategories()
{
    const QList<std::pair<const char*, QList<const char*>>> categories{
        {"Email", {"Home mail", "Work mail"}}, {"Bank", {"Checking", "Savings"}},
        {"Work", {"Intranet", "Timesheet"}},   {"Social Media", {"Facebook", "Forum", "Photos"}},
        {"Shopping", {"Books", "Groceries"}},  {"Travel", {"Trip", "Airline", "Hotel"}},
        {"Games", {"Steam", "Chess"}},         {"Streaming", {"Movies", "Music"}},
        {"Health", {"Clinic", "Pharmacy"}},    {"Utilities", {"Power", "Water", "Phone"}}};
    nlohmann::ordered_json vault = nlohmann::ordered_json::object();
    for (const auto& [name, titles] : categories) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const char* title : titles)
            entries.push_back(
                {{"title", title}, {"password", ""}, {"description", ""}, {"updatedTime", "2026-01-01T10:00:00.000"}});
        vault[name] = entries;
    }
    return QString::fromStdString(vault.dump());
}

// The tab frame on the vault tab with the ten categories, at 800 pixels high.
struct VaultFrame : Window
{
    VaultFrame(int width, Qt::LayoutDirection direction) : Window(width)
    {
        platform.keyValueStore().setString(u"vault_categories"_s, tenCategories());
        window.setLayoutDirection(direction);
        window.resize(width, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // As a user looks at the vault before the first key: the rows around the view are made.
        QTest::qWait(1000);
    }

    VaultPage* page() const { return qobject_cast<VaultPage*>(navigation->tab(TabNavigation::kVault)); }

    // A stop named the same whichever pooled widget shows it: a card's or a row's control by its
    // category and title, any other control by its own name.
    QString stopName(const QWidget* focus) const
    {
        const VaultListView* list = page()->list();
        for (const VaultCategory& category : page()->state().categories()) {
            if (const CategorySection* card = list->sectionWidget(category.name); card && card->isAncestorOf(focus))
                return category.name + u": "_s + focus->objectName();
            for (const VaultEntry& entry : category.entries) {
                if (const VaultEntryItem* row = list->entryWidget(entry.uid()); row && row->isAncestorOf(focus))
                    return category.name + u"/"_s + entry.title() + u": "_s + focus->objectName();
            }
        }
        return focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                             : focus->objectName();
    }

    // The stops the key reaches from the tab's own item, sidebar or bottom bar, until the focus is
    // back on it; empty where the focus stands still or never comes back. The list starts scrolled
    // halfway, as a wheel may leave it, so that neither its first card nor its last has a widget.
    QStringList walk(bool forward)
    {
        const bool wide = window.width() > 768;
        QWidget* start = wide ? page()->sidebar()->findChild<QWidget*>(u"sidebarItemVault"_s)
                              : navigation->bottomNavBar()->findChild<QWidget*>(u"bottomNavItemVault"_s);
        start->setFocus(Qt::OtherFocusReason);
        QScrollBar* bar = page()->list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        QStringList stops;
        for (int key = 0; key < 1000; ++key) {
            QWidget* before = QApplication::focusWidget();
            if (forward)
                QTest::keyClick(before, Qt::Key_Tab);
            else
                QTest::keyClick(before, Qt::Key_Backtab, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == before)
                return {};
            if (focus == start)
                return stops;
            stops.append(stopName(focus));
        }
        return {};
    }
};

// Holds a timer's moment back while it is installed: its timeouts are swallowed, so the timer fires
// only once the test lets it go.
class TimerHold : public QObject
{
public:
    explicit TimerHold(QTimer* timer) : m_timer(timer) { timer->installEventFilter(this); }
    void release() { m_timer->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Timer; }

private:
    QTimer* m_timer;
};

} // namespace

class TestMainNavigation : public QObject
{
    Q_OBJECT

private slots:
    // Enter and Return press buttons as they do in the app.
    void initTestCase()
    {
        ButtonKeys::installOn(*qApp);
        FocusScroll::installOn(*qApp);
    }
    void init() { useEdition(QStringLiteral("single")); }

    void createsEveryTabAtOnceInIndexOrder_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QStringList>("pages");
        const QStringList common = {u"vaultPage"_s, u"passwordGeneratorPage"_s, u"securityPage"_s,
                                    u"totpPage"_s,  u"syncDataPage"_s,          u"settingsPage"_s};
        QTest::newRow("single edition") << "single" << common;
        QTest::newRow("account edition") << "full" << (common + QStringList({u"profilePage"_s}));
    }

    void createsEveryTabAtOnceInIndexOrder()
    {
        QFETCH(QString, feature);
        QFETCH(QStringList, pages);
        useEdition(feature);
        // The security tab reads the vault as soon as it is made.
        PlatformFixture platform;
        MainNavigation navigation;
        QStringList names;
        for (int index = 0; index < navigation.tabCount(); ++index) {
            names << navigation.tab(index)->objectName();
            QCOMPARE(qobject_cast<TabPage*>(navigation.tab(index))->tabIndex(), index);
        }
        QCOMPARE(names, pages);
        QCOMPARE(navigation.selectedIndex(), 0);
        QCOMPARE(navigation.currentTab(), navigation.tab(0));
    }

    // The first frame waits for nothing it does not show; the other tabs follow right after it. The
    // shown tab is made once the frame is in its window, where its widgets are styled only once.
    void theVaultIsDrawnBeforeTheOtherTabsAreMade()
    {
        Window shown(1200);
        MainNavigation* navigation = shown.navigation;
        QCOMPARE(navigation->findChildren<TabPage*>().size(), 0);

        shown.window.show();

        qsizetype pagesAtFirstFrame = -1;
        PaintProbe probe(navigation->currentTab(), [&] {
            if (pagesAtFirstFrame < 0)
                pagesAtFirstFrame = navigation->findChildren<TabPage*>().size();
        });
        QTRY_COMPARE(pagesAtFirstFrame, 1);
        QTRY_COMPARE(navigation->findChildren<TabPage*>().size(), qsizetype(navigation->tabCount()));
        QCOMPARE(navigation->currentTab(), navigation->tab(0));
    }

    // Making a tab holds the window's thread for longer than a key may wait for its frame, and the
    // search has the focus after the unlock: while the user types, the other tabs wait.
    void theOtherTabsWaitWhileTheUserTypes()
    {
        Window shown(1200);
        MainNavigation* navigation = shown.navigation;
        // The quiet moment is held back until the test lets it go, however slowly the machine runs,
        // and each key must give it back its whole length.
        auto* quiet = findNamed<QTimer>(*navigation, "mainNavigationNextTabTimer");
        TimerHold hold(quiet);
        shown.window.show();
        bool drawn = false;
        PaintProbe probe(navigation->currentTab(), [&] { drawn = true; });
        QTRY_VERIFY(drawn);
        QTRY_VERIFY(quiet->isActive());

        constexpr int kNever = 24 * 60 * 60 * 1000;
        for (int key = 0; key < 15; ++key) {
            quiet->start(kNever);
            QTest::keyClick(navigation->currentTab(), Qt::Key_B);
            QVERIFY(quiet->isActive());
            QCOMPARE(quiet->interval(), MainNavigation::kQuietMilliseconds);
            QCoreApplication::processEvents();
            QCOMPARE(navigation->findChildren<TabPage*>().size(), 1);
        }
        hold.release();
        QTRY_COMPARE(navigation->findChildren<TabPage*>().size(), qsizetype(navigation->tabCount()));
    }

    void runsATabsCallbackOnEverySelection_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<int>("index");
        QTest::newRow("vault") << "single" << 0;
        QTest::newRow("security") << "single" << 2;
        QTest::newRow("authenticator") << "single" << 3;
        QTest::newRow("sync") << "single" << 4;
        QTest::newRow("settings") << "single" << 5;
        QTest::newRow("profile") << "full" << 6;
    }

    void runsATabsCallbackOnEverySelection()
    {
        QFETCH(QString, feature);
        QFETCH(int, index);
        useEdition(feature);
        Frame frame(1200);

        frame.navigation->onItemTapped(index);
        frame.navigation->onItemTapped(index);

        QCOMPARE(frame.selectionsOf(index), 2);
        QCOMPARE(frame.navigation->selectedIndex(), index);
        QCOMPARE(frame.navigation->currentTab(), frame.page(index));
        for (int other = 0; other < frame.navigation->tabCount(); ++other) {
            if (other != index)
                QCOMPARE(frame.selectionsOf(other), 0);
        }
    }

    void theGeneratorTabHasNoCallback()
    {
        Frame frame(1200);
        frame.navigation->onItemTapped(1);
        QCOMPARE(frame.navigation->currentTab(), frame.page(1));
        for (int index = 0; index < frame.navigation->tabCount(); ++index)
            QCOMPARE(frame.selectionsOf(index), 0);
    }

    void theLatestRegistrationWins()
    {
        Frame frame(1200);
        int replacementCalls = 0;
        frame.navigation->registerVaultTabSelectedCallback([&replacementCalls] { ++replacementCalls; });

        frame.navigation->onItemTapped(0);

        QCOMPARE(replacementCalls, 1);
        QCOMPARE(frame.selectionsOf(0), 0);
    }

    void theProfileIndexDoesNothingInTheSingleEdition()
    {
        Frame frame(1200);
        int calls = 0;
        frame.navigation->registerProfileRefreshCallback([&calls] { ++calls; });
        frame.navigation->onItemTapped(4);

        frame.navigation->onItemTapped(6);

        QCOMPARE(frame.navigation->selectedIndex(), 4);
        QCOMPARE(frame.navigation->currentTab(), frame.page(4));
        QCOMPARE(calls, 0);
    }

    void anIndexOutOfRangeShowsTheVaultAndThenSelectsIt()
    {
        Frame frame(1200);
        frame.navigation->onItemTapped(2);

        frame.navigation->onItemTapped(7);

        QCOMPARE(frame.navigation->currentTab(), frame.page(0));
        frame.settle();
        QCOMPARE(frame.navigation->selectedIndex(), 0);
        QCOMPARE(frame.selectionsOf(0), 0);
    }

    void narrowWindowsShowTheSecurityTabForTheAuthenticator()
    {
        Frame frame(768);

        frame.navigation->onItemTapped(3);

        QCOMPARE(frame.navigation->currentTab(), frame.page(2));
        QCOMPARE(frame.navigation->bottomNavBar()->currentIndex(), 2);
        QCOMPARE(frame.selectionsOf(3), 1);
        QCOMPARE(frame.selectionsOf(2), 0);
        frame.settle();
        QCOMPARE(frame.navigation->selectedIndex(), 2);
        QCOMPARE(frame.selectionsOf(2), 0);
    }

    void narrowingTheWindowMovesOffTheAuthenticatorTab()
    {
        Frame frame(1200);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        frame.navigation->onItemTapped(3);
        QCOMPARE(frame.navigation->currentTab(), frame.page(3));

        frame.window.resize(768, 700);

        QTRY_COMPARE(frame.navigation->currentTab(), frame.page(2));
        QTRY_COMPARE(frame.navigation->selectedIndex(), 2);
        QCOMPARE(frame.selectionsOf(2), 0);
    }

    void wideWindowsShowTheSidebarAndNarrowOnesTheBottomBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("768 is narrow") << 768 << false;
        QTest::newRow("769 is wide") << 769 << true;
    }

    void wideWindowsShowTheSidebarAndNarrowOnesTheBottomBar()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Frame frame(1000);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        frame.navigation->onItemTapped(4);

        frame.window.resize(width, 700);

        QTRY_COMPARE(frame.navigation->bottomNavBar()->isVisible(), !wide);
        QCOMPARE(frame.page(4)->sidebar()->isVisible(), wide);
        QCOMPARE(frame.page(4)->sidebar()->selectedIndex(), 4);
        QCOMPARE(frame.page(4)->sidebar()->width(), Sidebar::kWidth);
    }

    void theBottomBarHasNoAuthenticatorItem_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QStringList>("items");
        const QStringList common = {u"bottomNavItemVault"_s, u"bottomNavItemGenerator"_s, u"bottomNavItemSecurity"_s,
                                    u"bottomNavItemSyncData"_s, u"bottomNavItemSettings"_s};
        QTest::newRow("single edition") << "single" << common;
        QTest::newRow("account edition") << "full" << (common + QStringList({u"bottomNavItemProfile"_s}));
    }

    void theBottomBarHasNoAuthenticatorItem()
    {
        QFETCH(QString, feature);
        QFETCH(QStringList, items);
        useEdition(feature);
        Frame frame(700);
        QStringList names;
        for (const NavItemButton* item : frame.navigation->bottomNavBar()->findChildren<NavItemButton*>())
            names << item->objectName();
        QCOMPARE(names, items);
    }

    // An authenticator sheet the lock took: the frame made after the unlock opens on the authenticator
    // and the sheet is there again. The narrow frame stands the security tab in for it, and the
    // sheet waits for the authenticator's own page.
    void aSheetTheLockTookOpensTheFrameOnTheAuthenticator_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("wide") << 1200 << int(TabNavigation::kAuthenticator) << true;
        QTest::newRow("narrow") << 700 << int(TabNavigation::kSecurity) << false;
    }

    void aSheetTheLockTookOpensTheFrameOnTheAuthenticator()
    {
        QFETCH(int, width);
        QFETCH(int, selected);
        QFETCH(bool, reopened);
        const auto forget = qScopeGuard([] { TotpEditorKept::take(); });
        TotpEditorKept::keep({std::nullopt, u"Typed issuer"_s, QString(), QString(), std::nullopt});
        Frame frame(width);
        frame.settle();
        frame.settle();
        QCOMPARE(frame.navigation->selectedIndex(), selected);
        const auto* editor = frame.window.findChild<TotpEditorSheet*>();
        QCOMPARE(bool(editor), reopened);
        QCOMPARE(TotpEditorKept::isWaiting(), !reopened);
        if (editor)
            QCOMPARE(findNamed<QLineEdit>(*editor, "totpEditorIssuer")->text(), u"Typed issuer"_s);
    }

    void theBottomBarSelectsTabs()
    {
        Frame frame(700);
        auto* bar = frame.navigation->bottomNavBar();
        auto* sync = bar->findChild<NavItemButton*>(QStringLiteral("bottomNavItemSyncData"));

        QTest::mouseClick(sync, Qt::LeftButton);

        QCOMPARE(frame.navigation->selectedIndex(), 4);
        QCOMPARE(frame.selectionsOf(4), 1);
        QVERIFY(sync->isSelected());
        QVERIFY(!bar->findChild<NavItemButton*>(QStringLiteral("bottomNavItemVault"))->isSelected());
    }

    void theSidebarSelectsTabs()
    {
        Frame frame(1200);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        auto* item = frame.page(0)->sidebar()->findChild<NavItemButton*>(QStringLiteral("sidebarItemAuthenticator"));

        QTest::mouseClick(item, Qt::LeftButton);

        QCOMPARE(frame.navigation->currentTab(), frame.page(3));
        QCOMPARE(frame.selectionsOf(3), 1);
        auto* shownItem =
            frame.page(3)->sidebar()->findChild<NavItemButton*>(QStringLiteral("sidebarItemAuthenticator"));
        QVERIFY(shownItem->isSelected());
    }

    // Each page draws its own sidebar, so the item that took the key is hidden with its page.
    void aKeyOnASidebarItemLeavesTheFocusOnThatItem_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("tab");
        QTest::newRow("return") << int(Qt::Key_Return) << u"sidebarItemAuthenticator"_s << 3;
        QTest::newRow("enter") << int(Qt::Key_Enter) << u"sidebarItemSettings"_s << 5;
        QTest::newRow("space") << int(Qt::Key_Space) << u"sidebarItemSecurity"_s << 2;
        QTest::newRow("the tab shown already") << int(Qt::Key_Return) << u"sidebarItemVault"_s << 0;
    }

    void aKeyOnASidebarItemLeavesTheFocusOnThatItem()
    {
        QFETCH(int, key);
        QFETCH(QString, item);
        QFETCH(int, tab);
        Frame frame(1200);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QApplication::setActiveWindow(&frame.window);
        frame.page(0)->sidebar()->findChild<NavItemButton*>(item)->setFocus(Qt::TabFocusReason);

        QTest::keyClick(frame.window.focusWidget(), Qt::Key(key));
        frame.settle();

        QCOMPARE(frame.navigation->currentTab(), frame.page(tab));
        QCOMPARE(frame.window.focusWidget(), frame.page(tab)->sidebar()->findChild<NavItemButton*>(item));
    }
    void theArrowsStayInTheBottomBar_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("right stops at the last")
            << Qt::LeftToRight << u"bottomNavItemSettings"_s << int(Qt::Key_Right) << u"bottomNavItemSettings"_s;
        QTest::newRow("left stops at the first")
            << Qt::LeftToRight << u"bottomNavItemVault"_s << int(Qt::Key_Left) << u"bottomNavItemVault"_s;
        QTest::newRow("right walks on") << Qt::LeftToRight << u"bottomNavItemVault"_s << int(Qt::Key_Right)
                                        << u"bottomNavItemGenerator"_s;
        QTest::newRow("down stays") << Qt::LeftToRight << u"bottomNavItemGenerator"_s << int(Qt::Key_Down)
                                    << u"bottomNavItemGenerator"_s;
        QTest::newRow("arabic: left stops at the last")
            << Qt::RightToLeft << u"bottomNavItemSettings"_s << int(Qt::Key_Left) << u"bottomNavItemSettings"_s;
        QTest::newRow("arabic: right stops at the first")
            << Qt::RightToLeft << u"bottomNavItemVault"_s << int(Qt::Key_Right) << u"bottomNavItemVault"_s;
        QTest::newRow("arabic: left walks on")
            << Qt::RightToLeft << u"bottomNavItemVault"_s << int(Qt::Key_Left) << u"bottomNavItemGenerator"_s;
    }

    void theArrowsStayInTheBottomBar()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Frame frame(700);
        frame.window.setLayoutDirection(direction);
        QApplication::setActiveWindow(&frame.window);
        frame.navigation->onItemTapped(5);
        frame.settle();
        auto* item = frame.navigation->bottomNavBar()->findChild<NavItemButton*>(from);
        item->setFocus(Qt::TabFocusReason);

        QTest::keyClick(item, Qt::Key(key));

        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
    }

    // The settings page is longer than a narrow window: its first switch is out of view once the
    // page is scrolled to its end, until it takes the focus.
    void aControlThatTakesTheFocusIsScrolledIntoView()
    {
        Frame frame(700);
        QApplication::setActiveWindow(&frame.window);
        frame.navigation->onItemTapped(5);
        frame.settle();
        auto* scroll = frame.page(5)->findChild<QScrollArea*>(u"settingsScroll"_s);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ToggleSwitch* first = nullptr;
        for (ToggleSwitch* toggle : frame.page(5)->findChildren<ToggleSwitch*>()) {
            if (toggle->isVisible()) {
                first = toggle;
                break;
            }
        }
        QVERIFY(first);
        const auto inView = [scroll, first] {
            const QRect shown(first->mapTo(scroll->viewport(), QPoint()), first->size());
            return scroll->viewport()->rect().contains(shown);
        };
        QVERIFY(!inView());

        first->setFocus(Qt::BacktabFocusReason);

        QTRY_VERIFY2(inView(), qPrintable(first->objectName()));
    }

    // The authenticator tab gives way to the security tab in a narrow window, and the sidebars go:
    // the keyboard goes on from a control the user sees, not one scrolled out of view.
    void aLayoutChangeLeavesTheFocusOnAControlInView_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::newRow("the sidebar's item") << u"sidebarItemAuthenticator"_s;
        QTest::newRow("the camera button") << u"totpScanAction"_s;
    }

    void aLayoutChangeLeavesTheFocusOnAControlInView()
    {
        QFETCH(QString, focused);
        Frame frame(1200);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QApplication::setActiveWindow(&frame.window);
        frame.navigation->onItemTapped(TabNavigation::kAuthenticator);
        frame.settle();
        frame.page(TabNavigation::kAuthenticator)->findChild<QWidget*>(focused)->setFocus(Qt::TabFocusReason);

        frame.window.resize(700, 700);

        QTRY_COMPARE(frame.navigation->selectedIndex(), TabNavigation::kSecurity);
        QTRY_VERIFY(QApplication::focusWidget());
        QTRY_VERIFY2(wholeInView(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
    }

    // Widening takes the bottom bar away with the focus on its item: the keyboard goes on from the
    // sidebar's item of the tab on screen, so a screen reader names that tab and Return keeps it.
    void wideningLeavesTheFocusOnTheShownTabsItem_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("tab");
        QTest::newRow("settings") << Qt::LeftToRight << int(TabNavigation::kSettings);
        QTest::newRow("security") << Qt::LeftToRight << int(TabNavigation::kSecurity);
        QTest::newRow("arabic: settings") << Qt::RightToLeft << int(TabNavigation::kSettings);
        QTest::newRow("arabic: security") << Qt::RightToLeft << int(TabNavigation::kSecurity);
    }

    void wideningLeavesTheFocusOnTheShownTabsItem()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, tab);
        Frame frame(700);
        frame.window.setLayoutDirection(direction);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QApplication::setActiveWindow(&frame.window);
        const QString name = TabNavigation::destinations().at(tab).name;
        auto* bottomItem = frame.navigation->bottomNavBar()->findChild<NavItemButton*>(u"bottomNavItem"_s + name);
        bottomItem->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bottomItem, Qt::Key_Return);
        QCOMPARE(frame.navigation->selectedIndex(), tab);

        frame.window.resize(1200, 700);
        frame.settle();

        NavItemButton* ownItem = frame.page(tab)->sidebar()->selectedItem();
        QTRY_COMPARE(QApplication::focusWidget(), ownItem);
        QTest::keyClick(ownItem, Qt::Key_Return);
        frame.settle();
        QCOMPARE(frame.navigation->selectedIndex(), tab);
        QCOMPARE(frame.navigation->currentTab(), frame.page(tab));
    }

    // Widening lays the settings out anew around the control with the focus, low on the page: it
    // stays whole in view, its focus ring and all.
    void wideningKeepsTheFocusedControlWholeInView_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("english") << Qt::LeftToRight;
        QTest::newRow("arabic") << Qt::RightToLeft;
    }

    void wideningKeepsTheFocusedControlWholeInView()
    {
        QFETCH(Qt::LayoutDirection, direction);
        Frame frame(700);
        frame.window.setLayoutDirection(direction);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QApplication::setActiveWindow(&frame.window);
        frame.navigation->onItemTapped(TabNavigation::kSettings);
        frame.settle();
        auto* terms = frame.page(TabNavigation::kSettings)->findChild<QWidget*>(u"settingsTermsOfServiceLink"_s);
        terms->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(wholeInView(terms));

        frame.window.resize(1200, 700);
        frame.settle();

        QTRY_VERIFY(frame.page(TabNavigation::kSettings)->sidebar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), terms);
        QTRY_VERIFY(wholeInView(terms));
    }

    // Tab and Shift+Tab go round the same stops in opposite orders, every card of both columns
    // among them, also in a window narrowed after a round at full width.
    void tabAndShiftTabVisitTheSameStops_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        for (const auto& [direction, language] :
             {std::pair{Qt::LeftToRight, "english"}, std::pair{Qt::RightToLeft, "arabic"}}) {
            QTest::addRow("%s, 1200", language) << QList<int>{1200} << direction;
            QTest::addRow("%s, 700", language) << QList<int>{700} << direction;
            QTest::addRow("%s, 1200 then 700", language) << QList<int>{1200, 700} << direction;
        }
    }

    void tabAndShiftTabVisitTheSameStops()
    {
        QFETCH(QList<int>, widths);
        QFETCH(Qt::LayoutDirection, direction);
        VaultFrame frame(widths.first(), direction);
        for (const int width : widths) {
            frame.window.resize(width, 800);
            QTRY_COMPARE(frame.navigation->bottomNavBar()->isVisible(), width <= 768);
            QCoreApplication::processEvents();

            const QStringList forward = frame.walk(true);
            const QStringList backward = frame.walk(false);

            QVERIFY2(!forward.isEmpty(), qPrintable(u"Tab does not go round at %1 pixels"_s.arg(width)));
            QVERIFY2(!backward.isEmpty(), qPrintable(u"Shift+Tab does not go round at %1 pixels"_s.arg(width)));
            for (const VaultCategory& category : frame.page()->state().categories()) {
                for (const QString& stop :
                     {category.name + u": vaultCategoryName"_s, category.name + u": vaultAddEntryButton"_s,
                      category.name + u"/"_s + category.entries.last().title() + u": vaultEntryTitle"_s}) {
                    QVERIFY2(forward.contains(stop), qPrintable(u"Tab misses %1 at %2 pixels"_s.arg(stop).arg(width)));
                }
            }
            const QStringList reversed(backward.crbegin(), backward.crend());
            QCOMPARE(forward, reversed);
        }
    }

    // The narrow layouts' only way to the authenticator comes back with every narrowing, on the tab
    // shown while the window narrows and on one that waits hidden behind another; the frame made
    // every tab while the window was wide.
    void theAuthenticatorCardComesBackWithEveryNarrowing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("shownWhileResized");
        QTest::newRow("security") << int(TabNavigation::kSecurity) << int(TabNavigation::kSecurity);
        QTest::newRow("generator") << int(TabNavigation::kGenerator) << int(TabNavigation::kGenerator);
        QTest::newRow("security, behind the vault") << int(TabNavigation::kSecurity) << int(TabNavigation::kVault);
        QTest::newRow("generator, behind the vault") << int(TabNavigation::kGenerator) << int(TabNavigation::kVault);
    }

    void theAuthenticatorCardComesBackWithEveryNarrowing()
    {
        QFETCH(int, tab);
        QFETCH(int, shownWhileResized);
        Frame frame(1200);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        frame.navigation->onItemTapped(tab);
        frame.settle();
        auto* card = frame.page(tab)->findChild<AuthenticatorLinkCard*>();
        QVERIFY(card);
        QVERIFY(!card->isVisible());

        for (const int width : {700, 1200, 700}) {
            frame.navigation->onItemTapped(shownWhileResized);
            frame.window.resize(width, 700);
            QTRY_COMPARE(frame.navigation->bottomNavBar()->isVisible(), width == 700);
            frame.navigation->onItemTapped(tab);
            QTRY_COMPARE(frame.navigation->currentTab(), frame.page(tab));
            QTRY_VERIFY2(card->isVisible() == (width == 700), qPrintable(u"at %1 pixels"_s.arg(width)));
        }
    }
};

} // namespace test_main_navigation

QUILLBOX_TEST_MAIN(test_main_navigation::TestMainNavigation)
#include "test_main_navigation.moc"
