/*
 * Runs the features' check of a document snapshot and sends each document's findings to the
 * editor. BackgroundDiagnostics keeps one pending snapshot and its due time under a mutex; its
 * thread waits until the snapshot is due, takes it, runs the check with the lock released and
 * publishes only if the check's cancel flag stayed clear. schedule replaces the pending snapshot,
 * moves the due time back and sets the running check's flag; stop drops the pending snapshot, sets
 * the flag and joins the thread. ImmediateDiagnostics checks on the caller's thread with a flag
 * that is never set.
 */
#include "lsp/diagnostics.h"

#include <exception>
#include <string>

namespace vortel::lsp {

namespace {

std::optional<PublishedDiagnostics> diagnoseGuarded(FeatureGate& features, Log& log,
                                                    const DocumentSnapshot& snapshot,
                                                    const CancelFlag& cancel) {
    try {
        // An exception from the check is logged and the result dropped, so it never leaves the
        // diagnostics thread's loop.
        return features.with([&](LanguageFeatures& f) { return f.diagnose(snapshot, cancel); });
    } catch (const std::exception& error) {
        std::string line = "the check of the documents failed: ";
        log.write(line.append(error.what()));
        return std::nullopt;
    }
}

}  // namespace

void publishDiagnostics(MessageSink& sink, const DocumentSnapshot& snapshot,
                        PublishedDiagnostics diagnostics) {
    // Moved into place, not listed: an initializer list copies, and a big
    // program's list holds thousands of findings.
    for (auto& [uri, list] : diagnostics) {
        Json params = Json::object();
        params["uri"] = uri;
        // A list that is not an array is published as empty, which clears that uri's findings in
        // the editor.
        params["diagnostics"] = list.is_array() ? std::move(list) : Json::array();
        // The snapshot keys documents by path, falling back to the uri itself, the same way
        // DocumentStore::keyOf does.
        const auto document = snapshot.documents.find(pathFromUri(uri).value_or(uri));
        if (document != snapshot.documents.end()) params["version"] = document->second.version;
        Json message = Json::object();
        message["jsonrpc"] = "2.0";
        message["method"] = "textDocument/publishDiagnostics";
        message["params"] = std::move(params);
        sink.send(message);
    }
}

BackgroundDiagnostics::BackgroundDiagnostics(FeatureGate& features, MessageSink& sink, Log& log,
                                             std::chrono::milliseconds debounce)
    : features_(features), sink_(sink), log_(log), debounce_(debounce) {
    // Started in the body, after every member is initialised, since run reads them at once.
    thread_ = std::thread([this] { run(); });
}

BackgroundDiagnostics::~BackgroundDiagnostics() {
    stop();
}

void BackgroundDiagnostics::schedule(DocumentSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_ = std::move(snapshot);
    // Each edit restarts the wait: with a 300 ms debounce, edits at 0 ms and 200 ms let the check
    // start at 500 ms.
    due_ = std::chrono::steady_clock::now() + debounce_;
    // A newer edit cancels the check in progress; its results will not be published.
    if (running_) *running_ = true;
    wake_.notify_one();
}

void BackgroundDiagnostics::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.reset();
        if (running_) *running_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
}

void BackgroundDiagnostics::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // No snapshot waiting: sleep until schedule or stop notifies.
        if (!pending_) {
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < due_) {
            // The wait can end early, and schedule may have moved due_ meanwhile, so the loop
            // tests the time again.
            wake_.wait_until(lock, due_);
            continue;
        }
        const DocumentSnapshot snapshot = std::move(*pending_);
        pending_.reset();
        // A fresh flag for each check; the local copy keeps it alive after running_ is reset, so
        // schedule never sets the flag of a finished check.
        running_ = std::make_shared<CancelFlag>(false);
        const std::shared_ptr<CancelFlag> cancel = running_;
        // Unlocked during the check so schedule and stop can raise the flag while it runs.
        lock.unlock();
        check(snapshot, *cancel);
        lock.lock();
        running_.reset();
    }
}

void BackgroundDiagnostics::check(const DocumentSnapshot& snapshot, const CancelFlag& cancel) {
    auto diagnostics = diagnoseGuarded(features_, log_, snapshot, cancel);
    // A check cancelled while running is dropped even when it finished.
    if (diagnostics && !cancel) publishDiagnostics(sink_, snapshot, std::move(*diagnostics));
}

void ImmediateDiagnostics::schedule(DocumentSnapshot snapshot) {
    if (stopped_) return;
    const CancelFlag cancel{false};
    auto diagnostics = diagnoseGuarded(features_, log_, snapshot, cancel);
    if (diagnostics) publishDiagnostics(sink_, snapshot, std::move(*diagnostics));
}

}  // namespace vortel::lsp
