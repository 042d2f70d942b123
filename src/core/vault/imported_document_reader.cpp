#include "core/vault/imported_document_reader.h"

#include "core/text/bounded_json.h"
#include "core/text/top_level_members.h"
#include "core/vault/vault_text_reader.h"

namespace {

using Json = nlohmann::ordered_json;

const QString kApp = QStringLiteral("app");
const QString kData = QStringLiteral("data");
const QString kTotp = QStringLiteral("totp");

bool hasEnvelopeNames(const QList<VaultCategory>& categories)
{
    bool app = false;
    bool data = false;
    for (const VaultCategory& category : categories) {
        app |= category.name == kApp;
        data |= category.name == kData;
    }
    return app && data;
}

} // namespace

std::optional<ImportedDocumentReader::Document> ImportedDocumentReader::read(QStringView text)
{
    // The general reading goes through UTF-8, which replaces a lone surrogate; such a text is left
    // to it.
    if (!text.isValidUtf16())
        return std::nullopt;

    Document document;
    // A plain export is the categories object itself. A text that reads so but names both `app`
    // and `data` is an envelope whose data is no object, which the general reading refuses.
    if (std::optional<QList<VaultCategory>> categories = VaultTextReader(text).read()) {
        if (hasEnvelopeNames(*categories))
            return std::nullopt;
        document.categories = std::move(*categories);
        return document;
    }

    const std::optional<QList<TopLevelMembers::Member>> members = TopLevelMembers(text).read();
    if (!members)
        return std::nullopt;
    const qsizetype app = TopLevelMembers::lastIndexOf(*members, kApp);
    const qsizetype data = TopLevelMembers::lastIndexOf(*members, kData);
    if (app < 0 || data < 0)
        return std::nullopt;
    const qsizetype totp = TopLevelMembers::lastIndexOf(*members, kTotp);

    document.hasEnvelope = true;
    for (qsizetype i = 0; i < members->size(); ++i) {
        const QStringView value = members->at(i).value;
        if (i == data) {
            std::optional<QList<VaultCategory>> categories =
                value.startsWith(u'{') ? VaultTextReader(value).read() : std::nullopt;
            if (!categories)
                return std::nullopt;
            document.categories = std::move(*categories);
            continue;
        }
        Json parsed = BoundedJson::parseMember(value);
        if (parsed.is_discarded())
            return std::nullopt;
        if (i == app)
            document.app = std::move(parsed);
        else if (i == totp)
            document.totp = std::move(parsed);
    }
    return document;
}
