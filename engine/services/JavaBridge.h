#pragma once
// The bridge to the Android runtime's Java classes: attach the thread, the current activity and
// its application context, class lookup by dotted name, static and instance calls, constructors
// and static fields. Where there is no Java VM (the desktop), attaching fails and no class is
// found, so callers take their fallbacks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// A Java object handle, known by its class.
class JavaObject {
 public:
  explicit JavaObject(std::string className) : m_className(std::move(className)) {}
  virtual ~JavaObject() = default;
  /// Dotted class name, e.g. "android.content.Context".
  const std::string& ClassName() const { return m_className; }

 private:
  std::string m_className;
};

using JavaObjectRef = std::shared_ptr<JavaObject>;

/// An argument or result. std::monostate is void (results) or null.
using JavaValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string, std::vector<std::int32_t>, JavaObjectRef>;

enum class JavaType { Void, Boolean, Int, Long, Float, String, IntArray, Object };

/// The type descriptor of a value: "Z", "I", "J", "F", "Ljava/lang/String;", "[I", "L<class>;"
/// ("V" for void; a null object is "Ljava/lang/Object;").
std::string JavaDescriptor(const JavaValue& value);
std::string JavaDescriptor(JavaType type);
/// The method signature the arguments and the result type make, e.g.
/// "(Landroid/content/Context;Ljava/lang/String;I)V".
std::string JavaSignature(const std::vector<JavaValue>& args, JavaType result);

/// A looked-up class.
class JavaClass {
 public:
  explicit JavaClass(std::string name) : m_name(std::move(name)) {}
  virtual ~JavaClass() = default;
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
};

class JavaBridge {
 public:
  /// Dotted class names of the handles below.
  static constexpr const char* kActivityClass = "android.app.Activity";
  static constexpr const char* kContextClass = "android.content.Context";

  virtual ~JavaBridge() = default;

  /// Attaches the calling thread to the Java VM; false when there is none or it fails.
  virtual bool AttachCurrentThread() = 0;
  /// The engine's current activity; null without one.
  virtual JavaObjectRef CurrentActivity() = 0;
  /// The activity's application context; null without one.
  virtual JavaObjectRef ApplicationContext(const JavaObjectRef& activity) = 0;
  /// A class by its dotted name ("com.example.Tools"); null when not found.
  virtual std::shared_ptr<JavaClass> FindClass(std::string_view dottedName) = 0;
  /// Calls a static method whose signature the arguments and `result` make. Empty when the
  /// method is missing, throws or answers with another type; never throws itself.
  virtual std::optional<JavaValue> CallStatic(const JavaClass& javaClass, std::string_view method, JavaType result,
                                              const std::vector<JavaValue>& args) = 0;

  // Instance calls, constructors and static fields (an intent built and started, the package
  // manager of an activity). `signature` is the method's JNI signature, needed where a result or
  // argument class is more specific than the values show ("()Landroid/content/pm/PackageManager;");
  // empty derives it from the arguments and `result`. The base answers nothing, as a bridge
  // without a VM does.

  /// Calls a method of `target`. Empty when the target is null, the method is missing, throws
  /// or answers with another type.
  virtual std::optional<JavaValue> CallMethod(const JavaObjectRef& target, std::string_view method, JavaType result,
                                              const std::vector<JavaValue>& args, std::string_view signature);
  /// A new object of the class by the constructor the arguments (or `signature`, result "V")
  /// select; null when there is none or it throws.
  virtual JavaObjectRef NewObject(const JavaClass& javaClass, const std::vector<JavaValue>& args,
                                  std::string_view signature);
  /// A static field's value ("ACTION_SEND" of android.content.Intent); empty when missing or
  /// of another type.
  virtual std::optional<JavaValue> GetStaticField(const JavaClass& javaClass, std::string_view field, JavaType type);

  /// CallMethod with the signature derived from the arguments.
  std::optional<JavaValue> CallMethod(const JavaObjectRef& target, std::string_view method, JavaType result,
                                      const std::vector<JavaValue>& args = {}) {
    return CallMethod(target, method, result, args, {});
  }

  // Typed forms of CallStatic; empty on failure (and for a null text or array).
  bool CallStaticVoid(const JavaClass& c, std::string_view method, const std::vector<JavaValue>& args = {});
  std::optional<bool> CallStaticBool(const JavaClass& c, std::string_view method, const std::vector<JavaValue>& args = {});
  std::optional<std::int32_t> CallStaticInt(const JavaClass& c, std::string_view method,
                                            const std::vector<JavaValue>& args = {});
  std::optional<std::int64_t> CallStaticLong(const JavaClass& c, std::string_view method,
                                             const std::vector<JavaValue>& args = {});
  std::optional<float> CallStaticFloat(const JavaClass& c, std::string_view method,
                                       const std::vector<JavaValue>& args = {});
  std::optional<std::string> CallStaticString(const JavaClass& c, std::string_view method,
                                              const std::vector<JavaValue>& args = {});
  std::optional<std::vector<std::int32_t>> CallStaticIntArray(const JavaClass& c, std::string_view method,
                                                              const std::vector<JavaValue>& args = {});
};

}  // namespace engine
