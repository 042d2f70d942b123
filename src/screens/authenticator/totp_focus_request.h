#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The app-wide request with which another tab asks the authenticator tab to bring one account into
// view and open it. It holds at most one request; every focus() is a new request, so the same id
// can be asked for twice in a row.
class TotpFocusRequest : public QObject
{
    Q_OBJECT

public:
    static TotpFocusRequest& instance();

    // An empty id is ignored. The caller selects the authenticator tab first.
    static void focus(const QString& totpId);
    // The waiting request's id, which is then no longer waiting.
    static std::optional<QString> take();
    static bool isPending();

signals:
    void requested();

private:
    TotpFocusRequest() = default;

    std::optional<QString> m_pending;
};
