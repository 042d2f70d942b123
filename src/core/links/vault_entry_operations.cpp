#include "core/links/vault_entry_operations.h"

#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/links/entry_question.h"
#include "core/links/kept_entry_questions.h"
#include "core/links/merge_password_service.h"
#include "core/links/vault_link_follow_up.h"
#include "core/search/quick_search_query.h"
#include "core/text/timestamp_text.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

Q_LOGGING_CATEGORY(lcVaultEntries, "quillbox.vault.entries")

namespace {

const QString kDuplicateEntry = QStringLiteral("vaultDuplicateEntry");

// Whether replacing the stored password by `newPassword` needs the user's yes: only when a stored
// password opens to something other than the new one. A password that does not open is replaced
// without asking. The plain bytes are zeroed when this returns.
bool passwordChangeNeedsConfirmation(const QString& storedPassword, const QString& newPassword)
{
    if (storedPassword.isEmpty())
        return false;
    try {
        const SecretBuffer plain = EncryptionService::decryptPassword(storedPassword);
        return !plain.isEmpty() && !SecureBytes::equalsUtf8(plain.view(), newPassword);
    } catch (const std::exception&) {
        qCInfo(lcVaultEntries).noquote() << QStringLiteral(
            "updateEntry: the stored password does not open; it is replaced without confirmation");
        return false;
    }
}

// The first message of the limits the change breaks, or none.
std::optional<QString> limitBroken(const VaultEntryChange& change)
{
    if (change.title && change.title->size() > VaultEntryOperations::kTitleMaxLength)
        return QStringLiteral("vaultTitleMaxLength");
    if (change.password && change.password->size() > VaultEntryOperations::kPasswordMaxLength)
        return QStringLiteral("vaultPasswordMaxLength");
    if (change.description && change.description->size() > VaultEntryOperations::kDescriptionMaxLength)
        return QStringLiteral("vaultDescriptionMaxLength");
    return std::nullopt;
}

// An edit whose entry is gone was made on a vault that changed meanwhile: another writer renamed,
// moved or removed the entry, or changed it beside another entry of its category and title, which a
// read of that vault cannot tell apart. It is told as a refused write, never dropped as though
// nothing had been typed.
void tellEntryGone(VaultTabState& state, const VaultEntryOperations::Updated& updated)
{
    qCInfo(lcVaultEntries).noquote() << QStringLiteral("updateEntry: the entry is gone; nothing changes");
    state.tell({VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error});
    updated(false);
}

// The password sealed under the vault key, or none after telling that it could not be.
std::optional<QString> sealPassword(VaultTabState& state, const QString& password)
{
    try {
        // Even an unchanged password is sealed anew, so the stored text changes with every save.
        return EncryptionService::encryptPassword(password);
    } catch (const std::exception& error) {
        qCWarning(lcVaultEntries).noquote() << QStringLiteral("updateEntry failed: ") + QString::fromUtf8(error.what());
        state.tell({VaultNotice::kSaveFailedKey, QString(), VaultNotice::Tone::Error});
        return std::nullopt;
    }
}

// Where the entry a change is for stands in the vault the change is applied to, or none when it is gone.
using FindEntry = std::function<std::optional<VaultTabState::EntryPlace>(const QList<VaultCategory>& categories)>;

void askSaveAgain(const QPointer<VaultTabState>& state, EntryQuestion question,
                  const VaultEntryOperations::ConfirmSaveAgain& confirmSaveAgain);

// Stores the change on the entry `find` finds, the entry `uid` named when the user made it.
// `sealed` is the change's password as stored; the change's own plain password is not read. False,
// with nothing stored and `updated` not called, when the entry is gone. When the store refuses the
// change after it was taken, it is asked through `confirmSaveAgain` whether to save it again.
[[nodiscard]] bool storeUpdate(const QPointer<VaultTabState>& state, quint64 uid, const FindEntry& find,
                               const VaultEntryChange& change, const std::optional<QString>& sealed, const QString& now,
                               const VaultEntryOperations::Updated& updated,
                               const VaultEntryOperations::ConfirmSaveAgain& confirmSaveAgain)
{
    bool duplicate = false;
    bool gone = false;
    // The entry is named by its category and title before the change, which a refusal leaves it.
    auto refused = std::make_shared<EntryQuestion>(EntryQuestion{
        .asking = EntryQuestion::Asking::SaveAgain, .uid = uid, .change = change, .sealed = sealed, .now = now});
    refused->change.password.reset();
    const auto linksFollow = [&](TotpStore::LinkedChange& accounts, VaultDocument& vault) {
        if (change.title && *change.title != refused->title)
            VaultLinkFollowUp::entryRenamedOrMoved(accounts, vault, {refused->category, refused->title},
                                                   {refused->category, *change.title});
    };
    VaultTabState::Refused askWhenRefused;
    if (confirmSaveAgain)
        askWhenRefused = [state, refused, confirmSaveAgain] { askSaveAgain(state, *refused, confirmSaveAgain); };
    const VaultTabState::ApplyResult result = state->apply(
        [&](QList<VaultCategory>& categories) {
            const std::optional<VaultTabState::EntryPlace> place = find(categories);
            if (!place) {
                gone = true;
                return false;
            }
            VaultCategory& found = categories[place->category];
            if (change.title && MergePasswordService::hasDuplicateTitle(found.entries, *change.title, place->index)) {
                duplicate = true;
                return false;
            }
            VaultEntry& entry = found.entries[place->index];
            refused->category = found.name;
            refused->title = entry.title();
            if (change.title)
                entry.setValue(VaultEntry::kTitle, *change.title);
            if (sealed)
                entry.setValue(VaultEntry::kPassword, *sealed);
            if (change.description)
                entry.setValue(VaultEntry::kDescription, *change.description);
            if (change.editingFinished)
                entry.setValue(VaultEntry::kUpdatedTime, now);
            return true;
        },
        linksFollow, askWhenRefused);

    if (gone)
        return false;
    if (duplicate)
        state->tell({kDuplicateEntry});
    updated(result == VaultTabState::ApplyResult::Written);
    return true;
}

// The entry a question waits for: the one of its uid while the vault keeps it, else the one of its
// category and title.
std::optional<VaultTabState::EntryPlace> questionedEntry(const QList<VaultCategory>& categories,
                                                         const EntryQuestion& question)
{
    if (std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(categories, question.uid))
        return place;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        if (categories.at(c).name != question.category)
            continue;
        const qsizetype index = categories.at(c).indexOfTitle(question.title);
        if (index >= 0)
            return VaultTabState::EntryPlace{c, index};
        break;
    }
    return std::nullopt;
}

