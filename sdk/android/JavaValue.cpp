#include "sdk/android/JavaValue.h"

#include "sdk/android/JavaObject.h"
#include "sdk/android/JavaProxy.h"

namespace sdk::android {

std::string JavaType::text() const {
    switch (kind) {
        case Kind::Int:
            return "int";
        case Kind::String:
            return "java.lang.String";
        case Kind::StringArray:
            return "java.lang.String[]";
        case Kind::Object:
        case Kind::Interface:
            return name;
    }
    return "?";
}

bool JavaType::accepts(const JavaValue& v) const {
    const bool isNull = std::holds_alternative<std::monostate>(v);
    switch (kind) {
        case Kind::Int:
            return std::holds_alternative<int>(v);
        case Kind::String:
            return isNull || std::holds_alternative<std::string>(v);
        case Kind::StringArray:
            return isNull || std::holds_alternative<JavaStringArray>(v);
        case Kind::Object:
            if (isNull) return true;
            if (auto* o = std::get_if<std::shared_ptr<JavaObject>>(&v))
                return !*o || (*o)->className() == name;
            return false;
        case Kind::Interface:
            if (isNull) return true;
            if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v))
                return !*p || (*p)->interfaceName() == name;
            return false;
    }
    return false;
}

std::string javaTypeText(const JavaValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "null";
    if (std::holds_alternative<int>(v)) return "int";
    if (std::holds_alternative<std::string>(v)) return "java.lang.String";
    if (std::holds_alternative<JavaStringArray>(v)) return "java.lang.String[]";
    if (auto* o = std::get_if<std::shared_ptr<JavaObject>>(&v)) return *o ? (*o)->className() : "null";
    if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v)) return *p ? (*p)->interfaceName() : "null";
    return "?";
}

std::string javaArgumentsText(const JavaArgs& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += javaTypeText(args[i]);
    }
    return out + ")";
}

}  // namespace sdk::android
