#include "lsp/diagnostics.h"

#include <exception>
#include <string>

namespace vortel::lsp {

namespace {

std::optional<PublishedDiagnostics> diagnoseGuarded(FeatureGate& features, Log& log,
                                                    const DocumentSnapshot& snapshot,
                                                    const CancelFlag& cancel) {
    try {
        return features.with([&](LanguageFeatures& f) { return f.diagnose(snapshot, cancel); });
    } catch (const std::exception& error) {
        std::string line = "the check of the documents failed: ";
        log.write(line.append(error.what()));
        return std::nullopt;
    }
}

}  // namespace

void publishDiagnostics(MessageSink& sink, const DocumentSnapshot& snapshot,
                        const PublishedDiagnostics& diagnostics) {
    for (const auto& [uri, list] : diagnostics) {
        Json params = {{"uri", uri}, {"diagnostics", list.is_array() ? list : Json::array()}};
        const auto document = snapshot.documents.find(pathFromUri(uri).value_or(uri));
        if (document != snapshot.documents.end()) params["version"] = document->second.version;
        sink.send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
    }
}

BackgroundDiagnostics::BackgroundDiagnostics(FeatureGate& features, MessageSink& sink, Log& log,
                                             std::chrono::milliseconds debounce)
    : features_(features), sink_(sink), log_(log), debounce_(debounce) {
    thread_ = std::thread([this] { run(); });
}

BackgroundDiagnostics::~BackgroundDiagnostics() {
    stop();
}

void BackgroundDiagnostics::schedule(DocumentSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_ = std::move(snapshot);
    due_ = std::chrono::steady_clock::now() + debounce_;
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
        if (!pending_) {
            wake_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < due_) {
            wake_.wait_until(lock, due_);
            continue;
        }
        const DocumentSnapshot snapshot = std::move(*pending_);
        pending_.reset();
        running_ = std::make_shared<CancelFlag>(false);
        const std::shared_ptr<CancelFlag> cancel = running_;
        lock.unlock();
        check(snapshot, *cancel);
        lock.lock();
        running_.reset();
    }
}

void BackgroundDiagnostics::check(const DocumentSnapshot& snapshot, const CancelFlag& cancel) {
    const auto diagnostics = diagnoseGuarded(features_, log_, snapshot, cancel);
    if (diagnostics && !cancel) publishDiagnostics(sink_, snapshot, *diagnostics);
}

void ImmediateDiagnostics::schedule(DocumentSnapshot snapshot) {
    if (stopped_) return;
    const CancelFlag cancel{false};
    const auto diagnostics = diagnoseGuarded(features_, log_, snapshot, cancel);
    if (diagnostics) publishDiagnostics(sink_, snapshot, *diagnostics);
}

}  // namespace vortel::lsp
