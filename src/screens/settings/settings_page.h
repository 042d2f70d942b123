#pragma once

#include "core/settings/settings_vo.h"
#include "ui/navigation/tab_page.h"

#include <QList>
#include <functional>

class AboutSection;
class AutoStartService;
class Breakpoint;
class Card;
class CrashReportService;
class DataManagementSection;
class DeviceSection;
class LanguageSection;
class ListRow;
class QPushButton;
class QScrollArea;
class TextLabel;
class ToggleSwitch;

// The settings tab: the user's settings as a column of section cards, each change stored at once
// in the settings document the page read (SettingsStorage's current key when it was shown), plus
// launch at login (over AutoStartService), crash reports, export and import, the interface
// language, this device and the About card.
class SettingsPage : public TabPage
{
    Q_OBJECT

public:
    static constexpr int kLargeMinWidth = 1200;

    SettingsPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
    // The same page over services of the test's own.
    SettingsPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, AutoStartService& autoStart,
                 CrashReportService& crashReports, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A switch row of a section card and what its change does.
    struct Toggle
    {
        ListRow* row;
        ToggleSwitch* toggle;
        QString (AppLocalizations::*title)() const;
        QString (AppLocalizations::*description)() const;
    };

    void loadSettings();
    Card* addSection(AppIcon icon, const char* objectName);
    ToggleSwitch* addToggle(Card* section, const char* objectName, QString (AppLocalizations::*title)() const,
                            QString (AppLocalizations::*description)() const);
    void connectSettingsToggle(ToggleSwitch* toggle, std::function<SettingsVO(const SettingsVO&, bool)> change);
    void applySettings(const SettingsVO& settings);
    void changeSettings(const std::function<SettingsVO(const SettingsVO&)>& change);
    void setAutoStart(bool wanted);
    void setCrashReports(bool enabled);
    void updateLastSynced();
    void syncNow();

    void updateView();
    void arrangeSections();
    void retranslate();

    AutoStartService& m_autoStart;
    CrashReportService& m_crashReports;
    bool m_loggedIn = false;
    // The document the page shows, which its changes go to.
    QString m_settingsKey;
    SettingsVO m_settings;
    bool m_autoStartBusy = false;
    bool m_large = false;

    Breakpoint* m_breakpoint;
    TextLabel* m_subtitle;
    QWidget* m_column;
    Card* m_security;
    Card* m_syncBackup;
    Card* m_notifications;
    Card* m_privacy;
    Card* m_analytics;
    DataManagementSection* m_dataManagement;
    LanguageSection* m_language;
    DeviceSection* m_device;
    AboutSection* m_about;
    QList<Toggle> m_toggles;
    ToggleSwitch* m_twoFA;
    ToggleSwitch* m_biometricUnlock;
    ToggleSwitch* m_autoLock;
    ToggleSwitch* m_launchAtStartup;
    ToggleSwitch* m_autoSync;
    ToggleSwitch* m_wifiOnly;
    ToggleSwitch* m_securityAlerts;
    ToggleSwitch* m_expiryReminders;
    ToggleSwitch* m_loginNotifications;
    ToggleSwitch* m_hidePasswords;
    ToggleSwitch* m_clearClipboard;
    ToggleSwitch* m_crashReportsSwitch;
    TextLabel* m_lastSyncedLabel;
    TextLabel* m_lastSyncedValue;
    QPushButton* m_syncNow;
};
