#pragma once

#include "fake_biometrics.h"
#include "fake_clipboard.h"
#include "fake_clock.h"
#include "fake_device_info.h"
#include "fake_hotkey.h"
#include "fake_key_value_store.h"
#include "fake_package_info.h"
#include "fake_screen_info.h"
#include "fake_secure_store.h"
#include "fake_tray.h"
#include "fake_url_launcher.h"
#include "fake_window_control.h"

// Installs in-memory facilities for the life of a test and drops them afterwards. The raw
// pointers stay owned by the registry; they let a test steer and inspect the fakes.
class PlatformFixture
{
public:
    PlatformFixture();
    ~PlatformFixture();
    PlatformFixture(const PlatformFixture&) = delete;
    PlatformFixture& operator=(const PlatformFixture&) = delete;

    FakeKeyValueStore& keyValueStore() { return *m_keyValueStore; }
    FakeSecureStore& secureStore() { return *m_secureStore; }
    FakeClock& clock() { return *m_clock; }
    FakeClipboard& clipboard() { return *m_clipboard; }
    FakeDeviceInfo& deviceInfo() { return *m_deviceInfo; }
    FakePackageInfo& packageInfo() { return *m_packageInfo; }
    FakeUrlLauncher& urlLauncher() { return *m_urlLauncher; }
    // A machine without a fingerprint reader unless the test enrols one.
    FakeBiometrics& biometrics() { return *m_biometrics; }
    FakeWindowControl& windowControl() { return *m_windowControl; }
    FakeTray& tray() { return *m_tray; }
    FakeHotkey& hotkey() { return *m_hotkey; }
    FakeScreenInfo& screenInfo() { return *m_screenInfo; }

    // Stores a vault key of 32 `fill` bytes and starts a new session with it, so that what was
    // encrypted before belongs to another installation.
    void useVaultKey(char fill);

private:
    FakeKeyValueStore* m_keyValueStore;
    FakeSecureStore* m_secureStore;
    FakeClock* m_clock;
    FakeClipboard* m_clipboard;
    FakeDeviceInfo* m_deviceInfo;
    FakePackageInfo* m_packageInfo;
    FakeUrlLauncher* m_urlLauncher;
    FakeBiometrics* m_biometrics;
    FakeWindowControl* m_windowControl;
    FakeTray* m_tray;
    FakeHotkey* m_hotkey;
    FakeScreenInfo* m_screenInfo;
};
