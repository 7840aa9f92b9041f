#pragma once

#include <functional>

namespace core {

// Tells `show` true now and false when it goes, also when an error unwinds: a window's notice
// (a working window) for as long as the logic works, the window being the caller's.
class Shown {
public:
    explicit Shown(const std::function<void(bool)>& show) : show_(show) {
        if (show_) show_(true);
    }
    ~Shown() {
        if (show_) show_(false);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

private:
    const std::function<void(bool)>& show_;
};

} // namespace core
