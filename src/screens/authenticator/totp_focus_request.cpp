/*
 * Keeps at most one waiting id in a single shared instance: focus() replaces any waiting id and
 * signals, and take() hands it out once and clears it.
 */
#include "screens/authenticator/totp_focus_request.h"

TotpFocusRequest& TotpFocusRequest::instance()
{
    static TotpFocusRequest request;
    return request;
}

void TotpFocusRequest::focus(const QString& totpId)
{
    if (totpId.isEmpty())
        return;
    instance().m_pending = totpId;
    emit instance().requested();
}

std::optional<QString> TotpFocusRequest::take()
{
    return std::exchange(instance().m_pending, std::nullopt);
}

bool TotpFocusRequest::isPending()
{
    return instance().m_pending.has_value();
}
