/*
 * Holds an entry's members, in their order, as one reference-counted block of code units that
 * copies of the entry share. Builder gathers name and value views, Codec::write measures them and
 * packs them into a new block, and Codec::walk reads them back as views into that block. A block
 * is in UTF-8 unless some name or value holds a lone surrogate, which only UTF-16 can carry; then
 * every text in it is UTF-16. Each change builds a whole new block from the old block's texts and
 * swaps it in only after writing. Equal members always give equal blocks, so equality compares
 * bytes.
 */
#include "core/vault/vault_entry.h"

#include "core/text/json_string.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The codes before the members: the end of the members, the names the app knows, a member named by
// its text.
constexpr quint8 kEnd = 0;
// A member with one of these names stores only its code, which is its index here plus one, 1 to 5;
// codeOf, nameOf and memberViews all go by this order.
constexpr std::array<const QString*, 5> kKnownNames = {&VaultEntry::kTitle, &VaultEntry::kPassword,
                                                       &VaultEntry::kDescription, &VaultEntry::kUpdatedTime,
                                                       &VaultEntry::kTotpId};
// Code 6, after the known ones; like every other code it fits in one unit of either width.
constexpr quint8 kNamed = kKnownNames.size() + 1;

// removeInlineTotpFields drops only members stored under kNamed whose name is one of these.
const std::array<QString, 4> kInlineTotpFields = {QStringLiteral("totpSecret"), QStringLiteral("totpAlgorithm"),
                                                  QStringLiteral("totpDigits"), QStringLiteral("totpPeriod")};

// A length takes as many units as it needs, each with all its bits but the top one, which says that
// another unit follows: a short text costs one unit, and a text of any size can be held.
template <typename Unit> constexpr int kLengthBits = 8 * sizeof(Unit) - 1;
// The flag bit is 0x80 for a UTF-8 block and 0x8000 for a UTF-16 one; the bits below it carry 7 or
// 15 bits of the length.
template <typename Unit> constexpr quint64 kMoreUnits = quint64(1) << kLengthBits<Unit>;

// Counts the units writeLength will use, one per started group of 7 or 15 bits: a length of 300 in
// bytes shifts to 2 and then to 0, so it takes two units.
template <typename Unit> qsizetype unitsOfLength(qsizetype length)
{
    qsizetype units = 1;
    while (length >>= kLengthBits<Unit>)
        ++units;
    return units;
}

// Writes the low bits first, with the flag set on each unit but the last: 300 in bytes becomes 172
// (44 with the flag) and then 2.
template <typename Unit> Unit* writeLength(Unit* out, qsizetype length)
{
    auto left = quint64(length);
    for (; left >= kMoreUnits<Unit>; left >>= kLengthBits<Unit>)
        *out++ = Unit((left & (kMoreUnits<Unit> - 1)) | kMoreUnits<Unit>);
    *out++ = Unit(left);
    return out;
}

// Reverses writeLength, shifting each unit's low bits into place until a unit comes without the
// flag: 172 then 2 give 44 + 2 × 128 = 300. It reads units written by writeLength and looks for no
// end of the block.
template <typename Unit> const Unit* readLength(const Unit* in, qsizetype& length)
{
    quint64 value = 0;
    for (int shift = 0;; shift += kLengthBits<Unit>) {
        const quint64 unit = *in++;
        value |= (unit & (kMoreUnits<Unit> - 1)) << shift;
        if (!(unit & kMoreUnits<Unit>))
            break;
    }
    length = qsizetype(value);
    return in;
}

