#include "core/vault/vault_search.h"

#include "core/search/quick_search_filter.h"
#include "core/tasks/background_work.h"
#include "core/tasks/parallel_work.h"
#include "platform/work_pool.h"

#include <QThreadPool>
#include <algorithm>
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

quint32 codeOf(QChar unit)
{
    return unit.unicode();
}

quint32 codeOf(char unit)
{
    return static_cast<unsigned char>(unit);
}

// Which kinds of character a text holds, one bit each: the 26 ASCII letters either case, the
// digits in three kinds, the rest of ASCII, and everything beyond it. A text can hold a term only
// when it holds every kind the term does, whichever form (UTF-8, Latin-1, UTF-16) it is in.
quint32 characterKindsIn(QAnyStringView text)
{
    return text.visit([](auto view) {
        quint32 kinds = 0;
        for (const auto unit : view) {
            const quint32 code = codeOf(unit);
            if (code >= 0x80)
                kinds |= 1u << 30;
            else if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z')
                kinds |= 1u << ((code | 0x20) - 'a');
            else if (code >= '0' && code <= '9')
                kinds |= 1u << (26 + (code - '0') % 3);
            else
                kinds |= 1u << 29;
        }
        return kinds;
    });
}

struct Item
{
    // Shares its texts with the categories.
    VaultEntry entry;
    qint32 category;
    qint32 position;
    // Where its lower-cased texts are, when lower-casing changes its title or description; else -1.
    qint32 lowered;
    // The kinds of character in the texts its terms are matched against, so that a keystroke
    // passes over most entries without reading them. It takes room the padding left.
    quint32 characterKinds;
};

struct LoweredTexts
{
    QString title;
    QString description;
};

struct ItemMatcher
{
    static constexpr qint8 kUnknown = 0;
    static constexpr qint8 kHolds = 1;
    static constexpr qint8 kLacks = 2;

    QStringList categoryNames;
    QList<LoweredTexts> lowered;
    // The term in UTF-8 as well, for the texts an entry holds in UTF-8; made once per term.
    QString term;
    std::string termUtf8;
    quint32 termCharacterKinds = 0;
    // A letter has a kind of its own, and the texts matched are lower-case: their kinds answer for
    // it alone. The first key of every search is one.
    bool termIsOneLetter = false;

    // Whether each category's name holds the term, learnt at the first of its entries: unknown,
    // holds it, or not.
    std::vector<qint8> categoryHolds;

    bool operator()(const Item& item, const QString& wanted)
    {
        if (wanted.isEmpty())
            return true;
        // The same term comes for every entry: its text is shared, which tells without comparing.
        if (!wanted.isSharedWith(term) && wanted != term) {
            term = wanted;
            termUtf8 = wanted.toStdString();
            termCharacterKinds = characterKindsIn(wanted);
            termIsOneLetter = wanted.size() == 1 && wanted.front() >= u'a' && wanted.front() <= u'z';
            categoryHolds.assign(size_t(categoryNames.size()), kUnknown);
        }
        qint8& holds = categoryHolds[size_t(item.category)];
        if (holds == kUnknown)
            holds = categoryNames.at(item.category).contains(wanted) ? kHolds : kLacks;
        if (holds == kHolds)
            return true;
        if ((item.characterKinds & termCharacterKinds) != termCharacterKinds)
            return false;
        if (termIsOneLetter)
            return true;
        if (item.lowered >= 0) {
            const LoweredTexts& texts = lowered.at(item.lowered);
            return texts.title.contains(wanted) || texts.description.contains(wanted);
        }
        const auto [title, description] = item.entry.titleAndDescriptionViews();
        return contains(title, wanted) || contains(description, wanted);
    }

    bool contains(QAnyStringView text, const QString& wanted) const
    {
        if (const std::optional<std::string_view> bytes = utf8Bytes(text))
            return bytes->find(termUtf8) != std::string_view::npos;
        return text.toString().contains(wanted);
    }
};

using Filter = QuickSearchFilter<Item, ItemMatcher>;

// Entries per part of the search. A keystroke searches the parts on the work pool's free threads
// beside the window's thread, each part narrowing its own earlier hits; a vault smaller than one
// part is searched on the window's thread alone.
constexpr qsizetype kPartEntries = 4096;

