#pragma once
// Values that cross the Java bridge: nothing (void or null), int, string, string array, an object
// of the Java side, or a proxy that implements a Java interface in C++. A method declares the Java
// types of its parameters; a call whose arguments do not match is a bridge error, as a missing
// method is on a real device. Results carry a value or the error text, never an exception.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sdk::android {

class JavaObject;
class JavaProxy;

using JavaStringArray = std::vector<std::string>;
using JavaValue = std::variant<std::monostate, int, std::string, JavaStringArray, std::shared_ptr<JavaObject>,
                               std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

/// A parameter's Java type. Objects and proxies name their class or interface.
struct JavaType {
    enum class Kind { Int, String, StringArray, Object, Interface } kind = Kind::Int;
    std::string name;  // class of an Object, interface of an Interface

    static JavaType Int() { return {Kind::Int, {}}; }
    static JavaType String() { return {Kind::String, {}}; }
    static JavaType StringArray() { return {Kind::StringArray, {}}; }
    static JavaType Object(std::string className) { return {Kind::Object, std::move(className)}; }
    static JavaType Interface(std::string interfaceName) {
        return {Kind::Interface, std::move(interfaceName)};
    }
    /// "int", "java.lang.String", "java.lang.String[]", or the class or interface name.
    std::string text() const;
    /// Whether a value may be passed for this type (null goes for objects, strings and arrays).
    bool accepts(const JavaValue& value) const;
};

/// The Java type of a value as a signature names it ("null" for nothing).
std::string javaTypeText(const JavaValue& value);
/// "(int, java.lang.String)" for the given arguments.
std::string javaArgumentsText(const JavaArgs& args);

/// What a bridge call gives back.
struct JavaResult {
    JavaValue value;
    std::string error;  // empty on success; otherwise a Java-style message

    bool ok() const { return error.empty(); }
    static JavaResult success() { return {}; }
    static JavaResult success(JavaValue v) {
        JavaResult r;
        r.value = std::move(v);
        return r;
    }
    static JavaResult failure(std::string why) {
        JavaResult r;
        r.error = std::move(why);
        return r;
    }
};

/// A method or static method: its parameter types and its body.
struct JavaMethod {
    std::vector<JavaType> parameters;
    std::function<JavaResult(const JavaArgs&)> body;
};

}  // namespace sdk::android
