#include "core/net/http_answer_reader.h"

#include <algorithm>
#include <http_parser.h>

namespace {

constexpr int kStopParsing = -1;

} // namespace

HttpAnswerReader::HttpAnswerReader(qsizetype maxBodyBytes, qsizetype maxHeadBytes)
    : m_maxBodyBytes(maxBodyBytes), m_maxHeadBytes(maxHeadBytes), m_parser(std::make_unique<http_parser>())
{
    http_parser_init(m_parser.get(), HTTP_RESPONSE);
    m_parser->data = this;
}

HttpAnswerReader::~HttpAnswerReader() = default;

HttpAnswerReader::State HttpAnswerReader::read(QByteArrayView bytes)
{
    if (m_state != State::Reading || bytes.isEmpty())
        return m_state;
    m_begun = true;
    execute(bytes.data(), static_cast<size_t>(bytes.size()));
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::end()
{
    // The parser learns of the close by an empty read; before the first byte there is no answer to
    // end. What the close leaves unfinished is cut off, not unreadable: it stays Reading.
    if (m_state == State::Reading && m_begun)
        http_parser_execute(m_parser.get(), &parserSettings(), nullptr, 0);
    return m_state;
}

void HttpAnswerReader::execute(const char* data, size_t size)
{
    // A head is cut at its bound before the parser sees the byte past it, so that a head too large
    // is refused as such however its bytes arrive, and a byte it could not read counts only within
    // the bound. The parser pauses where each head ends, which starts the next count exactly there.
    while (m_state == State::Reading && size > 0) {
        const bool inHead = m_inHead;
        const auto room = static_cast<size_t>(m_maxHeadBytes - m_headBytes);
        if (inHead && room == 0) {
            refuseAsTooLarge();
            break;
        }
        const size_t parsed =
            http_parser_execute(m_parser.get(), &parserSettings(), data, inHead ? std::min(size, room) : size);
        if (inHead)
            m_headBytes += static_cast<qsizetype>(parsed);
        const http_errno error = HTTP_PARSER_ERRNO(m_parser.get());
        if (error == HPE_PAUSED) {
            http_parser_pause(m_parser.get(), 0);
        } else if (error != HPE_OK) {
            if (m_state == State::Reading)
                m_state = State::Unreadable;
            break;
        }
        data += parsed;
        size -= parsed;
    }
    if (m_state == State::Unreadable || m_state == State::TooLarge)
        m_body.clear();
}

int HttpAnswerReader::refuseAsTooLarge()
{
    m_state = State::TooLarge;
    return kStopParsing;
}

const http_parser_settings& HttpAnswerReader::parserSettings()
{
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_headers_complete = &HttpAnswerReader::onHeadersComplete;
        s.on_body = &HttpAnswerReader::onBody;
        s.on_message_complete = &HttpAnswerReader::onMessageComplete;
        return s;
    }();
    return settings;
}

int HttpAnswerReader::onHeadersComplete(http_parser* parser)
{
    auto* self = static_cast<HttpAnswerReader*>(parser->data);
    self->m_status = static_cast<int>(parser->status_code);
    self->m_interimAnswer = parser->status_code / 100 == 1;
    // http_parser marks an absent Content-Length with the largest value.
    const bool hasLength = parser->content_length != ULLONG_MAX;
    if (hasLength && parser->content_length > static_cast<quint64>(self->m_maxBodyBytes))
        return self->refuseAsTooLarge();
    self->m_inHead = false;
    http_parser_pause(parser, 1);
    return 0;
}

int HttpAnswerReader::onBody(http_parser* parser, const char* at, size_t length)
{
    auto* self = static_cast<HttpAnswerReader*>(parser->data);
    const auto size = static_cast<qsizetype>(length);
    if (self->m_body.size() + size > self->m_maxBodyBytes)
        return self->refuseAsTooLarge();
    self->m_body.append(at, size);
    return 0;
}

int HttpAnswerReader::onMessageComplete(http_parser* parser)
{
    auto* self = static_cast<HttpAnswerReader*>(parser->data);
    if (self->m_interimAnswer) {
        self->m_interimAnswer = false;
        self->m_status = 0;
        self->m_inHead = true;
        self->m_headBytes = 0;
        http_parser_pause(parser, 1);
        return 0;
    }
    self->m_state = State::Complete;
    return kStopParsing;
}
