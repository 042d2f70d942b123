/*
 * Shows the settings tab: cards of switches for security, sync and backup, notifications, privacy
 * and analytics, then the data management, language, device and about sections, all stacked in one
 * column inside a scroll area. Switches are made by addToggle and kept in m_toggles for
 * retranslation; most of them change the stored SettingsVO through changeSettings, after which
 * updateView quietly resets every switch from the result. The launch-at-startup switch mirrors
 * AutoStartService instead of the document. arrangeSections rebuilds the column whenever the
 * breakpoint flips or the window crosses kLargeMinWidth, putting cards side by side on wide
 * windows.
 */
#include "screens/settings/settings_page.h"

#include "app_localizations.h"
#include "core/account/account.h"
#include "core/config/app_config.h"
#include "core/crash/crash_report_service.h"
#include "core/desktop/auto_start_service.h"
#include "core/device/device_info_service.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/settings/settings_storage.h"
#include "core/text/timestamp_text.h"
#include "platform/package_info.h"
#include "platform/platform.h"
#include "screens/account/logout_utils.h"
#include "screens/settings/about_section.h"
#include "screens/settings/data_management_section.h"
#include "screens/settings/device_section.h"
#include "screens/settings/language_section.h"
#include "screens/settings/relative_time.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/card.h"
#include "ui/controls/list_row.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/centred_column.h"
#include "ui/layout/layout_emptying.h"
#include "ui/snack_bar/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// How long, in milliseconds, the "sync completed" snack bar stays up.
constexpr int kSyncCompletedMilliseconds = 2000;

bool isAccountEdition()
{
    // Any feature value other than "single" counts as the account edition.
    return AppConfig::feature() != QLatin1String("single");
}

QString stateText(bool enabled)
{
    // Used only to word the crash-report debug lines.
    return enabled ? QStringLiteral("open") : QStringLiteral("close");
}

void setCheckedQuietly(ToggleSwitch* toggle, bool checked)
{
    // Signals are blocked so that setting a switch from stored data does not fire toggled and
    // write that value straight back.
    const QSignalBlocker blocker(toggle);
    toggle->setChecked(checked);
}

} // namespace

// Delegates with the app-wide service instances; the other constructor accepts any services, for
// example substitutes.
SettingsPage::SettingsPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : SettingsPage(std::move(onNavigate), std::move(registerTabSelectedCallback), AutoStartService::instance(),
                   CrashReportService::instance(), parent)
{
}

