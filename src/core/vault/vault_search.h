#pragma once

#include "core/vault/vault_document.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QObject;

// The vault tab's search over the categories it shows. An entry matches a term when the term
// occurs in its category's name, its title or its description, letter case aside; the password is
// never searched (its stored text is cipher text, whose substrings say nothing about the entry).
// The texts are prepared once per change of the categories, so a keystroke only matches; typing on
// at the end of a query tries only the previous hits again. Preparing them takes a while for a
// large vault, so it waits for the first query with terms, or for prepare() or
// prepareInBackground().
//
// A prepared entry shares its texts with the categories: only a text that lower-casing changes is
// held a second time, lower-cased, so the search of an import of a whole file's worth of lower-case
// text costs little beside the vault itself. A large vault is prepared and searched in parts on the
// work pool's free threads beside the calling one, which waits for them.
class VaultSearch
{
public:
    // A category that holds hits, with the positions of its hits in stored order.
    struct Hits
    {
        qsizetype category;
        QList<qsizetype> entries;

        friend bool operator==(const Hits&, const Hits&) = default;
    };

    VaultSearch();
    ~VaultSearch();

    // The same list again, unchanged, keeps what was prepared.
    void setCategories(const QList<VaultCategory>& categories);
    // Prepares the texts of the categories set last, unless they are ready.
    void prepare();
    // The same on the app's thread pool, so the window goes on answering: the texts are taken in
    // on this thread while `context`, which holds this search, exists, unless the categories were
    // set again or prepared meanwhile. A query before then prepares them on this thread.
    void prepareInBackground(QObject* context);
    bool isPrepared() const { return m_prepared != nullptr; }
    // None while the query has no terms (nothing is filtered); else the categories with hits, in
    // display order.
    std::optional<QList<Hits>> filter(const QString& query);

private:
    class Prepared;

    // The categories set last, shared with the caller's list.
    QList<VaultCategory> m_categories;
    // Moves on with every setCategories(), so that texts prepared elsewhere from older categories
    // are dropped.
    quint64 m_generation = 0;
    // The generation being prepared on the pool, so that it is prepared there once.
    std::optional<quint64> m_preparing;
    std::shared_ptr<Prepared> m_prepared;
};
