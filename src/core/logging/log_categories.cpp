/*
 * Defines each declared category under its dotted name; QtInfoMsg as the default threshold keeps
 * info, warning and critical messages enabled from start-up, while debug stays below it.
 */
#include "core/logging/log_categories.h"

Q_LOGGING_CATEGORY(lcConfig, "quillbox.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLock, "quillbox.lock", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "quillbox.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "quillbox.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "quillbox.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrash, "quillbox.crash", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDesktop, "quillbox.desktop", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "quillbox.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSecurity, "quillbox.security", QtInfoMsg)
