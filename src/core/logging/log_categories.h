#pragma once

#include <QLoggingCategory>

// The app's diagnostic categories. Their debug lines are off unless switched on, in every build,
// so a user's terminal stays quiet; a developer or a bug report turns them on with
// QT_LOGGING_RULES, for example "quillbox.*.debug=true" or "quillbox.lock.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConfig)   // quillbox.config: the configuration read at start-up
Q_DECLARE_LOGGING_CATEGORY(lcLock)     // quillbox.lock: lock decisions and absorbed lock failures
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // quillbox.settings: settings that could not be read
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)   // quillbox.update: the update check and the download page
Q_DECLARE_LOGGING_CATEGORY(lcAccount)  // quillbox.account: the user server, login, logout and the profile
Q_DECLARE_LOGGING_CATEGORY(lcCrash)    // quillbox.crash: the crash reports' switch, start and delivery
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)  // quillbox.desktop: launch at login and the tray menu
Q_DECLARE_LOGGING_CATEGORY(lcSync)     // quillbox.sync: the local address and the vault counts of sync
Q_DECLARE_LOGGING_CATEGORY(lcSecurity) // quillbox.security: the security analysis