// The UTF-8 bytes of a UTF-16 text, four for a surrogate pair; none when a surrogate stands alone,
// which UTF-8 cannot carry. Every text of a vault that is read passes through here, so runs of
// ASCII are looked at eight units in one step where the processor allows.
std::optional<qsizetype> utf8Size(QStringView text)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    qsizetype size = 0;
    while (at != end) {
#ifdef __SSE2__
        // A unit is ASCII when none of the bits in 0xFF80 is set.
        const __m128i aboveAscii = _mm_set1_epi16(short(0xFF80));
        for (; end - at >= 8; at += 8, size += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // Each 16-bit lane that equals zero sets both of its bytes in the mask, so 0xFFFF
            // means all eight units are ASCII. At the first group holding another unit, the code
            // below takes one unit and the vector loop resumes.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, aboveAscii), _mm_setzero_si128())) != 0xFFFF)
                break;
        }
        // The text ended on a whole group of eight units.
        if (at == end)
            break;
#endif
        const char16_t unit = *at++;
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (!QChar::isSurrogate(unit)) {
            size += 3;
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            size += 4;
            ++at;
        } else {
            // A lone surrogate, high or low, makes the text unfit for a UTF-8 block.
            return std::nullopt;
        }
    }
    return size;
}

// The UTF-16 units of a text that is valid UTF-8: one per character, two from four bytes on.
qsizetype utf16Size(const uchar* text, qsizetype size)
{
    qsizetype units = 0;
    for (const uchar* end = text + size; text != end; ++text)
        units += qsizetype((*text & 0xC0) != 0x80) + qsizetype(*text >= 0xF0);
    return units;
}

} // namespace

struct VaultEntry::Block
{
    explicit Block(bool isWide) : wide(isWide) {}

    // Copies of an entry share the block, and the last release destroys it.
    std::atomic<int> references{1};
    // The texts are in UTF-16 rather than UTF-8.
    const bool wide;
    // The members follow, each its code, for kNamed the length and units of its name, then the
    // length and units of its value; kEnd after the last.
};

// Reads and writes the members of a block.
struct VaultEntry::Codec
{
    // The units start right after the header, in the same allocation.
    template <typename Unit> static Unit* unitsOf(Block* block) { return reinterpret_cast<Unit*>(block + 1); }
    template <typename Unit> static const Unit* unitsOf(const Block* block)
    {
        return reinterpret_cast<const Unit*>(block + 1);
    }

    static quint8 codeOf(QStringView name)
    {
        for (size_t i = 0; i < kKnownNames.size(); ++i) {
            if (*kKnownNames[i] == name)
                return quint8(i + 1);
        }
        return kNamed;
    }

    // A view of the block's units with no copy; it holds only while the block lives.
    static QAnyStringView view(const Text& text)
    {
        if (text.wide)
            return QStringView(static_cast<const char16_t*>(text.data), text.size);
        return QUtf8StringView(static_cast<const uchar*>(text.data), text.size);
    }

    static QString string(const Text& text)
    {
        if (text.wide)
            return QStringView(static_cast<const char16_t*>(text.data), text.size).toString();
        // A narrow text is decoded from its UTF-8 bytes by JsonString::textOf.
        return JsonString::textOf(QByteArrayView(static_cast<const char*>(text.data), text.size));
    }

    static QString nameOf(const Stored& member)
    {
        // Known codes map back through kKnownNames; only a kNamed member has a stored name.
        return member.code == kNamed ? string(member.name) : *kKnownNames[member.code - 1];
    }

    // True when the member is the one named `key`, whose code is `code`.
    static bool isNamed(const Stored& member, quint8 code, QStringView key)
    {
        // For a known name the code alone decides, since such members store no name.
        return member.code == code && (code != kNamed || view(member.name) == key);
    }

    // The size of the text in UTF-8 bytes, or none when UTF-8 cannot carry it.
    static std::optional<qsizetype> utf8UnitsIn(const Text& text)
    {
        // A UTF-8 text's size in bytes is already its size in the block.
        if (!text.wide)
            return text.size;
        return utf8Size(QStringView(static_cast<const char16_t*>(text.data), text.size));
    }

    static qsizetype utf16UnitsIn(const Text& text)
    {
        // A narrow text is counted with utf16Size, which expects valid UTF-8.
        return text.wide ? text.size : utf16Size(static_cast<const uchar*>(text.data), text.size);
    }

