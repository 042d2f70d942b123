/*
 * Splits a link into scheme, host, path and query by the generic URI syntax, and decodes percent
 * escapes in the host and the query parameters. parse() cuts from the outside in: scheme, then
 * fragment, then query, then the authority after "//", and the rest is the path. hostOf() strips
 * user information and port from the authority and decodes the host. percentDecoded() serves both
 * the host and the query, and checks the decoded bytes as UTF-8 once, at the end.
 */
#include "core/totp/link_uri.h"

#include "core/crypto/secure_bytes.h"
#include "core/text/format_error.h"
#include "core/text/hex_digit.h"

namespace {

// True for an empty view, so a missing port or a bare ":" passes the port check.
bool isDigits(QStringView text)
{
    for (const QChar character : text) {
        if (character < u'0' || character > u'9')
            return false;
    }
    return true;
}

QString hostOf(QStringView authority)
{
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostAndPort = at < 0 ? authority : authority.sliced(at + 1);
    QStringView port;
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0)
            throw FormatError("Invalid host in URI");
        port = hostAndPort.sliced(close + 1);
        if (!port.isEmpty() && !port.startsWith(u':'))
            throw FormatError("Invalid host in URI");
        hostAndPort = hostAndPort.first(close + 1);
    } else if (const qsizetype colon = hostAndPort.lastIndexOf(u':'); colon >= 0) {
        port = hostAndPort.sliced(colon);
        hostAndPort = hostAndPort.first(colon);
    }
    if (!isDigits(port.isEmpty() ? port : port.sliced(1)))
        throw FormatError("Invalid port in URI");
    return LinkUri::percentDecoded(hostAndPort, false).toLower();
}

} // namespace

LinkUri LinkUri::parse(QStringView text)
{
    // RFC 3986, appendix B: scheme ":" "//" authority path "?" query "#" fragment.
    LinkUri uri;
    QStringView rest = text;
    const qsizetype schemeEnd = rest.indexOf(u':');
    // A ":" ends a scheme only when it is not the first character and no "/", "?" or "#" comes
    // before it. Otherwise the whole text goes to the later steps.
    if (schemeEnd > 0) {
        const QStringView candidate = rest.first(schemeEnd);
        if (!candidate.contains(u'/') && !candidate.contains(u'?') && !candidate.contains(u'#')) {
            uri.m_scheme = candidate.toString().toLower();
            rest = rest.sliced(schemeEnd + 1);
        }
    }
    // The fragment goes first, so that a "?" inside it is not taken for the query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.first(hash);
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        uri.m_query = rest.sliced(question + 1).toString();
        rest = rest.first(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype pathStart = rest.indexOf(u'/');
        uri.m_host = hostOf(pathStart < 0 ? rest : rest.first(pathStart));
        rest = pathStart < 0 ? QStringView() : rest.sliced(pathStart);
    }
    uri.m_path = rest.toString();
    return uri;
}

QString LinkUri::percentDecoded(QStringView text, bool plusAsSpace)
{
    if (!text.contains(u'%') && !(plusAsSpace && text.contains(u'+')))
        return text.toString();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    // Appends the unescaped characters since runStart as UTF-8, so the buffer holds one byte
    // sequence that is checked as a whole.
    const auto flushRun = [&](qsizetype runEnd) { bytes.append(text.sliced(runStart, runEnd - runStart).toUtf8()); };
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        // A "%" is an escape only when two hex digits follow it, so "%4" or "%zz" is kept as
        // written. Escaped bytes are added raw, so "%C3%A9" forms "é" only as a pair.
        if (character == u'%' && index + 2 < text.size() && hexDigitValue(text[index + 1].unicode()) >= 0 &&
            hexDigitValue(text[index + 2].unicode()) >= 0) {
            flushRun(index);
            bytes.append(static_cast<char>(hexDigitValue(text[index + 1].unicode()) * 16 +
                                           hexDigitValue(text[index + 2].unicode())));
            index += 2;
            runStart = index + 1;
        } else if (plusAsSpace && character == u'+') {
            flushRun(index);
            bytes.append(' ');
            runStart = index + 1;
        }
    }
    flushRun(text.size());
    try {
        return SecureBytes::toUtf8(bytes);
    } catch (const InvalidUtf8Error&) {
        throw FormatError("Invalid percent-encoded UTF-8 in URI");
    }
}

QHash<QString, QString> LinkUri::queryParameters() const
{
    QHash<QString, QString> parameters;
    if (m_query.isEmpty())
        return parameters;
    for (const QStringView part : QStringView(m_query).split(u'&')) {
        const qsizetype equals = part.indexOf(u'=');
        const QStringView name = equals < 0 ? part : part.first(equals);
        const QStringView value = equals < 0 ? QStringView() : part.sliced(equals + 1);
        // An empty part, as between "&&", adds an empty name with an empty value.
        parameters.insert(percentDecoded(name, true), percentDecoded(value, true));
    }
    return parameters;
}
