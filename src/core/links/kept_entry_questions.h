#pragma once

#include "core/links/entry_question.h"

#include <QList>

// The entry questions still waiting for the user's word when the app ended, kept in the store with
// their passwords sealed, for a later vault tab to ask. Each stays there until it is answered, so a
// look that cannot find its entry (a vault that cannot be read) loses none.
namespace KeptEntryQuestions {

// Adds `questions` after those an earlier run kept, written only over the text they were read
// from. Throws PlatformError when the store fails, and std::runtime_error when another writer
// changed the text meanwhile; nothing is written then.
void keep(const QList<EntryQuestion>& questions);
// Those kept, each with the text it is kept as and without a uid (the entries are named afresh in
// every run, so each finds its entry by category and title). Throws PlatformError when the store
// fails.
QList<EntryQuestion> kept();
// Removes a question kept() gave, once it is answered. Throws PlatformError when the store fails.
void forget(const EntryQuestion& question);

} // namespace KeptEntryQuestions
