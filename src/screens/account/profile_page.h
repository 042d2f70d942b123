/*
 * Declares the account profile tab as a TabPage that keeps a ProfileData pointer, a Breakpoint and
 * a pointer to each widget it builds, so later calls can update those widgets in place. Private
 * builders create the header, guest, user, details, usage and danger sections. relayout,
 * retranslate, refresh and rebuildDevices then work over the stored pointers. The changeEvent and
 * resizeEvent overrides are where the page receives Qt's change and resize notifications.
 */
#pragma once

#include "ui/navigation/tab_page.h"

class Breakpoint;
class Card;
class ProfileData;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class TextLabel;

// The profile tab of the account editions: the logged-in account, the vault's usage, this device,
// a danger zone and the logout; a guest sees an invitation to register or log in instead.
class ProfilePage : public TabPage
{
    Q_OBJECT

public:
    // Takes the navigation callback and the callback for registering a tab-selected handler, both
    // typed by TabNavigation, plus the usual optional Qt parent.
    ProfilePage(TabNavigation::Navigate onNavigate,
                TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);

    // Returns the stored ProfileData pointer as it is; the accessor itself neither copies nor
    // transfers it.
    ProfileData* data() const { return m_data; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildGuestCard();
    QWidget* buildUserCard();
    // These two builders return Card rather than QWidget, matching the Card-typed members
    // m_detailsCard and m_usageCard.
    Card* buildDetailsCard();
    Card* buildUsageCard();
    QWidget* buildDangerCard();
    void relayout();
    void retranslate();
    void refresh();
    void rebuildDevices();
    void showDeletePasswordsDialog();
    void showDeleteAccountDialog();
    void showDangerDialog(const QString& title, const QString& message, const QString& objectName);
    void showHelpDialog();

    ProfileData* m_data;
    Breakpoint* m_breakpoint;

    TextLabel* m_headerTitle;
    TextLabel* m_headerSubtitle;
    QWidget* m_guestCard;
    QWidget* m_accountView;
    QGridLayout* m_accountGrid;
    QWidget* m_userCard;
    Card* m_detailsCard;
    Card* m_usageCard;
    Card* m_devicesCard;
    QVBoxLayout* m_devicesLayout;
    QWidget* m_dangerCard;
    QPushButton* m_logoutButton;
    QPushButton* m_helpButton;
    QSpacerItem* m_helpClearance;

    QLabel* m_avatar;
    TextLabel* m_userName;
    TextLabel* m_userEmail;
    TextLabel* m_emailLabel;
    TextLabel* m_emailValue;
    TextLabel* m_memberSinceLabel;
    TextLabel* m_memberSinceValue;
    TextLabel* m_passwordsLabel;
    TextLabel* m_passwordsValue;
    TextLabel* m_categoriesLabel;
    TextLabel* m_categoriesValue;
    TextLabel* m_lastActivityLabel;
    TextLabel* m_lastActivityValue;
    TextLabel* m_storageLabel;
    TextLabel* m_storageValue;
    QProgressBar* m_storageBar;

    TextLabel* m_guestTitle;
    TextLabel* m_guestMessage;
    TextLabel* m_guestSync;
    TextLabel* m_guestDevices;
    QPushButton* m_guestButton;
    TextLabel* m_dangerTitle;
    TextLabel* m_dangerWarning;
    QPushButton* m_deletePasswordsButton;
    QPushButton* m_deleteAccountButton;
};
