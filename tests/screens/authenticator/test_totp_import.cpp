/*
 * Exercises TotpPage's import paths: classifying pasted text, pasting links, codes and Base32,
 * migration exports that include counter-based accounts, the review sheet for several accounts, a
 * store that cannot be written, files chosen through a faked dialog, and the 40-megapixel limit
 * for pictures. init gives each test a vault key, an empty vault_totp entry, fake file dialogs and
 * QR codes, and a fresh page on screen. cleanup waits for background work before destroying the
 * page, so no job finishes against a deleted page. Results are read back through the snack bar's
 * text, TotpStore and the page's children.
 */
#include "core/totp/totp_store.h"
#include "fake_file_dialogs.h"
#include "fake_qr_codes.h"
#include "find_named.h"
#include "platform/linux/zxing_qr_codes.h"
#include "platform/platform.h"
#include "platform/work_pool.h"
#include "platform_fixture.h"
#include "screens/authenticator/totp_editor_sheet.h"
#include "screens/authenticator/totp_import_review_sheet.h"
#include "screens/authenticator/totp_importer.h"
#include "screens/authenticator/totp_page.h"
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/snack_bar/snack_bar_host.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace test_totp_import {

namespace {

// Two different accounts, used alone or joined by a newline to make a list of several links.
const QString kLink = QStringLiteral("otpauth://totp/ACME:alice?secret=GEZDGNBVGY3TQOJQ&issuer=ACME");
const QString kSecondLink = QStringLiteral("otpauth://totp/Bank:bob?secret=JBFHX9CSUMMI2IFV&issuer=Bank");

// An export of the given accounts (name, issuer, counter-based or not) in the migration link's
// protobuf form: field 1 per account holding secret 1, name 2, issuer 3, type 6 (1 HOTP, 2 TOTP).
QString migrationLink(const QList<std::tuple<QByteArray, QByteArray, bool>>& accounts)
{
    // Encodes one length-delimited protobuf field: a key byte (field number shifted left 3, wire
    // type 2) followed by a single length byte, so each value must stay under 128 bytes. Field 1
    // gives the key byte 0x0A.
    const auto bytesField = [](int field, const QByteArray& value) {
        return QByteArray(1, char(field << 3 | 2)) + QByteArray(1, char(value.size())) + value;
    };
    QByteArray payload;
    // Gives each account a distinct 10-byte secret made of one repeated letter: 'a' for the first
    // account, 'b' for the next, and so on.
    char fill = 'a';
    for (const auto& [name, issuer, counter] : accounts) {
        // The type is a varint field with key 6 << 3 (wire type 0), holding 1 for a counter-based
        // account and 2 otherwise.
        const QByteArray parameters = bytesField(1, QByteArray(10, fill++)) + bytesField(2, name) +
                                      bytesField(3, issuer) + QByteArray(1, char(6 << 3)) +
                                      QByteArray(1, char(counter ? 1 : 2));
        payload += bytesField(1, parameters);
    }
    // The payload is base64url without padding, as the migration link carries it.
    return QStringLiteral("otpauth-migration://offline?data=") +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class TestTotpImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiAnimations::setEnabled(false); }

    void init()
    {
        m_platform.useVaultKey('k');
        // Each test starts with no stored authenticator accounts.
        m_platform.keyValueStore().remove(QStringLiteral("vault_totp"));
        auto dialogs = std::make_unique<FakeFileDialogs>();
        // Keeps a pointer to the fake dialogs, whose ownership passes to Platform, so tests can
        // set the path the dialog returns.
        m_dialogs = dialogs.get();
        Platform::setFileDialogs(std::move(dialogs));
        Platform::setQrCodes(std::make_unique<FakeQrCodes>());
        m_page = std::make_unique<TotpPage>();
        m_page->resize(1200, 800);
        m_page->show();
    }

    void cleanup()
    {
        // Background file and image reads are finished before the page they report to is
        // destroyed.
        WorkPool::instance().waitForDone();
        m_page.reset();
    }

    // Six to eight digits, once spaces are removed, count as a code; five digits, nine digits, or
    // any letter do not.
    void verificationCodesAreRecognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("code");
        QTest::newRow("six digits") << "123456" << true;
        QTest::newRow("spaced") << " 123 456 " << true;
        QTest::newRow("eight") << "12345678" << true;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("nine") << "123456789" << false;
        QTest::newRow("letters") << "12345a" << false;
    }

    void verificationCodesAreRecognised()
    {
        QFETCH(QString, text);
        QFETCH(bool, code);
        QCOMPARE(TotpImporter::looksLikeVerificationCode(text), code);
    }

    void pastingImportsOrExplains_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        QTest::newRow("one link") << kLink << "Imported 1 account(s)" << 1;
        QTest::newRow("a code")
            << " 123 456 "
            << "Clipboard looks like a verification code. Paste an otpauth:// URI, otpauth-migration:// export, or "
               "Base32 secret to import — codes update on their own."
            << 0;
        // Ten digits are too many for a code and are not accepted as a secret either.
        QTest::newRow("ten digits") << "1234567890"
                                    << "Invalid Base32 secret or otpauth URI" << 0;
        // Two links open the review sheet instead of importing, so no message is shown and nothing
        // is stored yet.
        QTest::newRow("two links") << kLink + QLatin1Char(0x0a) + kSecondLink << "" << 0;
    }

    void pastingImportsOrExplains()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        QFETCH(int, stored);
        m_platform.clipboard().setText(clipboard, false);
        m_page->importer()->pasteImport();
        QCOMPARE(snackText(), message);
        QCOMPARE(TotpStore::loadAll().size(), stored);
        QCOMPARE(m_page->shownCards().size(), stored);
    }

    void pastingTheSameLinkAgainAddsNothing()
    {
        m_platform.clipboard().setText(kLink, false);
        m_page->importer()->pasteImport();
        // Clears the first import's message so the second paste's message becomes the current
        // text.
        dismissSnackBars();
        m_page->importer()->pasteImport();
        QCOMPARE(snackText(), QStringLiteral("That account is already in your list. Codes refresh automatically every "
                                             "period (usually 30 seconds)."));
        QCOMPARE(TotpStore::loadAll().size(), 1);
    }

    void anEmptyClipboardOpensTheEditorForANewAccount()
    {
        // Text of only spaces counts as an empty clipboard.
        m_platform.clipboard().setText(QStringLiteral("   "), false);
        m_page->importer()->pasteImport();
        QVERIFY(m_page->findChild<TotpEditorSheet*>());
        QVERIFY(snackText().isEmpty());
    }

    void aMigrationWithAnHotpAccountIsReviewedWithoutIt()
    {
        m_page->importer()->handleImportText(
            migrationLink({{"alice", "ACME", false}, {"carol", "Counter", true}, {"bob", "Bank", false}}));
        QCOMPARE(snackText(), QStringLiteral("1 HOTP account(s) were skipped (not supported)."));
        auto* review = m_page->findChild<TotpImportReviewSheet*>();
        QVERIFY(review);
        const QList<QCheckBox*> ticks = review->findChildren<QCheckBox*>();
        // Only the two time-based accounts get rows, and both start ticked.
        QCOMPARE(ticks.size(), 2);
        QVERIFY(ticks[0]->isChecked() && ticks[1]->isChecked());
        // Unticking the first row leaves only the second time-based account to import.
        ticks[0]->setChecked(false);
        findNamed<QPushButton>(*review, "totpImportSelected")->click();
        // Clears the skip message so the import message becomes the current text.
        dismissSnackBars();
        QCOMPARE(snackText(), QStringLiteral("Imported 1 account(s)"));
        const QList<TotpItem> items = TotpStore::loadAll();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().issuer, QStringLiteral("Bank"));
    }

    void clearingEveryRowImportsNothingAndSaysNothing()
    {
        m_page->importer()->handleImportText(kLink + QLatin1Char(0x0a) + kSecondLink);
        auto* review = m_page->findChild<TotpImportReviewSheet*>();
        for (QCheckBox* tick : review->findChildren<QCheckBox*>())
            tick->setChecked(false);
        findNamed<QPushButton>(*review, "totpImportSelected")->click();
        // With no message expected, a short wait gives one time to appear before the test checks
        // that none did.
        QTest::qWait(50);
        QVERIFY(snackText().isEmpty());
        QVERIFY(TotpStore::loadAll().isEmpty());
    }

    void reviewRowsNameTheAccount_data()
    {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        // Issuer and label are joined by an em dash, an issuer alone stands as the title, and with
        // neither the title is TOTP. The subtitle shows the default algorithm, digits and period.
        QTest::newRow("both") << "ACME"
                              << "alice"
                              << "ACME — alice";
        QTest::newRow("issuer only") << "ACME"
                                     << ""
                                     << "ACME";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "TOTP";
    }

    void reviewRowsNameTheAccount()
    {
        QFETCH(QString, issuer);
        QFETCH(QString, label);
        QFETCH(QString, title);
        TotpAccountDraft account;
        account.issuer = issuer;
        account.label = label;
        QCOMPARE(TotpImportReviewSheet::rowTitle(account), title);
        QCOMPARE(TotpImportReviewSheet::rowSubtitle(account), QStringLiteral("SHA1 · 6 digits · 30s"));
    }

    void aStoreThatCannotBeWrittenIsNeverReportedAsSuccess()
    {
        // Unreadable stored data makes the import fail, and the stored text is left exactly as it
        // was.
        m_platform.keyValueStore().setString(QStringLiteral("vault_totp"), QStringLiteral("{not json"));
        m_page->importer()->handleImportText(kLink);
        QCOMPARE(snackText(), QStringLiteral("Invalid Base32 secret or otpauth URI"));
        QCOMPARE(m_platform.keyValueStore().string(QStringLiteral("vault_totp")),
                 std::optional<QString>(QStringLiteral("{not json")));
    }

    void importingFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("qrText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        // Null content means the file is a PNG rendered from qrText by the fake QR codes; the
        // upper-case extension must still be treated as an image.
        QTest::newRow("upper-case png with a code")
            << "code.PNG" << QByteArray() << kLink << "Imported 1 account(s)" << 1;
        QTest::newRow("png without a code") << "blank.png" << QByteArray() << ""
                                            << "Could not read a valid authenticator QR code" << 0;
        QTest::newRow("renamed non-image") << "fake.jpg" << QByteArray("plain text") << ""
                                           << "Could not read a valid authenticator QR code" << 0;
        QTest::newRow("text with two links") << "links.txt" << (kLink + QLatin1Char(0x0a) + kSecondLink).toUtf8() << ""
                                             << "" << 0;
        // A UTF-8 byte-order mark and blank lines around a single link are ignored.
        QTest::newRow("bom and blank lines")
            << "one.text" << QByteArray("\xEF\xBB\xBF\n\n" + kLink.toUtf8() + "\n\n") << ""
            << "Imported 1 account(s)" << 1;
        QTest::newRow("invalid utf-8") << "bad.txt" << QByteArray("otpauth://totp/\xFF\xFE") << ""
                                       << "Invalid Base32 secret or otpauth URI" << 0;
        // A file one byte over 1 MiB is refused.
        QTest::newRow("too large") << "big.txt" << QByteArray(1024 * 1024 + 1, 'A') << ""
                                   << "Invalid Base32 secret or otpauth URI" << 0;
    }

    void importingFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, qrText);
        QFETCH(QString, message);
        QFETCH(int, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Only QByteArray() is null here; the rows' text content is non-null even when short.
        if (content.isNull()) {
            QImage image = Platform::qrCodes().render(qrText, 64);
            QVERIFY(image.save(path, "PNG"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        m_dialogs->answerWith(path);
        m_page->importer()->pickImportFile();
        // The file is read on the work pool, so the test waits for that work before checking its
        // result.
        WorkPool::instance().waitForDone();
        if (!message.isEmpty())
            QTRY_COMPARE(snackText(), message);
        QCOMPARE(TotpStore::loadAll().size(), stored);
        // Of these rows, only the text file holding two links opens the review sheet.
        QCOMPARE(bool(m_page->findChild<TotpImportReviewSheet*>()), name == QLatin1String("links.txt"));
    }

    // Pictures are allowed up to 40 megapixels: a real code in a corner of a white picture just
    // under the limit is read, by the tab and by the editor, and one just over it is refused.
    void imagesUpToFortyMegapixelsAreRead_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("read");
        // 6320² = 39,942,400 pixels is under 40 million; 6325² = 40,005,625 is over it.
        QTest::newRow("tab, 6320 x 6320 (39.94 MP)") << 6320 << false << true;
        QTest::newRow("tab, 6325 x 6325 (40.01 MP)") << 6325 << false << false;
        QTest::newRow("editor, 6320 x 6320 (39.94 MP)") << 6320 << true << true;
        QTest::newRow("editor, 6325 x 6325 (40.01 MP)") << 6325 << true << false;
    }

    void imagesUpToFortyMegapixelsAreRead()
    {
        QFETCH(int, side);
        QFETCH(bool, editor);
        QFETCH(bool, read);
        // Replaces the fake with the real decoder so a real picture is decoded.
        Platform::setQrCodes(std::make_unique<ZxingQrCodes>());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.png"));
        {
            QImage picture(side, side, QImage::Format_Grayscale8);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            // A 600 px code is placed 700 px in from the bottom-right corner, leaving a white
            // border around it.
            painter.drawImage(QPoint(side - 700, side - 700), Platform::qrCodes().render(kLink, 600));
            painter.end();
            QVERIFY(picture.save(path, "PNG"));
        }
        m_dialogs->answerWith(path);
        if (editor) {
            // Opens the editor for a new account; its Import File button reads a picture into the
            // secret field.
            m_page->openEditor(std::nullopt);
            findNamed<QPushButton>(*m_page, "totpEditorImportFile")->click();
        } else {
            m_page->importer()->pickImportFile();
        }
        WorkPool::instance().waitForDone();
        if (editor) {
            // When the picture is read, the editor's secret field takes the link's secret
            // parameter.
            QTRY_COMPARE(findNamed<QLineEdit>(*m_page, "totpEditorSecret")->text(),
                         read ? QStringLiteral("GEZDGNBVGY3TQOJQ") : QString());
        } else {
            QTRY_COMPARE(TotpStore::loadAll().size(), read ? 1 : 0);
        }
        if (!read)
            QTRY_COMPARE(snackText(), QStringLiteral("Could not read a valid authenticator QR code"));
    }

    void aCancelledDialogDoesNothing()
    {
        m_dialogs->answerWith(QString());
        m_page->importer()->pickImportFile();
        QTest::qWait(20);
        QVERIFY(snackText().isEmpty());
    }

private:
    // The current message of the snack bar host for the page's window; empty when nothing is
    // shown.
    QString snackText() const { return SnackBarHost::forWindow(m_page.get())->currentText(); }
    void dismissSnackBars() const
    {
        SnackBarHost* host = SnackBarHost::forWindow(m_page.get());
        host->dismissCurrent();
        // A short wait lets the dismissal take effect before the next message is read.
        QTest::qWait(10);
    }

    PlatformFixture m_platform;
    FakeFileDialogs* m_dialogs = nullptr;
    std::unique_ptr<TotpPage> m_page;
};

} // namespace test_totp_import

QUILLBOX_TEST_MAIN(test_totp_import::TestTotpImport)
#include "test_totp_import.moc"
