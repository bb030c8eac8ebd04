/*
 * Shares a text, with an optional image, through the system's share function. Start collects the
 * Java objects once and settles which way is used: an intent built call by call over the Java
 * bridge, or the platform's share sheet when a bridge exists but the thread cannot attach to it.
 * SharePrompt only records a request, and the next Update carries it out. Both ways meet in
 * DoSharePromptAndroid, which logs failures and does not report them to the caller.
 * AndroidPrepareSharePromptIconThenShare skips the recorded request and shares directly once its
 * image is written.
 */
#include "game/promo/ShareManager.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"
#include "engine/storage/DataFolder.h"
#include "game/framework/platform/GameDataFolder.h"

engine::Ref<ShareManager> ShareManager::instance;

namespace {

constexpr const char* kTag = "promo";
constexpr const char* kIntentClass = "android.content.Intent";
constexpr const char* kIntentResult = "Landroid/content/Intent;";

// Null when no service hub exists, so callers have to check before using it.
engine::JavaBridge* Bridge() {
  engine::ServiceHub* hub = engine::ServiceHub::Current();
  return hub ? &hub->Java() : nullptr;
}

// A failed call, a value of another type and a null object all come out as null, so one check
// after each call covers the three.
engine::JavaObjectRef AsObject(const std::optional<engine::JavaValue>& v) {
  if (!v) return nullptr;
  const auto* o = std::get_if<engine::JavaObjectRef>(&*v);
  return o ? *o : nullptr;
}

}  // namespace

// The first manager stays published; later ones neither replace it nor clear it when they are
// destroyed.
void ShareManager::Awake() {
  if (!instance) instance = this;
}

void ShareManager::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void ShareManager::Start() { PrepareAndroidObjects(); }

// Any early return leaves androidObjectsReady false, and a later share is then refused with an
// error. Only the activity and the application context are kept for sharing; the package manager,
// application info and resources are just checked for presence.
void ShareManager::PrepareAndroidObjects() {
  androidObjectsReady = false;
  engine::JavaBridge* bridge = Bridge();
  if (!bridge || !bridge->AttachCurrentThread()) {
    // The sheet is chosen only when there is a bridge. With no service hub neither way is ready,
    // and sharing ends in the error log.
    m_usePlatformSheet = bridge != nullptr;
    return;
  }
  auto fail = [](const std::string& why) { engine::Log::Error(kTag, "Failed to get app icon! " + why); };
  currentActivity = bridge->CurrentActivity();
  if (!currentActivity) return fail("no current activity");
  engine::JavaObjectRef packageManager = AsObject(
      bridge->CallMethod(currentActivity, "getPackageManager", engine::JavaType::Object, {},
                         "()Landroid/content/pm/PackageManager;"));
  if (!packageManager) return fail("no package manager");
  // The signature asks for a String and an int, so the flags argument has to be a 32-bit integer;
  // 0 requests no extra data.
  engine::JavaObjectRef appInfo = AsObject(bridge->CallMethod(
      packageManager, "getApplicationInfo", engine::JavaType::Object,
      {engine::JavaValue{engine::Application::identifier()}, engine::JavaValue{std::int32_t{0}}},
      "(Ljava/lang/String;I)Landroid/content/pm/ApplicationInfo;"));
  if (!appInfo) return fail("no application info for " + engine::Application::identifier());
  engine::JavaObjectRef resources =
      AsObject(bridge->CallMethod(packageManager, "getResourcesForApplication", engine::JavaType::Object,
                                  {engine::JavaValue{appInfo}},
                                  "(Landroid/content/pm/ApplicationInfo;)Landroid/content/res/Resources;"));
  if (!resources) return fail("no resources");
  applicationContext = bridge->ApplicationContext(currentActivity);
  if (!applicationContext) return fail("no application context");
  // Set last, once every step above has succeeded.
  androidObjectsReady = true;
}

