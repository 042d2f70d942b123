#pragma once

#include "ui/navigation/tab_navigation.h"

#include <QList>
#include <QWidget>
#include <functional>

class ElidedLabel;
class NavItemButton;
class QLabel;
class QPushButton;
class TextLabel;

// The left column of the wide layout, which every tab page draws itself: the brand, one item
// per tab and, in the account editions, the account box at the foot. The page passes the index
// of its own tab; the sidebar keeps no selection of its own and hands a click on an item to the
// tab frame.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 280;

    // Without a logout action the account box's logout button shows disabled.
    Sidebar(int selectedIndex, TabNavigation::Navigate onNavigate, std::function<void()> logoutAction = {},
            QWidget* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    // The item of the tab the sidebar belongs to.
    NavItemButton* selectedItem() const;

    // What the account box's login button does with the sidebar it sits in. The login page is a
    // screen of the account feature, which the toolkit cannot reach, so the app hands it over;
    // until then the button does nothing.
    using LoginRoute = std::function<void(QWidget* from)>;
    static void setLoginRoute(LoginRoute route);

    // The avatar's text: the first letters of the first two words, upper-cased; "U" for a name
    // without words.
    static QString initials(const QString& name);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildItems();
    QWidget* buildAccountBox();
    void retranslate();
    void loadUserData();
    void focusItemOfShownSidebar(int index);

    struct Item
    {
        NavItemButton* button;
        TabNavigation::Destination tab;
    };

    int m_selectedIndex;
    TabNavigation::Navigate m_onNavigate;
    std::function<void()> m_logoutAction;
    QList<Item> m_items;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_tagline = nullptr;
    QWidget* m_loggedInBox = nullptr;
    QWidget* m_loggedOutBox = nullptr;
    QLabel* m_avatar = nullptr;
    ElidedLabel* m_userName = nullptr;
    ElidedLabel* m_userEmail = nullptr;
    QPushButton* m_logoutButton = nullptr;
    TextLabel* m_loginHint = nullptr;
    QPushButton* m_loginButton = nullptr;
    QString m_email;
    bool m_userDataLoaded = false;
};