// Order matters here: the cards are parented to m_column before the column has a layout, the
// layout is made before arrangeSections casts it to QVBoxLayout, and loadSettings fills m_settings
// and m_loggedIn before retranslate and arrangeSections read them.
SettingsPage::SettingsPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback,
                           AutoStartService& autoStart, CrashReportService& crashReports, QWidget* parent)
    : TabPage(TabNavigation::kSettings, &AppLocalizations::settingsTitle, std::move(onNavigate),
              LogoutUtils::actionFor(this), parent),
      m_autoStart(autoStart), m_crashReports(crashReports), m_breakpoint(new Breakpoint(this)),
      m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_column(new QWidget),
      m_dataManagement(new DataManagementSection), m_language(new LanguageSection), m_device(new DeviceSection),
      m_about(new AboutSection), m_lastSyncedLabel(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_lastSyncedValue(new TextLabel(TextRole::BodyStrong)), m_syncNow(new QPushButton)
{
    setObjectName(QStringLiteral("settingsPage"));
    registerForTabSelection(registerTabSelectedCallback);

    m_security = addSection(AppIcon::Lock, "settingsSecuritySection");
    m_twoFA = addToggle(m_security, "settingsTwoFASwitch", &AppLocalizations::settingsTwoFA,
                        &AppLocalizations::settingsTwoFADescription);
    m_biometricUnlock =
        addToggle(m_security, "settingsBiometricUnlockSwitch", &AppLocalizations::settingsBiometricUnlock,
                  &AppLocalizations::settingsBiometricUnlockDescription);
    m_autoLock = addToggle(m_security, "settingsAutoLockSwitch", &AppLocalizations::settingsAutoLock,
                           &AppLocalizations::settingsAutoLockDescription);
    m_launchAtStartup = addToggle(m_security, "settingsAutoStartSwitch", &AppLocalizations::settingsAutoStartTitle,
                                  &AppLocalizations::settingsAutoStartDescription);

    m_syncBackup = addSection(AppIcon::Cloud, "settingsSyncBackupSection");
    m_autoSync = addToggle(m_syncBackup, "settingsAutoSyncSwitch", &AppLocalizations::settingsAutoSync,
                           &AppLocalizations::settingsAutoSyncDescription);
    m_wifiOnly = addToggle(m_syncBackup, "settingsWifiOnlySwitch", &AppLocalizations::settingsWifiOnly,
                           &AppLocalizations::settingsWifiOnlyDescription);
    // The last-synced row: the label takes the spare width and the value sits at the right edge.
    auto* lastSynced = new QHBoxLayout;
    lastSynced->setContentsMargins(8, 0, 8, 0);
    lastSynced->addWidget(m_lastSyncedLabel, 1);
    m_lastSyncedValue->setObjectName(QStringLiteral("settingsLastSyncedValue"));
    lastSynced->addWidget(m_lastSyncedValue);
    m_syncBackup->contentLayout()->addLayout(lastSynced);
    m_syncNow->setObjectName(QStringLiteral("settingsSyncNowButton"));
    m_syncNow->setIcon(AppIcons::icon(AppIcon::CloudUpload, AppColors::onPrimary()));
    AppTheme::setButtonVariant(m_syncNow, ButtonVariant::Filled);
    // Shown only while automatic sync is off; see updateView.
    m_syncBackup->contentLayout()->addWidget(m_syncNow);

    m_notifications = addSection(AppIcon::Notifications, "settingsNotificationsSection");
    m_securityAlerts =
        addToggle(m_notifications, "settingsSecurityAlertsSwitch", &AppLocalizations::settingsSecurityAlerts,
                  &AppLocalizations::settingsSecurityAlertsDescription);
    m_expiryReminders = addToggle(m_notifications, "settingsPasswordExpiryRemindersSwitch",
                                  &AppLocalizations::settingsPasswordExpiryReminders,
                                  &AppLocalizations::settingsPasswordExpiryRemindersDescription);
    m_loginNotifications =
        addToggle(m_notifications, "settingsLoginNotificationsSwitch", &AppLocalizations::settingsLoginNotifications,
                  &AppLocalizations::settingsLoginNotificationsDescription);

    m_privacy = addSection(AppIcon::Shield, "settingsPrivacySection");
    m_hidePasswords =
        addToggle(m_privacy, "settingsHidePasswordByDefaultSwitch", &AppLocalizations::settingsHidePasswordByDefault,
                  &AppLocalizations::settingsHidePasswordByDefaultDescription);
    m_clearClipboard = addToggle(m_privacy, "settingsClearClipboardSwitch", &AppLocalizations::settingsClearClipboard,
                                 &AppLocalizations::settingsClearClipboardDescription);

    m_analytics = addSection(AppIcon::Analytics, "settings_analytics_section");
    m_crashReportsSwitch =
        addToggle(m_analytics, "settings_analytics_toggle", &AppLocalizations::settingsAnalyticsTitle,
                  &AppLocalizations::settingsAnalyticsSubtitle);

    // Made direct children of the column, like the cards addSection builds, so they share its
    // lifetime and outlast each rebuild of the layout.
    m_dataManagement->setParent(m_column);
    m_language->setParent(m_column);
    m_device->setParent(m_column);
    m_about->setParent(m_column);

    using S = SettingsVO;
    connectSettingsToggle(
        m_twoFA, [](const S& s, bool on) { return s.copyWith({.security = s.security().copyWith({.twoFA = on})}); });
    connectSettingsToggle(m_biometricUnlock, [](const S& s, bool on) {
        return s.copyWith({.security = s.security().copyWith({.biometricUnlock = on})});
    });
    connectSettingsToggle(m_autoLock, [](const S& s, bool on) {
        return s.copyWith({.security = s.security().copyWith({.autoLock = on})});
    });
    connectSettingsToggle(m_wifiOnly, [](const S& s, bool on) {
        return s.copyWith({.syncAndBackup = s.syncAndBackup().copyWith({.wifiOnly = on})});
    });
    connectSettingsToggle(m_securityAlerts, [](const S& s, bool on) {
        return s.copyWith({.notifications = s.notifications().copyWith({.securityAlert = on})});
    });
    connectSettingsToggle(m_expiryReminders, [](const S& s, bool on) {
        return s.copyWith({.notifications = s.notifications().copyWith({.passwordExpiryReminder = on})});
    });
    connectSettingsToggle(m_loginNotifications, [](const S& s, bool on) {
        return s.copyWith({.notifications = s.notifications().copyWith({.loginNotification = on})});
    });
    connectSettingsToggle(m_hidePasswords, [](const S& s, bool on) {
        return s.copyWith({.privacy = s.privacy().copyWith({.hidePasswordByDefault = on})});
    });
    connectSettingsToggle(m_clearClipboard, [](const S& s, bool on) {
        return s.copyWith({.privacy = s.privacy().copyWith({.autoClearClipboard = on})});
    });
    // Wired by hand rather than through connectSettingsToggle because turning automatic sync on
    // also stamps a new last-sync time.
    connect(m_autoSync, &ToggleSwitch::toggled, this, [this](bool on) {
        changeSettings(
            [on](const S& s) { return s.copyWith({.syncAndBackup = s.syncAndBackup().copyWith({.autoSync = on})}); });
        if (on)
            updateLastSynced();
    });
    // Never written to the settings document; setAutoStart works through the service only.
    connect(m_launchAtStartup, &ToggleSwitch::toggled, this, &SettingsPage::setAutoStart);
    connect(m_crashReportsSwitch, &ToggleSwitch::toggled, this, &SettingsPage::setCrashReports);
    connect(m_syncNow, &QPushButton::clicked, this, &SettingsPage::syncNow);
    connect(&m_autoStart, &AutoStartService::enabledChanged, this,
            [this](bool enabled) { setCheckedQuietly(m_launchAtStartup, enabled); });
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &SettingsPage::arrangeSections);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::settingsTitle);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On wide windows the column stops at its maximum width and stays centred.
    scroll->setWidget(new CentredColumn(m_column));
    // Owned by m_column; arrangeSections fills it and empties it again on every call.
    new QVBoxLayout(m_column);
    contentLayout()->addWidget(scroll);

    loadSettings();
    m_about->setVersion(Platform::packageInfo().version());
    m_device->setCard(DeviceInfoService::getCurrentDeviceCard());
    // Starts from the service's value rather than from the document.
    setCheckedQuietly(m_launchAtStartup, m_autoStart.enabled());
    retranslate();
    arrangeSections();
}

