#include "platform_registration.h"

#include "build_package_info.h"
#include "build_settings.h"
#include "desktop_url_launcher.h"
#include "fprintd_biometrics.h"
#include "google_loopback_sign_in.h"
#include "libsecret_secure_store.h"
#include "linux_device_info.h"
#include "linux_qr_camera.h"
#include "network_error_tracking_transport.h"
#include "platform.h"
#include "qt_clipboard.h"
#include "qt_file_dialogs.h"
#include "qt_network_info.h"
#include "qt_screen_info.h"
#include "qt_tray.h"
#include "qt_window_control.h"
#include "sqlite_key_value_store.h"
#include "system_clock.h"
#include "unavailable_apple_sign_in.h"
#include "x11_hotkey.h"
#include "zxing_qr_codes.h"

void registerPlatformFacilities(QWidget& mainWindow)
{
    // The toolkit's own services, which every facility below may rely on.
    Platform::setClock(std::make_unique<SystemClock>());
    Platform::setClipboard(std::make_unique<QtClipboard>());

    Platform::setDeviceInfo(std::make_unique<LinuxDeviceInfo>());
    Platform::setFileDialogs(std::make_unique<QtFileDialogs>());
    // The Bluetooth roles get no facility: on the desktop no screen advertises or scans.
    Platform::setSecureStore(std::make_unique<LibsecretSecureStore>());
    Platform::setGoogleSignIn(std::make_unique<GoogleLoopbackSignIn>(
        // Read as the configuration reads them: a variable that is set, even empty, wins over the build's value.
        qEnvironmentVariable("GOOGLE_CLIENT_ID", QString::fromUtf8(BuildSettings::kGoogleClientId)),
        qEnvironmentVariable("GOOGLE_CLIENT_SECRET", QString::fromUtf8(BuildSettings::kGoogleClientSecret)),
        // Looked up when the sign-in opens its page; the URL launcher is installed by then.
        [](const QUrl& url) { Platform::urlLauncher().openUrl(url); }));
    Platform::setHotkey(std::make_unique<X11Hotkey>());
    Platform::setBiometrics(std::make_unique<FprintdBiometrics>());
    Platform::setQrCodes(std::make_unique<ZxingQrCodes>());
    QrCamera::install(std::make_unique<LinuxQrCamera>());
    Platform::setNetworkInfo(std::make_unique<QtNetworkInfo>());
    Platform::setPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::setScreenInfo(std::make_unique<QtScreenInfo>());
    Platform::setErrorTrackingTransport(std::make_unique<NetworkErrorTrackingTransport>());
    Platform::setKeyValueStore(SqliteKeyValueStore::openDefault());
    Platform::setAppleSignIn(std::make_unique<UnavailableAppleSignIn>());
    Platform::setTray(std::make_unique<QtTray>());
    Platform::setUrlLauncher(std::make_unique<DesktopUrlLauncher>());
    Platform::setWindowControl(std::make_unique<QtWindowControl>(&mainWindow));
}