// No entry of the question's category and title is left to take its password: the user is told
// so, the way the security tab tells of an entry it cannot find.
void tellQuestionedEntryGone(VaultTabState& state, const VaultEntryOperations::Updated& updated)
{
    qCInfo(lcVaultEntries).noquote() << QStringLiteral(
        "updateEntry: no entry of the confirmed password's category and title is left; nothing changes");
    state.tell({QStringLiteral("genericError"), QStringLiteral("Could not find entry"), VaultNotice::Tone::Error});
    updated(false);
}

QList<EntryQuestion>& setAsideQuestions()
{
    static QList<EntryQuestion> questions;
    return questions;
}

// A question that outlives the page that asked it has no row left to close its edit (a change left
// by Tab waits for that row's closing call), so its answer closes the edit, with the change's time.
EntryQuestion closingItsEdit(EntryQuestion question)
{
    question.change.editingFinished = true;
    return question;
}

class QuestionTicket;

QList<QuestionTicket*>& openTickets()
{
    static QList<QuestionTicket*> tickets;
    return tickets;
}

// Held by every copy of a question's answer. The screen never answers a question whose page went
// away (a lock takes the whole page tree): when the last copy goes unanswered, the question is set
// aside for the next vault tab, so the typed text is neither lost nor stored without the user's
// word. Until it is answered or set aside, the question is one that OpenEdits counts as waiting.
class QuestionTicket
{
public:
    explicit QuestionTicket(EntryQuestion question) : m_question(std::move(question))
    {
        openTickets().append(this);
        OpenEdits::instance().questionOpened();
    }
    ~QuestionTicket()
    {
        openTickets().removeOne(this);
        if (!m_answered && !m_kept)
            setAsideQuestions().append(closingItsEdit(std::move(m_question)));
        close();
    }
    QuestionTicket(const QuestionTicket&) = delete;
    QuestionTicket& operator=(const QuestionTicket&) = delete;

