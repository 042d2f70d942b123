#include "find_named.h"
#include "platform_fixture.h"
#include "screens/security/security_entry_dialog.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/vault_entry_item.h"
#include "typed_key.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

const QString kVault =
    uR"({"Mail":[{"title":"Home","password":"","description":"first","updatedTime":"2026-01-03T10:00:00.000"},)"
    uR"({"title":"Home","password":"","description":"second","updatedTime":"2026-01-02T10:00:00.000"},)"
    uR"({"title":"Work","password":"","description":"","updatedTime":"2026-01-01T10:00:00.000"}]})"_s;

void settle()
{
    for (int frame = 0; frame < 4; ++frame)
        QCoreApplication::processEvents();
}

struct ShownPage
{
    ShownPage()
    {
        platform.keyValueStore().setString(u"vault_categories"_s, kVault);
        page.resize(900, 700);
        page.show();
        QApplication::setActiveWindow(&page);
    }

    nlohmann::ordered_json stored()
    {
        return nlohmann::ordered_json::parse(platform.keyValueStore().string(u"vault_categories"_s)->toStdString());
    }

    PlatformFixture platform;
    QWidget page;
};

PasswordIssue issue(const QString& category, const QString& title, std::optional<QString> updatedTime = {})
{
    return {title, PasswordIssue::kWeak, 0, category, std::move(updatedTime)};
}

} // namespace

class TestSecurityEntryDialog : public QObject
{
    Q_OBJECT

private slots:
    void aMissingEntryOpensNoDialog_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("category") << u"Bank"_s << u"Home"_s << u"Error: Could not find category"_s;
        QTest::newRow("entry renamed elsewhere") << u"Mail"_s << u"Gone"_s << u"Error: Could not find entry"_s;
    }

    void aMissingEntryOpensNoDialog()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, message);
        ShownPage shown;
        QVERIFY(!SecurityEntryDialog::open(&shown.page, issue(category, title)));
        QCOMPARE(SnackBarHost::forWindow(&shown.page)->currentText(), message);
    }

    void theIssuesTimePicksAmongEqualTitles_data()
    {
        QTest::addColumn<std::optional<QString>>("updatedTime");
        QTest::addColumn<QString>("description");
        QTest::newRow("the matching time") << std::optional<QString>(u"2026-01-02T10:00:00.000"_s) << u"second"_s;
        QTest::newRow("no time: the first") << std::optional<QString>() << u"first"_s;
    }

    void theIssuesTimePicksAmongEqualTitles()
    {
        QFETCH(std::optional<QString>, updatedTime);
        QFETCH(QString, description);
        ShownPage shown;
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(&shown.page, issue(u"Mail"_s, u"Home"_s, updatedTime));
        QVERIFY(dialog);
        QCOMPARE(findNamed<TapToEditText>(*dialog, "vaultEntryDescription")->text(), description);
    }

    void closeSavesTheFieldBeingEditedAndEndsTheEdit_data()
    {
        QTest::addColumn<bool>("clickOutside");
        QTest::newRow("Close") << false;
        QTest::newRow("a click outside the dialog") << true;
    }

    void closeSavesTheFieldBeingEditedAndEndsTheEdit()
    {
        QFETCH(bool, clickOutside);
        ShownPage shown;
        SecurityEntryDialog* dialog = SecurityEntryDialog::open(&shown.page, issue(u"Mail"_s, u"Work"_s));
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &DialogCard::finished);
        settle();
        Q_EMIT findNamed<TapToEditText>(*dialog, "vaultEntryTitle")->activated();
        settle();
        auto* editor = findNamed<QLineEdit>(*dialog, "vaultEntryTitleEditor");
        editor->setText(u"Office"_s);
        QVERIFY(typeKey(editor, {Qt::Key_Tab}));
        settle();
        if (clickOutside)
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
        else
            findNamed<QPushButton>(*dialog, "securityEntryClose")->click();
        QTRY_COMPARE(finished.size(), 1);
        const auto stored = shown.stored();
        // The finished edit stamps the entry, which now stands first as the newest.
        QCOMPARE(stored["Mail"][0]["title"].get<std::string>(), std::string("Office"));
        QVERIFY(stored["Mail"][0]["updatedTime"].get<std::string>() != "2026-01-01T10:00:00.000");
    }
};

QTEST_MAIN(TestSecurityEntryDialog)
#include "test_security_entry_dialog.moc"
