#pragma once

#include "core/links/password_question.h"

#include <QList>

// The password changes still waiting for the user's yes when the app ended, kept in the store with
// their passwords sealed, for the next run's vault tab to ask about.
namespace KeptPasswordQuestions {

// Adds `questions` after those an earlier run kept and no vault tab has asked about yet, written
// only over the text they were read from. Throws PlatformError when the store fails, and
// std::runtime_error when another writer changed the text meanwhile; nothing is written then.
void keep(const QList<PasswordQuestion>& questions);
// Those kept, without a uid (the entries are named afresh in every run, so each finds its entry
// by category and title), which leave the store. Throws PlatformError when the store fails.
QList<PasswordQuestion> take();

} // namespace KeptPasswordQuestions
