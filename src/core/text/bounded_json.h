#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <nlohmann/json.hpp>

// The one reading of JSON text that comes from outside the app: import files, sync bodies, the
// pairing payload and server answers. The JSON library builds its tree as deep as the text nests,
// and a file of nothing but "[" took gigabytes before it was refused; it also takes a NUL for the
// end of the text and would accept whatever follows. So the text is scanned first, in one pass
// that allocates nothing, and only text within these bounds reaches the library.
namespace BoundedJson {

// Arrays and objects inside one another; no document of this app comes near it.
constexpr int kMaxNesting = 256;

// No NUL anywhere (JSON allows none, not even in strings), no more than kMaxNesting levels, and no
// closing bracket without its opening one. Quotation marks and escapes are followed, so brackets
// inside strings do not count.
bool isWithinBounds(QByteArrayView utf8);
bool isWithinBounds(QStringView text);

// The same bounds for a text that arrives in pieces, such as a file read a chunk at a time.
class Scanner
{
public:
    // A text read apart from the object that holds it is allowed the levels that object leaves.
    explicit Scanner(int maxNesting = kMaxNesting) : m_maxNesting(maxNesting) {}

    // False from the piece on where the text so far leaves the bounds.
    bool feed(QByteArrayView utf8);
    bool feed(QStringView text);

private:
    template <typename Character> bool scan(const Character* begin, const Character* end);

    int m_maxNesting;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_within = true;
};

// Whether the whole text is JSON within these bounds, read without building anything: for a reader
// that takes one member of a large file, yet must not take a file that is no JSON for one.
bool isJson(QStringView text);

// The document, or a discarded value when the text is not JSON or not within bounds; never throws
// for the text. A callback, as the library takes it, can drop what the caller does not need while
// it is read.
template <typename Json = nlohmann::ordered_json>
Json parse(QByteArrayView utf8, typename Json::parser_callback_t callback = nullptr)
{
    if (!isWithinBounds(utf8))
        return Json(Json::value_t::discarded);
    return Json::parse(utf8.begin(), utf8.end(), std::move(callback), false);
}

// UTF-16 text goes to the library as it is, which turns it into UTF-8 as it reads: a copy of an
// import file would cost as much memory again as its bytes. Only a text that the library would
// misread is converted by Qt first: a lone surrogate it would join to the next character, and
// U+FFFF, which the standard library's character traits turn into U+FFFD, as theirs is the value
// that marks the end of input.
template <typename Json = nlohmann::ordered_json>
Json parseWithin(QStringView text, int maxNesting, typename Json::parser_callback_t callback = nullptr)
{
    if (!Scanner(maxNesting).feed(text))
        return Json(Json::value_t::discarded);
    if (text.isValidUtf16() && !text.contains(QChar(0xFFFF)))
        return Json::parse(text.utf16(), text.utf16() + text.size(), std::move(callback), false);
    const QByteArray utf8 = text.toUtf8();
    return Json::parse(utf8.begin(), utf8.end(), std::move(callback), false);
}

template <typename Json = nlohmann::ordered_json>
Json parse(QStringView text, typename Json::parser_callback_t callback = nullptr)
{
    return parseWithin<Json>(text, kMaxNesting, std::move(callback));
}

// One member's value of a text's top-level object, taken from the text without the object: it is
// held to the bounds of the whole text, so that a reader that takes such a text member by member
// takes exactly the texts that one reading of the whole takes.
template <typename Json = nlohmann::ordered_json>
Json parseMember(QStringView value, typename Json::parser_callback_t callback = nullptr)
{
    return parseWithin<Json>(value, kMaxNesting - 1, std::move(callback));
}

} // namespace BoundedJson
