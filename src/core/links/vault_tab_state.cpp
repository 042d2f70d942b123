#include "core/links/vault_tab_state.h"

#include "core/account/account.h"
#include "core/config/app_config.h"
#include "core/crypto/encryption_service.h"
#include "core/links/totp_linked_change.h"
#include "core/storage/unreadable_document_error.h"
#include "core/text/timestamp_text.h"
#include "core/text/utf16_order.h"
#include "core/totp/totp_store.h"
#include "core/vault/vault_repository.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcVaultTab, "quillbox.vault.tab")

namespace {

// On the texts as the entries hold them: a vault of hundreds of thousands of entries is checked on
// the window's thread each time it changes, and a copy of each time would hold the window. In
// UTF-16 units whatever the holding, so that one entry in UTF-16 cannot make the order a cycle.
bool newerFirst(const VaultEntry& left, const VaultEntry& right)
{
    return Utf16Order::compare(left.view(VaultEntry::kUpdatedTime), right.view(VaultEntry::kUpdatedTime)) > 0;
}

bool readsAsTheTabShows(const QList<VaultEntry>& entries)
{
    const bool passwordMissing = std::any_of(entries.cbegin(), entries.cend(), [](const VaultEntry& entry) {
        return !entry.contains(VaultEntry::kPassword);
    });
    return !passwordMissing && std::is_sorted(entries.cbegin(), entries.cend(), newerFirst);
}

// The tab's reading of the vault: every entry has a `password` (added last where it was missing)
// and every category stands newest first. Lists that already read so are left shared.
//
// A change of a large vault leaves all but a few of its lists of entries shared with the revision
// before, and each revision is read more than once (by the change itself, then by every tab that
// follows it): a list of `read`, the lists last found or made to read so, is not checked again.
// They are held by their data, so no other list takes the data of one of them while it is known,
// and one that is changed copies its data first.
void readAsTheTabShows(QList<VaultCategory>& categories, QHash<const VaultEntry*, QList<VaultEntry>>& read)
{
    QHash<const VaultEntry*, QList<VaultEntry>> nowRead;
    nowRead.reserve(categories.size());
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QList<VaultEntry>& entries = std::as_const(categories).at(c).entries;
        if (entries.isEmpty())
            continue;
        const auto known = read.constFind(entries.constData());
        if ((known == read.cend() || known->size() != entries.size()) && !readsAsTheTabShows(entries)) {
            QList<VaultEntry>& editable = categories[c].entries;
            for (VaultEntry& entry : editable) {
                if (!entry.contains(VaultEntry::kPassword))
                    entry.setValue(VaultEntry::kPassword, QString());
            }
            if (!std::is_sorted(editable.cbegin(), editable.cend(), newerFirst))
                VaultTabState::sortNewestFirst(editable);
        }
        const QList<VaultEntry>& shown = std::as_const(categories).at(c).entries;
        nowRead.insert(shown.constData(), shown);
    }
    read = std::move(nowRead);
}

// The first run's vault: two categories with one entry each, no passwords, no descriptions.
QList<VaultCategory> sampleCategories()
{
    const QString now = TimestampText::now();
    auto sample = [&](const QString& title) {
        VaultEntry entry{
            {VaultEntry::kTitle, title}, {VaultEntry::kPassword, QString()}, {VaultEntry::kUpdatedTime, now}};
        entry.setUid(VaultRepository::newUid());
        return entry;
    };
    return {VaultCategory{QStringLiteral("Email"), {sample(QStringLiteral("example@gmail.com"))}},
            VaultCategory{QStringLiteral("Social Media"), {sample(QStringLiteral("Facebook"))}}};
}

QString textOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

VaultTabState::VaultTabState(VaultRepository& repository, QObject* parent) : QObject(parent), m_repository(repository)
{
    connect(&m_repository, &VaultRepository::changed, this, &VaultTabState::followRepository);
}

void VaultTabState::load()
{
    try {
        checkLoginStatus();
        TotpStore::removeInvalidVaultTotpLinks();
        const VaultDocument& document = m_repository.document();
        if (document.isUnreadable()) {
            qCWarning(lcVaultTab).noquote()
                << QStringLiteral("Error loading categories: the stored vault cannot be read");
            failLoad();
        } else if (document.state() == VaultDocument::State::Absent) {
            m_loadFailed = false;
            if (!seedSampleCategories(true))
                failLoad();
        } else {
            // The tab follows every change, so on a revision it shows already it reads nothing
            // again: for a large vault that would hold the window each time the tab is selected.
            const bool shown = !m_isLoading && !m_loadFailed && m_revision == m_repository.revision();
            m_loadFailed = false;
            if (!shown) {
                m_revision = m_repository.revision();
                show(document.categories());
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error loading categories: ") + textOf(error);
        failLoad();
    }
    m_isLoading = false;
    emit categoriesChanged();
}

void VaultTabState::checkLoginStatus()
{
    m_isLoggedIn = Account::isLoggedIn();
}

void VaultTabState::onTabVisible()
{
    // The account editions check the login at once; the load checks it again either way.
    if (AppConfig::feature() != QStringLiteral("single"))
        checkLoginStatus();
    load();
}

std::optional<VaultTabState::EntryPlace> VaultTabState::findEntry(const QList<VaultCategory>& categories, quint64 uid)
{
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const QList<VaultEntry>& entries = categories.at(c).entries;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (entries.at(e).uid() == uid)
                return EntryPlace{c, e};
        }
    }
    return std::nullopt;
}