// The card is parented to the column but placed in no layout; arrangeSections decides where it
// goes.
Card* SettingsPage::addSection(AppIcon icon, const char* objectName)
{
    auto* section = new Card(m_column);
    section->setObjectName(QString::fromLatin1(objectName));
    section->setIcon(icon);
    return section;
}

ToggleSwitch* SettingsPage::addToggle(Card* section, const char* objectName, QString (AppLocalizations::*title)() const,
                                      QString (AppLocalizations::*description)() const)
{
    // Title and subtitle stay empty until retranslate fills them through the member-function
    // pointers stored with the row.
    auto* row = new ListRow({});
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QString::fromLatin1(objectName));
    row->setTrailingWidget(toggle);
    section->contentLayout()->addWidget(row);
    m_toggles.append({row, toggle, title, description});
    return toggle;
}

void SettingsPage::connectSettingsToggle(ToggleSwitch* toggle,
                                         std::function<SettingsVO(const SettingsVO&, bool)> change)
{
    // Binds the new switch state to a two-argument transform, giving the one-argument form
    // changeSettings takes.
    connect(toggle, &ToggleSwitch::toggled, this, [this, change = std::move(change)](bool on) {
        changeSettings([&change, on](const SettingsVO& settings) { return change(settings, on); });
    });
}

void SettingsPage::loadSettings()
{
    // Each read is tried on its own: when one fails, the failure is logged and that field keeps
    // its earlier value.
    try {
        m_loggedIn = Account::isLoggedIn();
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Error loading login state:" << error.what();
    }
    // SettingsStorage answers the defaults for a document it cannot read, and leaves it stored.
    try {
        // When this throws, m_settingsKey keeps its earlier value, and changeSettings falls back
        // to the current key whenever it is empty.
        m_settingsKey = SettingsStorage::currentKey();
        m_settings = SettingsStorage::load(m_settingsKey);
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Error loading settings:" << error.what();
    }
    updateView();
}

void SettingsPage::applySettings(const SettingsVO& settings)
{
    m_settings = settings;
    updateView();
}

// Always finishes with applySettings, so the view reflects the new value whether or not the save
// worked.
void SettingsPage::changeSettings(const std::function<SettingsVO(const SettingsVO&)>& change)
{
    // Into the document the page read, not the one current now: when the access runs out while the
    // page is shown, the user's change still lands in the user's settings, and the anonymous ones
    // stay as they were.
    try {
        // A page that could not read its document writes where a reader looks now.
        const QString key = m_settingsKey.isEmpty() ? SettingsStorage::currentKey() : m_settingsKey;
        // The document returned by update is what the view shows, not the page's local copy with
        // the change applied.
        applySettings(SettingsStorage::update(key, change));
    } catch (const std::exception& error) {
        // A failed save is not reported: the page keeps showing the changed value.
        qCWarning(lcSettings) << "Error saving settings:" << error.what();
        // The fallback applies the same transform to the copy held in memory.
        applySettings(change(m_settings));
    }
}

