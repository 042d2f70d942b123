#pragma once

#include <memory>

class Biometrics;
class Clipboard;
class Clock;
class DeviceInfo;
class ErrorTrackingTransport;
class FileDialogs;
class Hotkey;
class KeyValueStore;
class NetworkInfo;
class PackageInfo;
class QrCodes;
class ScreenInfo;
class SecureStore;
class SignIn;
class Tray;
class UrlLauncher;
class WindowControl;

// The registry through which the app reaches every platform facility. The host installs the
// real implementations at start; tests install in-memory ones. Asking for a facility that nobody
// installed is a programming error and aborts.
class Platform
{
public:
    static KeyValueStore& keyValueStore();
    static SecureStore& secureStore();
    static Clipboard& clipboard();
    static Clock& clock();
    static DeviceInfo& deviceInfo();
    static PackageInfo& packageInfo();
    static UrlLauncher& urlLauncher();
    static WindowControl& windowControl();
    static Tray& tray();
    static Hotkey& hotkey();
    static Biometrics& biometrics();
    static NetworkInfo& networkInfo();
    static ScreenInfo& screenInfo();
    static FileDialogs& fileDialogs();
    static QrCodes& qrCodes();
    static SignIn& googleSignIn();
    static SignIn& appleSignIn();
    static ErrorTrackingTransport& errorTrackingTransport();

    static void setKeyValueStore(std::unique_ptr<KeyValueStore> facility);
    static void setSecureStore(std::unique_ptr<SecureStore> facility);
    static void setClipboard(std::unique_ptr<Clipboard> facility);
    static void setClock(std::unique_ptr<Clock> facility);
    static void setDeviceInfo(std::unique_ptr<DeviceInfo> facility);
    static void setPackageInfo(std::unique_ptr<PackageInfo> facility);
    static void setUrlLauncher(std::unique_ptr<UrlLauncher> facility);
    static void setWindowControl(std::unique_ptr<WindowControl> facility);
    static void setTray(std::unique_ptr<Tray> facility);
    static void setHotkey(std::unique_ptr<Hotkey> facility);
    static void setBiometrics(std::unique_ptr<Biometrics> facility);
    static void setNetworkInfo(std::unique_ptr<NetworkInfo> facility);
    static void setScreenInfo(std::unique_ptr<ScreenInfo> facility);
    static void setFileDialogs(std::unique_ptr<FileDialogs> facility);
    static void setQrCodes(std::unique_ptr<QrCodes> facility);
    static void setGoogleSignIn(std::unique_ptr<SignIn> facility);
    static void setAppleSignIn(std::unique_ptr<SignIn> facility);
    static void setErrorTrackingTransport(std::unique_ptr<ErrorTrackingTransport> facility);

    // Drops every installed facility (tests, orderly shutdown), once the work on the app's pool
    // (see WorkPool) has ended: a QR decode there may be using a facility.
    static void reset();
};
