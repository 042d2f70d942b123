/*
 * Receives a peer's sync over three routes. plan() runs on a request head and either answers at
 * once (a browser origin, no verified token, an unknown route) or sets a body limit. answer() then
 * runs with the body. start() and stop() bracket a receive mode and own the token, the
 * verification expiry and the wrong-passcode count. verify() opens a window of
 * kVerifiedMilliseconds in which data() and receive() accept the token header.
 */
#include "core/sync/sync_receive_routes.h"

#include "core/crypto/secure_bytes.h"
#include "core/links/merge_password_service.h"
#include "core/lock/lock_service.h"
#include "core/sync/vault_counts.h"
#include "core/text/bounded_json.h"

#include <QDebug>
#include <nlohmann/json.hpp>

namespace {

using UnorderedJson = nlohmann::json;

// A bare status with no content type, body or after-send action.
HttpResponse status(int code)
{
    return HttpResponse{code, {}, {}, {}};
}

HttpBodyPlan answerNow(int code)
{
    // A plan that carries its response at once, with a body limit of 0.
    return HttpBodyPlan{status(code), 0, 413};
}

// A member that is absent or null, text, or of another type.
enum class Member { Missing, Text, WrongType };

Member memberKind(const UnorderedJson& object, const char* name)
{
    const auto found = object.find(name);
    // Null counts as missing, so {"token":null} is answered 401 instead of 400.
    if (found == object.end() || found->is_null())
        return Member::Missing;
    return found->is_string() ? Member::Text : Member::WrongType;
}

} // namespace

SyncReceiveRoutes::SyncReceiveRoutes(MonotonicClock clock, std::function<void()> onTokenBurnt)
    : m_clock(std::move(clock)), m_onTokenBurnt(std::move(onTokenBurnt))
{
}

void SyncReceiveRoutes::start(const QString& token, DeviceSyncService::ReceivedCallback onReceived)
{
    // stop() first wipes any earlier token and resets the verification and the wrong-passcode
    // count, so each receive mode starts unburnt.
    stop();
    m_token = token.toUtf8();
    m_onReceived = std::move(onReceived);
}

void SyncReceiveRoutes::stop()
{
    // The token bytes are wiped in place before the buffer is dropped.
    if (m_token)
        SecureBytes::clear(*m_token);
    m_token.reset();
    m_verifiedUntil.reset();
    m_wrongPasscodes = 0;
    m_onReceived = nullptr;
}

// Method and path must match exactly; anything else is Unknown and answered 404.
SyncReceiveRoutes::Route SyncReceiveRoutes::routeOf(const HttpRequestHead& head)
{
    if (head.method == "POST" && head.path == "/sync/verify")
        return Route::Verify;
    if (head.method == "GET" && head.path == "/sync/data")
        return Route::Data;
    if (head.method == "POST" && head.path == "/sync/receive")
        return Route::Receive;
    return Route::Unknown;
}

bool SyncReceiveRoutes::isCurrentToken(QByteArrayView token) const
{
    // A burnt token is refused even when its bytes match, and with no receive mode nothing
    // matches.
    return m_token && !isTokenBurnt() && SecureBytes::equals(token, *m_token);
}

bool SyncReceiveRoutes::isTokenVerified(QByteArrayView token)
{
    if (!m_verifiedUntil || !isCurrentToken(token))
        return false;
    // Still valid at the very instant of its expiry.
    if (m_clock() > *m_verifiedUntil) {
        m_verifiedUntil.reset();
        return false;
    }
    return true;
}

bool SyncReceiveRoutes::hasVerifiedHeader(const HttpRequestHead& head)
{
    const auto token = head.header(kTokenHeader);
    return token && isTokenVerified(*token);
}

