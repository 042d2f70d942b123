#include "core/logging/log_categories.h"

Q_LOGGING_CATEGORY(lcConfig, "quillbox.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLock, "quillbox.lock", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "quillbox.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "quillbox.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "quillbox.account", QtInfoMsg)
