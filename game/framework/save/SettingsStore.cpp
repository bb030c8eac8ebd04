/*
 * Converts the settings record to and from a class object in a serialized graph. ToObject builds
 * the object inside the caller's graph, and FromObject reads the same six members back by name.
 * The member names and types used on the two sides must stay in step, or a stored record no longer
 * reads back.
 */
#include "game/framework/save/SettingsStore.h"

using engine::nrbf::ClassObject;
using engine::nrbf::Graph;
using engine::nrbf::kGameLibrary;
using engine::nrbf::MemberType;

namespace {
// The enum's type name as the runtime writes a nested type.
constexpr const char* kControlMethodsType = "GameManager+ControlMethods";
}  // namespace

ClassObject* SettingsStore::ToObject(Graph& graph) const {
  ClassObject* o = graph.NewClass(kClassName, std::string(kGameLibrary));
  // The enum becomes an object of its own in the graph, and the ControlMethod member below refers
  // to it under the same type name and library.
  ClassObject* method = graph.NewEnum(kControlMethodsType, std::string(kGameLibrary), static_cast<int32_t>(ControlMethod));
  o->AddInt32("personalisedAds", personalisedAds)
      .AddBool("SoundEnabled", SoundEnabled)
      .AddBool("MusicEnabled", MusicEnabled)
      .AddObject("ControlMethod", MemberType::Class(kControlMethodsType, std::string(kGameLibrary)), method)
      .AddBool("IsRightHanded", IsRightHanded)
      .AddSingle("RotationSensitivity", RotationSensitivity);
  return o;
}

engine::Result<SettingsStore> SettingsStore::FromObject(const engine::nrbf::Object* object) {
  using R = engine::Result<SettingsStore>;
  const ClassObject* o = object ? object->AsClass() : nullptr;
  // A null pointer, an object that is not a class and a class of another name all end in this one
  // error.
  if (!o || o->typeName != kClassName) return R::Fail("the stream does not hold a SettingsStore");
  auto ads = o->GetInt32("personalisedAds");
  auto sound = o->GetBool("SoundEnabled");
  auto music = o->GetBool("MusicEnabled");
  auto method = o->GetEnum("ControlMethod");
  auto right = o->GetBool("IsRightHanded");
  auto sensitivity = o->GetSingle("RotationSensitivity");
  // One absent or mistyped member rejects the whole record, so stored values are never mixed with
  // defaults.
  if (!ads || !sound || !music || !method || !right || !sensitivity)
    return R::Fail("SettingsStore is missing a member or has one of another type");
  SettingsStore s;
  s.personalisedAds = *ads;
  s.SoundEnabled = *sound;
  s.MusicEnabled = *music;
  s.ControlMethod = static_cast<ControlMethods>(*method);
  s.IsRightHanded = *right;
  s.RotationSensitivity = *sensitivity;
  return R::Ok(s);
}
