#pragma once
// When the features check the open documents, and where the results go.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "lsp/feature_gate.h"
#include "lsp/json_rpc.h"
#include "lsp/language_features.h"

namespace vortel::lsp {

// Sends textDocument/publishDiagnostics for every uri of `diagnostics`, with
// the version of the document where it is open in `snapshot`.
void publishDiagnostics(MessageSink& sink, const DocumentSnapshot& snapshot,
                        PublishedDiagnostics diagnostics);

class DiagnosticsScheduler {
public:
    virtual ~DiagnosticsScheduler() = default;
    // The documents changed: check them as they are now.
    virtual void schedule(DocumentSnapshot snapshot) = 0;
    // Cancels the running check, drops the pending one and waits; the
    // scheduler does nothing more afterwards.
    virtual void stop() = 0;
};

// Checks on a thread of its own once the edits pause for `debounce`; a newer
// edit cancels the running check and the results of a cancelled check are
// dropped.
class BackgroundDiagnostics : public DiagnosticsScheduler {
public:
    BackgroundDiagnostics(FeatureGate& features, MessageSink& sink, Log& log,
                          std::chrono::milliseconds debounce);
    ~BackgroundDiagnostics() override;
    BackgroundDiagnostics(const BackgroundDiagnostics&) = delete;
    BackgroundDiagnostics& operator=(const BackgroundDiagnostics&) = delete;

    void schedule(DocumentSnapshot snapshot) override;
    void stop() override;

private:
    void run();
    void check(const DocumentSnapshot& snapshot, const CancelFlag& cancel);

    FeatureGate& features_;
    MessageSink& sink_;
    Log& log_;
    const std::chrono::milliseconds debounce_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<DocumentSnapshot> pending_;
    std::chrono::steady_clock::time_point due_;
    std::shared_ptr<CancelFlag> running_;
    bool stopping_ = false;
    std::thread thread_;
};

// Checks at once on the caller's thread: for the fuzzer and for tests that
// want the order fixed.
class ImmediateDiagnostics : public DiagnosticsScheduler {
public:
    ImmediateDiagnostics(FeatureGate& features, MessageSink& sink, Log& log)
        : features_(features), sink_(sink), log_(log) {}
    void schedule(DocumentSnapshot snapshot) override;
    void stop() override { stopped_ = true; }

private:
    FeatureGate& features_;
    MessageSink& sink_;
    Log& log_;
    bool stopped_ = false;
};

}  // namespace vortel::lsp
