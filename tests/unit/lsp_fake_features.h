#pragma once
// A stand-in for the language features in the tests of the protocol core: it
// records what the core hands over and answers a few made-up methods.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lsp/json_rpc.h"
#include "lsp/language_features.h"

namespace vortel::lsp::testing {

class FakeFeatures : public LanguageFeatures {
public:
    Json initialize(const std::vector<std::string>& folders, const Json& capabilities) override {
        workspaceFolders = folders;
        clientCapabilities = capabilities;
        // Whatever the features say about syncing, the core decides it.
        return {{"hoverProvider", true}, {"textDocumentSync", 1}};
    }

    // A document whose text starts with "slow" keeps the check busy until it
    // is cancelled; every open document gets one diagnostic holding its text.
    std::optional<PublishedDiagnostics> diagnose(const DocumentSnapshot& snapshot,
                                                 const CancelFlag& cancel) override {
        {
            std::lock_guard lock(mutex);
            checked.push_back(snapshot);
            changed.notify_all();
        }
        PublishedDiagnostics result;
        for (const auto& [path, document] : snapshot.documents) {
            if (document.text.rfind("slow", 0) == 0) waitForCancel(cancel);
            if (cancel) {
                std::lock_guard lock(mutex);
                ++cancelledChecks;
                changed.notify_all();
                return std::nullopt;
            }
            result[document.uri] = Json::array({{{"message", document.text}}});
        }
        return result;
    }

    // "test/echo" answers its params, "test/text" the text of the open
    // document with params.path, "test/refuse" and "test/throw" fail, and
    // "test/wait" runs until it is cancelled.
    std::optional<Json> answer(const std::string& method, const Json& params,
                               const DocumentSnapshot& snapshot, const CancelFlag& cancel) override {
        if (method == "test/echo") return params;
        if (method == "test/text") {
            const auto found = snapshot.documents.find(params.at("path").get<std::string>());
            return found == snapshot.documents.end() ? Json(nullptr) : Json(found->second.text);
        }
        if (method == "test/refuse") throw RequestError(REQUEST_FAILED, "refused");
        if (method == "test/throw") throw std::runtime_error("broken");
        if (method == "test/wait") {
            waitForCancel(cancel);
            return Json("finished");
        }
        return std::nullopt;
    }

    void filesChanged(const std::vector<std::string>& paths) override {
        std::lock_guard lock(mutex);
        changedFiles.insert(changedFiles.end(), paths.begin(), paths.end());
    }

    // Waits (a bounded time) until `condition` holds under the lock.
    template <typename Condition>
    bool waitUntil(Condition condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return condition(); });
    }

    std::vector<std::string> workspaceFolders;
    Json clientCapabilities;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DocumentSnapshot> checked;
    std::vector<std::string> changedFiles;
    int cancelledChecks = 0;

private:
    static void waitForCancel(const CancelFlag& cancel) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cancel && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Keeps what the core sends.
class RecordingSink : public MessageSink {
public:
    void send(const Json& message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message);
    }
    std::vector<Json> take() {
        std::lock_guard lock(mutex);
        return std::exchange(messages, {});
    }

    std::mutex mutex;
    std::vector<Json> messages;
};

}  // namespace vortel::lsp::testing