// There is one slot, not a queue: of two calls before the next Update, only the second is shared.
void ShareManager::SharePrompt(const std::string& message, const std::string& subject, bool forceChooseShareApp,
                               bool shareAppIcon) {
  scheduledShareAction = ScheduledShareAction{message, subject, forceChooseShareApp, shareAppIcon};
  m_isShareScheduled = true;
}

void ShareManager::Update() {
  if (!m_isShareScheduled) return;
  // Cleared first: a sheet that closes at once must not bring the same share back.
  m_isShareScheduled = false;
  const ScheduledShareAction& a = scheduledShareAction;
  if (a.doShareAppIcon) DoSharePromptWithAppIcon(a.message, a.subject, a.forceChooseShareApp);
  else DoSharePromptAndroid(a.message, a.subject, a.forceChooseShareApp, "");
}

void ShareManager::DoSharePromptWithAppIcon(const std::string& message, const std::string& subject,
                                            bool forceChooseShareApp) {
  DoSharePromptAndroid(message, subject, forceChooseShareApp, "");
}

void ShareManager::DoSharePromptAndroid(const std::string& message, const std::string& subject,
                                        bool forceChooseShareApp, const std::string& imagePath) {
  // Checked before androidObjectsReady, which stays false whenever the sheet is the chosen way.
  if (m_usePlatformSheet) {
    engine::ServiceHub* hub = engine::ServiceHub::Current();
    engine::ShareRequest request;
    request.text = message;
    request.subject = subject;
    request.mimeType = imagePath.empty() ? "text/plain" : "image/png";
    request.imagePath = imagePath;
    request.useChooser = forceChooseShareApp;
    // The title is passed on only together with the chooser it belongs to.
    if (forceChooseShareApp) request.chooserTitle = kChooserTitle;
    if (!hub || !hub->Share().Share(request)) engine::Log::Error(kTag, "Failed to share! the share sheet did not open");
    return;
  }
  if (!androidObjectsReady) {
    engine::Log::Error(kTag, "Android native objects were not ready! Share action failed!");
    return;
  }
  std::string error;
  if (!ShareThroughIntent(message, subject, forceChooseShareApp, imagePath, error))
    engine::Log::Error(kTag, "Failed to share! " + error);
}

