#pragma once
// JavaClass: a class of the Java side as the bridge registry holds it: static fields (declared
// with their type), static methods, and the instance methods of its objects. The registry counts
// static calls and field writes, so a caller's use of a class can be checked. Set up on the main
// thread; called on the main thread.

#include <map>
#include <memory>
#include <string>

#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaValue.h"

namespace sdk::android {

class JavaClass {
  public:
    explicit JavaClass(std::string name);
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    const std::string& name() const { return name_; }

    // Setting the class up (the Java side) ---------------------------------------------------
    void declareStaticField(const std::string& field, JavaType type, JavaValue initial = {});
    void addStaticMethod(const std::string& method, JavaMethod m);
    /// Adds (or replaces) a method of the class's objects; objects made earlier get it too.
    void addMethod(const std::string& method, JavaMethod m);
    /// A new object of this class with the class's methods.
    std::shared_ptr<JavaObject> newObject() const;

    // Calls (the C++ side) --------------------------------------------------------------------
    JavaResult getStatic(const std::string& field) const;
    /// A missing field or a value of another type is an error result.
    JavaResult setStatic(const std::string& field, JavaValue value);
    JavaResult callStatic(const std::string& method, const JavaArgs& args);

    /// How many times a static method was called, and a static field written.
    int staticCallCount(const std::string& method) const;
    int staticSetCount(const std::string& field) const;

  private:
    struct Field {
        JavaType type;
        JavaValue value;
        int sets = 0;
    };
    std::string name_;
    std::map<std::string, Field, std::less<>> fields_;
    JavaMethodTable statics_;
    std::map<std::string, int, std::less<>> staticCalls_;
    std::shared_ptr<JavaMethodTable> methods_ = std::make_shared<JavaMethodTable>();
};

}  // namespace sdk::android
