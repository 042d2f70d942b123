// What a server or another device answers to a request, fed to the answer reader whole and in the
// pieces the fuzzer chooses, each then ended by a close: no body beyond its bound is kept, an
// interim answer is never taken for the answer, a refused one keeps no body, and how the bytes
// arrive changes nothing of what the reader makes of them.
#include "core/net/http_answer_reader.h"
#include "fuzz_support.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxBodyBytes = 4096;
constexpr qsizetype kMaxHeadBytes = 1024;

struct Reading
{
    HttpAnswerReader::State state;
    bool begun;
    int status;
    QByteArray body;
};

Reading readInPieces(const QByteArray& input, qsizetype piece)
{
    HttpAnswerReader reader(kMaxBodyBytes, kMaxHeadBytes);
    for (qsizetype at = 0; at < input.size(); at += piece) {
        reader.read(input.mid(at, piece));
        FuzzSupport::require(reader.body().size() <= kMaxBodyBytes, "no body beyond its bound is kept");
    }
    const HttpAnswerReader::State state = reader.end();
    return {state, reader.hasBegun(), reader.status(), reader.body()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte cuts the rest into pieces, as the network would deliver it.
    const auto piece = qsizetype(1 + data[0] % 64);
    const QByteArray input = FuzzSupport::bytesOf(data + 1, size - 1);
    const Reading pieces = readInPieces(input, piece);
    const Reading whole = readInPieces(input, std::max<qsizetype>(input.size(), 1));

    FuzzSupport::require(pieces.body.size() <= kMaxBodyBytes, "no body beyond its bound is kept");
    if (pieces.state == HttpAnswerReader::State::Complete)
        FuzzSupport::require(pieces.status / 100 != 1, "an interim answer is passed over");
    if (pieces.state == HttpAnswerReader::State::Unreadable || pieces.state == HttpAnswerReader::State::TooLarge)
        FuzzSupport::require(pieces.body.isEmpty(), "a refused answer keeps no body");
    if (!pieces.begun)
        FuzzSupport::require(pieces.state == HttpAnswerReader::State::Reading, "no answer ends before its first byte");
    FuzzSupport::require(pieces.state == whole.state, "the answer is read the same whole and in pieces");
    FuzzSupport::require(pieces.status == whole.status && pieces.body == whole.body,
                         "the status and the body are the same whole and in pieces");
    return 0;
}
