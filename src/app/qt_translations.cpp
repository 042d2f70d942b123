/*
 * Installs Qt's bundled qtbase translation for the app locale into QCoreApplication. It keeps one
 * translator at a time and removes it on replacement or destruction.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("qtbase");

std::unique_ptr<QTranslator> load(const AppLocale& locale)
{
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // QTranslator builds the file names from the locale's languages, e.g. qtbase_de for de.
    if (translator->load(QLocale(locale.toString()), kCatalogue, QStringLiteral("_"), directory))
        return translator;
    // Qt translates Traditional Chinese for Taiwan only; Hong Kong reads the same characters.
    if (locale.scriptCode() == QLatin1String("Hant") &&
        translator->load(kCatalogue + QStringLiteral("_zh_TW"), directory))
        return translator;
    return nullptr;
}

} // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::install(const AppLocale& locale)
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    // The old translator is removed before this assignment deletes it, so the application never
    // holds a deleted translator.
    m_translator = load(locale);
    if (m_translator)
        QCoreApplication::installTranslator(m_translator.get());
}
