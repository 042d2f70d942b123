#pragma once

#include "ui/navigation/tab_navigation.h"

#include <QList>
#include <QWidget>

class NavItemButton;

// The tab bar of narrow windows, below the tabs: one item per tab except the authenticator,
// spread evenly across the width, the current one in the brand blue.
class BottomNavBar : public QWidget
{
    Q_OBJECT

public:
    BottomNavBar(int currentIndex, TabNavigation::Navigate onSelect, QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    // The item of the current tab.
    NavItemButton* currentItem() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    struct Item
    {
        NavItemButton* button;
        TabNavigation::Destination tab;
    };

    int m_currentIndex;
    TabNavigation::Navigate m_onSelect;
    QList<Item> m_items;
};
