// An answer of the user server, read as the account client reads it for each operation: the
// bounded JSON reading, then the envelope with the operation's data.
#include "core/account/account.h"
#include "core/account/base_response.h"
#include "core/account/user_info_po.h"
#include "core/account/user_login_result.h"
#include "core/profile/page_view_vo.h"
#include "core/text/bounded_json.h"
#include "fuzz_support.h"

#include <exception>

namespace {

using Json = nlohmann::ordered_json;

template <typename T> void readEnvelope(const Json& answer, T (*convert)(const Json&))
{
    try {
        const BaseResponse<T> response = BaseResponse<T>::fromJson(answer, convert);
        FuzzSupport::require(answer.is_object(), "only an object is read as an envelope");
    } catch (const std::exception&) {
        // The client answers these with its own 500; only a crash or undefined behaviour is a finding.
    }
}

bool flag(const Json& data)
{
    if (!data.is_boolean())
        throw std::invalid_argument("data is not a flag");
    return data.get<bool>();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json answer = BoundedJson::parse(QByteArrayView(data, qsizetype(size)));
    if (answer.is_discarded())
        return 0;
    readEnvelope(answer, &UserLoginResult::fromJson);
    readEnvelope(answer, &UserInfoPO::fromJson);
    readEnvelope(answer, &Account::fromJson);
    readEnvelope(answer, &PageViewVO::fromJson);
    readEnvelope(answer, &flag);
    return 0;
}
