/*
 * Tests a localization generator program by running it as a child process over JSON message
 * sources written into a temporary directory, then checking its exit code, its standard error and
 * the C++ files it writes. generate() writes the sources, builds a command line with English as
 * the template plus the given locales, and waits for the process. readGenerated() then reads one
 * output file from the "out" folder, giving an empty string if it is absent. initTestCase checks
 * that the generator binary exists before any case runs, so a wrong build layout fails once with
 * the path printed.
 */
#include "test_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace test_l10n_generator {

using namespace Qt::StringLiterals;

namespace {

// The generator is built beside the tests, in the build tree's tools folder.
QString generatorPath()
{
    // The path is relative to the running test executable's directory, not to the working
    // directory.
    return QCoreApplication::applicationDirPath() + u"/../tools/l10n_gen/quillbox-l10n-gen"_s;
}

// The outcome of one generator run, compared by each test case.
struct Run
{
    // Stays -1 when the process crashed or was killed instead of exiting normally, so a crash
    // never matches an expected 0 or 1.
    int exitCode = -1;
    // Standard error decoded as UTF-8; the failure cases search it for the expected message.
    QString errors;
};

// Writes each file of `sources` (name to JSON text) into `directory` and runs the generator over
// the English template and the listed locales.
Run generate(const QTemporaryDir& directory, const QMap<QString, QString>& sources, const QStringList& locales,
             const QStringList& extraArguments)
{
    // QMap iterates in key order, and every file is written before the process starts.
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        QFile file(directory.filePath(it.key()));
        // A source that cannot be written aborts the whole run with qFatal, since the generator's
        // result would say nothing about it.
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toUtf8()) < 0) {
            qFatal("cannot write the test source %s", qPrintable(it.key()));
        }
    }
    // Output goes to "out" inside the same temporary directory, so each case's files vanish with
    // the directory; extraArguments come after all locale pairs.
    QStringList arguments{u"--sources"_s,  directory.path(), u"--output"_s, directory.filePath(u"out"_s),
                          u"--template"_s, u"en"_s};
    for (const QString& locale : locales) {
        arguments << u"--locale"_s << locale;
    }
    arguments << extraArguments;

    QProcess process;
    process.start(generatorPath(), arguments);
    // Waits at most 30000 ms; a hung generator aborts the run instead of blocking it.
    if (!process.waitForFinished(30000)) {
        qFatal("the generator did not finish");
    }
    // The exit code is used only on a normal exit; otherwise -1 is returned.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardError())};
}

QString readGenerated(const QTemporaryDir& directory, const QString& name)
{
    QFile file(directory.filePath(u"out/"_s + name));
    // A missing file yields an empty QString, so a later contains() check fails instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The template holds two messages: "greeting" with no placeholder and "failure" with one text
// placeholder {1}, described under "@failure". The count check below relies on there being two.
const QString kEnglish = uR"({
    "greeting": "Hello",
    "failure": "Error: {1}",
    "@failure": {"placeholders": [{"name": "error", "type": "text"}]}
})"_s;

} // namespace

