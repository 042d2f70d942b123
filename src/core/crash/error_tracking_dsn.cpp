#include "core/crash/error_tracking_dsn.h"

#include "core/text/text_trim.h"

#include <stdexcept>

ErrorTrackingDsn ErrorTrackingDsn::parse(const QString& text)
{
    const ErrorTrackingDsn dsn = read(text);
    // Envelope headers carry the text form, and Qt writes some characters (Unicode noncharacters
    // among them) in a form that reads back as others: such an address would not name the project
    // that was configured.
    try {
        if (read(dsn.toString()) == dsn)
            return dsn;
    } catch (const std::invalid_argument&) {
        // Its text form is no DSN at all: refused like one that reads back as another.
    }
    throw std::invalid_argument("the DSN does not read back from its own text form");
}

ErrorTrackingDsn ErrorTrackingDsn::read(const QString& text)
{
    const QUrl url(TextTrim::trimmed(text).toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        throw std::invalid_argument("the DSN is not an http or https URL with a host");
    if (url.userName().isEmpty())
        throw std::invalid_argument("the DSN has no public key");

    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    const QString projectId = lastSlash < 0 ? QString() : path.mid(lastSlash + 1);
    if (projectId.isEmpty())
        throw std::invalid_argument("the DSN has no project id");

    ErrorTrackingDsn dsn;
    dsn.m_scheme = scheme;
    dsn.m_publicKey = url.userName(QUrl::FullyDecoded);
    dsn.m_host = url.host();
    dsn.m_port = url.port();
    dsn.m_pathPrefix = path.left(lastSlash);
    dsn.m_projectId = projectId;
    return dsn;
}

QUrl ErrorTrackingDsn::origin() const
{
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(m_host);
    url.setPort(m_port);
    return url;
}

QUrl ErrorTrackingDsn::envelopeEndpoint() const
{
    QUrl url = origin();
    url.setPath(m_pathPrefix + QStringLiteral("/api/") + m_projectId + QStringLiteral("/envelope/"));
    return url;
}

QString ErrorTrackingDsn::toString() const
{
    QUrl url = origin();
    url.setUserName(m_publicKey);
    url.setPath(m_pathPrefix + u'/' + m_projectId);
    return url.toString(QUrl::FullyEncoded);
}