// Builds an ACTION_SEND intent and starts it from the current activity. Each failing step puts its
// reason in error and returns false through the comma operator, so nothing is started with a
// half-built intent.
bool ShareManager::ShareThroughIntent(const std::string& message, const std::string& subject,
                                      bool forceChooseShareApp, const std::string& imagePath, std::string& error) {
  using engine::JavaType;
  using engine::JavaValue;
  engine::JavaBridge* bridge = Bridge();
  std::shared_ptr<engine::JavaClass> intentClass = bridge ? bridge->FindClass(kIntentClass) : nullptr;
  if (!intentClass) return error = "no class " + std::string(kIntentClass), false;
  // The type is picked from the first letter: FLAG_ constants are read as int, ACTION_ and EXTRA_
  // ones as String. A constant that breaks this pattern needs its own read.
  auto field = [&](const char* name) -> std::optional<JavaValue> {
    return bridge->GetStaticField(*intentClass, name, name[0] == 'F' ? JavaType::Int : JavaType::String);
  };
  std::optional<JavaValue> action = field("ACTION_SEND");
  if (!action) return error = "no ACTION_SEND", false;
  engine::JavaObjectRef intent = bridge->NewObject(*intentClass, {*action}, "(Ljava/lang/String;)V");
  if (!intent) return error = "no intent", false;
  // Fits only methods that return an Intent, as the return type is fixed in the signature. Two
  // strings for putExtra give "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;".
  // The returned object is not needed, because these methods hand back the same intent.
  auto call = [&](const char* method, const std::vector<JavaValue>& args, const std::string& argTypes) {
    return bridge->CallMethod(intent, method, JavaType::Object, args, "(" + argTypes + ")" + kIntentResult)
        .has_value();
  };
  const std::string str = "Ljava/lang/String;";
  // The pairs hold pointers, so the two texts are not copied into the list.
  for (auto [name, value] : {std::pair{"EXTRA_SUBJECT", &subject}, std::pair{"EXTRA_TEXT", &message}}) {
    std::optional<JavaValue> key = field(name);
    if (!key || !call("putExtra", {*key, JavaValue{*value}}, str + str)) return error = std::string("no ") + name, false;
  }
  // Lets the receiving app read the content link added below. A text share carries the flag too,
  // though it has no link.
  std::optional<JavaValue> flag = field("FLAG_GRANT_READ_URI_PERMISSION");
  if (!flag || !call("addFlags", {*flag}, "I")) return error = "no read permission flag", false;
  if (imagePath.empty()) {
    if (!call("setType", {JavaValue{std::string("text/plain")}}, str)) return error = "no type", false;
  } else {
    if (!call("setType", {JavaValue{std::string("image/png")}}, str)) return error = "no type", false;
    std::shared_ptr<engine::JavaClass> fileClass = bridge->FindClass("java.io.File");
    std::shared_ptr<engine::JavaClass> provider = bridge->FindClass(kFileProviderClass);
    engine::JavaObjectRef file =
        fileClass ? bridge->NewObject(*fileClass, {JavaValue{imagePath}}, "(Ljava/lang/String;)V") : nullptr;
    // This has to match the authority of the file provider declared in the app's manifest, or no
    // link is made. Another app cannot open a private file by its path, hence the content link.
    std::string authority = engine::Application::identifier() + ".fileprovider";
    engine::JavaObjectRef uri =
        provider && file ? AsObject(bridge->CallStatic(*provider, "getUriForFile", JavaType::Object,
                                                       {JavaValue{applicationContext}, JavaValue{authority}, JavaValue{file}}))
                         : nullptr;
    std::optional<JavaValue> stream = field("EXTRA_STREAM");
    // putExtra has many overloads; naming Parcelable in the signature selects the one that accepts
    // a Uri.
    if (!uri || !stream || !call("putExtra", {*stream, JavaValue{uri}}, str + "Landroid/os/Parcelable;"))
      return error = "no content link for " + imagePath, false;
  }
  // Without the chooser the intent itself is started, and the system may use the player's default
  // app. createChooser wraps it in a second intent that asks each time.
  engine::JavaObjectRef shown = intent;
  if (forceChooseShareApp) {
    shown = AsObject(bridge->CallStatic(*intentClass, "createChooser", JavaType::Object,
                                        {JavaValue{intent}, JavaValue{std::string(kChooserTitle)}}));
    if (!shown) return error = "no chooser", false;
  }
  if (!bridge->CallMethod(currentActivity, "startActivity", JavaType::Void, {JavaValue{shown}},
                          "(Landroid/content/Intent;)V"))
    return error = "the activity did not start", false;
  return true;
}

// The parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the first wait.
engine::Routine ShareManager::AndroidPrepareSharePromptIconThenShare(std::string iconStoreCachePath,
                                                                     std::vector<std::uint8_t> iconBytes,
                                                                     std::string message, std::string subject,
                                                                     bool forceChooseShareApp) {
  co_await engine::Wait::NextFrame();
  engine::DataFolder* data = GameDataFolder::Get();
  // The name may come from anywhere: only a plain file name inside the data folder is written.
  bool written = data && engine::DataFolder::IsSafeName(iconStoreCachePath) && data->WriteBytes(iconStoreCachePath, iconBytes);
  if (!written) engine::Log::Warning(kTag, "ShareManager: image not written: " + iconStoreCachePath);
  co_await engine::Wait::NextFrame();
  // Whether the file exists decides, not the result of the write. If it is missing, the message
  // still goes out as plain text.
  bool there = data && engine::DataFolder::IsSafeName(iconStoreCachePath) && data->Exists(iconStoreCachePath);
  DoSharePromptAndroid(message, subject, forceChooseShareApp, there ? data->PathOf(iconStoreCachePath) : "");
}
