/*
 * Keeps the stored launch-at-login choice and the desktop's autostart state in line over a method
 * channel. Every host exchange goes through bringSystemTo, which asks launchAtStartupIsEnabled and
 * calls launchAtStartupSetEnabled only when the answer differs, then reports an empty string or a
 * failure text. initialize must complete before setEnabled acts, and both publish through
 * updateEnabled, which signals only on change.
 */
#include "core/desktop/auto_start_service.h"

#include "core/logging/log_categories.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QCborMap>
#include <exception>

namespace {

const QString kStoredChoiceKey = QStringLiteral("auto_start_enabled");

// A Success reaching the end means the value was not a bool; only askIsEnabled calls this for a
// success.
QString describeFailure(const MethodResult& result)
{
    switch (result.kind()) {
    case MethodResult::Kind::Error:
        return result.errorCode() + QStringLiteral(": ") + result.errorMessage();
    case MethodResult::Kind::NotImplemented:
        return QStringLiteral("the host does not implement this method");
    case MethodResult::Kind::Success:
        break;
    }
    return QStringLiteral("the host's answer is not a bool");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

AutoStartService& AutoStartService::instance()
{
    static AutoStartService service;
    return service;
}

AutoStartService::AutoStartService() : m_channel(QStringLiteral("launch_at_startup")) {}

void AutoStartService::initialize(AsyncReply<> done)
{
    // The started flag guards this, so a second call made while the host is still answering
    // completes at once, before enabled is final, without a second exchange.
    if (m_initializeStarted) {
        done();
        return;
    }
    m_initializeStarted = true;

    bool wanted = false;
    try {
        // A missing key or a store that throws both give false, so initialisation still goes on.
        wanted = Platform::keyValueStore().boolean(kStoredChoiceKey).value_or(false);
    } catch (const std::exception& error) {
        qCWarning(lcDesktop).noquote() << QStringLiteral("AutoStartService failed to read stored preference: ") +
                                              QString::fromUtf8(error.what());
    }

    // Whether or not the system follows, the app shows the stored choice; the next setEnabled
    // tries the system again.
    bringSystemTo(wanted, [this, wanted, done](const QString& error) {
        if (!error.isEmpty())
            qCWarning(lcDesktop).noquote() << QStringLiteral("AutoStartService OS sync failed during init: ") + error;
        updateEnabled(wanted);
        m_initialized = true;
        qCDebug(lcDesktop).noquote() << QStringLiteral("AutoStartService initialized: enabled=") + boolText(wanted);
        done();
    });
}

void AutoStartService::setEnabled(bool wanted, AsyncReply<bool> reply)
{
    // Until initialize's host exchange completes, the request is refused without touching the host
    // or the store.
    if (!m_initialized) {
        reply(false);
        return;
    }
    bringSystemTo(wanted, [this, wanted, reply](const QString& error) {
        QString failure = error;
        // The choice is stored only after the system accepted it, so a failed host call leaves the
        // stored choice and enabled as they were.
        if (failure.isEmpty()) {
            try {
                Platform::keyValueStore().setBool(kStoredChoiceKey, wanted);
            } catch (const std::exception& storeError) {
                failure = QString::fromUtf8(storeError.what());
            }
        }
        if (!failure.isEmpty()) {
            qCWarning(lcDesktop).noquote() << QStringLiteral("AutoStartService.setEnabled failed: ") + failure;
            reply(false);
            return;
        }
        updateEnabled(wanted);
        qCDebug(lcDesktop).noquote() << QStringLiteral("AutoStartService.setEnabled: ") + boolText(wanted);
        reply(true);
    });
}

void AutoStartService::askIsEnabled(std::function<void(bool state)> onState, Completion onFailure)
{
    m_channel.invokeMethod(QStringLiteral("launchAtStartupIsEnabled"), QCborValue(QCborValue::Null),
                           {this, [onState, onFailure](const MethodResult& result) {
                                if (result.isSuccess() && result.value().isBool())
                                    onState(result.value().toBool());
                                else
                                    onFailure(describeFailure(result));
                            }});
}

void AutoStartService::bringSystemTo(bool wanted, Completion done)
{
    // done also serves as the query's failure path, so a failed query ends the exchange with its
    // reason and no set call is made.
    askIsEnabled(
        [this, wanted, done](bool state) {
            if (state == wanted) {
                done({});
                return;
            }
            QCborMap arguments;
            arguments.insert(QStringLiteral("setEnabledValue"), wanted);
            m_channel.invokeMethod(QStringLiteral("launchAtStartupSetEnabled"), arguments,
                                   {this, [done](const MethodResult& result) {
                                        done(result.isSuccess() ? QString() : describeFailure(result));
                                    }});
        },
        done);
}

void AutoStartService::updateEnabled(bool value)
{
    if (m_enabled == value)
        return;
    m_enabled = value;
    emit enabledChanged(value);
}
