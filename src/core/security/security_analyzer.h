#pragma once

#include "core/security/security_analysis.h"

#include <QObject>
#include <chrono>
#include <memory>

class VaultRepository;

// Runs passes of the security analysis over the vault as stored, in slices on the event loop so the
// window stays responsive with a large vault. Passes never mix: a new pass drops the one running,
// which then publishes nothing, and each pass publishes its whole report once, at its end.
class SecurityAnalyzer : public QObject
{
    Q_OBJECT

public:
    // Time one slice may hold the event loop: a key typed meanwhile (the vault's search has the
    // focus after the unlock, while the tab frame makes this tab) waits for the slice, and its own
    // frame must still fit inside one.
    static constexpr std::chrono::milliseconds kSliceBudget{3};

    explicit SecurityAnalyzer(VaultRepository& repository, QObject* parent = nullptr);
    ~SecurityAnalyzer() override;

    // Starts a pass over the document as stored now, ages measured from `now`. The first slice
    // runs on the next turn of the event loop.
    void start(const QDateTime& now);

signals:
    // A pass ran to its end over a readable vault.
    void published(const SecurityReport& report);
    // A pass that no newer one overtook has ended: after published(), or without a report when
    // nothing is stored or the stored document cannot be read.
    void finished();

private:
    void runSlice(quint64 generation);

    VaultRepository& m_repository;
    std::unique_ptr<SecurityAnalysis> m_pass;
    quint64 m_generation = 0;
};
