#include "core/clipboard/clipboard_service.h"

#include "core/crypto/secure_bytes.h"
#include "core/logging/log_categories.h"
#include "core/settings/settings_storage.h"
#include "platform/clipboard.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kDefaultWipeDelay = std::chrono::seconds(30);
constexpr qsizetype kNoiseSize = 16;

struct WipeState
{
    QPointer<QTimer> timer;
    QString digest;
    std::chrono::milliseconds delay = kDefaultWipeDelay;
};

WipeState& state()
{
    static WipeState wipe;
    return wipe;
}

QString digestOf(const QString& text)
{
    const SecretBuffer bytes = SecureBytes::fromUtf8(text);
    return SecureBytes::hashBase64(bytes.view());
}

// An unreadable settings document already reads as the defaults; a store that cannot be read
// at all leaves the setting at its default too, which is on.
bool autoClearEnabled()
{
    try {
        return SettingsStorage::load().privacy().autoClearClipboard();
    } catch (const std::exception& error) {
        qCDebug(lcSettings).noquote() << QStringLiteral("Error loading settings: ") + QString::fromUtf8(error.what());
        return true;
    }
}

void cancelPendingWipe()
{
    WipeState& wipe = state();
    if (wipe.timer)
        wipe.timer->stop();
    wipe.digest.clear();
}

void runWipe()
{
    const QString digest = std::exchange(state().digest, QString());
    if (state().timer)
        state().timer->stop();
    if (digest.isEmpty())
        return;
    // The user has moved on when the clipboard holds anything else; a failing wipe is not retried.
    try {
        Clipboard& clipboard = Platform::clipboard();
        QString current = clipboard.text();
        const auto discardCurrent = qScopeGuard([&current] { SecureBytes::discard(current); });
        if (current.isEmpty() || !SecureBytes::equals(digestOf(current).toLatin1(), digest.toLatin1()))
            return;
        // Overwriting first keeps the secret out of clipboard managers that only record the last
        // non-empty content.
        const SecretBuffer noise = SecureBytes::random(kNoiseSize);
        clipboard.setText(QString::fromLatin1(noise.view().toByteArray().toBase64()), true);
        clipboard.setText(QString(), true);
    } catch (const std::exception&) {
    }
}

void armWipe(const QString& digest)
{
    WipeState& wipe = state();
    if (!wipe.timer) {
        wipe.timer = new QTimer(QCoreApplication::instance());
        wipe.timer->setSingleShot(true);
        // The copy messages promise 30 seconds; a coarse timer may fire up to 5% late.
        wipe.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(wipe.timer, &QTimer::timeout, wipe.timer, &runWipe);
    }
    wipe.digest = digest;
    wipe.timer->start(wipe.delay);
}

bool place(const QString& text, const QString& digest, bool forceAutoClear)
{
    cancelPendingWipe();
    Platform::clipboard().setText(text, true);
    if (!forceAutoClear && !autoClearEnabled())
        return false;
    armWipe(digest);
    return true;
}

} // namespace

bool ClipboardService::copySecret(const QString& text, bool forceAutoClear)
{
    return place(text, digestOf(text), forceAutoClear);
}

bool ClipboardService::copyPassword(const QString& text)
{
    return copySecret(text, true);
}

bool ClipboardService::copyPasswordBytes(SecretBuffer& passwordUtf8)
{
    const auto zeroOnExit = qScopeGuard([&passwordUtf8] { passwordUtf8.zero(); });

    const QString digest = SecureBytes::hashBase64(passwordUtf8.view());
    QString text = SecureBytes::toUtf8(passwordUtf8.view());
    const auto discardText = qScopeGuard([&text] { SecureBytes::discard(text); });
    return place(text, digest, false);
}

void ClipboardService::flushPendingWipe()
{
    if (hasPendingWipe())
        runWipe();
}

bool ClipboardService::hasPendingWipe()
{
    return !state().digest.isEmpty();
}

std::optional<std::chrono::milliseconds> ClipboardService::timeToWipe()
{
    if (!hasPendingWipe())
        return std::nullopt;
    return std::chrono::milliseconds(state().timer->remainingTime());
}

void ClipboardService::setWipeDelay(std::chrono::milliseconds delay)
{
    state().delay = delay;
}
