/*
 * Builds JNI type descriptors and method signatures from C++ values, and layers typed static calls
 * over the one virtual CallStatic that a concrete bridge supplies. Each typed form names its
 * result type, passes the arguments on unchanged and unpacks the answer, so a failed call and an
 * answer of another type both come back empty. The instance-call, constructor and static-field
 * defaults answer empty or null, so a bridge without a VM need not override them.
 */
#include "engine/services/JavaBridge.h"

namespace engine {
namespace {

// JNI writes class names with slashes between an L and a semicolon: "android.app.Activity" becomes
// "Landroid/app/Activity;".
std::string ObjectDescriptor(const std::string& dotted) {
  std::string out = "L";
  for (char c : dotted) out += c == '.' ? '/' : c;
  return out + ";";
}

// Moves the T out of an answer. The match is exact, with no numeric conversion: an int32 answer
// taken as int64 gives nullopt, just as an empty answer does.
template <class T>
std::optional<T> Take(std::optional<JavaValue> value) {
  if (!value) return std::nullopt;
  if (auto* v = std::get_if<T>(&*value)) return std::move(*v);
  return std::nullopt;
}

}  // namespace

std::string JavaDescriptor(JavaType type) {
  switch (type) {
    case JavaType::Void: return "V";
    case JavaType::Boolean: return "Z";
    case JavaType::Int: return "I";
    case JavaType::Long: return "J";
    case JavaType::Float: return "F";
    case JavaType::String: return "Ljava/lang/String;";
    case JavaType::IntArray: return "[I";
    case JavaType::Object: return "Ljava/lang/Object;";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "V";
}

std::string JavaDescriptor(const JavaValue& value) {
  struct Visitor {
    // An argument is never void, so monostate here means null and is typed as Object, unlike
    // JavaType::Void, which gives "V".
    std::string operator()(std::monostate) const { return "Ljava/lang/Object;"; }
    std::string operator()(bool) const { return "Z"; }
    std::string operator()(std::int32_t) const { return "I"; }
    std::string operator()(std::int64_t) const { return "J"; }
    std::string operator()(float) const { return "F"; }
    std::string operator()(const std::string&) const { return "Ljava/lang/String;"; }
    std::string operator()(const std::vector<std::int32_t>&) const { return "[I"; }
    std::string operator()(const JavaObjectRef& o) const {
      // A non-null handle is described by its own class name. A method declared with a base class
      // or interface therefore needs an explicit signature.
      return o ? ObjectDescriptor(o->ClassName()) : std::string("Ljava/lang/Object;");
    }
  };
  return std::visit(Visitor{}, value);
}

// Joins the argument descriptors in order without separators: {true, int64 5} with an Int result
// gives "(ZJ)I", and no arguments with Void give "()V".
std::string JavaSignature(const std::vector<JavaValue>& args, JavaType result) {
  std::string out = "(";
  for (const JavaValue& arg : args) out += JavaDescriptor(arg);
  return out + ")" + JavaDescriptor(result);
}

std::optional<JavaValue> JavaBridge::CallMethod(const JavaObjectRef&, std::string_view, JavaType,
                                               const std::vector<JavaValue>&, std::string_view) {
  return std::nullopt;
}

JavaObjectRef JavaBridge::NewObject(const JavaClass&, const std::vector<JavaValue>&, std::string_view) {
  return nullptr;
}

std::optional<JavaValue> JavaBridge::GetStaticField(const JavaClass&, std::string_view, JavaType) {
  return std::nullopt;
}

bool JavaBridge::CallStaticVoid(const JavaClass& c, std::string_view method, const std::vector<JavaValue>& args) {
  // Success is the presence of an answer, whatever it holds, since a void result carries no value
  // to unpack.
  return CallStatic(c, method, JavaType::Void, args).has_value();
}

std::optional<bool> JavaBridge::CallStaticBool(const JavaClass& c, std::string_view method,
                                               const std::vector<JavaValue>& args) {
  return Take<bool>(CallStatic(c, method, JavaType::Boolean, args));
}

std::optional<std::int32_t> JavaBridge::CallStaticInt(const JavaClass& c, std::string_view method,
                                                      const std::vector<JavaValue>& args) {
  return Take<std::int32_t>(CallStatic(c, method, JavaType::Int, args));
}

std::optional<std::int64_t> JavaBridge::CallStaticLong(const JavaClass& c, std::string_view method,
                                                       const std::vector<JavaValue>& args) {
  return Take<std::int64_t>(CallStatic(c, method, JavaType::Long, args));
}

std::optional<float> JavaBridge::CallStaticFloat(const JavaClass& c, std::string_view method,
                                                 const std::vector<JavaValue>& args) {
  return Take<float>(CallStatic(c, method, JavaType::Float, args));
}

std::optional<std::string> JavaBridge::CallStaticString(const JavaClass& c, std::string_view method,
                                                        const std::vector<JavaValue>& args) {
  return Take<std::string>(CallStatic(c, method, JavaType::String, args));
}

std::optional<std::vector<std::int32_t>> JavaBridge::CallStaticIntArray(const JavaClass& c, std::string_view method,
                                                                        const std::vector<JavaValue>& args) {
  return Take<std::vector<std::int32_t>>(CallStatic(c, method, JavaType::IntArray, args));
}

}  // namespace engine
