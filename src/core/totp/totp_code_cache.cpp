/*
 * Keeps one slot per account id, holding the item, its last code and the period that code belongs
 * to, together with the intersection of all those periods. setItems() and advanceTo() pick the
 * items that need a new code, compute() fills their slots through TotpCodePass, and findBounds()
 * then recomputes the intersection. This lets advanceTo() return at once while every code is still
 * current.
 */
#include "core/totp/totp_code_cache.h"

#include "core/totp/totp_service.h"

namespace {

// Only the fields that change the code are compared, so a slot is kept when these match even if
// other fields differ.
bool sameCodes(const TotpItem& a, const TotpItem& b)
{
    return a.encryptedSecret == b.encryptedSecret && a.algorithm == b.algorithm && a.digits == b.digits &&
           a.period == b.period;
}

} // namespace

void TotpCodeCache::setItems(const QList<TotpItem>& items, qint64 now)
{
    QHash<QString, Slot> kept;
    kept.reserve(items.size());
    QList<TotpItem> changed;
    for (const TotpItem& item : items) {
        const auto slot = m_slots.constFind(item.id);
        if (slot != m_slots.cend() && sameCodes(slot->item, item))
            kept.insert(item.id, *slot);
        else
            changed.append(item);
    }
    // Replacing the map drops accounts that are no longer listed, before compute() adds the
    // changed and new ones.
    m_slots = std::move(kept);
    compute(changed, now);
    findBounds();
}

bool TotpCodeCache::advanceTo(qint64 now)
{
    // Inside the intersection no slot can be due. With no slots the bounds span every time except
    // the maximum, so this returns false for any earlier time.
    if (now >= m_latestFrom && now < m_earliestUntil)
        return false;
    QList<TotpItem> due;
    for (const Slot& slot : std::as_const(m_slots)) {
        if (now < slot.from || now >= slot.until)
            due.append(slot.item);
    }
    compute(due, now);
    findBounds();
    return !due.isEmpty();
}

std::optional<TotpLiveCode> TotpCodeCache::liveCode(const QString& id, qint64 now) const
{
    const auto slot = m_slots.constFind(id);
    if (slot == m_slots.cend())
        return std::nullopt;
    if (slot->code == TotpCodePass::kUnavailableCode)
        return TotpLiveCode{slot->code, 0};
    return TotpLiveCode{slot->code, TotpService::remainingSecondsAt(slot->item.period, now)};
}

void TotpCodeCache::compute(const QList<TotpItem>& items, qint64 now)
{
    if (items.isEmpty())
        return;
    const QHash<QString, TotpLiveCode> codes = TotpCodePass::compute(items, now);
    for (const TotpItem& item : items) {
        // Example: if a 30-second period has 25 seconds left at 95, until is 120, and with the
        // whole period left at 120, from is 90.
        const qint64 until = now + TotpService::remainingSecondsAt(item.period, now);
        // At the first second of a period the whole period is left.
        const qint64 from = until - TotpService::remainingSecondsAt(item.period, until);
        // An id missing from the pass's answer gets an empty code.
        m_slots.insert(item.id, {item, codes.value(item.id).code, from, until});
    }
}

void TotpCodeCache::findBounds()
{
    m_latestFrom = std::numeric_limits<qint64>::min();
    m_earliestUntil = std::numeric_limits<qint64>::max();
    for (const Slot& slot : std::as_const(m_slots)) {
        m_latestFrom = std::max(m_latestFrom, slot.from);
        m_earliestUntil = std::min(m_earliestUntil, slot.until);
    }
}
