#pragma once
// Ref<T>: a handle to a scene object or component that reads as missing once its target is
// destroyed. Game code stores Refs, never raw pointers, so nothing can dangle.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}                       // NOLINT: a null handle
    Ref(const std::shared_ptr<T>& p) : p_(p) {}  // NOLINT
    explicit Ref(std::weak_ptr<T> p) : p_(std::move(p)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : p_(o.weak()) {}  // NOLINT

    /// The target, or nullptr when it was destroyed or never set.
    T* get() const {
        auto s = p_.lock();
        return s.get();
    }
    std::shared_ptr<T> lock() const { return p_.lock(); }
    explicit operator bool() const { return !p_.expired(); }
    bool alive() const { return !p_.expired(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }

  private:
    std::weak_ptr<T> p_;
};

template <class T>
using RefList = std::vector<Ref<T>>;

}  // namespace engine