    static uchar* writeText(uchar* out, const Text& text, qsizetype units)
    {
        if (!text.wide)
            return std::copy_n(static_cast<const uchar*>(text.data), units, out);
        const auto* const utf16 = static_cast<const char16_t*>(text.data);
        // As many bytes as units: ASCII alone.
        if (units == text.size)
            return std::transform(utf16, utf16 + units, out, [](char16_t unit) { return uchar(unit); });
        // Units equal to the text's size happen only for ASCII. Otherwise the encoder writes
        // exactly the `units` bytes utf8Size counted, since the text has no lone surrogate;
        // Stateless keeps no half pair back between calls.
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        char* end = encoder.appendToBuffer(reinterpret_cast<char*>(out), QStringView(utf16, text.size));
        Q_ASSERT(end == reinterpret_cast<char*>(out + units));
        return reinterpret_cast<uchar*>(end);
    }

    static char16_t* writeText(char16_t* out, const Text& text, qsizetype units)
    {
        if (text.wide)
            return std::copy_n(static_cast<const char16_t*>(text.data), units, out);
        // Only an entry that takes a lone surrogate comes here, with the members it had.
        const QString decoded = string(text);
        Q_ASSERT(decoded.size() == units);
        return std::copy_n(decoded.utf16(), units, out);
    }

    // One allocation for the members, in UTF-8 unless a text cannot be carried in it.
    static Block* write(const Stored* members, qsizetype count)
    {
        // The size of each name and value in the block's units, found once: it takes a pass over
        // each text that is not in them already.
        QVarLengthArray<qsizetype, 16> sizes(2 * count);
        // Stays false while every name and value so far fits in UTF-8; the first that does not
        // ends this pass.
        bool wide = false;
        for (qsizetype i = 0; i < count && !wide; ++i) {
            const std::optional<qsizetype> name =
                members[i].code == kNamed ? utf8UnitsIn(members[i].name) : qsizetype(0);
            const std::optional<qsizetype> value = utf8UnitsIn(members[i].value);
            wide = !name || !value;
            sizes[2 * i] = name.value_or(0);
            sizes[2 * i + 1] = value.value_or(0);
        }
        // Every text fits, so the block is in UTF-8 and its sizes are in bytes.
        if (!wide)
            return write<uchar>(members, count, sizes.constData());
        // Some text holds a lone surrogate, so every size is counted again in UTF-16 units over
        // all members: the first pass may have stopped early, and the narrow texts change size.
        for (qsizetype i = 0; i < count; ++i) {
            sizes[2 * i] = members[i].code == kNamed ? utf16UnitsIn(members[i].name) : 0;
            sizes[2 * i + 1] = utf16UnitsIn(members[i].value);
        }
        return write<char16_t>(members, count, sizes.constData());
    }

    template <typename Unit> static Block* write(const Stored* members, qsizetype count, const qsizetype* sizes)
    {
        // One unit for the closing kEnd; each member adds its code, its value's length and units,
        // and for kNamed its name's length and units. A title "ab" in UTF-8 gives 1 + (1 + 1 + 2)
        // = 5 units: code 1, length 2, a, b, then 0.
        qsizetype units = 1;
        for (qsizetype i = 0; i < count; ++i) {
            units += 1 + unitsOfLength<Unit>(sizes[2 * i + 1]) + sizes[2 * i + 1];
            if (members[i].code == kNamed)
                units += unitsOfLength<Unit>(sizes[2 * i]) + sizes[2 * i];
        }

        // Header and units come in one raw allocation with the Block built in place, so release
        // must run its destructor and free it with operator delete.
        auto* block =
            new (::operator new(sizeof(Block) + size_t(units) * sizeof(Unit))) Block(sizeof(Unit) == sizeof(char16_t));
        Unit* out = unitsOf<Unit>(block);
        for (qsizetype i = 0; i < count; ++i) {
            const Stored& member = members[i];
            *out++ = Unit(member.code);
            if (member.code == kNamed) {
                out = writeLength(out, sizes[2 * i]);
                out = writeText(out, member.name, sizes[2 * i]);
            }
            out = writeLength(out, sizes[2 * i + 1]);
            out = writeText(out, member.value, sizes[2 * i + 1]);
        }
        *out = Unit(kEnd);
        return block;
    }

