// What a server or another device answers to a request, fed to the answer reader in the pieces the
// fuzzer chooses and then ended by a close: no body beyond its bound is kept, an interim answer is
// never taken for the answer, and a refused one keeps no body.
#include "core/net/http_answer_reader.h"
#include "fuzz_support.h"

namespace {

constexpr qsizetype kMaxBodyBytes = 4096;
constexpr qsizetype kMaxHeadBytes = 1024;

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
    HttpAnswerReader reader(kMaxBodyBytes, kMaxHeadBytes);

    // The first byte cuts the rest into pieces, as the network would deliver it.
    const std::size_t piece = 1 + data[0] % 64;
    const QByteArray input = FuzzSupport::bytesOf(data + 1, size - 1);
    for (qsizetype at = 0; at < input.size(); at += qsizetype(piece)) {
        reader.read(input.mid(at, qsizetype(piece)));
        FuzzSupport::require(reader.body().size() <= kMaxBodyBytes, "no body beyond its bound is kept");
    }
    const HttpAnswerReader::State state = reader.end();

    FuzzSupport::require(reader.body().size() <= kMaxBodyBytes, "no body beyond its bound is kept");
    if (state == HttpAnswerReader::State::Complete)
        FuzzSupport::require(reader.status() / 100 != 1, "an interim answer is passed over");
    if (state == HttpAnswerReader::State::Unreadable || state == HttpAnswerReader::State::TooLarge)
        FuzzSupport::require(reader.body().isEmpty(), "a refused answer keeps no body");
    if (!reader.hasBegun())
        FuzzSupport::require(state == HttpAnswerReader::State::Reading, "no answer ends before its first byte");
    return 0;
}