// The part of at most kPartEntries entries that begins at entry `position` of category `category`
// and goes on through the categories in order.
Filter preparedPart(const QList<VaultCategory>& categories, const QStringList& categoryNames, qsizetype category,
                    qsizetype position)
{
    QList<Item> items;
    items.reserve(kPartEntries);
    ItemMatcher matcher;
    matcher.categoryNames = categoryNames;
    for (qsizetype c = category; c < categories.size() && items.size() < kPartEntries; ++c, position = 0) {
        const QList<VaultEntry>& entries = categories.at(c).entries;
        for (qsizetype e = position; e < entries.size() && items.size() < kPartEntries; ++e) {
            const VaultEntry& entry = entries.at(e);
            const auto [title, description] = entry.titleAndDescriptionViews();
            const bool changes = lowerCasingChanges(title) || lowerCasingChanges(description);
            qint32 lowered = -1;
            quint32 kinds = 0;
            if (changes) {
                lowered = qint32(matcher.lowered.size());
                const LoweredTexts& texts = matcher.lowered.emplaceBack(
                    LoweredTexts{entry.title().toLower(), entry.value(VaultEntry::kDescription).toLower()});
                kinds = characterKindsIn(texts.title) | characterKindsIn(texts.description);
            } else {
                kinds = characterKindsIn(title) | characterKindsIn(description);
            }
            items.append({entry, qint32(c), qint32(e), lowered, kinds});
        }
    }
    items.squeeze();
    return Filter(std::move(items), std::move(matcher));
}

// The parts of the search, prepared on this thread and the work pool's free threads.
std::vector<Filter> prepared(const QList<VaultCategory>& categories)
{
    QStringList categoryNames;
    categoryNames.reserve(categories.size());
    // Where each part begins: its category and the position of its first entry there.
    std::vector<std::pair<qsizetype, qsizetype>> starts;
    qsizetype inPart = 0;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        categoryNames.append(categories.at(c).name.toLower());
        const qsizetype count = categories.at(c).entries.size();
        for (qsizetype e = 0; e < count;) {
            if (inPart == 0)
                starts.emplace_back(c, e);
            const qsizetype taken = std::min(count - e, kPartEntries - inPart);
            e += taken;
            inPart = (inPart + taken) % kPartEntries;
        }
    }
    std::vector<std::optional<Filter>> made(starts.size());
    ParallelWork::forEach(qsizetype(starts.size()), [&](qsizetype part) {
        made[size_t(part)].emplace(
            preparedPart(categories, categoryNames, starts[size_t(part)].first, starts[size_t(part)].second));
    });
    std::vector<Filter> parts;
    parts.reserve(made.size());
    for (std::optional<Filter>& part : made)
        parts.push_back(std::move(*part));
    return parts;
}

} // namespace

class VaultSearch::Prepared
{
public:
    explicit Prepared(const QList<VaultCategory>& categories) : parts(prepared(categories)) {}

    std::vector<Filter> parts;
};

VaultSearch::VaultSearch() = default;

VaultSearch::~VaultSearch() = default;

void VaultSearch::setCategories(const QList<VaultCategory>& categories)
{
    // The list set last, again (the vault tab shown anew on an unchanged vault), keeps what was
    // prepared for it. A list changed since is another list: this search holds a copy, so a change
    // made through any other copy detaches that one.
    if (categories.isSharedWith(m_categories))
        return;
    m_categories = categories;
    // The texts prepared for a large vault take milliseconds to free, which the frame that shows
    // the change would otherwise wait for.
    if (m_prepared)
        WorkPool::instance().start([unused = std::move(m_prepared)]() mutable { unused.reset(); });
    ++m_generation;
}

void VaultSearch::prepare()
{
    if (m_prepared)
        return;
    m_prepared = std::make_shared<Prepared>(m_categories);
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
        });
}

std::optional<QList<VaultSearch::Hits>> VaultSearch::filter(const QString& query)
{
    const QStringList terms = QuickSearchQuery::tokenize(query);
    if (terms.isEmpty())
        return std::nullopt;
    prepare();
    std::vector<Filter>& parts = m_prepared->parts;
    std::vector<const QList<qsizetype>*> partHits(parts.size());
    ParallelWork::forEach(qsizetype(parts.size()),
                          [&](qsizetype part) { partHits[size_t(part)] = &parts[size_t(part)].filter(terms); });
    // The parts follow the categories' order, and a category may span parts. A category's hits are
    // taken a run at a time, the run's room made at once: growing the lists hit by hit cost a
    // keystroke more than finding the hits.
    QList<Hits> found;
    for (size_t part = 0; part < parts.size(); ++part) {
        const QList<Item>& items = parts[part].items();
        const QList<qsizetype>& hits = *partHits[part];
        for (qsizetype run = 0; run < hits.size();) {
            const qint32 category = items.at(hits.at(run)).category;
            qsizetype end = run + 1;
            while (end < hits.size() && items.at(hits.at(end)).category == category)
                ++end;
            if (found.isEmpty() || found.last().category != category)
                found.append(Hits{category, {}});
            QList<qsizetype>& entries = found.last().entries;
            entries.reserve(entries.size() + end - run);
            for (; run < end; ++run)
                entries.append(items.at(hits.at(run)).position);
        }
    }
    return found;
}
