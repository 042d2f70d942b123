#include "core/account/user_utils.h"
#include "test_program.h"

#include <QTest>

namespace test_user_utils {

class TestUserUtils : public QObject
{
    Q_OBJECT

private slots:
    void makesANameFromAnAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << ""
                               << "User";
        QTest::newRow("separators") << "mary-jane_o.neil@example.com"
                                    << "Mary Jane O Neil";
        QTest::newRow("case") << "JOHN.smith@example.com"
                              << "John Smith";
        QTest::newRow("the rest of a word lower-cased") << "mcDONALD@example.com"
                                                        << "Mcdonald";
        QTest::newRow("empty words dropped") << "a..b@example.com"
                                             << "A B";
        QTest::newRow("only separators") << "._-@example.com"
                                         << "User";
        QTest::newRow("nothing before the at sign") << "@example.com"
                                                    << "User";
        QTest::newRow("no at sign") << "plain"
                                    << "Plain";
        QTest::newRow("first at sign") << "a@b@example.com"
                                       << "A";
        QTest::newRow("letter outside the BMP")
            << QStringLiteral("\U0001D400BC.de@example.com") << QStringLiteral("\U0001D400bc De");
    }

    void makesANameFromAnAddress()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QCOMPARE(UserUtils::extractNameFromEmail(email), name);
    }
};

} // namespace test_user_utils

QUILLBOX_TEST_MAIN(test_user_utils::TestUserUtils)
#include "test_user_utils.moc"