    const EntryQuestion& question() const { return m_question; }
    bool isAnswered() const { return m_answered; }
    const EntryQuestion& answered()
    {
        m_answered = true;
        return m_question;
    }
    // The answer has been acted on.
    void close()
    {
        if (!std::exchange(m_closed, true))
            OpenEdits::instance().questionClosed();
    }
    // The question for the store, once, while it has no answer: the app ends before it can have one.
    // None for a question the store holds already.
    std::optional<EntryQuestion> keep()
    {
        if (m_answered || std::exchange(m_kept, true) || !m_question.keptAs.isEmpty())
            return std::nullopt;
        return closingItsEdit(m_question);
    }

private:
    EntryQuestion m_question;
    bool m_answered = false;
    bool m_closed = false;
    bool m_kept = false;
};

// A question kept from an earlier run leaves the store once it is answered, and only then.
void forgetKept(const EntryQuestion& question)
{
    try {
        KeptEntryQuestions::forget(question);
    } catch (const std::exception& error) {
        qCWarning(lcVaultEntries).noquote()
            << QStringLiteral("An answered change kept from the last run stays in the store: ") +
                   QString::fromUtf8(error.what());
    }
}

// Asks the question through what asks its kind; the answer acts on the tab while it is there.
void ask(const QPointer<VaultTabState>& state, EntryQuestion question,
         const VaultEntryOperations::ConfirmPasswordChange& confirmPassword,
         const VaultEntryOperations::ConfirmSaveAgain& confirmSaveAgain, const VaultEntryOperations::Updated& updated)
{
    auto ticket = std::make_shared<QuestionTicket>(std::move(question));
    const VaultAnswer answer = [state, ticket, updated, confirmSaveAgain](bool confirmed) {
        if (ticket->isAnswered())
            return;
        const EntryQuestion& asked = ticket->answered();
        if (state && !confirmed) {
            updated(false);
        } else if (state) {
            const auto find = [&asked](const QList<VaultCategory>& categories) {
                return questionedEntry(categories, asked);
            };
            if (!storeUpdate(state, asked.uid, find, asked.change, asked.sealed, asked.now, updated, confirmSaveAgain))
                tellQuestionedEntryGone(*state, updated);
        }
        if (state)
            forgetKept(asked);
        // Only now, with the answer stored: a quit that waits for it goes on from here.
        ticket->close();
    };
    const EntryQuestion& asking = ticket->question();
    if (asking.asking == EntryQuestion::Asking::PasswordChange)
        confirmPassword(answer);
    else if (confirmSaveAgain)
        confirmSaveAgain(asking.title, answer);
}

void askSaveAgain(const QPointer<VaultTabState>& state, EntryQuestion question,
                  const VaultEntryOperations::ConfirmSaveAgain& confirmSaveAgain)
{
    qCInfo(lcVaultEntries).noquote() << QStringLiteral(
        "updateEntry: the store refused the change after it was taken; it is kept for the user to save again");
    ask(state, std::move(question), {}, confirmSaveAgain, [](bool) {});
}

