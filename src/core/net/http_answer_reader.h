#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

struct http_parser;
struct http_parser_settings;

// Reads one HTTP/1.1 answer from the bytes a peer sends, in whatever pieces they arrive: the status
// line, a head of bounded size, and a body of bounded size given by its length, in chunks or ended
// by the close. Interim answers (100 Continue and the like) are passed over. It knows nothing of
// sockets, so that what a server sends can be tried on it alone.
class HttpAnswerReader
{
public:
    enum class State { Reading, Complete, Unreadable, TooLarge };

    HttpAnswerReader(qsizetype maxBodyBytes, qsizetype maxHeadBytes);
    ~HttpAnswerReader();
    HttpAnswerReader(const HttpAnswerReader&) = delete;
    HttpAnswerReader& operator=(const HttpAnswerReader&) = delete;

    // Takes the next bytes; once the answer is complete or refused, the rest is not looked at.
    State read(QByteArrayView bytes);
    // The peer closed the connection: an answer without a length ends here, any other is cut off
    // and stays Reading.
    State end();

    State state() const { return m_state; }
    // Whether any byte of an answer has arrived.
    bool hasBegun() const { return m_begun; }
    // The answer's status once its head has arrived, else 0.
    int status() const { return m_status; }
    // The body as far as it has arrived, whole once the answer is complete; empty after a refusal.
    const QByteArray& body() const { return m_body; }

private:
    static const http_parser_settings& parserSettings();
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    void execute(const char* data, size_t size);
    int refuseAsTooLarge();

    qsizetype m_maxBodyBytes;
    qsizetype m_maxHeadBytes;
    std::unique_ptr<http_parser> m_parser;
    State m_state = State::Reading;
    bool m_begun = false;
    bool m_interimAnswer = false;
    // Whether the parser is within a head, and how many of its bytes it has taken: the status
    // line, the headers and the blank line that ends them.
    bool m_inHead = true;
    qsizetype m_headBytes = 0;
    int m_status = 0;
    QByteArray m_body;
};