const VaultEntry* VaultTabState::entry(quint64 uid) const
{
    const std::optional<EntryPlace> place = findEntry(m_categories, uid);
    return place ? &m_categories.at(place->category).entries.at(place->index) : nullptr;
}

const VaultCategory* VaultTabState::category(QStringView name) const
{
    for (const VaultCategory& category : m_categories) {
        if (category.name == name)
            return &category;
    }
    return nullptr;
}

VaultTabState::ApplyResult VaultTabState::apply(const Edit& edit, const FollowUp& followUp, const Refused& refused)
{
    if (m_loadFailed) {
        tell({VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Error});
        return ApplyResult::Failed;
    }

    std::optional<TotpStore::LinkedChange> accounts;
    VaultRepository::WriteResult result = VaultRepository::WriteResult::WriteFailed;
    try {
        if (followUp) {
            // The accounts a write in the background is still storing are read once it has.
            if (m_repository.writesAlongsidePending())
                m_repository.finishWrites();
            try {
                accounts.emplace(TotpStore::LinkedChange::begin());
            } catch (const UnreadableDocumentError& error) {
                qCWarning(lcVaultTab).noquote() << QStringLiteral("The links do not follow: ") + textOf(error);
            }
        }
        const VaultRepository::Edit change = [&](VaultDocument& document) {
            if (!edit(document.categories()))
                return false;
            if (accounts)
                followUp(*accounts, document);
            readAsTheTabShows(document.categories(), m_read);
            return true;
        };
        const VaultRepository::Alongside alongside = [&] {
            return accounts ? accounts->writes() : QList<KeyValueStore::TextWrite>();
        };
        if (m_writesInBackground) {
            result = m_repository.writeInBackground(
                m_revision, change, alongside,
                [tab = QPointer<VaultTabState>(this), refused](VaultRepository::WriteResult landed) {
                    if (landed == VaultRepository::WriteResult::Written)
                        return;
                    if (refused)
                        refused();
                    else if (tab)
                        tab->tellSaveFailed();
                });
        } else {
            result = m_repository.write(m_revision, change, alongside);
        }
    } catch (const std::exception& error) {
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error saving categories: ") + textOf(error);
    }
    switch (result) {
    case VaultRepository::WriteResult::Written:
        return ApplyResult::Written;
    case VaultRepository::WriteResult::Unchanged:
        return ApplyResult::Unchanged;
    case VaultRepository::WriteResult::Unreadable:
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error saving categories: the stored vault cannot be read");
        break;
    case VaultRepository::WriteResult::Stale:
    case VaultRepository::WriteResult::WriteFailed:
        break;
    }
    tellSaveFailed();
    return ApplyResult::Failed;
}

void VaultTabState::tellSaveFailed()
{
    tell({VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error});
}

void VaultTabState::tell(const VaultNotice& notice)
{
    emit this->notice(notice);
}

void VaultTabState::sortNewestFirst(QList<VaultEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), newerFirst);
}

void VaultTabState::followRepository()
{
    // Before the first load decides what to show, and while sample data stands in for an
    // unreadable vault, the repository's document is not what the tab shows.
    if (m_isLoading || m_loadFailed)
        return;
    try {
        const VaultDocument& document = m_repository.document();
        if (document.isUnreadable())
            return;
        m_revision = m_repository.revision();
        show(document.categories());
        emit categoriesChanged();
    } catch (const std::exception& error) {
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error following the vault: ") + textOf(error);
    }
}

void VaultTabState::show(const QList<VaultCategory>& stored)
{
    QList<VaultCategory> categories = stored;
    readAsTheTabShows(categories, m_read);
    const bool readAnew = !std::equal(categories.cbegin(), categories.cend(), stored.cbegin(), stored.cend(),
                                      [](const VaultCategory& shown, const VaultCategory& held) {
                                          return shown.entries.constData() == held.entries.constData();
                                      });
    m_categories = std::move(categories);
    // A vault stored in another order (an import, another device) is read so once: the repository
    // holds the tab's reading from now on, so the first change neither sorts every category again
    // nor finds every entry changed.
    if (readAnew)
        m_repository.holdReading(m_revision, m_categories);
}

void VaultTabState::failLoad()
{
    m_loadFailed = true;
    tell({VaultNotice::kNotSavedKey, QString(), VaultNotice::Tone::Warning});
    try {
        seedSampleCategories(false);
    } catch (const std::exception& error) {
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error preparing sample categories: ") + textOf(error);
    }
}

bool VaultTabState::seedSampleCategories(bool save)
{
    // The vault key exists from the first run on, whether or not anything is encrypted yet.
    EncryptionService::getOrCreateKeyString();
    QList<VaultCategory> samples = sampleCategories();
    if (!save) {
        m_categories = std::move(samples);
        return true;
    }
    const VaultRepository::WriteResult result =
        m_repository.write(m_repository.revision(), [&](VaultDocument& document) {
            // Only a vault that is still absent gets the samples; whatever another writer stored wins.
            if (document.state() != VaultDocument::State::Absent)
                return false;
            document.categories() = samples;
            return true;
        });
    if (result != VaultRepository::WriteResult::Written && result != VaultRepository::WriteResult::Unchanged) {
        qCWarning(lcVaultTab).noquote() << QStringLiteral("Error saving the sample categories: the store refused them");
        return false;
    }
    m_revision = m_repository.revision();
    show(m_repository.document().categories());
    return true;
}
