/*
 * Gives each store made in this process its own identity, starting at 1.
 */
#include "platform/key_value_store.h"

#include <atomic>

namespace {

std::atomic<quint64> g_lastIdentity{0};

} // namespace

KeyValueStore::KeyValueStore() : m_identity(++g_lastIdentity) {}
