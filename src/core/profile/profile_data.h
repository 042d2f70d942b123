#pragma once

#include "core/account/account.h"
#include "core/account/base_response.h"
#include "core/account/user_info_po.h"
#include "core/device/device_card_vo.h"
#include "core/profile/page_view_vo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <optional>

// One device on the profile tab.
struct DeviceRow
{
    QString name;
    QDateTime lastActive;
    bool isCurrent = false;
    std::optional<QString> deviceUuid{};

    bool operator==(const DeviceRow&) const = default;
};

// What the profile tab knows of the logged-in account and the vault: filled from the account's
// two caches once, refreshed from the user server when the tab is selected, and turned into the
// guest view when the server says the user is not logged in. The caches outlive a logout.
class ProfileData : public QObject
{
    Q_OBJECT

public:
    static constexpr double kStorageLimitKb = 100000;
    // Placeholders shown until the caches or the server answer.
    static constexpr const char* kPlaceholderName = "John Doe";
    static constexpr const char* kPlaceholderEmail = "john.doe@example.com";

    explicit ProfileData(QObject* parent = nullptr);

    // Empty when the account has no e-mail address (the tab shows "No email" then).
    const QString& shownName() const { return m_shownName; }
    const QString& shownEmail() const { return m_shownEmail; }
    bool isLoggedIn() const { return m_loggedIn; }
    const QDateTime& memberSince() const { return m_memberSince; }
    int totalPasswords() const { return m_totalPasswords; }
    int totalCategories() const { return m_totalCategories; }
    const QDateTime& lastActivity() const { return m_lastActivity; }
    double storageUsed() const { return m_storageUsed; }
    const QList<DeviceRow>& deviceRows() const { return m_deviceRows; }

    // The one-time load after the tab is first shown.
    void loadUserData();
    // The tab-selected refresh: at most one server fetch in 2 seconds, and none for a guest.
    void refreshUserDataFromServer();

    static QString getUserInfoKey(const Account& account);
    static QString getPageViewKey(const Account& account);

signals:
    void changed();

private:
    void loadCachedUserInfoForAccount(const Account& account);
    void loadPageViewVOForAccount(const Account& account);
    void fetchUserInfoFromServer(const Account& account, std::function<void()> then = {});
    void refreshCurrentDeviceCard();
    PageViewVO buildPageViewVO(const Account& account, const QList<DeviceCardVO>& devices) const;
    void applyPageViewVO(const PageViewVO& pageView, const QString& email);
    void handleUserInfo(const Account& account, const BaseResponse<UserInfoPO>& response);
    // Writes the text under the key unless the same text is stored there; tells whether it did.
    static bool storeIfChanged(const QString& key, const QString& text);

    QString m_shownName;
    QString m_shownEmail;
    bool m_loggedIn = false;
    QDateTime m_memberSince;
    int m_totalPasswords = 0;
    int m_totalCategories = 0;
    QDateTime m_lastActivity;
    double m_storageUsed = 0.0;
    QList<DeviceRow> m_deviceRows;
    std::optional<QElapsedTimer> m_lastServerRefresh;
};
