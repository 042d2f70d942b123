/*
 * Turns text from the clipboard, a picked file or a QR scan into stored accounts. Every path ends
 * in handleImportText(), which parses the text and either adds a single account at once or opens a
 * review sheet for several. addAccounts() stores the drafts, reports the outcome in a snack bar
 * and calls m_reload so the tab shows the store as it now is. An empty clipboard opens the
 * new-account editor through m_openNewEditor instead.
 */
#include "screens/authenticator/totp_importer.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/totp/totp_service.h"
#include "core/totp/totp_store.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "screens/authenticator/totp_import_files.h"
#include "screens/authenticator/totp_import_review_sheet.h"
#include "screens/authenticator/totp_qr_scanner_page.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar.h"

#include <QRegularExpression>

TotpImporter::TotpImporter(QWidget* tab, std::function<void()> reload, std::function<void()> openNewEditor)
    : QObject(tab), m_tab(tab), m_reload(std::move(reload)), m_openNewEditor(std::move(openNewEditor))
{
}

bool TotpImporter::looksLikeVerificationCode(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    // Whitespace is removed first: "123 456" becomes "123456" and matches; "12345" or a Base32
    // secret does not.
    static const QRegularExpression code(QStringLiteral("^\\d{6,8}$"));
    QString compact = text;
    compact.remove(whitespace);
    return code.match(compact).hasMatch();
}

void TotpImporter::pasteImport()
{
    QString text;
    try {
        text = Platform::clipboard().text().trimmed();
    } catch (const std::exception&) {
        // An unreadable clipboard counts as an empty one.
    }
    if (text.isEmpty()) {
        m_openNewEditor();
        return;
    }
    // A pasted 6–8 digit code is answered with a message instead of being parsed as a secret.
    if (looksLikeVerificationCode(text)) {
        show(LocalizationsHolder::of(m_tab).totpPasteLooksLikeCode());
        return;
    }
    handleImportText(text);
}

void TotpImporter::pickImportFile()
{
    TotpImportFiles::pick(this, [this](const QString& path) {
        // An empty path means the dialog was cancelled.
        if (path.isEmpty())
            return;
        // Images are decoded off the UI thread; any other file is read as text. Both callbacks are
        // tied to this object.
        if (TotpService::isImportImageFileName(path)) {
            TotpImportFiles::readQrFromImageAsync(this, path, [this](const QString& text) {
                if (text.isEmpty())
                    show(LocalizationsHolder::of(m_tab).totpInvalidQr());
                else
                    handleImportText(text);
            });
            return;
        }
        const std::optional<QString> text = TotpImportFiles::readText(path);
        if (!text)
            show(LocalizationsHolder::of(m_tab).totpInvalidSecret());
        else
            handleImportText(*text);
    });
}

void TotpImporter::scanQr()
{
    Navigator* navigator = Navigator::of(m_tab);
    if (!navigator)
        return;
    auto* scanner = new TotpQrScannerPage;
    connect(scanner, &TotpQrScannerPage::scanned, this, [this](const QString& text) {
        // An empty scan result is dropped without a message.
        if (!text.isEmpty())
            handleImportText(text);
    });
    navigator->push(scanner);
}

void TotpImporter::handleImportText(const QString& text)
{
    const AppLocalizations& texts = LocalizationsHolder::of(m_tab);
    TotpImportResult result;
    try {
        result = TotpService::parseImportText(text);
    } catch (const std::exception&) {
        show(texts.totpInvalidSecret());
        return;
    }
    // The skipped-HOTP notice is shown even when other accounts follow, before the outcome of the
    // import.
    if (result.skippedHotp > 0)
        show(texts.totpImportHotpSkipped(result.skippedHotp));
    if (result.accounts.isEmpty()) {
        show(texts.totpImportNone());
        return;
    }
    // A single account skips the review.
    if (result.accounts.size() == 1) {
        addAccounts(result.accounts);
        return;
    }
    auto* sheet = new BottomSheet(m_tab, texts.totpImportReviewTitle());
    auto* review = new TotpImportReviewSheet(result.accounts, m_tab);
    sheet->setContent(review);
    connect(review, &TotpImportReviewSheet::importRequested, this,
            [this, sheet](const QList<TotpAccountDraft>& chosen) {
                // The sheet closes in either case; an empty choice stores nothing.
                sheet->dismiss();
                if (!chosen.isEmpty())
                    addAccounts(chosen);
            });
    sheet->open();
}

void TotpImporter::addAccounts(const QList<TotpAccountDraft>& accounts)
{
    const AppLocalizations& texts = LocalizationsHolder::of(m_tab);
    QList<TotpItem> added;
    try {
        added = TotpStore::addFromDrafts(accounts);
    } catch (const std::exception&) {
        // Also an accounts document this version cannot read: nothing was stored, and saying
        // otherwise would hide that.
        show(texts.totpInvalidSecret());
        // Reloads even after a failure, so the tab matches the store.
        m_reload();
        return;
    }
    // An empty result from addFromDrafts is reported as already imported, and otherwise the number
    // of accounts added is shown.
    show(added.isEmpty() ? texts.totpAlreadyImported() : texts.totpImportDone(added.size()));
    m_reload();
}

void TotpImporter::show(const QString& message)
{
    SnackBar::show(m_tab, message);
}
