#pragma once
// A Java bridge for tests: it hosts scripted classes, records every lookup and call exactly
// (class, method, signature, arguments, whether a method answered) and answers like the VM does:
// a missing class is null, a missing method or a method whose signature differs fails the call,
// a scripted method may throw (JavaException) to fail it.

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/services/JavaBridge.h"

namespace engine {

/// Thrown by a scripted method to stand for a Java exception.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FakeJavaBridge : public JavaBridge {
 public:
  using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;
  /// An instance method: `self` is the object it was called on.
  using InstanceMethod = std::function<JavaValue(const JavaObjectRef& self, const std::vector<JavaValue>& args)>;

  struct Call {
    std::string className;
    std::string method;
    std::string signature;
    std::vector<JavaValue> args;
    bool answered = false;  ///< a method of that name and signature ran and returned
    /// The object of an instance call; null for static calls. Constructors are recorded as
    /// "<init>" and static field reads as "<get>" + field name.
    JavaObjectRef target;
  };

  /// One hosted class.
  class FakeClass {
   public:
    /// Defines a static method with its exact signature, e.g. "(Landroid/content/Context;)I".
    FakeClass& Define(const std::string& method, const std::string& signature, Method body);
    /// An instance method of objects of this class (found by the object's class name).
    FakeClass& DefineMethod(const std::string& method, const std::string& signature, InstanceMethod body);
    /// A constructor, e.g. "(Ljava/lang/String;)V"; NewObject gives a JavaObject of this class.
    /// The body, when given, runs with the new object (a JavaException fails the construction).
    FakeClass& DefineConstructor(const std::string& signature, InstanceMethod body = {});
    FakeClass& DefineStaticField(const std::string& field, JavaValue value);

   private:
    friend class FakeJavaBridge;
    std::map<std::pair<std::string, std::string>, Method> m_methods;
    std::map<std::pair<std::string, std::string>, InstanceMethod> m_instanceMethods;
    std::map<std::string, InstanceMethod> m_constructors;
    std::map<std::string, JavaValue> m_staticFields;
  };

  FakeJavaBridge();

  // See: JavaBridge
  bool AttachCurrentThread() override;
  JavaObjectRef CurrentActivity() override;
  JavaObjectRef ApplicationContext(const JavaObjectRef& activity) override;
  std::shared_ptr<JavaClass> FindClass(std::string_view dottedName) override;
  std::optional<JavaValue> CallStatic(const JavaClass& javaClass, std::string_view method, JavaType result,
                                      const std::vector<JavaValue>& args) override;
  using JavaBridge::CallMethod;
  std::optional<JavaValue> CallMethod(const JavaObjectRef& target, std::string_view method, JavaType result,
                                      const std::vector<JavaValue>& args, std::string_view signature) override;
  JavaObjectRef NewObject(const JavaClass& javaClass, const std::vector<JavaValue>& args,
                          std::string_view signature) override;
  std::optional<JavaValue> GetStaticField(const JavaClass& javaClass, std::string_view field, JavaType type) override;

  // --- Scripting ------------------------------------------------------------------------------
  /// Hosts a class (or returns the one hosted under that name).
  FakeClass& AddClass(const std::string& dottedName);
  void RemoveClass(const std::string& dottedName);
  void SetAttachSucceeds(bool succeeds);
  /// The activity and context handed out (an activity and a context by default; null for none).
  void SetActivity(JavaObjectRef activity);
  void SetContext(JavaObjectRef context);

  // --- Records --------------------------------------------------------------------------------
  std::vector<Call> Calls() const;
  /// Calls of one class and method, in order.
  std::vector<Call> CallsOf(const std::string& className, const std::string& method) const;
  std::vector<std::string> Lookups() const;
  int AttachCount() const;
  void ClearRecords();

 private:
  // Runs a found body (none: the call is unanswered), fits its value to `result` and records the call.
  std::optional<JavaValue> RunAndRecord(Call call, JavaType result, const std::function<JavaValue()>& body);

  mutable std::mutex m_mutex;
  std::map<std::string, FakeClass> m_classes;
  JavaObjectRef m_activity;
  JavaObjectRef m_context;
  bool m_attachSucceeds = true;
  int m_attachCount = 0;
  std::vector<Call> m_calls;
  std::vector<std::string> m_lookups;
};

/// What the hosted support library answers (the maker's closed Android library).
struct SupportLibraryAnswers {
  std::int32_t density = 320;
  float xdpi = 320.0f;
  float ydpi = 320.0f;
  std::int32_t screenWidth = 1920;
  std::int32_t screenHeight = 1080;
  /// Left, top, right, bottom; empty for a null array.
  std::optional<std::vector<std::int32_t>> safeZone = std::vector<std::int32_t>{0, 0, 1920, 1080};
  bool hasNotch = false;
  std::int64_t millisecondsSinceBoot = 123456789;
  std::int64_t installTimestamp = 1700000000000;
  std::string selfPackageName = "com.tarvel.zindle";
  /// Installed packages; GetPackageList answers those starting with the search text, each
  /// followed by a comma.
  std::vector<std::string> installedPackages;
  std::string launchIntentExtras;
  std::int64_t memory = 512LL * 1024 * 1024;
};

/// Hosts the support library's five classes (AppInfo, LocalNotifications, SystemInfo, Toasts,
/// Vibration under "com.tarvel.tarvelcore.") with their exact signatures. Void methods only
/// answer; the bridge's records show what they were asked.
void HostSupportLibrary(FakeJavaBridge& bridge, const SupportLibraryAnswers& answers = {});

}  // namespace engine