    // Calls `visit` with each member until it answers false; the units after the last one visited.
    template <typename Unit, typename Visit> static const Unit* walk(const Block* block, Visit visit)
    {
        const Unit* at = unitsOf<Unit>(block);
        for (;;) {
            // Each Stored handed to `visit` holds texts that point into the block, valid while the
            // block lives.
            Stored member;
            member.code = quint8(*at++);
            // On kEnd the unit after it is returned, so bytesOf counts the end code.
            if (member.code == kEnd)
                return at;
            if (member.code == kNamed) {
                at = readLength(at, member.name.size);
                member.name = Text{at, member.name.size, block->wide};
                at += member.name.size;
            }
            at = readLength(at, member.value.size);
            member.value = Text{at, member.value.size, block->wide};
            at += member.value.size;
            // A false answer stops after this member; the return then points past its value.
            if (!visit(member))
                return at;
        }
    }

    static qsizetype bytesOf(const Block* block)
    {
        const auto all = [](const Stored&) { return true; };
        // The span from the first unit to past kEnd, in bytes; operator== compares exactly these.
        if (block->wide)
            return (walk<char16_t>(block, all) - unitsOf<char16_t>(block)) * qsizetype(sizeof(char16_t));
        return walk<uchar>(block, all) - unitsOf<uchar>(block);
    }

    static void release(Block* block)
    {
        // With acq_rel, the last owner sees every write made through other copies before it
        // destroys the block. A null block, as an empty entry holds, is ignored.
        if (block && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            block->~Block();
            ::operator delete(block);
        }
    }
};

template <typename Visit> void VaultEntry::visitMembers(Visit visit) const
{
    // An entry with no block has no members; otherwise the walk reads units of the block's width.
    if (!m_block)
        return;
    if (m_block->wide)
        Codec::walk<char16_t>(m_block, visit);
    else
        Codec::walk<uchar>(m_block, visit);
}

// Collects the kept members, which still point into the current block. It rewrites only when
// something was dropped, so an unchanged entry keeps sharing its block.
template <typename Dropped> bool VaultEntry::removeMembers(Dropped dropped)
{
    Builder builder;
    bool removed = false;
    visitMembers([&](const Stored& member) {
        if (dropped(member))
            removed = true;
        else
            builder.m_members.append(member);
        return true;
    });
    if (removed)
        replaceMembers(builder);
    return removed;
}

void VaultEntry::replaceMembers(Builder& builder)
{
    // The new block is written from texts in the old one before the swap. `built` then holds the
    // old block and releases it as it goes out of scope; doing these steps in the other order
    // would read freed units.
    VaultEntry built = builder.take();
    std::swap(m_block, built.m_block);
}

std::optional<VaultEntry::Text> VaultEntry::findText(QStringView key) const
{
    // The code is found once; then the walk stops at the first member that matches.
    const quint8 code = Codec::codeOf(key);
    std::optional<Text> found;
    visitMembers([&](const Stored& member) {
        if (Codec::isNamed(member, code, key))
            found = member.value;
        // Builder::add never stores a name twice, so the first match is the only one.
        return !found;
    });
    return found;
}

VaultEntry::VaultEntry(std::initializer_list<Member> members)
{
    // A name given twice keeps its first position and its last value, as Builder::add does.
    Builder builder;
    for (const Member& member : members)
        builder.add(member.first, member.second);
    replaceMembers(builder);
}

VaultEntry::VaultEntry(const VaultEntry& other) noexcept : m_block(other.m_block), m_uid(other.m_uid)
{
    // Taking a new reference needs no ordering; the acq_rel in release orders the end.
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

// The source is left with no members; m_uid is copied, not cleared.
VaultEntry::VaultEntry(VaultEntry&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)), m_uid(other.m_uid)
{
}

