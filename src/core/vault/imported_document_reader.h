#pragma once

#include "core/vault/vault_document.h"

#include <QList>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <optional>

// Reads an export document or sync payload, as kept in UTF-16, the way the merge takes it: the
// categories through VaultTextReader, the small members (`app`, `totp` and any other) through the
// JSON library. An import is as large as the vault, and a general JSON tree of it would cost the
// merge about as much as all its cipher work.
//
// It answers only for a JSON text whose categories have the vault's form (an object of arrays of
// objects of texts), and reads it exactly as the JSON library would: a name that occurs twice takes
// its last value. For any other text it answers none, and the caller reads the text as a general
// JSON document, which decides how it is refused.
class ImportedDocumentReader
{
public:
    struct Document
    {
        // Whether the top level has both `app` and `data`; without them the whole text is the
        // categories and the members below stay null.
        bool hasEnvelope = false;
        nlohmann::ordered_json app;
        nlohmann::ordered_json totp;
        QList<VaultCategory> categories;
    };

    static std::optional<Document> read(QStringView text);
};