// Handles both a user toggle and a retry: the switch snaps back at once, and later moves only
// through the enabledChanged connection.
void SettingsPage::setAutoStart(bool wanted)
{
    // The switch follows the service's value only: it moves when the service reports a change.
    setCheckedQuietly(m_launchAtStartup, m_autoStart.enabled());
    // A request made while one is still running is dropped, and the switch stays at the service's
    // value.
    if (m_autoStartBusy)
        return;
    m_autoStartBusy = true;
    // The callback is tied to this page as its context object; on failure it clears the busy flag
    // and shows a snack bar.
    m_autoStart.setEnabled(wanted, {this, [this](bool succeeded) {
                                        m_autoStartBusy = false;
                                        if (!succeeded)
                                            SnackBar::show(this,
                                                           LocalizationsHolder::of(this).settingsAutoStartFailed());
                                    }});
}

void SettingsPage::setCrashReports(bool enabled)
{
    qCDebug(lcSettings).noquote() << "SettingsPage crash reports" << stateText(enabled) << "toggle=" << enabled;
    // The service reads the stored switch when it starts, so the document must hold it first.
    changeSettings([enabled](const SettingsVO& s) {
        return s.copyWith({.privacy = s.privacy().copyWith({.analyticsEnabled = enabled})});
    });
    // Runs after the document write above, as that line's comment requires.
    m_crashReports.setEnabled(enabled);
    qCDebug(lcSettings).noquote() << "SettingsPage crash reports" << stateText(enabled)
                                  << "done serviceEnabled=" << m_crashReports.isEnabled();
}

void SettingsPage::updateLastSynced()
{
    changeSettings([](const SettingsVO& s) {
        // The stamp is stored as text; updateView turns it into a relative phrase.
        return s.copyWith({.syncAndBackup = s.syncAndBackup().copyWith({.lastSyncDate = TimestampText::now()})});
    });
}

void SettingsPage::syncNow()
{
    updateLastSynced();
    // Only the stored time is updated here; the snack bar confirms it for 2000 ms.
    SnackBar::show(this, LocalizationsHolder::of(this).settingsSyncCompleted(), SnackBarKind::Info,
                   kSyncCompletedMilliseconds);
}

// Security and analytics cards are always visible. The two-factor switch's parent widget and the
// sync card need the account edition and a login; notifications and privacy need only the account
// edition.
void SettingsPage::updateView()
{
    const bool accountEdition = isAccountEdition();
    const bool syncShown = accountEdition && m_loggedIn;
    m_twoFA->parentWidget()->setVisible(syncShown);
    m_syncBackup->setVisible(syncShown);
    m_notifications->setVisible(accountEdition);
    m_privacy->setVisible(accountEdition);

    setCheckedQuietly(m_twoFA, m_settings.security().twoFA());
    setCheckedQuietly(m_biometricUnlock, m_settings.security().biometricUnlock());
    setCheckedQuietly(m_autoLock, m_settings.security().autoLock());
    setCheckedQuietly(m_autoSync, m_settings.syncAndBackup().autoSync());
    setCheckedQuietly(m_wifiOnly, m_settings.syncAndBackup().wifiOnly());
    setCheckedQuietly(m_securityAlerts, m_settings.notifications().securityAlert());
    setCheckedQuietly(m_expiryReminders, m_settings.notifications().passwordExpiryReminder());
    setCheckedQuietly(m_loginNotifications, m_settings.notifications().loginNotification());
    setCheckedQuietly(m_hidePasswords, m_settings.privacy().hidePasswordByDefault());
    setCheckedQuietly(m_clearClipboard, m_settings.privacy().autoClearClipboard());
    setCheckedQuietly(m_crashReportsSwitch, m_settings.privacy().analyticsEnabled());
    // Manual sync is offered only while automatic sync is off.
    m_syncNow->setVisible(!m_settings.syncAndBackup().autoSync());

    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // A missing or unparsable time shows the localized "Never".
    m_lastSyncedValue->setText(
        RelativeTime::since(texts, m_settings.syncAndBackup().lastSyncDate()).value_or(texts.settingsNever()));
}

