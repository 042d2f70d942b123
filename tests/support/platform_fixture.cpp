/*
 * Builds each fake, hands its ownership to the platform registry through the matching setter, and
 * keeps a raw pointer so tests can steer it. The cached vault key is dropped when the fixture
 * starts and again before the registry is reset.
 */
#include "platform_fixture.h"

#include "core/crypto/encryption_service.h"
#include "platform/platform.h"

namespace {

// The pointer is taken before the move, because the unique pointer is empty afterwards.
template <typename Fake, typename Setter> Fake* install(Setter setter)
{
    auto fake = std::make_unique<Fake>();
    Fake* raw = fake.get();
    setter(std::move(fake));
    return raw;
}

} // namespace

PlatformFixture::PlatformFixture()
    : m_keyValueStore(install<FakeKeyValueStore>(&Platform::setKeyValueStore)),
      m_secureStore(install<FakeSecureStore>(&Platform::setSecureStore)),
      m_clock(install<FakeClock>(&Platform::setClock)), m_clipboard(install<FakeClipboard>(&Platform::setClipboard)),
      m_deviceInfo(install<FakeDeviceInfo>(&Platform::setDeviceInfo)),
      m_packageInfo(install<FakePackageInfo>(&Platform::setPackageInfo)),
      m_urlLauncher(install<FakeUrlLauncher>(&Platform::setUrlLauncher)), m_biometrics(&FakeBiometrics::install()),
      m_windowControl(install<FakeWindowControl>(&Platform::setWindowControl)),
      m_tray(install<FakeTray>(&Platform::setTray)), m_hotkey(install<FakeHotkey>(&Platform::setHotkey)),
      m_screenInfo(install<FakeScreenInfo>(&Platform::setScreenInfo))
{
    EncryptionService::forgetVaultKey();
}

// A key held for one fixture's secure store must not outlive it into the next.
PlatformFixture::~PlatformFixture()
{
    EncryptionService::forgetVaultKey();
    Platform::reset();
}

void PlatformFixture::useVaultKey(char fill)
{
    // Stores the Base64 text of 32 identical bytes, then drops the cache so the next use reads
    // this key.
    m_secureStore->write(QStringLiteral("vault_aes_key"), QByteArray(32, fill).toBase64());
    EncryptionService::forgetVaultKey();
}
