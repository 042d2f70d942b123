#include "platform_registration.h"

#include "platform/linux/build_package_info.h"
#include "platform/linux/desktop_url_launcher.h"
#include "platform/linux/fprintd_biometrics.h"
#include "platform/linux/libsecret_secure_store.h"
#include "platform/linux/linux_device_info.h"
#include "platform/linux/linux_qr_camera.h"
#include "platform/linux/qt_clipboard.h"
#include "platform/linux/qt_network_info.h"
#include "platform/linux/qt_screen_info.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/unavailable_apple_sign_in.h"
#include "platform/linux/widgets/qt_tray.h"
#include "platform/linux/widgets/qt_window_control.h"
#include "platform/linux/x11_hotkey.h"
#include "platform/linux/zxing_qr_codes.h"
#include "platform/platform.h"
#include "platform/work_pool.h"
#include "qt_file_dialogs.h"

#include <QThreadPool>

namespace {

// Idle pool threads end a few seconds after the last work rather than after Qt's 30 s, so an app at
// rest holds no thread with an ending still to come.
constexpr int kIdleThreadExpiryMsecs = 5000;

} // namespace

void registerPlatformFacilities(QWidget& mainWindow)
{
    QThreadPool::globalInstance()->setExpiryTimeout(kIdleThreadExpiryMsecs);
    WorkPool::instance().setExpiryTimeout(kIdleThreadExpiryMsecs);
    // The toolkit's own services, which every facility below may rely on.
    Platform::setClock(std::make_unique<SystemClock>());
    Platform::setClipboard(std::make_unique<QtClipboard>());

    Platform::setDeviceInfo(std::make_unique<LinuxDeviceInfo>());
    Platform::setFileDialogs(std::make_unique<QtFileDialogs>());
    // The Bluetooth roles get no facility: on the desktop no screen advertises or scans.
    Platform::setSecureStore(std::make_unique<LibsecretSecureStore>());
    Platform::setHotkey(std::make_unique<X11Hotkey>());
    Platform::setBiometrics(std::make_unique<FprintdBiometrics>());
    Platform::setQrCodes(std::make_unique<ZxingQrCodes>());
    QrCamera::install(std::make_unique<LinuxQrCamera>());
    Platform::setNetworkInfo(std::make_unique<QtNetworkInfo>());
    Platform::setPackageInfo(std::make_unique<BuildPackageInfo>());
    Platform::setScreenInfo(std::make_unique<QtScreenInfo>());
    Platform::setKeyValueStore(SqliteKeyValueStore::openDefault());
    Platform::setAppleSignIn(std::make_unique<UnavailableAppleSignIn>());
    Platform::setTray(std::make_unique<QtTray>());
    Platform::setUrlLauncher(std::make_unique<DesktopUrlLauncher>());
    Platform::setWindowControl(std::make_unique<QtWindowControl>(&mainWindow));
}
