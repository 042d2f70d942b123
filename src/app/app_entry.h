#pragma once

#include <exception>

class QMainWindow;
class QString;

namespace QuillboxApp {

// Reports what ends the process from here on: an exception nobody caught and fatal Qt messages,
// written to `dataDirectory` for the next start-up to send, and installs the transport that sends
// them. Call it once the platform facilities are registered and before start().
void installCrashHandlers(const QString& dataDirectory);

// Installs Google sign-in, whose token request goes out through the app's own HTTP client like
// every other request. Call it once the platform facilities are registered and before start().
void installGoogleSignIn();

// However the app ends (a termination signal at logout asks nothing), what the user typed is stored
// while the vault key is still there, and the vault's edits stored in the background land, before
// the work that may build on them. What waits for the user's word is kept, sealed, for the next
// unlock: a password typed over a stored one, and a change the store refused. start() has it run
// as the event loop ends.
void keepWhatWasTyped();

// Runs the app's start-up inside the host's main window. Answers whether the event loop should
// run: it does while the app runs, and after a failed start-up while the message about it waits
// for the user, ending with a failure status once it is closed. Without a display to show that
// message on, a failed start-up answers false at once.
bool start(QMainWindow& window);

// Shows a failure of the host's own set-up before the start-up (the key-value store that cannot
// be opened) the way start() shows a failed step, and answers the same way.
bool showStartupFailure(const QString& step, const std::exception& error);

} // namespace QuillboxApp