// The questions set aside in this run, then those an earlier run kept that this run does not hold
// already.
QList<EntryQuestion> takeSetAsideQuestions()
{
    QList<EntryQuestion> questions = std::exchange(setAsideQuestions(), {});
    QSet<QString> held;
    for (const EntryQuestion& question : std::as_const(questions))
        held.insert(question.keptAs);
    for (const QuestionTicket* ticket : std::as_const(openTickets()))
        held.insert(ticket->question().keptAs);
    try {
        for (EntryQuestion& kept : KeptEntryQuestions::kept()) {
            if (!held.contains(kept.keptAs))
                questions.append(std::move(kept));
        }
    } catch (const std::exception& error) {
        qCWarning(lcVaultEntries).noquote()
            << QStringLiteral("The changes kept from the last run: ") + QString::fromUtf8(error.what());
    }
    return questions;
}

} // namespace

std::optional<quint64> VaultEntryOperations::addEntry(const QString& category, const QString& newEntryTitle)
{
    const quint64 uid = VaultRepository::newUid();
    bool duplicate = false;
    const VaultTabState::ApplyResult result = m_state->apply([&](QList<VaultCategory>& categories) {
        for (VaultCategory& found : categories) {
            if (found.name != category)
                continue;
            if (MergePasswordService::hasDuplicateTitle(found.entries, newEntryTitle)) {
                duplicate = true;
                return false;
            }
            VaultEntry entry{{VaultEntry::kTitle, newEntryTitle},
                             {VaultEntry::kPassword, QString()},
                             {VaultEntry::kDescription, QString()},
                             {VaultEntry::kUpdatedTime, TimestampText::now()}};
            entry.setUid(uid);
            found.entries.prepend(std::move(entry));
            return true;
        }
        return false;
    });
    if (duplicate)
        m_state->tell({kDuplicateEntry});
    if (result == VaultTabState::ApplyResult::Written)
        return uid;
    return std::nullopt;
}

void VaultEntryOperations::updateEntry(quint64 uid, const VaultEntryChange& change,
                                       const ConfirmPasswordChange& confirm, const Updated& updated)
{
    const QString now = TimestampText::now();
    if (const std::optional<QString> message = limitBroken(change)) {
        m_state->tell({*message});
        updated(false);
        return;
    }
    const std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(m_state->categories(), uid);
    if (!place) {
        tellEntryGone(*m_state, updated);
        return;
    }
    std::optional<QString> sealed;
    if (change.password) {
        sealed = sealPassword(*m_state, *change.password);
        if (!sealed) {
            updated(false);
            return;
        }
    }
    const VaultCategory& category = m_state->categories().at(place->category);
    const VaultEntry& entry = category.entries.at(place->index);
    if (!change.password || !passwordChangeNeedsConfirmation(entry.password(), *change.password)) {
        const auto find = [uid](const QList<VaultCategory>& categories) {
            return VaultTabState::findEntry(categories, uid);
        };
        if (!storeUpdate(m_state, uid, find, change, sealed, now, updated, m_confirmSaveAgain))
            tellEntryGone(*m_state, updated);
        return;
    }
    VaultEntryChange rest = change;
    rest.password.reset();
    ask(m_state,
        {.asking = EntryQuestion::Asking::PasswordChange,
         .uid = uid,
         .category = category.name,
         .title = entry.title(),
         .change = std::move(rest),
         .sealed = sealed,
         .now = now},
        confirm, m_confirmSaveAgain, updated);
}

bool VaultEntryOperations::askAgainSetAside(const ConfirmPasswordChange& confirm)
{
    // The tab shows none of the stored entries: no question could find its own, and each waits,
    // untold, for a look that can.
    if (m_state->loadFailed())
        return false;
    for (EntryQuestion& question : takeSetAsideQuestions()) {
        if (!questionedEntry(m_state->categories(), question)) {
            tellQuestionedEntryGone(*m_state, [](bool) {});
            forgetKept(question);
            continue;
        }
        ask(m_state, std::move(question), confirm, m_confirmSaveAgain, [](bool) {});
    }
    return true;
}

