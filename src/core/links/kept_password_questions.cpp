/*
 * Persists pending password-change questions as one JSON array under
 * "vault_pending_password_changes". keep reads the array with its revision and appends the new
 * questions. It then replaces the text only if the revision still matches. take reads the array,
 * removes the key and turns each object element into a PasswordQuestion. A stored text that cannot
 * be read counts as an empty array, with a warning.
 */
#include "core/links/kept_password_questions.h"

#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

Q_LOGGING_CATEGORY(lcKeptQuestions, "quillbox.vault.entries")

namespace {

const QString kKeptQuestionsKey = QStringLiteral("vault_pending_password_changes");

nlohmann::ordered_json keptQuestionJson(const PasswordQuestion& question)
{
    // The password member is always written here, since sealed is a plain string. newTitle and
    // newDescription appear only when set.
    nlohmann::ordered_json kept{{"category", question.category.toStdString()},
                                {"title", question.title.toStdString()},
                                {"password", question.sealed.toStdString()},
                                {"updatedTime", question.now.toStdString()},
                                {"editingFinished", question.change.editingFinished}};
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

// Missing text members become empty strings, a missing editingFinished becomes true, and uid stays
// 0.
PasswordQuestion keptQuestion(const nlohmann::ordered_json& kept)
{
    return {.uid = 0,
            .category = keptText(kept, "category").value_or(QString()),
            .title = keptText(kept, "title").value_or(QString()),
            .change = {.title = keptText(kept, "newTitle"),
                       .description = keptText(kept, "newDescription"),
                       .editingFinished = kept.value("editingFinished", true)},
            .sealed = keptText(kept, "password").value_or(QString()),
            .now = keptText(kept, "updatedTime").value_or(QString())};
}

// What an earlier run kept; none when the store holds nothing readable.
nlohmann::ordered_json keptQuestionsIn(const std::optional<KeyValueStore::Value>& stored)
{
    const QString* text = stored ? std::get_if<QString>(&*stored) : nullptr;
    if (!text)
        return nlohmann::ordered_json::array();
    // With exceptions off, malformed text parses to a discarded value, which fails is_array.
    nlohmann::ordered_json kept = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (kept.is_array())
        return kept;
    qCWarning(lcKeptQuestions).noquote() << QStringLiteral(
        "The password changes kept from the last run are unreadable; they cannot be asked");
    return nlohmann::ordered_json::array();
}

} // namespace

void KeptPasswordQuestions::keep(const QList<PasswordQuestion>& questions)
{
    KeyValueStore& store = Platform::keyValueStore();
    const KeyValueStore::Revised stored = store.revised(kKeptQuestionsKey);
    nlohmann::ordered_json kept = keptQuestionsIn(stored.value);
    for (const PasswordQuestion& question : questions)
        kept.push_back(keptQuestionJson(question));
    const std::string text = kept.dump();
    // The revision taken before reading makes the write fail if another writer changed the key in
    // between. With an empty list the array is rewritten as it was read, or as "[]" when nothing
    // was stored.
    if (!store.replaceText(kKeptQuestionsKey, QByteArrayView(text.data(), qsizetype(text.size())), stored.revision))
        throw std::runtime_error("the store changed while they were read");
}

QList<PasswordQuestion> KeptPasswordQuestions::take()
{
    KeyValueStore& store = Platform::keyValueStore();
    // The key is removed right after reading, and before the elements are converted, even when its
    // text could not be read. Each kept question is therefore handed out only once.
    const nlohmann::ordered_json kept = keptQuestionsIn(store.value(kKeptQuestionsKey));
    store.remove(kKeptQuestionsKey);
    QList<PasswordQuestion> questions;
    for (const nlohmann::ordered_json& question : kept) {
        // Elements that are not objects are skipped.
        if (question.is_object())
            questions.append(keptQuestion(question));
    }
    return questions;
}