HttpBodyPlan SyncReceiveRoutes::plan(const HttpRequestHead& head)
{
    // Browsers name the page that sends a request; a peer device never does. A web page on the
    // network has no business here.
    if (head.header("origin"))
        return answerNow(403);
    switch (routeOf(head)) {
    case Route::Verify:
        // Verify needs no earlier verification; its body is the only proof the route asks for.
        return HttpBodyPlan{std::nullopt, kMaxVerifyBodyBytes, 400};
    case Route::Data:
        // Refused from the head alone, before any body is read.
        if (!hasVerifiedHeader(head))
            return answerNow(401);
        return HttpBodyPlan{std::nullopt, kMaxVerifyBodyBytes, 400};
    case Route::Receive:
        if (!hasVerifiedHeader(head))
            return answerNow(401);
        return HttpBodyPlan{std::nullopt, kMaxReceiveBodyBytes, 413};
    case Route::Unknown:
        break;
    }
    return answerNow(404);
}

HttpResponse SyncReceiveRoutes::answer(const HttpRequestHead& head, const QByteArray& body)
{
    switch (routeOf(head)) {
    case Route::Verify:
        return verify(body);
    case Route::Data:
        return data();
    case Route::Receive:
        return receive(body);
    case Route::Unknown:
        break;
    }
    return status(404);
}

HttpResponse SyncReceiveRoutes::verify(const QByteArray& body)
{
    // The parser refuses text that is not UTF-8 as well.
    UnorderedJson json = BoundedJson::parse<UnorderedJson>(body);
    if (!json.is_object())
        return status(400);
    const Member token = memberKind(json, "token");
    const Member passcode = memberKind(json, "passcode");
    // A member of the wrong type makes the request malformed (400); a missing one is answered like
    // a wrong token (401).
    if (token == Member::WrongType || passcode == Member::WrongType)
        return status(400);
    if (token == Member::Missing || passcode == Member::Missing)
        return status(401);

    // A reference into the parsed JSON, so the passcode's bytes can be wiped in place.
    auto& passcodeText = json["passcode"].get_ref<std::string&>();
    // Every outcome runs inside this lambda, so the wipe below happens on each path, including a
    // wrong token or a missing lock passcode.
    const auto answer = [&]() -> int {
        if (!isCurrentToken(QByteArrayView(json["token"].get_ref<const std::string&>())))
            return 401;
        if (!LockService::hasPassword())
            return 403;
        if (!LockService::verifyPassword(QByteArrayView(passcodeText))) {
            // Only wrong passcodes for the current token are counted, and a right one does not
            // reset the count. The callback fires only on the tenth; after that isCurrentToken()
            // refuses the token, so the count stops there.
            if (++m_wrongPasscodes == kMaxWrongPasscodes && m_onTokenBurnt)
                m_onTokenBurnt();
            return 401;
        }
        // A fresh verify, even one inside an open window, restarts the window from now.
        m_verifiedUntil = m_clock() + kVerifiedMilliseconds;
        return 200;
    }();
    SecureBytes::clear(passcodeText);
    return status(answer);
}

HttpResponse SyncReceiveRoutes::data()
{
    // The data route serves this device's stored vault; a payload that cannot be made or used is
    // answered 500.
    const std::optional<QString> payload = MergePasswordService::createSyncPayload();
    if (!MergePasswordService::isUsableSyncPayload(payload))
        return status(500);
    return HttpResponse{200, kJsonContentType, payload->toUtf8(), {}};
}

HttpResponse SyncReceiveRoutes::receive(const QByteArray& body)
{
    QString text;
    try {
        // Body bytes that are not valid UTF-8 get the same 500 as a failed merge.
        text = SecureBytes::toUtf8(body);
    } catch (const InvalidUtf8Error&) {
        return status(500);
    }
    if (MergePasswordService::mergeImportedPasswords(text) != MergePasswordService::kSuccess)
        return status(500);
    const std::optional<VaultCounts> counts = VaultCounts::ofStoredVault();
    if (!counts)
        return status(500);
    // The text's length in characters goes into the result handed to onReceived.
    const SyncResult result = SyncResult::succeeded(counts->categories, counts->entries, text.size());
    HttpResponse response = status(200);
    if (m_onReceived)
        response.afterSent = [onReceived = m_onReceived, result] { onReceived(result); };
    return response;
}
