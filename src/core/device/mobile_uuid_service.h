#pragma once

#include <QString>

// The installation's device identifier: a UUID made once, kept in the secure store under
// `mobile_app_uuid` and cached for the life of the process. Made from the machine's system GUID
// when there is one, so the same machine gets the same identifier back after its data is gone.
class MobileUuidService
{
public:
    // The identifier as 36 lower-case characters. Throws PlatformError when the secure store
    // fails; nothing is cached then, and an identifier that cannot be read is never replaced.
    static QString getUuid();
    // Makes sure the identifier is stored and cached; start-up calls it before any screen exists.
    static void ensureInitialized();

    // Forgets the cached identifier, as a new process would.
    static void clearCache();
};
