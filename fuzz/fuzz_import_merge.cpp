// An import file or a peer's sync payload, as the import and the sync hand it to the merge: the
// passcode check, then the merge itself into a small stored vault.
#include "core/config/app_config.h"
#include "core/links/merge_password_service.h"
#include "core/text/bounded_json.h"
#include "core/vault/import_passcode_check.h"
#include "core/vault/imported_document_reader.h"
#include "core/vault/vault_document.h"
#include "fuzz_support.h"
#include "platform_fixture.h"

#include <QProcessEnvironment>

namespace {

const QString kStoredVault = QStringLiteral(R"({"A":[{"title":"kept","password":""}]})");

// Whether the document read whole holds a passcode the import must ask about.
bool carriesPasscode(const nlohmann::ordered_json& document)
{
    const auto app = document.is_object() ? document.find("app") : document.end();
    if (app == document.end() || !app->is_object())
        return false;
    const auto passCode = app->find("encryptedPassCode");
    return passCode != app->end() && passCode->is_string() && !passCode->get_ref<const std::string&>().empty();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("APP_SECRET"), QStringLiteral("fuzz-app-secret-0123456789"));
    AppConfig::initialize({}, environment);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const QString text = FuzzSupport::textOf(data, size);

    // The fast reading answers only for text the general reading takes as an object.
    const nlohmann::ordered_json general = BoundedJson::parse(QStringView(text));
    if (ImportedDocumentReader::read(text))
        require(general.is_object(), "the fast import reader takes only what the JSON library reads as an object");

    PlatformFixture platform;
    platform.useVaultKey('k');
    platform.keyValueStore().setString(VaultDocument::kStorageKey, kStoredVault);
    const int writes = platform.keyValueStore().writeCount();

    ImportPasscodeCheck check = ImportPasscodeCheck::inspect(text);
    if (check.verdict() == ImportPasscodeCheck::Verdict::PasscodeRequired)
        require(!check.takeExpectedPasscode().view().isEmpty(), "a passcode to ask for is never empty");
    require((check.verdict() != ImportPasscodeCheck::Verdict::NothingToCheck) == carriesPasscode(general),
            "the passcode check reads the file as the JSON library reads it whole");

    const QString result = MergePasswordService::mergeImportedPasswords(text);
    require((result != MergePasswordService::kInvalidJson) == general.is_object(),
            "the merge reads exactly the files the JSON library reads whole as an object");
    require(QStringList{MergePasswordService::kSuccess, MergePasswordService::kInvalidJson,
                        MergePasswordService::kInvalidStructure, MergePasswordService::kDecryptionFailed,
                        MergePasswordService::kSaveFailed}
                .contains(result),
            "the merge answers with one of its results");
    // A document refused as text or by its form is refused before anything is written; accounts
    // that fail after the vault was merged leave the merged vault.
    if (result == MergePasswordService::kInvalidJson || result == MergePasswordService::kInvalidStructure) {
        require(platform.keyValueStore().writeCount() == writes, "a refused import writes nothing");
        require(platform.keyValueStore().string(VaultDocument::kStorageKey) == kStoredVault,
                "a refused import leaves the vault as stored");
    }
    require(!VaultDocument::load().isUnreadable(), "the stored vault stays readable");
    return 0;
}
