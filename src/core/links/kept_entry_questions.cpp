/*
 * Persists unanswered entry questions as JSON arrays in the platform key-value store, one array
 * per Asking kind under its own key. keep appends new questions to each kind's array and writes
 * every changed array in one revision-checked batch. kept reads both arrays back, and each
 * question remembers its exact JSON text in keptAs. forget later finds that text and removes it. A
 * stored text that cannot be read counts as an empty array, with a warning.
 */
#include "core/links/kept_entry_questions.h"

#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcKeptQuestions, "quillbox.vault.entries")

namespace {

using Asking = EntryQuestion::Asking;

// Each kind under a key of its own: a version that knows only the password changes never takes a
// change to save again, which may carry no password, for one.
QString keyOf(Asking asking)
{
    // PasswordChange uses "vault_pending_password_changes", the same key that
    // KeptPasswordQuestions reads and writes.
    switch (asking) {
    case Asking::PasswordChange:
        break;
    case Asking::SaveAgain:
        return QStringLiteral("vault_unsaved_entry_changes");
    }
    return QStringLiteral("vault_pending_password_changes");
}

constexpr Asking kKinds[] = {Asking::PasswordChange, Asking::SaveAgain};

nlohmann::ordered_json keptQuestionJson(const EntryQuestion& question)
{
    // Optional members are written only when present, so keptQuestion reads an absent one back as
    // an empty optional rather than an empty string.
    nlohmann::ordered_json kept{{"category", question.category.toStdString()}, {"title", question.title.toStdString()}};
    if (question.sealed)
        kept["password"] = question.sealed->toStdString();
    kept["updatedTime"] = question.now.toStdString();
    kept["editingFinished"] = question.change.editingFinished;
    if (question.change.title)
        kept["newTitle"] = question.change.title->toStdString();
    if (question.change.description)
        kept["newDescription"] = question.change.description->toStdString();
    return kept;
}

std::optional<QString> keptText(const nlohmann::ordered_json& kept, const char* key)
{
    const auto found = kept.find(key);
    if (found == kept.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

EntryQuestion keptQuestion(Asking asking, const nlohmann::ordered_json& kept)
{
    // editingFinished defaults to true when the member is missing. keptAs is the compact dump of
    // this object, which is the form forget compares with each stored element.
    return {.asking = asking,
            .uid = 0,
            .category = keptText(kept, "category").value_or(QString()),
            .title = keptText(kept, "title").value_or(QString()),
            .change = {.title = keptText(kept, "newTitle"),
                       .description = keptText(kept, "newDescription"),
                       .editingFinished = kept.value("editingFinished", true)},
            .sealed = keptText(kept, "password"),
            .now = keptText(kept, "updatedTime").value_or(QString()),
            .keptAs = QString::fromStdString(kept.dump())};
}

// What an earlier run kept; none when the store holds nothing readable.
nlohmann::ordered_json keptQuestionsIn(const std::optional<KeyValueStore::Value>& stored)
{
    const QString* text = stored ? std::get_if<QString>(&*stored) : nullptr;
    if (!text)
        return nlohmann::ordered_json::array();
    // With exceptions off, malformed text parses to a discarded value. That value is not an array,
    // so it ends in the warning below.
    nlohmann::ordered_json kept = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (kept.is_array())
        return kept;
    qCWarning(lcKeptQuestions).noquote() << QStringLiteral(
        "The changes kept from the last run are unreadable; they cannot be asked");
    return nlohmann::ordered_json::array();
}

} // namespace

void KeptEntryQuestions::keep(const QList<EntryQuestion>& questions)
{
    KeyValueStore& store = Platform::keyValueStore();
    // Every kind in one transaction: all of them are kept, or none.
    std::vector<std::string> texts;
    // The writes hold views of the texts, which may not move.
    texts.reserve(std::size(kKinds));
    QList<KeyValueStore::TextWrite> writes;
    for (const Asking asking : kKinds) {
        const QString key = keyOf(asking);
        const KeyValueStore::Revised stored = store.revised(key);
        nlohmann::ordered_json kept = keptQuestionsIn(stored.value);
        // Keeps the count so that a kind which gains no question is skipped and its stored text is
        // left untouched.
        const qsizetype before = qsizetype(kept.size());
        for (const EntryQuestion& question : questions) {
            if (question.asking == asking)
                kept.push_back(keptQuestionJson(question));
        }
        if (qsizetype(kept.size()) == before)
            continue;
        texts.push_back(kept.dump());
        // Each write carries the revision read above, so the store can refuse the batch when the
        // text changed since.
        writes.append({key, QByteArrayView(texts.back().data(), qsizetype(texts.back().size())), stored.revision});
    }
    if (!writes.isEmpty() && !store.replaceTexts(writes))
        throw std::runtime_error("the store changed while they were read");
}

QList<EntryQuestion> KeptEntryQuestions::kept()
{
    KeyValueStore& store = Platform::keyValueStore();
    QList<EntryQuestion> questions;
    for (const Asking asking : kKinds) {
        // Password changes come before save-again questions, in kKinds order. Elements that are
        // not objects are dropped.
        for (const nlohmann::ordered_json& question : keptQuestionsIn(store.value(keyOf(asking)))) {
            if (question.is_object())
                questions.append(keptQuestion(asking, question));
        }
    }
    return questions;
}

void KeptEntryQuestions::forget(const EntryQuestion& question)
{
    // A question that did not come from the store has nothing to remove.
    if (question.keptAs.isEmpty())
        return;
    KeyValueStore& store = Platform::keyValueStore();
    const QString key = keyOf(question.asking);
    const KeyValueStore::Revised stored = store.revised(key);
    nlohmann::ordered_json kept = keptQuestionsIn(stored.value);
    const std::string keptAs = question.keptAs.toStdString();
    // When no element matches, for instance because it was already removed, the store is left as
    // it is.
    for (auto found = kept.begin(); found != kept.end(); ++found) {
        // Matches by exact serialized text, so of two identical stored questions only the first is
        // removed.
        if (found->dump() != keptAs)
            continue;
        kept.erase(found);
        // Removing the last question removes the key rather than storing an empty array.
        if (kept.empty()) {
            store.remove(key);
            return;
        }
        const std::string text = kept.dump();
        if (!store.replaceText(key, QByteArrayView(text.data(), qsizetype(text.size())), stored.revision))
            throw std::runtime_error("the store changed while they were read");
        return;
    }
}
