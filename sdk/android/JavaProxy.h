#pragma once
// JavaProxy: a C++ object that implements a Java interface, handed to the Java side as an
// argument. The Java side calls its methods by name; the proxy answers the ones it implements.
// The Java side may call from a thread of its own: an implementation must only set atomics, post
// to the engine or call handlers that touch no scene objects.

#include <string>

#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaProxy {
  public:
    explicit JavaProxy(std::string interfaceName) : interface_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& interfaceName() const { return interface_; }
    /// A call of an interface method; a method the proxy does not implement is an error result.
    virtual JavaResult invoke(const std::string& method, const JavaArgs& args) = 0;

  private:
    std::string interface_;
};

}  // namespace sdk::android
