/*
 * Checks MnemonicText::literal, which escapes ampersands so that Qt shows them instead of taking
 * them as shortcut markers. The data function reads every string containing an ampersand from each
 * app_*.json catalogue. Each test row puts the escaped text into a button and checks two things:
 * the button has no mnemonic shortcut, and its accessible name is the original text. A direct test
 * shows each ampersand being doubled.
 */
#include "test_program.h"
#include "ui/controls/mnemonic_text.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

namespace test_mnemonic_text {

using namespace Qt::StringLiterals;

// Every catalogue text with an ampersand, in every language, shows and is read as written once it
// goes into a button.
class TestMnemonicText : public QObject
{
    Q_OBJECT

private slots:
    void catalogueTextsKeepTheirAmpersand_data()
    {
        QTest::addColumn<QString>("text");
        // QFINDTESTDATA resolves the catalogue directory relative to the test's location, so the
        // run does not depend on the working directory.
        const QDir sources(QFINDTESTDATA("../../src/core/l10n"));
        const QStringList catalogues = sources.entryList({u"app_*.json"_s}, QDir::Files);
        // Pins the number of catalogues, so a language file added or lost fails here instead of
        // going untested.
        QCOMPARE(catalogues.size(), 13);
        int found = 0;
        for (const QString& name : catalogues) {
            QFile file(sources.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject messages = QJsonDocument::fromJson(file.readAll()).object();
            QVERIFY2(!messages.isEmpty(), qPrintable(name));
            for (auto it = messages.begin(); it != messages.end(); ++it) {
                // Skips values that are not strings, and strings with no ampersand.
                if (!it.value().isString() || !it.value().toString().contains(u'&'))
                    continue;
                // Each row is named by the file and key, so a failure points at one catalogue
                // entry.
                QTest::addRow("%s %s", qPrintable(name), qPrintable(it.key())) << it.value().toString();
                ++found;
            }
        }
        // Keeps the test from passing with no rows at all.
        QVERIFY(found > 0);
    }

    void catalogueTextsKeepTheirAmpersand()
    {
        QFETCH(QString, text);
        QPushButton button(MnemonicText::literal(text));
        // QKeySequence::mnemonic returns the Alt shortcut a lone ampersand would create; an empty
        // sequence means every ampersand was escaped.
        QVERIFY2(QKeySequence::mnemonic(button.text()).isEmpty(), qPrintable(button.text()));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(accessible);
        // The accessible name shows the text as the user reads it, with escaped pairs turned back
        // into single ampersands.
        QCOMPARE(accessible->text(QAccessible::Name), text);
    }

    void aDoubledAmpersandStaysDoubled()
    {
        // Every ampersand is doubled, so "&&" becomes "&&&&" and "&" becomes "&&"; text with no
        // ampersand comes back unchanged.
        QCOMPARE(MnemonicText::literal(u"A && B & C"_s), u"A &&&& B && C"_s);
        QCOMPARE(MnemonicText::literal(u"none"_s), u"none"_s);
    }
};

} // namespace test_mnemonic_text

QUILLBOX_TEST_MAIN(test_mnemonic_text::TestMnemonicText)
#include "test_mnemonic_text.moc"
