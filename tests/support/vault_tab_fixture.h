#pragma once

#include "core/crypto/encryption_service.h"
#include "core/links/vault_tab_state.h"
#include "core/totp/totp_document.h"
#include "core/vault/vault_repository.h"
#include "platform_fixture.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>

// In-memory facilities with the vault tab loaded from `storedVault` (nothing stored for none), the
// notices it gave collected.
struct VaultTabFixture
{
    static inline const QString kVaultKey = QStringLiteral("vault_categories");

    PlatformFixture platform;
    VaultTabState state{VaultRepository::instance()};
    QList<VaultNotice> notices;

    // Nothing stored or loaded yet, for a test that needs the facilities (the vault key) to build
    // what it stores.
    VaultTabFixture()
    {
        QObject::connect(&state, &VaultTabState::notice, [this](const VaultNotice& notice) { notices.append(notice); });
    }

    explicit VaultTabFixture(const std::optional<QString>& storedVault, const QList<TotpItem>& accounts = {})
        : VaultTabFixture()
    {
        load(storedVault, accounts);
    }

    void load(const std::optional<QString>& storedVault, const QList<TotpItem>& accounts = {})
    {
        if (storedVault)
            platform.keyValueStore().setString(kVaultKey, *storedVault);
        if (!accounts.isEmpty())
            platform.keyValueStore().setString(QStringLiteral("vault_totp"), TotpDocument::toText(accounts));
        state.load();
    }

    QString stored() { return platform.keyValueStore().string(kVaultKey).value_or(QStringLiteral("<absent>")); }
    QString storedAccounts()
    {
        return platform.keyValueStore().string(QStringLiteral("vault_totp")).value_or(QStringLiteral("<absent>"));
    }

    QStringList messageKeys() const
    {
        QStringList keys;
        for (const VaultNotice& notice : notices)
            keys.append(notice.messageKey);
        return keys;
    }

    // The uid of the entry at that place as the tab shows it.
    quint64 uid(const QString& category, qsizetype index) const
    {
        return state.category(category)->entries.at(index).uid();
    }

    QStringList titles(const QString& category) const
    {
        QStringList result;
        for (const VaultEntry& entry : state.category(category)->entries)
            result.append(entry.title());
        return result;
    }

    QStringList categoryNames() const
    {
        QStringList names;
        for (const VaultCategory& category : state.categories())
            names.append(category.name);
        return names;
    }
};

// Runs `change` on a tab loaded from `vault` and `accounts` once to count the writes it makes, then
// again on a fresh tab for each of those writes with the store refusing it: every time, vault and
// accounts must stay stored as they were and the failure be told.
inline void checkWholeOrNothing(const QString& vault, const QList<TotpItem>& accounts,
                                const std::function<void(VaultTabFixture&)>& change)
{
    int writes = 0;
    {
        VaultTabFixture tab(vault, accounts);
        const int before = tab.platform.keyValueStore().writeCount();
        change(tab);
        writes = tab.platform.keyValueStore().writeCount() - before;
    }
    QVERIFY2(writes > 1, "the change does not take several steps");
    for (int refused = 1; refused <= writes; ++refused) {
        VaultTabFixture tab(vault, accounts);
        const QString storedVault = tab.stored();
        const QString storedAccounts = tab.storedAccounts();
        tab.platform.keyValueStore().refuseWrite(refused);
        change(tab);
        const QByteArray step = QByteArray::number(refused);
        QVERIFY2(tab.stored() == storedVault, "the vault changed when write " + step + " was refused");
        QVERIFY2(tab.storedAccounts() == storedAccounts, "the accounts changed when write " + step + " was refused");
        QVERIFY2(tab.messageKeys() == QStringList{VaultNotice::kSaveFailedKey}, "no failure told at write " + step);
    }
}
