#include "platform_registration.h"

#include "build_package_info.h"
#include "desktop_url_launcher.h"
#include "fprintd_biometrics.h"
#include "libsecret_secure_store.h"
#include "linux_device_info.h"
#include "network_error_tracking_transport.h"
#include "platform.h"
#include "qt_clipboard.h"
#include "qt_screen_info.h"
#include "qt_tray.h"
#include "qt_window_control.h"
#include "sqlite_key_value_store.h"
#include "system_clock.h"
#include "x11_hotkey.h"

void registerPlatformFacilities(QWidget& mainWindow)
{
    // The toolkit's own services, which every facility below may rely on.
    Platform::setClock(std::make_unique<SystemClock>());
    Platform::setClipboard(std::make_unique<QtClipboard>());

    Platform::setDeviceInfo(std::make_unique<LinuxDeviceInfo>());
    // The Bluetooth roles get no facility: on the desktop no screen advertises or scans.
    Platform::setSecureStore(std::make_unique<LibsecretSecureStore>());
    Platform::setHotkey(std::make_unique<X11Hotkey>());
    Platform::setBiometrics(std::make_unique<FprintdBiometrics>());
    Platform::setPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::setScreenInfo(std::make_unique<QtScreenInfo>());
    Platform::setErrorTrackingTransport(std::make_unique<NetworkErrorTrackingTransport>());
    Platform::setKeyValueStore(SqliteKeyValueStore::openDefault());
    Platform::setTray(std::make_unique<QtTray>());
    Platform::setUrlLauncher(std::make_unique<DesktopUrlLauncher>());
    Platform::setWindowControl(std::make_unique<QtWindowControl>(&mainWindow));
}
