/*
 * Keeps one owned instance of each platform facility in a single hidden struct, and generates for
 * each one a getter and a setter. A getter aborts the process when its slot is empty. A setter
 * replaces the slot, which destroys any facility installed before. reset() waits for the app's
 * work pool, then empties every slot, so facilities must be installed again before use.
 */
#include "platform/platform.h"

#include "platform/biometrics.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/device_info.h"
#include "platform/error_tracking_transport.h"
#include "platform/file_dialogs.h"
#include "platform/hotkey.h"
#include "platform/key_value_store.h"
#include "platform/network_info.h"
#include "platform/package_info.h"
#include "platform/qr_codes.h"
#include "platform/screen_info.h"
#include "platform/secure_store.h"
#include "platform/sign_in.h"
#include "platform/tray.h"
#include "platform/url_launcher.h"
#include "platform/window_control.h"
#include "platform/work_pool.h"

#include <QThreadPool>
#include <QtGlobal>

namespace {

// An empty pointer means the facility is not installed; the Google and Apple sign-ins share one
// type but keep separate slots.
struct Facilities
{
    std::unique_ptr<KeyValueStore> keyValueStore;
    std::unique_ptr<SecureStore> secureStore;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<DeviceInfo> deviceInfo;
    std::unique_ptr<PackageInfo> packageInfo;
    std::unique_ptr<UrlLauncher> urlLauncher;
    std::unique_ptr<WindowControl> windowControl;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<Hotkey> hotkey;
    std::unique_ptr<Biometrics> biometrics;
    std::unique_ptr<NetworkInfo> networkInfo;
    std::unique_ptr<ScreenInfo> screenInfo;
    std::unique_ptr<FileDialogs> fileDialogs;
    std::unique_ptr<QrCodes> qrCodes;
    std::unique_ptr<SignIn> googleSignIn;
    std::unique_ptr<SignIn> appleSignIn;
    std::unique_ptr<ErrorTrackingTransport> errorTrackingTransport;
};

// Built on first use, so the struct exists whatever order static objects in other files are
// initialized in.
Facilities& facilities()
{
    static Facilities instance;
    return instance;
}

// The name only fills the abort message; qFatal does not return, so the dereference below is
// reached only for an installed facility.
template <typename T> T& installed(const std::unique_ptr<T>& facility, const char* name)
{
    if (!facility)
        qFatal("Platform facility not installed: %s", name);
    return *facility;
}

} // namespace

// The getter's name is also the struct member it reads and the text in the abort message, so each
// getter must match a member of Facilities exactly.
#define QUILLBOX_FACILITY(Type, getter, setter)                                                                        \
    Type& Platform::getter()                                                                                           \
    {                                                                                                                  \
        return installed(facilities().getter, #getter);                                                                \
    }                                                                                                                  \
    void Platform::setter(std::unique_ptr<Type> facility)                                                              \
    {                                                                                                                  \
        facilities().getter = std::move(facility);                                                                     \
    }

// For example, (Clock, clock, setClock) defines Platform::clock(), which reads facilities().clock,
// and Platform::setClock(), which moves its argument into that slot.
QUILLBOX_FACILITY(KeyValueStore, keyValueStore, setKeyValueStore)
QUILLBOX_FACILITY(SecureStore, secureStore, setSecureStore)
QUILLBOX_FACILITY(Clipboard, clipboard, setClipboard)
QUILLBOX_FACILITY(Clock, clock, setClock)
QUILLBOX_FACILITY(DeviceInfo, deviceInfo, setDeviceInfo)
QUILLBOX_FACILITY(PackageInfo, packageInfo, setPackageInfo)
QUILLBOX_FACILITY(UrlLauncher, urlLauncher, setUrlLauncher)
QUILLBOX_FACILITY(WindowControl, windowControl, setWindowControl)
QUILLBOX_FACILITY(Tray, tray, setTray)
QUILLBOX_FACILITY(Hotkey, hotkey, setHotkey)
QUILLBOX_FACILITY(Biometrics, biometrics, setBiometrics)
QUILLBOX_FACILITY(NetworkInfo, networkInfo, setNetworkInfo)
QUILLBOX_FACILITY(ScreenInfo, screenInfo, setScreenInfo)
QUILLBOX_FACILITY(FileDialogs, fileDialogs, setFileDialogs)
QUILLBOX_FACILITY(QrCodes, qrCodes, setQrCodes)
QUILLBOX_FACILITY(SignIn, googleSignIn, setGoogleSignIn)
QUILLBOX_FACILITY(SignIn, appleSignIn, setAppleSignIn)
QUILLBOX_FACILITY(ErrorTrackingTransport, errorTrackingTransport, setErrorTrackingTransport)

#undef QUILLBOX_FACILITY

void Platform::reset()
{
    // A task on the pool may still hold a reference from a getter, and freeing the facilities
    // first would leave that reference dangling.
    WorkPool::instance().waitForDone();
    // Assigning an empty struct destroys each installed facility member by member; after this,
    // every getter aborts until its setter runs again.
    facilities() = Facilities{};
}
