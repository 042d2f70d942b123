#include "core/vault/vault_search.h"

#include "core/search/quick_search_filter.h"
#include "core/tasks/background_work.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace {

// The text's bytes when the entry holds it in UTF-8; none when in UTF-16.
std::optional<std::string_view> utf8Bytes(QAnyStringView text)
{
    return text.visit([](auto view) -> std::optional<std::string_view> {
        using View = std::decay_t<decltype(view)>;
        if constexpr (std::is_same_v<View, QStringView> || std::is_same_v<View, QLatin1StringView>)
            return std::nullopt;
        else
            return std::string_view(reinterpret_cast<const char*>(view.data()), size_t(view.size()));
    });
}

// Whether lower-casing changes the text. A text of ASCII alone is looked at where it is.
bool lowerCasingChanges(QAnyStringView text)
{
    if (const std::optional<std::string_view> bytes = utf8Bytes(text)) {
        bool ascii = true;
        for (const char c : *bytes) {
            if (c >= 'A' && c <= 'Z')
                return true;
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        }
        if (ascii)
            return false;
    }
    const QString whole = text.toString();
    return whole.toLower() != whole;
}

struct Item
{
    // Shares its texts with the categories.
    VaultEntry entry;
    qint32 category;
    qint32 position;
    // Where its lower-cased texts are, when lower-casing changes its title or description; else -1.
    qint32 lowered;
};

struct LoweredTexts
{
    QString title;
    QString description;
};

struct ItemMatcher
{
    QStringList categoryNames;
    QList<LoweredTexts> lowered;
    // The term in UTF-8 as well, for the texts an entry holds in UTF-8; made once per term.
    QString term;
    std::string termUtf8;

    bool operator()(const Item& item, const QString& wanted)
    {
        if (wanted.isEmpty() || categoryNames.at(item.category).contains(wanted))
            return true;
        if (item.lowered >= 0) {
            const LoweredTexts& texts = lowered.at(item.lowered);
            return texts.title.contains(wanted) || texts.description.contains(wanted);
        }
        if (wanted != term) {
            term = wanted;
            termUtf8 = wanted.toStdString();
        }
        for (const VaultEntry::MemberView& member : item.entry.memberViews()) {
            if (member.name != VaultEntry::kTitle && member.name != VaultEntry::kDescription)
                continue;
            if (contains(member.value, wanted))
                return true;
        }
        return false;
    }

    bool contains(QAnyStringView text, const QString& wanted) const
    {
        if (const std::optional<std::string_view> bytes = utf8Bytes(text))
            return bytes->find(termUtf8) != std::string_view::npos;
        return text.toString().contains(wanted);
    }
};

using Filter = QuickSearchFilter<Item, ItemMatcher>;

Filter prepared(const QList<VaultCategory>& categories)
{
    qsizetype count = 0;
    for (const VaultCategory& category : categories)
        count += category.entries.size();
    QList<Item> items;
    items.reserve(count);
    ItemMatcher matcher;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const VaultCategory& category = categories.at(c);
        matcher.categoryNames.append(category.name.toLower());
        for (qsizetype e = 0; e < category.entries.size(); ++e) {
            const VaultEntry& entry = category.entries.at(e);
            bool changes = false;
            for (const VaultEntry::MemberView& member : entry.memberViews()) {
                if (member.name == VaultEntry::kTitle || member.name == VaultEntry::kDescription)
                    changes = changes || lowerCasingChanges(member.value);
            }
            qint32 lowered = -1;
            if (changes) {
                lowered = qint32(matcher.lowered.size());
                matcher.lowered.append({entry.title().toLower(), entry.value(VaultEntry::kDescription).toLower()});
            }
            items.append({entry, qint32(c), qint32(e), lowered});
        }
    }
    return Filter(std::move(items), std::move(matcher));
}

} // namespace

class VaultSearch::Prepared
{
public:
    explicit Prepared(const QList<VaultCategory>& categories) : filter(prepared(categories)) {}

    Filter filter;
};

VaultSearch::VaultSearch() = default;

VaultSearch::~VaultSearch() = default;

void VaultSearch::setCategories(const QList<VaultCategory>& categories)
{
    m_categories = categories;
    m_prepared.reset();
    ++m_generation;
}

void VaultSearch::prepare()
{
    if (m_prepared)
        return;
    m_prepared = std::make_shared<Prepared>(m_categories);
    m_categories.clear();
}

void VaultSearch::prepareInBackground(QObject* context)
{
    if (m_prepared || m_preparing == m_generation)
        return;
    m_preparing = m_generation;
    BackgroundWork::run<std::shared_ptr<Prepared>>(
        context, [categories = m_categories] { return std::make_shared<Prepared>(categories); },
        [this, generation = m_generation](std::shared_ptr<Prepared> prepared) {
            if (generation != m_generation || m_prepared)
                return;
            m_prepared = std::move(prepared);
            m_categories.clear();
        });
}

std::optional<QList<VaultSearch::Hits>> VaultSearch::filter(const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query);
    if (terms.isEmpty())
        return std::nullopt;
    prepare();
    QList<Hits> found;
    const QList<Item>& items = m_prepared->filter.items();
    for (const qsizetype position : m_prepared->filter.filter(terms)) {
        const Item& item = items.at(position);
        if (found.isEmpty() || found.last().category != item.category)
            found.append(Hits{item.category, {}});
        found.last().entries.append(item.position);
    }
    return found;
}
