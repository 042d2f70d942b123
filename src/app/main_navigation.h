#pragma once

#include "ui/navigation/tab_navigation.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class BottomNavBar;
class Breakpoint;
class QStackedWidget;
class QTimer;

// The tab frame. It creates every tab page and keeps them all alive, showing one, so each tab keeps
// its state while another is shown. The shown tab is made when the frame is first shown; the others
// after its first frame, one per turn of the event loop, once the keyboard and the mouse have been
// left alone for a moment (see kQuietMilliseconds), or at once when they are asked for first. Wide windows show each
// page with its own sidebar; narrow windows add the bottom bar, which has no authenticator item, so there the
// authenticator tab gives way to the security tab.
class MainNavigation : public QWidget
{
    Q_OBJECT

public:
    explicit MainNavigation(QWidget* parent = nullptr);

    // Selects the tab and then runs the callback registered for it, also when the tab was
    // selected already. The profile tab's index does nothing in the "single" edition.
    void onItemTapped(int index);

    void registerVaultTabSelectedCallback(TabNavigation::TabSelectedCallback callback);
    void registerSecurityTabSelectedCallback(TabNavigation::TabSelectedCallback callback);
    void registerTotpTabSelectedCallback(TabNavigation::TabSelectedCallback callback);
    void registerSyncTabSelectedCallback(TabNavigation::TabSelectedCallback callback);
    void registerSettingsTabSelectedCallback(TabNavigation::TabSelectedCallback callback);
    void registerProfileRefreshCallback(TabNavigation::TabSelectedCallback callback);

    int selectedIndex() const { return m_selectedIndex; }
    int tabCount() const;
    // Makes the tab first if it is still to come.
    QWidget* tab(int index);
    // Makes the shown tab first if it is still to come.
    QWidget* currentTab();
    BottomNavBar* bottomNavBar() const { return m_bottomBar; }

    // How long the keyboard and the mouse are left alone before the next tab is made.
    static constexpr int kQuietMilliseconds = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeTab(int index);
    void makeNextTab();
    void updateView();
    // A change of layout hides the control that had the focus with its bar, its sidebar or its tab
    // (Qt hands the focus on to the next control in the chain, wherever that is scrolled, or to
    // another tab's item): the keyboard goes on from the item of the tab now shown. A control that
    // keeps the focus is scrolled whole into view where the new layout put it.
    void keepFocusShown();
    // Corrections of the selection wait until the view drawn from it is finished.
    void selectAfterDrawing(int expected, int corrected);

    QStackedWidget* m_tabs;
    BottomNavBar* m_bottomBar;
    Breakpoint* m_breakpoint;
    // Makes the next tab that is still to come.
    QTimer* m_nextTabTimer;
    int m_selectedIndex = 0;
    // What makes each tab page, by index; a tab's slot in the stack holds a stand-in until then.
    std::vector<std::function<QWidget*(QWidget* stack)>> m_makers;
    std::vector<QWidget*> m_pages;
    // Whether the keyboard was last in the frame: only then does a change of layout move it.
    bool m_focusWasInside = false;
    // Whether the focus came to its control because the one before it was hidden.
    bool m_focusHandedOn = false;
    // One slot per tab index; the generator tab's stays empty.
    std::array<TabNavigation::TabSelectedCallback, TabNavigation::kProfile + 1> m_tabSelectedCallbacks;
};