// Removes the layout's items but keeps their widgets, then adds the sections again. Wide and above
// kLargeMinWidth gives 32 px spacing and 1400 px maximum width; wide alone gives 24 px and 1200
// px; narrow gives 16 px, no width limit and a 24 px bottom margin.
void SettingsPage::arrangeSections()
{
    const bool wide = m_breakpoint->isWide();
    m_large = window()->width() > kLargeMinWidth;
    auto* layout = static_cast<QVBoxLayout*>(m_column->layout());
    emptyLayout(layout, EmptiedWidgets::Kept);
    layout->setContentsMargins(0, 0, 0, wide ? 0 : 24);
    layout->setSpacing(wide ? (m_large ? 32 : 24) : 16);
    m_column->setMaximumWidth(wide ? (m_large ? 1400 : 1200) : QWIDGETSIZE_MAX);

    // Two cards of equal stretch, top-aligned so that cards of different heights do not stretch to
    // match.
    const auto pair = [layout](QWidget* first, QWidget* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(layout->spacing());
        row->addWidget(first, 1, Qt::AlignTop);
        row->addWidget(second, 1, Qt::AlignTop);
        layout->addLayout(row);
    };
    layout->addWidget(m_subtitle);
    if (wide) {
        // isVisibleTo checks against this page, so it already reflects updateView's choices while
        // the page itself is hidden.
        if (m_syncBackup->isVisibleTo(this))
            pair(m_security, m_syncBackup);
        else
            layout->addWidget(m_security);
        layout->addWidget(m_analytics);
        // Notifications and privacy always share visibility, so checking one covers both; when
        // hidden on wide windows neither is put in the layout at all.
        if (m_notifications->isVisibleTo(this))
            pair(m_notifications, m_privacy);
    } else {
        for (QWidget* section : {static_cast<QWidget*>(m_security), static_cast<QWidget*>(m_syncBackup),
                                 static_cast<QWidget*>(m_notifications), static_cast<QWidget*>(m_privacy),
                                 static_cast<QWidget*>(m_analytics)})
            layout->addWidget(section);
    }
    for (QWidget* section : {static_cast<QWidget*>(m_dataManagement), static_cast<QWidget*>(m_language),
                             static_cast<QWidget*>(m_device), static_cast<QWidget*>(m_about)})
        layout->addWidget(section);
    layout->addStretch(1);

    const int padding = wide ? 24 : 16;
    // Only the column's direct Card children get the padding: 24 px on wide windows, 16 px on
    // narrow ones.
    for (Card* card : m_column->findChildren<Card*>(Qt::FindDirectChildrenOnly))
        card->setPadding(padding);
    m_dataManagement->setDesktop(wide);
    m_language->setDesktop(wide);
    m_about->setDesktop(wide);
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    // Breakpoint flips arrive through wideChanged; here only the large threshold is checked, and
    // only on wide layouts, so m_large may be stale while the layout is narrow until the next
    // arrangement.
    if (m_breakpoint->isWide() && (window()->width() > kLargeMinWidth) != m_large)
        arrangeSections();
    TabPage::resizeEvent(event);
}

void SettingsPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TabPage::changeEvent(event);
}

void SettingsPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_subtitle->setText(texts.settingsSubtitle());
    m_security->setTitle(texts.settingsSecurityTitle());
    m_security->setSubtitle(texts.settingsSecuritySubtitle());
    m_syncBackup->setTitle(texts.settingsSyncBackupTitle());
    m_syncBackup->setSubtitle(texts.settingsSyncBackupSubtitle());
    m_notifications->setTitle(texts.settingsNotificationsTitle());
    m_notifications->setSubtitle(texts.settingsNotificationsSubtitle());
    m_privacy->setTitle(texts.settingsPrivacyTitle());
    m_privacy->setSubtitle(texts.settingsPrivacySubtitle());
    m_analytics->setTitle(texts.settingsAnalyticsTitle());
    m_analytics->setSubtitle(texts.settingsAnalyticsSubtitle());
    for (const Toggle& toggle : std::as_const(m_toggles)) {
        const QString title = (texts.*toggle.title)();
        toggle.row->setTitle(title);
        toggle.row->setSubtitle((texts.*toggle.description)());
        toggle.toggle->setAccessibleName(title);
    }
    m_lastSyncedLabel->setText(texts.settingsLastSynced());
    m_syncNow->setText(texts.settingsSyncNow());
    // Runs last because the last-synced value is a localized phrase too.
    updateView();
}
