#pragma once

#include <QString>
#include <QUrl>

// The address of an error-tracking project: <scheme>://<publicKey>@<host>[:port][/<path>]/<projectId>.
// The public key only names the project and is no secret. Older DSNs may carry a secret key
// after the public one ("publicKey:secretKey@"); it is dropped and never sent.
class ErrorTrackingDsn
{
public:
    // Throws std::invalid_argument for anything else, and for an address whose text form would
    // read back as another one; the error text never quotes the DSN.
    static ErrorTrackingDsn parse(const QString& text);

    const QString& publicKey() const { return m_publicKey; }
    const QString& projectId() const { return m_projectId; }
    // <scheme>://<host>[:port]/[<path>/]api/<projectId>/envelope/
    QUrl envelopeEndpoint() const;
    // The DSN without a secret key, as envelope headers name it.
    QString toString() const;

    bool operator==(const ErrorTrackingDsn&) const = default;

private:
    ErrorTrackingDsn() = default;

    static ErrorTrackingDsn read(const QString& text);

    QUrl origin() const;

    QString m_scheme;
    QString m_publicKey;
    QString m_host;
    int m_port = -1;
    QString m_pathPrefix;
    QString m_projectId;
};
