#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

// What the user has typed into an editor of the vault and not committed yet. A change that
// brings the vault from elsewhere (an import, a sync) asks for it first, so that the typed text
// is stored and takes part in that change like any other edit instead of being dropped with the
// entry it was typed into.
//
// A commit may end in a question (a password typed over a stored one waits for the user's yes),
// which a page that is not on screen holds until it is shown again. The app's end asks them all
// first and waits for their answers.
class OpenEdits : public QObject
{
    Q_OBJECT

public:
    static OpenEdits& instance();

    // Every open editor commits what it holds before this returns.
    void commitAll() { emit commitRequested(); }
    // The lock or the app's end takes the page tree: every editor whose text waits for the user's own
    // Save (a sheet) keeps that text for the unlock, a secret sealed under the vault key, before this
    // returns and the key goes.
    void keepAllThroughLock() { emit keepThroughLockRequested(); }
    // The page tree is about to be deleted (by the lock, or by the update gate, which puts its one
    // dialog in its place): every open editor commits what it holds, and one whose text waits for
    // the user's own Save keeps it, before this returns. A password typed over a stored one then
    // waits for its question with the page, which sets it aside, sealed, as the page goes.
    void commitOrKeepAll()
    {
        commitAll();
        keepAllThroughLock();
    }

    // Every page asks now what it held back, and `then` runs once no question waits for its
    // answer: before this returns when none does, else on the event loop after the last answer,
    // unless `context` is gone by then.
    void askAllThen(QObject* context, std::function<void()> then);
    bool hasOpenQuestions() const { return m_openQuestions > 0; }

    // A question counts from when it is made until its answer has been acted on or it is set aside
    // because the page that would ask is gone.
    void questionOpened() { ++m_openQuestions; }
    void questionClosed();

signals:
    void commitRequested();
    void keepThroughLockRequested();
    void askRequested();

private:
    OpenEdits() = default;

    int m_openQuestions = 0;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_afterAnswers;
};