VaultEntry& VaultEntry::operator=(const VaultEntry& other) noexcept
{
    // The copy takes a reference before the move releases the old one, so assigning an entry to
    // itself keeps its block alive.
    VaultEntry copy(other);
    return *this = std::move(copy);
}

VaultEntry& VaultEntry::operator=(VaultEntry&& other) noexcept
{
    // Without this check, a self-move would release the block and then take it back after it was
    // freed.
    if (this != &other) {
        Codec::release(m_block);
        m_block = std::exchange(other.m_block, nullptr);
        m_uid = other.m_uid;
    }
    return *this;
}

VaultEntry::~VaultEntry()
{
    Codec::release(m_block);
}

bool VaultEntry::contains(QStringView key) const
{
    return findText(key).has_value();
}

QString VaultEntry::value(QStringView key) const
{
    // An absent member and an empty one both give the empty text; find tells them apart.
    return find(key).value_or(QString());
}

std::optional<QString> VaultEntry::find(QStringView key) const
{
    const std::optional<Text> text = findText(key);
    if (!text)
        return std::nullopt;
    return Codec::string(*text);
}

QAnyStringView VaultEntry::view(QStringView key) const
{
    const std::optional<Text> text = findText(key);
    // A null view when absent; otherwise a view into the block that holds only while the block
    // lives.
    return text ? Codec::view(*text) : QAnyStringView();
}

QString VaultEntry::valuePrefix(QStringView key, qsizetype length) const
{
    std::optional<Text> text = findText(key);
    if (!text || length <= 0)
        return {};
    // No UTF-16 unit takes more than three bytes of UTF-8, and a byte more than three sequences
    // before the cut reads as it does in the whole text.
    if (!text->wide)
        text->size = std::min(text->size, 3 * length + 12);
    // With length 10, at most 42 bytes of a UTF-8 value are decoded, not the whole value.
    QString prefix = Codec::string(*text);
    // A cut that would leave a high surrogate without its low half drops it: for "abc" followed by
    // a pair and length 4, unit 3 is the high half, so the prefix keeps 3 units.
    if (prefix.size() > length)
        prefix.truncate(prefix.at(length - 1).isHighSurrogate() ? length - 1 : length);
    return prefix;
}

void VaultEntry::setValue(QStringView key, QStringView text)
{
    Builder builder;
    // Every member is carried over as a view into the current block; then add replaces the one
    // named `key` in place or appends it last.
    visitMembers([&](const Stored& member) {
        builder.m_members.append(member);
        return true;
    });
    builder.add(key, text);
    replaceMembers(builder);
}

bool VaultEntry::remove(QStringView key)
{
    const quint8 code = Codec::codeOf(key);
    // True only when a member of that name was there.
    return removeMembers([&](const Stored& member) { return Codec::isNamed(member, code, key); });
}

void VaultEntry::removeInlineTotpFields()
{
    removeMembers([](const Stored& member) {
        return member.code == kNamed &&
               std::any_of(kInlineTotpFields.cbegin(), kInlineTotpFields.cend(),
                           [&](const QString& field) { return Codec::view(member.name) == field; });
    });
}

QList<VaultEntry::Member> VaultEntry::members() const
{
    QList<Member> members;
    // Copies out every name and value, so the list outlives the entry.
    visitMembers([&](const Stored& member) {
        members.append(Member(Codec::nameOf(member), Codec::string(member.value)));
        return true;
    });
    return members;
}

QVarLengthArray<VaultEntry::MemberView, 8> VaultEntry::memberViews() const
{
    QVarLengthArray<MemberView, 8> views;
    visitMembers([&](const Stored& member) {
        // A known name views the kKnownNames string. The other views point into the block and hold
        // only while this entry, or a copy sharing its block, keeps it.
        const QAnyStringView name =
            member.code == kNamed ? Codec::view(member.name) : QAnyStringView(*kKnownNames[member.code - 1]);
        views.append(MemberView{name, Codec::view(member.value)});
        return true;
    });
    return views;
}

