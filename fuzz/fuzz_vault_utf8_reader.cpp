// The vault's two readers against each other: whatever bytes the store hands out, the reader of
// those bytes reads them as the reader of the text the store makes of them does, and refuses what
// that one refuses. What is read is written back in UTF-8 as the text writer's text in UTF-8.
#include "core/vault/vault_document.h"
#include "core/vault/vault_text_reader.h"
#include "core/vault/vault_utf8_reader.h"
#include "fuzz_support.h"

#include <QStringEncoder>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using FuzzSupport::require;
    const std::optional<QList<VaultCategory>> fromText = VaultTextReader(FuzzSupport::textOf(data, size)).read();
    const std::optional<QList<VaultCategory>> fromUtf8 =
        VaultUtf8Reader::read(QByteArrayView(data, static_cast<qsizetype>(size)));
    require(fromUtf8.has_value() == fromText.has_value(),
            "the UTF-8 reader refuses exactly what the text reader refuses");
    if (!fromText)
        return 0;
    require(*fromUtf8 == *fromText, "the UTF-8 reader reads as the text reader does");

    VaultDocument document;
    document.categories() = *fromText;
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray text = encoder.encode(document.toText());
    require(document.toUtf8Text() == text, "the UTF-8 writer writes the text writer's text in UTF-8");
    return 0;
}
