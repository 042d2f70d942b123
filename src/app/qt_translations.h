#pragma once

#include "app_locale.h"

#include <memory>

class QTranslator;

// Qt's own texts (standard dialog buttons, the context menus of text fields) in the app's
// language, from the translations that come with Qt.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Replaces the installed translation. A language Qt has no translation for shows Qt's English.
    void install(const AppLocale& locale);
    bool isInstalled() const { return m_translator != nullptr; }

private:
    std::unique_ptr<QTranslator> m_translator;
};
