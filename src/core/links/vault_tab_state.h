#pragma once

#include "core/totp/totp_store.h"
#include "core/vault/vault_document.h"
#include "core/vault/vault_notice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class VaultRepository;

// A question the screen puts to the user. The screen calls it once with true only when the user
// pressed the confirm button, with false for anything else, and never when the page went away: an
// answer dropped uncalled says the page went away.
using VaultAnswer = std::function<void(bool confirmed)>;

// The data of the vault tab: the categories it shows, newest entry first in each, kept in step with
// the vault repository. The tab's operations change the vault through apply(), which writes through
// the repository; while the stored vault cannot be read, the tab shows sample data and refuses every
// change, so the stored text stays exactly as it is and nothing shows that is not stored.
//
// Nothing here throws: failures are logged without secrets and told through notice().
class VaultTabState : public QObject
{
    Q_OBJECT

public:
    // Changes the categories in place and answers whether it changed anything. It may run on a
    // document newer than the one the tab showed when the user acted, so it finds entries by uid
    // and categories by name.
    using Edit = std::function<bool(QList<VaultCategory>& categories)>;
    // What a change does to the authenticator side of its links, run on the changed vault: it changes
    // the accounts in `change` and their links in `vault`, which are stored with the change in one
    // transaction.
    using FollowUp = std::function<void(TotpStore::LinkedChange& change, VaultDocument& vault)>;
    // Tells a change the store refused after it was taken in the background, in place of the tab's
    // notice: the change's own owner can keep it. Called even when the tab is gone by then.
    using Refused = std::function<void()>;

    enum class [[nodiscard]] ApplyResult{
        Written,
        Unchanged,
        // Nothing was written; the notice told why.
        Failed,
    };

    struct EntryPlace
    {
        qsizetype category = -1;
        qsizetype index = -1;
    };

    explicit VaultTabState(VaultRepository& repository, QObject* parent = nullptr);

    // The window's tab stores its changes on the app's thread pool (see
    // VaultRepository::writeInBackground): a change shows at once, the window never waits for the
    // store, and one the store refuses is told when its write ends, the stored vault shown again.
    // Off by default: the other owners answer once their change is stored.
    void setWritesInBackground(bool inBackground) { m_writesInBackground = inBackground; }

    const QList<VaultCategory>& categories() const { return m_categories; }
    // True until the first load has ended.
    bool isLoading() const { return m_isLoading; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    // True while the stored vault cannot be read; blocks every write.
    bool loadFailed() const { return m_loadFailed; }

    // Checks the login, drops links to authenticator accounts that no longer exist, and shows the
    // stored vault; an absent vault gets the sample data, stored. An unreadable vault shows the
    // sample data without storing it and warns that edits are not being saved.
    void load();
    void checkLoginStatus();
    // The tab was selected.
    void onTabVisible();

    // Where the entry with that uid stands, or none when it is gone.
    static std::optional<EntryPlace> findEntry(const QList<VaultCategory>& categories, quint64 uid);
    // The entry as the tab shows it, or null.
    const VaultEntry* entry(quint64 uid) const;
    const VaultCategory* category(QStringView name) const;

    // Applies `edit` to the stored vault as the tab's change: afterwards every category stands
    // newest first and every entry has a `password`, as the tab shows them. A change runs
    // `followUp`, when there is one, and is stored with what that changed in one transaction:
    // all of it or, when the store refuses, none. Accounts this version cannot read are left alone
    // and do not hold the change back. A refusal that comes once the change was taken in the
    // background goes to `refused`, when there is one.
    ApplyResult apply(const Edit& edit, const FollowUp& followUp = {}, const Refused& refused = {});

    void tell(const VaultNotice& notice);

    // By `updatedTime` text, greatest first, a missing time counting as the empty text; entries
    // with equal times keep their order.
    static void sortNewestFirst(QList<VaultEntry>& entries);

signals:
    void categoriesChanged();
    void notice(const VaultNotice& notice);

private:
    void followRepository();
    // Shows the repository's document at m_revision.
    void show(const QList<VaultCategory>& stored);
    void failLoad();
    // False when the samples were to be stored and the store refused them.
    bool seedSampleCategories(bool save);
    // Tells a change that reached the store not at all, or not yet, as failed.
    void tellSaveFailed();

    VaultRepository& m_repository;
    QList<VaultCategory> m_categories;
    // The lists of entries last found or made to read as the tab shows them, by their data.
    QHash<const VaultEntry*, QList<VaultEntry>> m_read;
    // The repository's revision that the categories show; the base of the tab's writes.
    quint64 m_revision = 0;
    bool m_isLoading = true;
    bool m_isLoggedIn = false;
    bool m_loadFailed = false;
    bool m_writesInBackground = false;
};
