/*
 * Keeps the open documents in a DocumentSnapshot, keyed by file path or by the uri when it names
 * no file, and applies the editor's open, change and close notifications to them. Every open, and
 * every change or close that takes effect, increments the snapshot's generation. Each content
 * change follows LSP: one with a range replaces that range through replaceRange, one without
 * replaces the whole text.
 */
#include "lsp/document_store.h"

#include "lsp/text_positions.h"

namespace vortel::lsp {

namespace {

Position positionFrom(const Json& position) {
    const auto number = [&](const char* name) -> std::uint32_t {
        const auto found = position.find(name);
        if (found == position.end() || !found->is_number_integer()) throw RequestError(INVALID_PARAMS, "bad position");
        const std::int64_t value = found->get<std::int64_t>();
        // Clamped rather than wrapped: -3 becomes 0 and 5000000000 becomes UINT32_MAX.
        return value < 0 ? 0 : value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
    };
    if (!position.is_object()) throw RequestError(INVALID_PARAMS, "bad position");
    return {number("line"), number("character")};
}

// One content change; a change without a range replaces the whole text.
void applyChange(std::string& text, const Json& change) {
    if (!change.is_object() || !change.contains("text") || !change["text"].is_string())
        throw RequestError(INVALID_PARAMS, "a content change without text");
    const std::string& replacement = change["text"].get_ref<const std::string&>();
    const auto range = change.find("range");
    // A null range counts as no range: the whole text is replaced.
    if (range == change.end() || range->is_null()) {
        text = replacement;
        return;
    }
    if (!range->is_object() || !range->contains("start") || !range->contains("end"))
        throw RequestError(INVALID_PARAMS, "bad range");
    replaceRange(text, positionFrom((*range)["start"]), positionFrom((*range)["end"]), replacement);
}

}  // namespace

std::string DocumentStore::keyOf(const std::string& uri) {
    return pathFromUri(uri).value_or(uri);
}

void DocumentStore::open(const std::string& uri, std::string text, std::int64_t version) {
    OpenDocument& document = snapshot_.documents[keyOf(uri)];
    document.uri = uri;
    // A uri that names no file gets an empty path.
    document.path = pathFromUri(uri).value_or("");
    document.text = std::move(text);
    document.version = version;
    ++snapshot_.generation;
}

bool DocumentStore::change(const std::string& uri, const Json& contentChanges, std::int64_t version) {
    const auto found = snapshot_.documents.find(keyOf(uri));
    if (found == snapshot_.documents.end()) return false;
    // Tested after the lookup: changes sent to a document that is not open return false even when
    // they are malformed.
    if (!contentChanges.is_array()) throw RequestError(INVALID_PARAMS, "contentChanges is not a list");
    // All of them or none: a bad change in the middle leaves the text as it was.
    std::string text = found->second.text;
    for (const Json& change : contentChanges) applyChange(text, change);
    found->second.text = std::move(text);
    found->second.version = version;
    ++snapshot_.generation;
    return true;
}

bool DocumentStore::close(const std::string& uri) {
    // Closing a document that is not open leaves the generation alone.
    if (snapshot_.documents.erase(keyOf(uri)) == 0) return false;
    ++snapshot_.generation;
    return true;
}

bool DocumentStore::isOpen(const std::string& uri) const {
    return snapshot_.documents.count(keyOf(uri)) != 0;
}

std::optional<std::int64_t> DocumentStore::versionOf(const std::string& uri) const {
    const auto found = snapshot_.documents.find(keyOf(uri));
    if (found == snapshot_.documents.end()) return std::nullopt;
    return found->second.version;
}

}  // namespace vortel::lsp
