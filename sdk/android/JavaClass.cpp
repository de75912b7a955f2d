#include "sdk/android/JavaClass.h"

namespace sdk::android {

JavaClass::JavaClass(std::string name) : name_(std::move(name)) {}

void JavaClass::declareStaticField(const std::string& field, JavaType type, JavaValue initial) {
    fields_[field] = Field{std::move(type), std::move(initial), 0};
}

void JavaClass::addStaticMethod(const std::string& method, JavaMethod m) {
    statics_[method] = std::move(m);
}

void JavaClass::addMethod(const std::string& method, JavaMethod m) {
    (*methods_)[method] = std::move(m);
}

std::shared_ptr<JavaObject> JavaClass::newObject() const {
    return std::make_shared<JavaObject>(name_, methods_);
}

JavaResult JavaClass::getStatic(const std::string& field) const {
    auto it = fields_.find(field);
    if (it == fields_.end())
        return JavaResult::failure("java.lang.NoSuchFieldError: no static field " + name_ + "." + field);
    return JavaResult::success(it->second.value);
}

JavaResult JavaClass::setStatic(const std::string& field, JavaValue value) {
    auto it = fields_.find(field);
    if (it == fields_.end())
        return JavaResult::failure("java.lang.NoSuchFieldError: no static field " + name_ + "." + field);
    if (!it->second.type.accepts(value))
        return JavaResult::failure("java.lang.IllegalArgumentException: static field " + name_ + "." + field +
                                   " is " + it->second.type.text() + ", not " + javaTypeText(value));
    it->second.value = std::move(value);
    ++it->second.sets;
    return JavaResult::success();
}

JavaResult JavaClass::callStatic(const std::string& method, const JavaArgs& args) {
    ++staticCalls_[method];
    auto it = statics_.find(method);
    return invokeMethod(name_, method, it == statics_.end() ? nullptr : &it->second, args);
}

int JavaClass::staticCallCount(const std::string& method) const {
    auto it = staticCalls_.find(method);
    return it == staticCalls_.end() ? 0 : it->second;
}

int JavaClass::staticSetCount(const std::string& field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? 0 : it->second.sets;
}

}  // namespace sdk::android
