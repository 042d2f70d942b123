#pragma once

#include "core/links/vault_tab_state.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A change a row reports for its entry; an absent field stays as it is. The password is plain text.
struct VaultEntryChange
{
    std::optional<QString> title{};
    std::optional<QString> password{};
    std::optional<QString> description{};
    // False while the user moves on within the row: the entry keeps its time and place.
    bool editingFinished = true;
};

// The vault tab's operations on single entries: add, update, delete and move. Entries are named
// by uid; an operation that waited for the user finds its entry again by uid and, when it is gone,
// changes nothing (an update says so: what was typed is not stored). A password waiting for its yes
// follows its entry through a merge, which names the entry afresh: it goes to the entry of the same
// category and title. Messages go out through the tab state's notice().
class VaultEntryOperations
{
public:
    // In UTF-16 code units, as the row's fields count them.
    static constexpr qsizetype kTitleMaxLength = 255;
    static constexpr qsizetype kPasswordMaxLength = 128;
    static constexpr qsizetype kDescriptionMaxLength = 256;

    // Asks whether to replace a password that differs from the stored one.
    using ConfirmPasswordChange = std::function<void(const VaultAnswer& answer)>;
    // Asks whether to delete the entry with that title.
    using ConfirmDelete = std::function<void(const QString& title, const VaultAnswer& answer)>;
    // Whether the change was stored; the row restores its field on false.
    using Updated = std::function<void(bool stored)>;
    // Asks whether to save again a change the store refused after it was taken; `title` names the
    // entry as it stands again.
    using ConfirmSaveAgain = std::function<void(const QString& title, const VaultAnswer& answer)>;

    explicit VaultEntryOperations(VaultTabState& state) : m_state(&state) {}

    // How an update the store refuses after it was taken (another program holds the store while the
    // lock or the app's end waits for the write) is told: by a question whether to save it again,
    // which keeps what was typed, a password sealed, until it is answered, and waits as a password
    // change does when its page is gone. Without it the tab's notice tells the refusal.
    void setConfirmSaveAgain(ConfirmSaveAgain confirm) { m_confirmSaveAgain = std::move(confirm); }

    // A new entry titled `newEntryTitle` (the catalogue's text) first in the category, or none when
    // the category already holds an entry of that title or does not exist. The answer is the new
    // entry's uid, whose row starts editing its title.
    std::optional<quint64> addEntry(const QString& category, const QString& newEntryTitle);

    // Checks the limits, asks before replacing a stored password by a different one, encrypts a
    // given password anew, and refuses a title another entry of the category has. With
    // editingFinished the entry gets the time now and moves to its place newest first. A renamed
    // entry keeps its authenticator link. `updated` is called once, unless the page went away.
    void updateEntry(quint64 uid, const VaultEntryChange& change, const ConfirmPasswordChange& confirm,
                     const Updated& updated);
    // Asks again, one by one, the questions that went with the page that asked them (a lock takes the
    // page tree while they wait): the password changes, and the changes to save again. Each is stored
    // on a yes. They wait, sealed, in the process (or in the store across a quit, until answered)
    // until a vault tab asks; a change whose entry is gone is told and dropped. While the vault cannot
    // be read nothing is asked or told, and the answer is false: they wait for a later look.
    bool askAgainSetAside(const ConfirmPasswordChange& confirm);
    // Stores every question still without its answer, sealed, for the next run's vault tab to ask,
    // and says in the log how many there are; for the app's end, when nobody is left to answer.
    static void keepQuestionsForNextRun();

    // Asks, deletes, and unlinks the entry's authenticator account.
    void deleteEntry(quint64 uid, const ConfirmDelete& confirm);

    // The categories the entry can move to: every other one, in display order.
    QStringList moveTargets(quint64 uid) const;
    // The move picker's list for its search text: every name without terms, else the names that
    // hold every term, letter case aside.
    static QStringList filterCategoryNames(const QStringList& names, const QString& query);
    // Moves the entry first into `toCategory` with the time now; its authenticator link follows.
    // Refused when the target holds an entry of the same title. The name is taken by value: it may
    // come from the categories the move replaces.
    void moveEntry(quint64 uid, QString toCategory);

private:
    // Continuations of a wait hold the state only through this guard, never the operations object.
    QPointer<VaultTabState> m_state;
    ConfirmSaveAgain m_confirmSaveAgain;
};
