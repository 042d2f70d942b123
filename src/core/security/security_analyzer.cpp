/*
 * Drives one SecurityAnalysis pass at a time in slices queued on the event loop. start builds the
 * pass from the stored document and queues the first slice, and each slice queues the next until
 * the pass reports done. A generation counter, shared by start and the queued slices, lets a newer
 * start silence every slice of an older one.
 */
#include "core/security/security_analyzer.h"

#include "core/crypto/encryption_service.h"
#include "core/logging/log_categories.h"
#include "core/vault/vault_repository.h"

#include <QTimer>

SecurityAnalyzer::SecurityAnalyzer(VaultRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

SecurityAnalyzer::~SecurityAnalyzer() = default;

void SecurityAnalyzer::start(const QDateTime& now)
{
    // Raising the generation before anything else makes any slice still queued for the older pass
    // return without emitting, and the reset drops that pass.
    const quint64 generation = ++m_generation;
    m_pass.reset();
    try {
        const VaultDocument& document = m_repository.document();
        // Only a readable document gets a pass; otherwise m_pass stays empty and the first slice
        // emits finished() alone.
        if (document.state() == VaultDocument::State::Readable)
            m_pass = std::make_unique<SecurityAnalysis>(document.categories(), now, EncryptionService::vaultKeyCopy());
    } catch (const std::exception& error) {
        // A failure while reading the document also leaves no pass, so finished() still follows.
        qCDebug(lcSecurity) << "SecurityAnalyzer::start:" << error.what();
    }
    QTimer::singleShot(0, this, [this, generation] { runSlice(generation); });
}

void SecurityAnalyzer::runSlice(quint64 generation)
{
    if (generation != m_generation)
        return;
    if (!m_pass) {
        emit finished();
        return;
    }
    if (!m_pass->advanceFor(kSliceBudget)) {
        QTimer::singleShot(0, this, [this, generation] { runSlice(generation); });
        return;
    }
    // The report is taken before the reset because it is built from the pass's own state.
    const SecurityReport report = m_pass->report();
    m_pass.reset();
    emit published(report);
    emit finished();
}
