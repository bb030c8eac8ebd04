/*
 * Plays the Java side of the bridge from scripted tables. A call builds a record with class,
 * method and signature, looks up a body under exactly those keys, runs it with the lock released,
 * fits the value to the requested type and appends the record. Classes, settings and records share
 * m_mutex. HostSupportLibrary fills the tables with a ready set of classes.
 */
#include "engine/services/testing/FakeJavaBridge.h"

namespace engine {

FakeJavaBridge::FakeClass& FakeJavaBridge::FakeClass::Define(const std::string& method, const std::string& signature,
                                                             Method body) {
  // Keyed by name and signature, so overloads live side by side and a second definition of the
  // same pair replaces the first.
  m_methods[{method, signature}] = std::move(body);
  return *this;
}

FakeJavaBridge::FakeClass& FakeJavaBridge::FakeClass::DefineMethod(const std::string& method,
                                                                   const std::string& signature, InstanceMethod body) {
  m_instanceMethods[{method, signature}] = std::move(body);
  return *this;
}

FakeJavaBridge::FakeClass& FakeJavaBridge::FakeClass::DefineConstructor(const std::string& signature,
                                                                        InstanceMethod body) {
  // An empty body becomes one that does nothing, because NewObject takes an empty function to mean
  // that no such constructor exists.
  m_constructors[signature] = body ? std::move(body) : [](const JavaObjectRef&, const std::vector<JavaValue>&) {
    return JavaValue{};
  };
  return *this;
}

FakeJavaBridge::FakeClass& FakeJavaBridge::FakeClass::DefineStaticField(const std::string& field, JavaValue value) {
  m_staticFields[field] = std::move(value);
  return *this;
}

namespace {

// A value answers a call of `result` type: void takes anything, a null fits the reference types,
// an object fits an object result whatever its class.
std::optional<JavaValue> Fit(JavaValue value, JavaType result) {
  if (result == JavaType::Void) return JavaValue{};
  // A null fits only the three reference types; for a primitive result it has to match by
  // descriptor below.
  bool nullObject = std::holds_alternative<std::monostate>(value) &&
                    (result == JavaType::String || result == JavaType::IntArray || result == JavaType::Object);
  // Types must agree exactly, with no conversion: a string given for an IntArray result yields
  // nullopt, and the call counts as unanswered.
  if (nullObject || JavaDescriptor(value) == JavaDescriptor(result) ||
      (result == JavaType::Object && std::holds_alternative<JavaObjectRef>(value)))
    return value;
  return std::nullopt;
}

}  // namespace

FakeJavaBridge::FakeJavaBridge()
    : m_activity(std::make_shared<JavaObject>(kActivityClass)), m_context(std::make_shared<JavaObject>(kContextClass)) {}

bool FakeJavaBridge::AttachCurrentThread() {
  std::lock_guard lock(m_mutex);
  // Failed attempts are counted as well.
  ++m_attachCount;
  return m_attachSucceeds;
}

JavaObjectRef FakeJavaBridge::CurrentActivity() {
  std::lock_guard lock(m_mutex);
  return m_activity;
}

JavaObjectRef FakeJavaBridge::ApplicationContext(const JavaObjectRef& activity) {
  std::lock_guard lock(m_mutex);
  // Without an activity there is no context, even when one has been set.
  return activity ? m_context : nullptr;
}

std::shared_ptr<JavaClass> FakeJavaBridge::FindClass(std::string_view dottedName) {
  std::lock_guard lock(m_mutex);
  // Recorded before the search, so lookups of missing classes are visible to the test.
  m_lookups.emplace_back(dottedName);
  if (m_classes.find(std::string(dottedName)) == m_classes.end()) return nullptr;
  // The handle is built from the name alone. Each call searches m_classes again by that name, so
  // RemoveClass also affects handles given out earlier.
  return std::make_shared<JavaClass>(std::string(dottedName));
}

std::optional<JavaValue> FakeJavaBridge::RunAndRecord(Call call, JavaType result,
                                                      const std::function<JavaValue()>& body) {
  std::optional<JavaValue> answer;
  if (body) {
    // The body runs off the lock so that it may call back into the bridge.
    try {
      // Only JavaException becomes a failed call. Any other exception from the body leaves this
      // method, and the call is then not recorded.
      answer = Fit(body(), result);
    } catch (const JavaException&) {
      answer.reset();
    }
  }
  // False in three cases: no body was found, the body threw JavaException, or its value did not
  // fit the result type.
  call.answered = answer.has_value();
  std::lock_guard lock(m_mutex);
  // Appended after the body has run, so calls the body makes through the bridge come before the
  // outer call in the records.
  m_calls.push_back(std::move(call));
  return answer;
}

std::optional<JavaValue> FakeJavaBridge::CallStatic(const JavaClass& javaClass, std::string_view method,
                                                    JavaType result, const std::vector<JavaValue>& args) {
  // The signature is derived from the argument values and the result type, so a wrong argument
  // type in the caller shows up as a method that is not found.
  Call call{javaClass.Name(), std::string(method), JavaSignature(args, result), args, false, nullptr};
  Method body;
  {
    // The body is copied out under the lock. It can then run unlocked, and stays valid if the
    // class is removed or redefined meanwhile.
    std::lock_guard lock(m_mutex);
    auto cls = m_classes.find(call.className);
    if (cls != m_classes.end()) {
      auto it = cls->second.m_methods.find({call.method, call.signature});
      if (it != cls->second.m_methods.end()) body = it->second;
    }
  }
  std::function<JavaValue()> run;
  // Capturing by reference is enough, as RunAndRecord calls this before it returns. It uses body
  // and args but not call, which is moved from on the next line.
  if (body) run = [&] { return body(args); };
  return RunAndRecord(std::move(call), result, run);
}

std::optional<JavaValue> FakeJavaBridge::CallMethod(const JavaObjectRef& target, std::string_view method,
                                                    JavaType result, const std::vector<JavaValue>& args,
                                                    std::string_view signature) {
  // A null target leaves the class name empty and skips the search, so the call is recorded as
  // unanswered. A signature passed in replaces the derived one, for parameters whose declared type
  // differs from that of the value.
  Call call{target ? target->ClassName() : std::string(), std::string(method),
            signature.empty() ? JavaSignature(args, result) : std::string(signature), args, false, target};
  InstanceMethod body;
  if (target) {
    std::lock_guard lock(m_mutex);
    auto cls = m_classes.find(call.className);
    if (cls != m_classes.end()) {
      auto it = cls->second.m_instanceMethods.find({call.method, call.signature});
      if (it != cls->second.m_instanceMethods.end()) body = it->second;
    }
  }
  std::function<JavaValue()> run;
  if (body) run = [&] { return body(target, args); };
  return RunAndRecord(std::move(call), result, run);
}

JavaObjectRef FakeJavaBridge::NewObject(const JavaClass& javaClass, const std::vector<JavaValue>& args,
                                        std::string_view signature) {
  // Constructors have a void result in their signature. The target stays null here until the
  // object has been made.
  Call call{javaClass.Name(), "<init>",
            signature.empty() ? JavaSignature(args, JavaType::Void) : std::string(signature), args, false, nullptr};
  InstanceMethod body;
  {
    std::lock_guard lock(m_mutex);
    auto cls = m_classes.find(call.className);
    if (cls != m_classes.end()) {
      auto it = cls->second.m_constructors.find(call.signature);
      if (it != cls->second.m_constructors.end()) body = it->second;
    }
  }
  JavaObjectRef made;
  if (body) {
    // The object exists before the body runs, because the body receives it as self. The body's
    // return value is ignored; only a JavaException turns the result into null.
    made = std::make_shared<JavaObject>(call.className);
    try {
      body(made, args);
    } catch (const JavaException&) {
      made.reset();
    }
  }
  call.answered = made != nullptr;
  // The record shares the new object with the caller, so a test can compare it with the target of
  // later calls. It is null when construction failed.
  call.target = made;
  std::lock_guard lock(m_mutex);
  m_calls.push_back(std::move(call));
  return made;
}

std::optional<JavaValue> FakeJavaBridge::GetStaticField(const JavaClass& javaClass, std::string_view field,
                                                        JavaType type) {
  std::lock_guard lock(m_mutex);
  std::optional<JavaValue> answer;
  auto cls = m_classes.find(javaClass.Name());
  // Fit accepts any value for Void, so a Void read has to be refused here to stay unanswered.
  if (cls != m_classes.end() && type != JavaType::Void) {
    auto it = cls->second.m_staticFields.find(std::string(field));
    if (it != cls->second.m_staticFields.end()) answer = Fit(it->second, type);
  }
  // For a field the signature slot holds the bare type descriptor, such as "I" for an int, and the
  // argument list is empty.
  m_calls.push_back(Call{javaClass.Name(), "<get>" + std::string(field), JavaDescriptor(type), {}, answer.has_value(),
                         nullptr});
  return answer;
}

FakeJavaBridge::FakeClass& FakeJavaBridge::AddClass(const std::string& dottedName) {
  std::lock_guard lock(m_mutex);
  // Creates the class on first use. Map nodes do not move, so the reference survives adding other
  // classes and ends when this class is removed.
  return m_classes[dottedName];
}

void FakeJavaBridge::RemoveClass(const std::string& dottedName) {
  std::lock_guard lock(m_mutex);
  m_classes.erase(dottedName);
}

void FakeJavaBridge::SetAttachSucceeds(bool succeeds) {
  std::lock_guard lock(m_mutex);
  m_attachSucceeds = succeeds;
}

void FakeJavaBridge::SetActivity(JavaObjectRef activity) {
  std::lock_guard lock(m_mutex);
  m_activity = std::move(activity);
}

void FakeJavaBridge::SetContext(JavaObjectRef context) {
  std::lock_guard lock(m_mutex);
  m_context = std::move(context);
}

std::vector<FakeJavaBridge::Call> FakeJavaBridge::Calls() const {
  std::lock_guard lock(m_mutex);
  // Returns a copy, so the caller can walk it while other threads go on recording.
  return m_calls;
}

std::vector<FakeJavaBridge::Call> FakeJavaBridge::CallsOf(const std::string& className,
                                                          const std::string& method) const {
  std::lock_guard lock(m_mutex);
  std::vector<Call> out;
  for (const Call& c : m_calls) {
    if (c.className == className && c.method == method) out.push_back(c);
  }
  return out;
}

std::vector<std::string> FakeJavaBridge::Lookups() const {
  std::lock_guard lock(m_mutex);
  return m_lookups;
}

int FakeJavaBridge::AttachCount() const {
  std::lock_guard lock(m_mutex);
  return m_attachCount;
}

void FakeJavaBridge::ClearRecords() {
  std::lock_guard lock(m_mutex);
  // Hosted classes, the activity, the context and the attach setting are kept.
  m_calls.clear();
  m_lookups.clear();
  m_attachCount = 0;
}

// ----------------------------------------------------------------------------

void HostSupportLibrary(FakeJavaBridge& bridge, const SupportLibraryAnswers& a) {
  // These pieces are joined into full signatures: "(" + ctx + str + "I)V" becomes
  // "(Landroid/content/Context;Ljava/lang/String;I)V". One differing character makes the method
  // impossible to find.
  const std::string ctx = "Landroid/content/Context;";
  const std::string act = "Landroid/app/Activity;";
  const std::string str = "Ljava/lang/String;";
  auto nothing = [](const std::vector<JavaValue>&) { return JavaValue{}; };
  // Holds its own copy of the value, so changing the answers after hosting has no effect.
  auto value = [](JavaValue v) { return [v](const std::vector<JavaValue>&) { return v; }; };

  bridge.AddClass("com.tarvel.tarvelcore.Toasts")
      .Define("Show", "(" + ctx + str + "I)V", nothing)
      .Define("Hide", "()V", nothing);

  bridge.AddClass("com.tarvel.tarvelcore.Vibration")
      .Define("DoHapticFeedback", "(" + act + ctx + "I)V", nothing)
      .Define("DoVibrate", "(" + ctx + "JI)V", nothing)
      .Define("StopVibrate", "()V", nothing);

  // An empty optional becomes a Java null, which fits the int array result. The call is then
  // answered with null, which differs from a failed call.
  JavaValue safeZone = a.safeZone ? JavaValue{*a.safeZone} : JavaValue{};
  // Used and free memory are each half of the total: 512 MiB gives 268435456 bytes for both.
  bridge.AddClass("com.tarvel.tarvelcore.SystemInfo")
      .Define("GetDensity", "(" + ctx + ")I", value(a.density))
      .Define("GetXDPI", "(" + ctx + ")F", value(a.xdpi))
      .Define("GetYDPI", "(" + ctx + ")F", value(a.ydpi))
      .Define("GetWidth", "(" + act + ctx + ")I", value(a.screenWidth))
      .Define("GetHeight", "(" + act + ctx + ")I", value(a.screenHeight))
      .Define("GetSafeZone", "(" + act + ctx + "Z)[I", value(safeZone))
      .Define("HasNotchCutout", "(" + act + ctx + ")Z", value(a.hasNotch))
      .Define("OpenSettingsApp", "(" + act + ctx + ")V", nothing)
      .Define("GetMillisecondsSinceBoot", "()J", value(a.millisecondsSinceBoot))
      .Define("GetAvailableMemory", "()J", value(a.memory))
      .Define("GetUsedMemory", "()J", value(a.memory / 2))
      .Define("GetTotalMemory", "()J", value(a.memory))
      .Define("GetMaxMemory", "()J", value(a.memory))
      .Define("GetFreeMemory", "()J", value(a.memory / 2));

  std::vector<std::string> installed = a.installedPackages;
  bridge.AddClass("com.tarvel.tarvelcore.AppInfo")
      .Define("GetInstallTimestamp", "(" + ctx + ")J", value(a.installTimestamp))
      .Define("GetSelfPackageName", "(" + ctx + ")" + str, value(a.selfPackageName))
      .Define("GetPackageList", "(" + ctx + str + ")" + str, [installed](const std::vector<JavaValue>& args) {
        // Argument 0 is the context, so the search text is at index 1.
        const std::string& search = std::get<std::string>(args.at(1));
        std::string list;
        for (const std::string& name : installed) {
          // This is a prefix test. Searching "com.a" among "com.a.x" and "org.b" gives "com.a.x,",
          // and an empty search lists every package.
          if (name.rfind(search, 0) == 0) list += name + ",";
        }
        return JavaValue{list};
      });

  bridge.AddClass("com.tarvel.tarvelcore.LocalNotifications")
      .Define("CreateNotificationGroup", "(" + ctx + str + str + ")V", nothing)
      .Define("CreateNotificationChannel", "(" + ctx + str + str + str + str + "ZZZ)V", nothing)
      .Define("SendNotification", "(" + ctx + act + "I" + str + str + str + "I" + str + str + "Z)V", nothing)
      .Define("CancelNotification", "(" + ctx + act + "I)V", nothing)
      .Define("GetLaunchIntentExtras", "(" + act + ")" + str, value(a.launchIntentExtras));
}

}  // namespace engine
