#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// The two tabs over the welcome card: Login (0) and Register (1). A click reports its tab, also
// when that tab is selected already.
class AuthTabBar : public QWidget
{
    Q_OBJECT

public:
    AuthTabBar(int selectedIndex, std::function<void(int index)> onTabChanged, QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void restyle();

    int m_selectedIndex;
    QPushButton* m_tabs[2];
};
