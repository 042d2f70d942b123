// A crash-report address from the configuration: whatever is accepted reads back exactly from its
// own text form, and sends only to an http or https endpoint.
#include "core/crash/error_tracking_dsn.h"
#include "fuzz_support.h"

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const QString text = FuzzSupport::textOf(data, size);
    std::optional<ErrorTrackingDsn> dsn;
    try {
        // An input that parse refuses with invalid_argument is no finding and ends the run; dsn
        // holds a value only past this point.
        dsn = ErrorTrackingDsn::parse(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    try {
        // Parsing the address's own text form again must not throw, and every part read back must
        // match the first reading.
        const ErrorTrackingDsn again = ErrorTrackingDsn::parse(dsn->toString());
        require(again.toString() == dsn->toString() && again.publicKey() == dsn->publicKey() &&
                    again.projectId() == dsn->projectId() && again.envelopeEndpoint() == dsn->envelopeEndpoint(),
                "an address reads back the same from its text form");
    } catch (const std::invalid_argument&) {
        // Reached only when an address that parse accepted yields a text form that parse refuses.
        FuzzSupport::fail("an accepted address reads back from its text form");
    }
    // Both checks below hold for every accepted address.
    const QString scheme = dsn->envelopeEndpoint().scheme();
    require(scheme == u"https" || scheme == u"http", "reports go only to http or https");
    require(!dsn->publicKey().isEmpty() && !dsn->projectId().isEmpty(), "an address names its key and project");
    return 0;
}
