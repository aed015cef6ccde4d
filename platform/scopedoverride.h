#pragma once
// The shape of a test seam: while an object of a class T derived from TScopedOverride<T>
// lives, it stands in for the real thing. Only the newest one counts; an older one takes
// over again when the newer one is destroyed.
template <typename T>
class TScopedOverride {
public:
    TScopedOverride(const TScopedOverride &) = delete;
    TScopedOverride &operator=(const TScopedOverride &) = delete;

    // The one that counts now; null when none lives.
    static T *Active() { return active_; }

protected:
    TScopedOverride() : previous_(active_) { active_ = static_cast<T *>(this); }
    ~TScopedOverride()
    {
        if (active_ == static_cast<T *>(this))
            active_ = previous_;
    }

private:
    static inline T *active_ = nullptr;
    T *const previous_;
};
