// Bytes on a method channel, read as a call and as an answer: a message that decodes encodes again
// to bytes that decode to the same message.
#include "fuzz_support.h"
#include "platform/method_channel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);

    if (const std::optional<MethodCall> call = MethodCall::decode(bytes)) {
        const QByteArray encoded = call->encode();
        const std::optional<MethodCall> again = MethodCall::decode(encoded);
        require(again && again->method == call->method, "an encoded call decodes to the same method");
        require(again->encode() == encoded, "an encoded call encodes the same again");
    }

    const MethodResult result = MethodResult::decode(bytes);
    const QByteArray encoded = result.encode();
    const MethodResult again = MethodResult::decode(encoded);
    require(again.kind() == result.kind() && again.errorCode() == result.errorCode() &&
                again.errorMessage() == result.errorMessage(),
            "an encoded answer decodes to the same answer");
    require(again.encode() == encoded, "an encoded answer encodes the same again");
    return 0;
}
