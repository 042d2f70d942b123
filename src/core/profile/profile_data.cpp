/*
 * Holds the profile tab's view state and keeps it in step with the account's two stored caches and
 * the user-info server call. loadUserData runs once: it settles the logged-in flag, fills the name
 * and e-mail from the cached user info, applies the cached page view, puts the current device
 * first and then fetches from the server. A successful reply rewrites each cache only when its
 * text differs, builds a page view from local usage figures and the current device, and applies
 * it. A not-logged-in reply clears the stored account instead. Every change of state ends in the
 * changed() signal.
 */
#include "core/profile/profile_data.h"

#include "core/account/account_service.h"
#include "core/account/error_enum.h"
#include "core/account/user_utils.h"
#include "core/device/device_info_service.h"
#include "core/logging/log_categories.h"
#include "core/profile/profile_service.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QDebug>
#include <exception>

namespace {

using Json = nlohmann::ordered_json;

// This is the minimum gap between server refreshes, measured with a QElapsedTimer, so two tab
// selections 1500 ms apart fetch only once.
constexpr qint64 kRefreshIntervalMsecs = 2000;
constexpr qint64 kInitialLastActivitySecs = 9000;

QString localTimeText(const QDateTime& moment)
{
    // The format has no zone designator, so parsedIso reads the text back as local time,
    // milliseconds included.
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parsedIso(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime();
}

std::optional<Json> storedObject(const QString& key)
{
    const auto text = Platform::keyValueStore().string(key);
    if (!text)
        return std::nullopt;
    const QByteArray bytes = text->toUtf8();
    // With exceptions off, parse returns a discarded value on bad text. That value is turned into
    // invalid_argument so the caller's catch block logs it and keeps the current state. An absent
    // key returns nullopt without throwing.
    Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded())
        throw std::invalid_argument("the cache is not JSON");
    return json;
}

QString textOf(const Json& json)
{
    return QString::fromStdString(json.dump());
}

QString describe(const QList<DeviceRow>& rows)
{
    QStringList parts;
    for (const DeviceRow& row : rows)
        parts.append(QStringLiteral("%1 (current: %2, last active: %3)")
                         .arg(row.name, row.isCurrent ? QStringLiteral("yes") : QStringLiteral("no"),
                              localTimeText(row.lastActive)));
    // Two rows give [Phone (current: yes, last active: ...), Laptop (current: no, last active:
    // ...)], and no rows give [].
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString nameFor(const QString& name, const Account& account)
{
    return name.isEmpty() ? UserUtils::extractNameFromEmail(account.email) : name;
}

// The account with a valid access, or none (a guest, or a store that cannot be read).
std::optional<Account> loggedInAccount(bool* loggedIn)
{
    try {
        const auto account = Account::load();
        *loggedIn = account && account->hasValidAccessAt(Platform::clock().now().toMSecsSinceEpoch());
        return account;
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error loading account: ") + QString::fromUtf8(error.what());
        *loggedIn = false;
        return std::nullopt;
    }
}

} // namespace

// The placeholder name, e-mail and member-since, and a last activity kInitialLastActivitySecs
// before construction, stay shown until a cache or the server supplies values.
ProfileData::ProfileData(QObject* parent)
    : QObject(parent), m_shownName(QString::fromLatin1(kPlaceholderName)),
      m_shownEmail(QString::fromLatin1(kPlaceholderEmail)), m_memberSince(QDate(2025, 10, 31), QTime(0, 0)),
      m_lastActivity(Platform::clock().now().addSecs(-kInitialLastActivitySecs))
{
}

QString ProfileData::getUserInfoKey(const Account& account)
{
    // Keys are per user id, so the caches of different accounts on one store stay apart. Nothing
    // here removes them.
    return QStringLiteral("user-info-") + account.userId;
}

QString ProfileData::getPageViewKey(const Account& account)
{
    return QStringLiteral("page-view-") + account.userId;
}

void ProfileData::loadUserData()
{
    bool loggedIn = false;
    const auto account = loggedInAccount(&loggedIn);
    m_loggedIn = loggedIn;
    // The signal is sent before the early return, so a guest view appears even when no account
    // loads.
    emit changed();
    if (!loggedIn || !account)
        return;
    loadCachedUserInfoForAccount(*account);
    loadPageViewVOForAccount(*account);
    // The current device is shown at once. The callback repeats this after the server reply,
    // because applyPageViewVO replaces the rows with the reply's device list.
    refreshCurrentDeviceCard();
    fetchUserInfoFromServer(*account, [this] { refreshCurrentDeviceCard(); });
}

void ProfileData::refreshUserDataFromServer()
{
    if (!m_loggedIn)
        return;
    // A monotonic clock: a change of the wall clock neither blocks nor repeats the refresh.
    if (m_lastServerRefresh && m_lastServerRefresh->elapsed() < kRefreshIntervalMsecs)
        return;
    // The timer restarts before the account is checked, so a refresh that finds no valid access
    // still blocks the next 2 seconds.
    m_lastServerRefresh.emplace();
    m_lastServerRefresh->start();
    bool loggedIn = false;
    const auto account = loggedInAccount(&loggedIn);
    if (loggedIn && account)
        fetchUserInfoFromServer(*account);
}

void ProfileData::loadCachedUserInfoForAccount(const Account& account)
{
    std::optional<UserInfoPO> cached;
    try {
        if (const auto json = storedObject(getUserInfoKey(account)))
            cached = UserInfoPO::fromJson(*json);
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Failed to decode cached userInfo: ") +
                                           QString::fromUtf8(error.what());
    }
    // Any decode failure leaves cached empty, so the name falls back to one derived from the
    // e-mail rather than keeping the placeholder.
    m_shownName = nameFor(cached ? cached->name : QString(), account);
    qCInfo(lcAccount).noquote() << QStringLiteral("cachedName: ") + m_shownName;
    m_shownEmail = account.email;
    emit changed();
}

void ProfileData::loadPageViewVOForAccount(const Account& account)
{
    try {
        if (const auto json = storedObject(getPageViewKey(account)))
            applyPageViewVO(PageViewVO::fromJson(*json), account.email);
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Failed to decode page view cache: ") +
                                           QString::fromUtf8(error.what());
    }
}

void ProfileData::fetchUserInfoFromServer(const Account& account, std::function<void()> then)
{
    qCInfo(lcAccount) << "_fetchUserInfoFromServer fetching user info from server";
    AccountService::getUserInfo(account.accessToken,
                                AccountService::Reply<UserInfoPO>(this, [this, account, then](auto response) {
                                    handleUserInfo(account, response);
                                    if (then)
                                        then();
                                }));
}

void ProfileData::handleUserInfo(const Account& account, const BaseResponse<UserInfoPO>& response)
{
    try {
        qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer user info response: ") +
                                           textOf(
                                               response.toJson([](const UserInfoPO& info) { return info.toJson(); }));
        // Only a 200 status with data counts as success. The stored user info and page view are
        // rewritten only when their serialised text differs.
        if (response.status == 200 && response.data) {
            const UserInfoPO& userInfo = *response.data;
            storeIfChanged(getUserInfoKey(account), textOf(userInfo.toJson()));
            // The page view lists only the current device card, and its usage figures come from
            // local preferences, not from the reply.
            const QList<DeviceCardVO> devices{DeviceInfoService::getCurrentDeviceCard()};
            const PageViewVO pageView = buildPageViewVO(account, devices);
            qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer built page view VO: ") +
                                               textOf(pageView.toJson());
            const bool pageChanged = storeIfChanged(getPageViewKey(account), textOf(pageView.toJson()));
            qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer pageChanged: ") +
                                               (pageChanged ? QStringLiteral("true") : QStringLiteral("false"));
            m_shownName = nameFor(userInfo.name, account);
            qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer fetchedName: ") + m_shownName;
            if (!account.email.isEmpty())
                m_shownEmail = account.email;
            emit changed();
            applyPageViewVO(pageView, account.email);
        } else if (response.status == 20000) {
            qCInfo(lcAccount) << "_fetchUserInfoFromServer user not logged in";
            Account::clear();
            m_loggedIn = false;
            emit changed();
        } else if (const auto known = ErrorEnum::of(response.status)) {
            qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer error fetching user info: ") +
                                               known->toString();
        } else {
            qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer unknown error: ") +
                                               response.message;
        }
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("_fetchUserInfoFromServer error fetching user info: ") +
                                           QString::fromUtf8(error.what());
    }
}

void ProfileData::refreshCurrentDeviceCard()
{
    const DeviceCardVO card = DeviceInfoService::getCurrentDeviceCard();
    // The current device always comes first and is stamped with now. Earlier rows flagged current
    // are dropped, so the current device appears only once.
    QList<DeviceRow> rows{DeviceRow{card.platform, Platform::clock().now(), true, card.deviceUuid}};
    for (const DeviceRow& row : std::as_const(m_deviceRows)) {
        if (!row.isCurrent)
            rows.append(row);
    }
    m_deviceRows = rows;
    emit changed();
}

PageViewVO ProfileData::buildPageViewVO(const Account& account, const QList<DeviceCardVO>& devices) const
{
    UsageCardVO usage = ProfileService::loadUsageFromPrefs();
    // These fallbacks use the tab's current state. With no entry times, the shown last activity is
    // used, and a non-positive storage figure keeps the shown value.
    if (!usage.lastActivityDate)
        usage.lastActivityDate = localTimeText(m_lastActivity);
    if (usage.storageUsed <= 0)
        usage.storageUsed = m_storageUsed;
    return PageViewVO{
        .account = AccountCardVO{.email = account.email, .createDate = localTimeText(m_memberSince)},
        .usage = usage,
        .connectedDevices = devices,
    };
}

void ProfileData::applyPageViewVO(const PageViewVO& pageView, const QString& email)
{
    QList<DeviceRow> rows;
    for (const DeviceCardVO& card : pageView.connectedDevices) {
        // A device date that is absent or cannot be parsed shows as now.
        rows.append(DeviceRow{card.platform, parsedIso(card.lastActivityDate).value_or(Platform::clock().now()),
                              card.currentDevice, card.deviceUuid});
    }
    qCInfo(lcAccount).noquote() << QStringLiteral("read from page view VO: ") + describe(rows);
    m_shownEmail = email;
    // Dates that cannot be parsed keep the previous member-since and last activity, while the
    // counts and storage are always overwritten.
    if (const auto created = parsedIso(pageView.account.createDate))
        m_memberSince = *created;
    m_totalPasswords = pageView.usage.totalPasswords;
    m_totalCategories = pageView.usage.totalCategories;
    if (const auto last = parsedIso(pageView.usage.lastActivityDate))
        m_lastActivity = *last;
    m_storageUsed = pageView.usage.storageUsed;
    m_deviceRows = rows;
    qCInfo(lcAccount).noquote() << QStringLiteral("_applyPageViewVO devices: ") + describe(rows);
    emit changed();
}

bool ProfileData::storeIfChanged(const QString& key, const QString& text)
{
    KeyValueStore& store = Platform::keyValueStore();
    // The comparison is against the stored optional text, and an absent key never equals the text,
    // so the first store for a key always writes.
    if (store.string(key) == text)
        return false;
    store.setString(key, text);
    return true;
}
