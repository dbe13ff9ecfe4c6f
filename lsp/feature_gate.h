#pragma once
// The features are called one call at a time: requests on the main thread
// and checks on the diagnostics thread take turns here.

#include <mutex>
#include <utility>

#include "lsp/language_features.h"

namespace vortel::lsp {

class FeatureGate {
public:
    explicit FeatureGate(LanguageFeatures& features) : features_(features) {}

    template <typename Call>
    auto with(Call&& call) {
        std::lock_guard lock(mutex_);
        return std::forward<Call>(call)(features_);
    }

private:
    LanguageFeatures& features_;
    std::mutex mutex_;
};

}  // namespace vortel::lsp
