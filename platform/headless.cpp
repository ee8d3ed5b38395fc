// The back end without a window: no events but what the program makes, nothing shown. Its
// clock is either the real one (ticks paced as in a window) or a virtual one that each wait
// moves forward at once, so runs go as fast as the machine allows.
#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace korvat {
namespace {

class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform(bool fast, int w, int h)
        : fast_(fast), w_(w), h_(h), start_(std::chrono::steady_clock::now()) {}

    int64_t ticks() override {
        if (fast_) return now_;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void present(const uint32_t*, int, int) override {}
    bool pollEvent(PlatformEvent&) override { return false; }
    bool interactive() const override { return false; }
    bool waitEvent(PlatformEvent&, int timeoutMs) override {
        if (timeoutMs <= 0) return false;
        if (fast_)
            now_ += timeoutMs;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    void windowSize(int& w, int& h) override {
        w = w_;
        h = h_;
    }

private:
    bool fast_;
    int w_, h_;
    int64_t now_ = 0;  // virtual clock
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(bool fast, int width, int height) {
    return std::make_unique<HeadlessPlatform>(fast, width, height);
}

}  // namespace korvat