void VaultEntryOperations::keepQuestionsForNextRun()
{
    QList<EntryQuestion> unanswered;
    // Those an earlier run kept are in the store still.
    for (EntryQuestion& question : std::exchange(setAsideQuestions(), {})) {
        if (question.keptAs.isEmpty())
            unanswered.append(std::move(question));
    }
    for (QuestionTicket* ticket : std::as_const(openTickets())) {
        if (std::optional<EntryQuestion> question = ticket->keep())
            unanswered.append(std::move(*question));
    }
    if (unanswered.isEmpty())
        return;
    try {
        KeptEntryQuestions::keep(unanswered);
        qCInfo(lcVaultEntries).noquote() << QStringLiteral("%1 change(s) of entries wait for the user's word; their "
                                                           "passwords kept sealed until the next unlock")
                                                .arg(unanswered.size());
    } catch (const std::exception& error) {
        qCWarning(lcVaultEntries).noquote()
            << QStringLiteral("%1 change(s) of entries waiting for the user's word could not be kept: ")
                       .arg(unanswered.size()) +
                   QString::fromUtf8(error.what());
    }
}

void VaultEntryOperations::deleteEntry(quint64 uid, const ConfirmDelete& confirm)
{
    const VaultEntry* entry = m_state->entry(uid);
    if (!entry)
        return;
    confirm(entry->title(), [state = m_state, uid](bool confirmed) {
        if (!state || !confirmed)
            return;
        QString category;
        VaultEntry removed;
        // The screen learns of a failure through the notice.
        static_cast<void>(state->apply(
            [&](QList<VaultCategory>& categories) {
                const std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(categories, uid);
                if (!place)
                    return false;
                category = categories.at(place->category).name;
                removed = categories[place->category].entries.takeAt(place->index);
                return true;
            },
            [&](TotpStore::LinkedChange& change, VaultDocument& vault) {
                VaultLinkFollowUp::entryDeleted(change, vault, category, removed);
            }));
    });
}

QStringList VaultEntryOperations::moveTargets(quint64 uid) const
{
    const std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(m_state->categories(), uid);
    QStringList names;
    for (qsizetype c = 0; c < m_state->categories().size(); ++c) {
        if (!place || c != place->category)
            names.append(m_state->categories().at(c).name);
    }
    return names;
}

QStringList VaultEntryOperations::filterCategoryNames(const QStringList& names, const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query.trimmed());
    if (terms.isEmpty())
        return names;
    return QuickSearchQuery::filterProgressive(
        names, terms, [](const QString& name, const QString& term) { return name.toLower().contains(term); });
}

void VaultEntryOperations::moveEntry(quint64 uid, QString toCategory)
{
    QString fromCategory;
    QString title;
    bool duplicate = false;
    const auto linksFollow = [&](TotpStore::LinkedChange& change, VaultDocument& vault) {
        VaultLinkFollowUp::entryRenamedOrMoved(change, vault, {fromCategory, title}, {toCategory, title});
    };
    const VaultTabState::ApplyResult result = m_state->apply(
        [&](QList<VaultCategory>& categories) {
            const std::optional<VaultTabState::EntryPlace> place = VaultTabState::findEntry(categories, uid);
            if (!place)
                return false;
            const auto target = std::find_if(categories.begin(), categories.end(), [&](const VaultCategory& category) {
                return category.name == toCategory;
            });
            if (target == categories.end() || categories.at(place->category).name == toCategory)
                return false;
            const VaultEntry& entry = categories.at(place->category).entries.at(place->index);
            if (MergePasswordService::hasDuplicateTitle(target->entries, entry.title())) {
                duplicate = true;
                return false;
            }
            fromCategory = categories.at(place->category).name;
            title = entry.title();
            VaultEntry moved = categories[place->category].entries.takeAt(place->index);
            moved.setValue(VaultEntry::kUpdatedTime, TimestampText::now());
            // The index of `target` still holds: the source list shrank, not the list of categories.
            categories[target - categories.begin()].entries.prepend(std::move(moved));
            return true;
        },
        linksFollow);

    if (duplicate) {
        m_state->tell({kDuplicateEntry});
        return;
    }
    if (result == VaultTabState::ApplyResult::Written)
        m_state->tell({QStringLiteral("vaultMoveEntrySnackbar"), toCategory});
}
