#pragma once
// Work posted from other threads (SDK answers, HTTP completions), run on the
// main thread at the start of the next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> fn) {
        std::lock_guard<std::mutex> l(mutex_);
        queue_.push_back(std::move(fn));
    }
    static void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> l(mutex_);
            batch.swap(queue_);
        }
        for (auto& f : batch) f();
    }
    static void Clear() {
        std::lock_guard<std::mutex> l(mutex_);
        queue_.clear();
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<std::function<void()>> queue_;
};

} // namespace engine