class TestL10nGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(generatorPath()), qPrintable(u"no generator at "_s + generatorPath()));
    }

    void faultySourcesFailNamingFileAndKey_data()
    {
        QTest::addColumn<QString>("german");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reported");
        // Each row gives the German source, extra arguments and the substring expected on standard
        // error. This row passes no --fill-from-template, so the missing "failure" key is an
        // error.
        QTest::newRow("missing key") << uR"({"greeting": "Hallo"})"_s << QStringList()
                                     << uR"(app_de.json: key "failure": missing)"_s;
        QTest::newRow("unknown key") << uR"({"greeting": "Hallo", "farewell": "Tschüss"})"_s
                                     << QStringList{u"--fill-from-template"_s}
                                     << uR"(app_de.json: key "farewell": unknown key)"_s;
        // "Fehler" drops {1}, so the German placeholder set is reported as "none".
        QTest::newRow("placeholder left out") << uR"({"failure": "Fehler"})"_s << QStringList{u"--fill-from-template"_s}
                                              << uR"(app_de.json: key "failure": placeholders none differ)"_s;
        QTest::newRow("placeholder added")
            << uR"({"greeting": "Hallo {1}"})"_s << QStringList{u"--fill-from-template"_s}
            << uR"(app_de.json: key "greeting": placeholders {1} differ)"_s;
        QTest::newRow("key given twice") << uR"({"greeting": "Hallo", "greeting": "Servus"})"_s
                                         << QStringList{u"--fill-from-template"_s}
                                         << uR"(app_de.json: key "greeting": is given more than once)"_s;
        QTest::newRow("parameters described outside English")
            << uR"({"@failure": {"placeholders": []}})"_s << QStringList{u"--fill-from-template"_s}
            << uR"(app_de.json: key "@failure": parameters are described in app_en.json only)"_s;
        QTest::newRow("unknown build value")
            << uR"({"greeting": "Hallo ${NOWHERE}"})"_s << QStringList{u"--fill-from-template"_s}
            << uR"(app_de.json: key "greeting": unknown build value ${NOWHERE})"_s;
        // With an empty German file filled from English, the template's 2 messages differ from the
        // 3 passed to --expect-messages, and the message names app_en.json.
        QTest::newRow("message count") << u"{}"_s
                                       << QStringList{u"--fill-from-template"_s, u"--expect-messages"_s, u"3"_s}
                                       << u"app_en.json: holds 2 messages; the catalogue has 3"_s;
        // Truncated JSON: the object is never closed.
        QTest::newRow("not JSON") << u"{\"greeting\": "_s << QStringList{u"--fill-from-template"_s}
                                  << u"app_de.json: is not valid JSON"_s;
    }

    void faultySourcesFailNamingFileAndKey()
    {
        QFETCH(QString, german);
        QFETCH(QStringList, arguments);
        QFETCH(QString, reported);
        QTemporaryDir directory;
        const Run run = generate(directory, {{u"app_en.json"_s, kEnglish}, {u"app_de.json"_s, german}},
                                 {u"en"_s, u"de"_s}, arguments);
        // Every faulty source must exit with code 1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(reported), qPrintable(run.errors));
        // A failed run must write no output, which is checked by the absence of the shared header.
        QVERIFY2(!QFile::exists(directory.filePath(u"out/app_localizations.h"_s)), "files were written");
    }

    void missingKeysTakeEnglishOnlyWhenAllowed()
    {
        QTemporaryDir directory;
        const Run run = generate(directory, {{u"app_en.json"_s, kEnglish}, {u"app_de.json"_s, u"{}"_s}},
                                 {u"en"_s, u"de"_s}, {u"--fill-from-template"_s});
        // The same empty German file passes only because --fill-from-template is given; the German
        // source then returns the English text.
        QCOMPARE(run.exitCode, 0);
        QVERIFY(
            readGenerated(directory, u"app_localizations_de.cpp"_s).contains(uR"(return QStringLiteral("Hello");)"_s));
    }

    // Languages without plural endings leave the English suffix out; every other placeholder stays.
    void onlyPluralSuffixesMayBeLeftOut_data()
    {
        QTest::addColumn<QString>("japanese");
        QTest::addColumn<int>("exitCode");
        // The English text is "{1} minute{2} ago", with {1} the int count and {2} the plural
        // suffix. Dropping {2} is accepted, keeping it is too, and dropping {1} makes the run fail
        // with exit code 1.
        QTest::newRow("suffix left out") << u"{\"minutes\": \"{1}分前\"}"_s << 0;
        QTest::newRow("suffix kept") << u"{\"minutes\": \"{1}分{2}前\"}"_s << 0;
        QTest::newRow("count left out") << u"{\"minutes\": \"{2}分前\"}"_s << 1;
    }

    void onlyPluralSuffixesMayBeLeftOut()
    {
        QFETCH(QString, japanese);
        QFETCH(int, exitCode);
        const QString english = uR"({"minutes": "{1} minute{2} ago",
            "@minutes": {"placeholders": [{"name": "count", "type": "int"}, {"name": "plural", "type": "suffix"}]}})"_s;
        QTemporaryDir directory;
        const Run run =
            generate(directory, {{u"app_en.json"_s, english}, {u"app_ja.json"_s, japanese}}, {u"en"_s, u"ja"_s}, {});
        // QVERIFY2 prints the generator's errors when the exit code is unexpected.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
    }

    void buildValuesAreWrittenIntoTheTexts()
    {
        QTemporaryDir directory;
        const QString english = uR"({"support": "Write to ${SUPPORT_EMAIL} about {1}",
                                     "@support": {"placeholders": [{"name": "topic", "type": "text"}]}})"_s;
        // --define NAME=value replaces ${NAME} inside the texts before placeholders are read.
        const Run run = generate(directory, {{u"app_en.json"_s, english}}, {u"en"_s},
                                 {u"--define"_s, u"SUPPORT_EMAIL=help{2}@example.org"_s});
        QCOMPARE(run.exitCode, 0);
        // The value's "{2}" is text, not a placeholder: the one parameter stays the only one.
        QVERIFY(readGenerated(directory, u"app_localizations_en.cpp"_s)
                    .contains(uR"(QStringLiteral("Write to help{2}@example.org about ") + topic)"_s));
    }

    // Hong Kong's file holds only its own wordings and shows Taiwan's text elsewhere; both classes
    // extend Simplified Chinese and override exactly the texts that differ from it.
    void standInLocaleFillsTheKeysAFileLeavesOut()
    {
        QTemporaryDir directory;
        const QMap<QString, QString> sources{
            {u"app_en.json"_s, uR"({"privacy": "Privacy", "data": "Data", "safe": "Safe"})"_s},
            {u"app_zh.json"_s, uR"({"privacy": "隐私", "data": "数据", "safe": "安全"})"_s},
            {u"app_zh_Hant_TW.json"_s, uR"({"privacy": "隱私", "data": "資料", "safe": "安全"})"_s},
            {u"app_zh_Hant_HK.json"_s, uR"({"privacy": "私隱"})"_s},
        };
        // Each locale is given as a name optionally followed by colon-separated further locales.
        // The checks below expect the first of these as the base class and the rest to supply keys
        // the file leaves out.
        const Run run =
            generate(directory, sources, {u"en"_s, u"zh"_s, u"zh_Hant_HK:zh:zh_Hant_TW"_s, u"zh_Hant_TW:zh"_s}, {});
        QCOMPARE(run.exitCode, 0);

        // Output file names use the locale in lower case.
        const QString hongKongHeader = readGenerated(directory, u"app_localizations_zh_hant_hk.h"_s);
        QVERIFY(hongKongHeader.contains(u"class AppLocalizationsZhHantHk : public AppLocalizationsZh"_s));
        QVERIFY(hongKongHeader.contains(u"QString privacy() const override;"_s));
        QVERIFY(hongKongHeader.contains(u"QString data() const override;"_s));
        // "safe" is the same in the Taiwan and Simplified files, so the Hong Kong class must not
        // override it.
        QVERIFY(!hongKongHeader.contains(u"safe()"_s));
        const QString hongKongSource = readGenerated(directory, u"app_localizations_zh_hant_hk.cpp"_s);
        QVERIFY(hongKongSource.contains(uR"(QStringLiteral("\u79C1\u96B1"))"_s));
        QVERIFY(hongKongSource.contains(uR"(QStringLiteral("\u8CC7\u6599"))"_s));
    }
};

} // namespace test_l10n_generator

QUILLBOX_TEST_GUILESS_MAIN(test_l10n_generator::TestL10nGenerator)
#include "test_l10n_generator.moc"
