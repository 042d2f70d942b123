#pragma once

#include "catalogue.h"

#include <string>
#include <vector>

namespace l10n_gen {

// "zh_Hant_TW" → "AppLocalizationsZhHantTw"; an empty code names the abstract catalogue.
std::string className(const std::string& code);

// "zh_Hant_TW" → "app_localizations_zh_hant_tw"; an empty code names the abstract catalogue's header.
std::string fileStem(const std::string& code);

// Writes the C++ of the catalogue: the abstract class with one pure virtual operation per message,
// and per locale a class that returns its texts. A message with parameters returns its fixed
// pieces joined with the arguments, decided here once, so no text is scanned at run time.
class CppWriter
{
public:
    explicit CppWriter(const TemplateCatalogue& catalogue);

    std::string abstractHeader() const;
    std::string localeHeader(const LocaleEntry& locale, const std::vector<const Message*>& overrides) const;
    std::string localeSource(const LocaleEntry& locale, const std::vector<const Message*>& overrides,
                             const LocaleTexts& texts) const;

private:
    const TemplateCatalogue& m_catalogue;
};

} // namespace l10n_gen
