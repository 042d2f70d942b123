#pragma once

#include <QObject>

// What the user has typed into an editor of the vault and not committed yet. A change that
// brings the vault from elsewhere (an import, a sync) asks for it first, so that the typed text
// is stored and takes part in that change like any other edit instead of being dropped with the
// entry it was typed into.
class OpenEdits : public QObject
{
    Q_OBJECT

public:
    static OpenEdits& instance();

    // Every open editor commits what it holds before this returns.
    void commitAll() { emit commitRequested(); }
    // The lock takes the page tree: every editor whose text waits for the user's own Save (a sheet)
    // keeps that text for the unlock, a secret sealed under the vault key, before this returns and
    // the key goes.
    void keepAllThroughLock() { emit keepThroughLockRequested(); }

signals:
    void commitRequested();
    void keepThroughLockRequested();

private:
    OpenEdits() = default;
};
