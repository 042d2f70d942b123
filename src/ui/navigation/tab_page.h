#pragma once

#include "ui/navigation/tab_navigation.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class Sidebar;
class TextLabel;

// The frame every tab page shares: on wide windows the sidebar along the leading edge, marking
// the page's own tab; beside it the page's title over its content. A page built without
// `onNavigate` (pushed on its own rather than shown as a tab) has no sidebar.
class TabPage : public QWidget
{
    Q_OBJECT

public:
    using Title = QString (AppLocalizations::*)() const;

    // `logoutAction` becomes the sidebar's logout action; without one its logout button shows
    // disabled.
    TabPage(int tabIndex, Title title, TabNavigation::Navigate onNavigate, std::function<void()> logoutAction,
            QWidget* parent);

    int tabIndex() const { return m_tabIndex; }
    // Null for a page without a sidebar.
    Sidebar* sidebar() const { return m_sidebar; }

signals:
    // The tab frame selected this page's tab, also when it was selected already.
    void tabSelected();

protected:
    // Hands the tab frame a callback that emits tabSelected(); does nothing without a registration.
    void registerForTabSelection(const TabNavigation::RegisterTabSelectedCallback& registerTabSelectedCallback);
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    // The row of the page's title, for what a page shows beside it; hidden, it hides the title.
    QWidget* titleBar() const { return m_titleBar; }
    QHBoxLayout* titleBarLayout() const { return m_titleBarLayout; }
    // Shows the header in the place of the plain title, for pages whose title block is richer.
    void replaceTitle(QWidget* header);

    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    int m_tabIndex;
    Title m_titleMessage;
    Sidebar* m_sidebar = nullptr;
    TextLabel* m_title;
    QWidget* m_titleBar;
    QHBoxLayout* m_titleBarLayout;
    QWidget* m_body;
    QVBoxLayout* m_contentLayout;
};
