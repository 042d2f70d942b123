#pragma once

#include "core/totp/totp_account_draft.h"

#include <QList>
#include <QObject>
#include <functional>

class QWidget;

// Turns text that holds authenticator accounts into stored accounts, for the authenticator tab's
// paste, file and scan actions. Several accounts are reviewed in a sheet first; every outcome is
// told in a snack bar on the tab.
class TotpImporter : public QObject
{
    Q_OBJECT

public:
    // `reload` shows stored accounts on the tab; `openNewEditor` opens the editor for a new one.
    TotpImporter(QWidget* tab, std::function<void()> reload, std::function<void()> openNewEditor);

    // Six to eight digits and nothing else, once every whitespace is removed.
    static bool looksLikeVerificationCode(const QString& text);

    void pasteImport();
    void pickImportFile();
    void scanQr();
    void handleImportText(const QString& text);

private:
    void addAccounts(const QList<TotpAccountDraft>& accounts);
    void show(const QString& message);

    QWidget* m_tab;
    std::function<void()> m_reload;
    std::function<void()> m_openNewEditor;
};
