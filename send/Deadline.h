// One time limit for a whole exchange: every wait inside it asks how much is left.
#pragma once

#include <chrono>
#include <string>

namespace sitesend {

class Deadline {
public:
    explicit Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms)) {}
    std::chrono::steady_clock::time_point End() const { return end_; }
    int LeftMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? int(left.count()) : 0;
    }
    bool Passed() const { return LeftMs() == 0; }

private:
    std::chrono::steady_clock::time_point end_;
};

// Opens and closes a TCP connection to host:port within ms; false with why
// when nothing listens there or the time runs out. Libraries whose own
// connect waits for the system's time-out are only called after this.
bool ProbeTcp(const std::string& host, int port, int ms, std::string& why);

} // namespace sitesend
