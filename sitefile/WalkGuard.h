// Guards for walks over links that a damaged file may make circular.
#pragma once

namespace sitefile {

// Tells when a chain of links (each record names the next) comes back to a
// record it passed: Brent's method, so a cycle is found within about twice
// its length, in constant memory.
class RepeatGuard {
public:
    bool Repeats(int record)
    {
        if (record == saved_) return true;
        if (++length_ == power_) {
            saved_ = record;
            power_ *= 2;
            length_ = 0;
        }
        return false;
    }

private:
    int saved_ = -1;
    long long power_ = 1;
    long long length_ = 0;
};

} // namespace sitefile
