#pragma once

#include "core/search/quick_search_filter.h"
#include "core/search/quick_search_query.h"
#include "core/vault/vault_document.h"

#include <QAbstractListModel>

// One vault entry as the quick search shows and copies it. The password is the stored cipher text;
// it is decrypted only when the user copies it.
struct QuickSearchHit
{
    QString category;
    QString title;
    QString description;
    QString encryptedPassword;
    QString totpId;
    SearchableEntry searchable;

    bool hasTotp() const { return !totpId.isEmpty(); }

    static QuickSearchHit of(const QString& category, const VaultEntry& entry);
};

// The entries of the vault in document order, narrowed by the query at each keystroke; a query
// without terms lists nothing.
class QuickSearchHitModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's second line: the category, then the description when there is one.
    static constexpr int kSubtitleRole = Qt::UserRole;

    explicit QuickSearchHitModel(const QList<VaultCategory>& categories, QObject* parent = nullptr);

    void setQuery(const QString& query);
    // What copies a row's one-time code from the keyboard, read after the subtitle of rows that
    // have a code.
    void setCodeKeyTip(const QString& tip);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QuickSearchHit& hit(int row) const;

private:
    using Matcher = bool (*)(const QuickSearchHit& hit, const QString& term);

    QuickSearchFilter<QuickSearchHit, Matcher> m_filter;
    QList<qsizetype> m_rows;
    QString m_codeKeyTip;
};
