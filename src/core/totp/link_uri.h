#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The parts of an absolute link such as "otpauth://totp/ACME:alice?secret=...", split by the
// generic syntax of RFC 3986. Parsing is lenient the way browsers are: characters that should
// have been percent-encoded are taken as they stand, and a "%" that starts no escape stays a "%".
class LinkUri
{
public:
    // Throws FormatError for an authority whose port is not a number or whose bracketed host is
    // not closed. The message never quotes the link.
    static LinkUri parse(QStringView text);

    // Percent escapes decoded as UTF-8; with `plusAsSpace` a "+" stands for a space, as in form
    // data. Throws FormatError when the decoded bytes are not valid UTF-8.
    static QString percentDecoded(QStringView text, bool plusAsSpace);

    // Lower case.
    const QString& scheme() const { return m_scheme; }
    // Decoded and lower case, without user information and port.
    const QString& host() const { return m_host; }
    // As written, still percent-encoded.
    const QString& path() const { return m_path; }
    // The query split at "&", each part at its first "=" into name and value, both decoded with
    // "+" as a space; of a repeated name the last value counts.
    QHash<QString, QString> queryParameters() const;

private:
    QString m_scheme;
    QString m_host;
    QString m_path;
    QString m_query;
};