std::pair<QAnyStringView, QAnyStringView> VaultEntry::titleAndDescriptionViews() const
{
    // The codes are found once per process. The walk ends once both members are found, and each
    // keeps its first match.
    static const quint8 titleCode = Codec::codeOf(kTitle);
    static const quint8 descriptionCode = Codec::codeOf(kDescription);
    std::optional<Text> title;
    std::optional<Text> description;
    visitMembers([&](const Stored& member) {
        if (member.code == titleCode && !title)
            title = member.value;
        else if (member.code == descriptionCode && !description)
            description = member.value;
        return !title || !description;
    });
    return {title ? Codec::view(*title) : QAnyStringView(), description ? Codec::view(*description) : QAnyStringView()};
}

std::optional<VaultEntry> VaultEntry::fromJson(const nlohmann::ordered_json& object)
{
    if (!object.is_object())
        return std::nullopt;
    Builder builder;
    // Any value that is not a string refuses the whole object; keys and values are decoded and
    // kept in the builder until take copies them.
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string())
            return std::nullopt;
        builder.add(builder.keep(JsonString::textOf(key)),
                    builder.keep(JsonString::textOf(value.get_ref<const std::string&>())));
    }
    return builder.take();
}

bool operator==(const VaultEntry& left, const VaultEntry& right)
{
    using Codec = VaultEntry::Codec;
    // One shared block, or two empty entries with none, are equal; m_uid is not compared.
    if (left.m_block == right.m_block)
        return true;
    // An entry's form follows from its members alone: equal members are equal bytes.
    if (!left.m_block || !right.m_block || left.m_block->wide != right.m_block->wide)
        return false;
    // The blocks have the same width, so their bytes from the first unit through kEnd decide.
    const qsizetype bytes = Codec::bytesOf(left.m_block);
    return bytes == Codec::bytesOf(right.m_block) &&
           std::memcmp(Codec::unitsOf<uchar>(left.m_block), Codec::unitsOf<uchar>(right.m_block), size_t(bytes)) == 0;
}

void VaultEntry::Builder::add(QStringView name, QStringView value)
{
    // Points at the caller's units, which must live until take().
    add(name, Text{value.utf16(), value.size(), true});
}

void VaultEntry::Builder::addUtf8(QStringView name, std::string value)
{
    // The builder keeps the string until take(); its bytes go into the block as UTF-8 as they are,
    // so they must be valid UTF-8.
    const std::string& kept = m_keptUtf8.emplace_back(std::move(value));
    add(name, Text{kept.data(), qsizetype(kept.size()), false});
}

void VaultEntry::Builder::add(QStringView name, Text value)
{
    const quint8 code = Codec::codeOf(name);
    // A name already present keeps its place and takes the new value, so a name is never stored
    // twice.
    for (Stored& member : m_members) {
        if (Codec::isNamed(member, code, name)) {
            member.value = value;
            return;
        }
    }
    Stored member;
    member.code = code;
    // Only a name outside kKnownNames keeps its text, as a view of the caller's units.
    if (code == kNamed)
        member.name = Text{name.utf16(), name.size(), true};
    member.value = value;
    m_members.append(member);
}

QStringView VaultEntry::Builder::keep(QString text)
{
    // The view returned lasts until take() clears the kept texts.
    m_kept.append(std::move(text));
    return m_kept.constLast();
}

VaultEntry VaultEntry::Builder::take()
{
    VaultEntry entry;
    // An entry with no members keeps a null block, the same as a default entry.
    if (!m_members.isEmpty())
        entry.m_block = Codec::write(m_members.constData(), m_members.size());
    // Cleared only after the block is written from views into the kept texts; the builder can then
    // be used again.
    m_members.clear();
    m_kept.clear();
    m_keptUtf8.clear();
    return entry;
}
