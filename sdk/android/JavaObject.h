#pragma once
// JavaObject: an object of the Java side, of a named class, whose methods are called by name with
// Java-typed arguments. Methods are defined on the object's class table (shared by its objects).

#include <map>
#include <memory>
#include <string>

#include "sdk/android/JavaValue.h"

namespace sdk::android {

/// Methods of a class by name, shared by the class's objects.
using JavaMethodTable = std::map<std::string, JavaMethod, std::less<>>;

class JavaObject {
  public:
    JavaObject(std::string className, std::shared_ptr<const JavaMethodTable> methods)
        : class_(std::move(className)), methods_(std::move(methods)) {}
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& className() const { return class_; }
    bool hasMethod(const std::string& name) const { return methods_ && methods_->count(name) != 0; }
    /// Calls a method; a missing method or arguments of other types give an error result.
    JavaResult call(const std::string& method, const JavaArgs& args) const;

  private:
    std::string class_;
    std::shared_ptr<const JavaMethodTable> methods_;
};

/// Checks the arguments against the parameter types and runs the body; the error texts name
/// the class, the method and the argument types, as the Java side reports them.
JavaResult invokeMethod(const std::string& className, const std::string& name, const JavaMethod* method,
                        const JavaArgs& args);

}  // namespace sdk::android
