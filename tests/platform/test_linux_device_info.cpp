/*
 * Tests LinuxDeviceInfo against a fake filesystem root: each test writes DMI or machine-id files
 * under a fresh temporary folder and builds the class with that folder as its root, so nothing is
 * read from the running system. The modelName rows show the fallback order product name, then
 * product family, then board name, with surrounding whitespace trimmed and blank values skipped.
 * The systemGuid rows show a 32-digit hex machine id lowercased and grouped 8-4-4-4-12, and every
 * other content giving an empty string.
 */
#include "platform/linux/linux_device_info.h"
#include "test_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace test_linux_device_info {

class TestLinuxDeviceInfo : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before each test function, so files placed for one data row never show up
    // in another; the previous folder and its files are removed when the pointer lets go of it.
    std::unique_ptr<QTemporaryDir> m_root;

    // Writes contents to a path relative to the fake root, making parent folders first. A failing
    // QVERIFY returns only from this helper: the test is marked failed, but the caller goes on.
    void place(const QString& relativePath, const QByteArray& contents)
    {
        const QString path = m_root->filePath(relativePath);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
    }

    void modelName_data()
    {
        QTest::addColumn<QByteArray>("productName");
        QTest::addColumn<QByteArray>("productFamily");
        QTest::addColumn<QByteArray>("boardName");
        QTest::addColumn<QString>("expected");

        // The product name wins over family and board; trimming turns "  ThinkPad X1 Carbon Gen 9
        // \n" into "ThinkPad X1 Carbon Gen 9".
        QTest::newRow("product name, trimmed") << QByteArray("  ThinkPad X1 Carbon Gen 9 \n") << QByteArray("ThinkPad")
                                               << QByteArray("20XW") << QStringLiteral("ThinkPad X1 Carbon Gen 9");
        // A product name of only whitespace counts as absent, so the trimmed family "Latitude" is
        // used and the board is ignored.
        QTest::newRow("blank product name, family")
            << QByteArray(" \n") << QByteArray("Latitude\n") << QByteArray("0X8H2K") << QStringLiteral("Latitude");
        QTest::newRow("only the board") << QByteArray() << QByteArray() << QByteArray("B550 AORUS\n")
                                        << QStringLiteral("B550 AORUS");
        // With no file at all the result is a null QString, not an error.
        QTest::newRow("nothing readable") << QByteArray() << QByteArray() << QByteArray() << QString();
    }

    void modelName()
    {
        QFETCH(QByteArray, productName);
        QFETCH(QByteArray, productFamily);
        QFETCH(QByteArray, boardName);
        QFETCH(QString, expected);
        // An empty column stands for a missing file.
        const QString dmi = QStringLiteral("sys/class/dmi/id/");
        // Only a default-constructed QByteArray is null; " \n" is not null, so it is written as a
        // real file with blank content.
        if (!productName.isNull())
            place(dmi + QStringLiteral("product_name"), productName);
        if (!productFamily.isNull())
            place(dmi + QStringLiteral("product_family"), productFamily);
        if (!boardName.isNull())
            place(dmi + QStringLiteral("board_name"), boardName);

        QCOMPARE(LinuxDeviceInfo(m_root->path()).modelName(), expected);
    }

    void systemGuid_data()
    {
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("expected");

        // The 32 digits are split 8-4-4-4-12 with dashes and the trailing newline is dropped.
        QTest::newRow("machine id") << QByteArray("4c4c4544003057108052b4c04f4a3332\n")
                                    << QStringLiteral("4c4c4544-0030-5710-8052-b4c04f4a3332");
        QTest::newRow("upper case") << QByteArray("4C4C4544003057108052B4C04F4A3332")
                                    << QStringLiteral("4c4c4544-0030-5710-8052-b4c04f4a3332");
        QTest::newRow("empty (first boot)") << QByteArray("\n") << QString();
        QTest::newRow("uninitialized") << QByteArray("uninitialized\n") << QString();
        // Only 30 digits: refused outright rather than padded or partly grouped.
        QTest::newRow("too short") << QByteArray("4c4c4544003057108052b4c04f4a33\n") << QString();
        QTest::newRow("missing") << QByteArray() << QString();
    }

    void systemGuid()
    {
        QFETCH(QByteArray, machineId);
        QFETCH(QString, expected);
        if (!machineId.isNull())
            place(QStringLiteral("etc/machine-id"), machineId);

        QCOMPARE(LinuxDeviceInfo(m_root->path()).systemGuid(), expected);
    }
};

} // namespace test_linux_device_info

QUILLBOX_TEST_GUILESS_MAIN(test_linux_device_info::TestLinuxDeviceInfo)
#include "test_linux_device_info.moc"
