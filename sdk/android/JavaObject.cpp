#include "sdk/android/JavaObject.h"

namespace sdk::android {

JavaResult invokeMethod(const std::string& className, const std::string& name, const JavaMethod* method,
                        const JavaArgs& args) {
    bool matches = method && method->parameters.size() == args.size();
    for (std::size_t i = 0; matches && i < args.size(); ++i) matches = method->parameters[i].accepts(args[i]);
    if (!matches)
        return JavaResult::failure("java.lang.NoSuchMethodError: no method " + className + "." + name +
                                   javaArgumentsText(args));
    if (!method->body) return JavaResult::success();
    return method->body(args);
}

JavaResult JavaObject::call(const std::string& method, const JavaArgs& args) const {
    const JavaMethod* m = nullptr;
    if (methods_)
        if (auto it = methods_->find(method); it != methods_->end()) m = &it->second;
    return invokeMethod(class_, method, m, args);
}

}  // namespace sdk::android
