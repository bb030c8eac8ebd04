#pragma once
// Base of everything a Ref can point at: scene objects and their components.
//
// Each Object owns a small shared handle. A Ref holds the handle, not the object, so it reads
// as null as soon as the object is destroyed. While a tree is being cloned (Instantiate), the
// handles of the clones are made up front and Refs copied inside the tree are redirected to
// them: a clone's references to its own parts point at the clone, not at the original.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class Object;

namespace detail {

struct Handle {
  Object* target = nullptr;
};

/// Active while Instantiate copies a tree: maps each original in the tree to its clone's handle.
struct CloneContext {
  std::unordered_map<const Object*, std::shared_ptr<Handle>> handles;
  std::shared_ptr<Handle> Lookup(const Object* original) const {
    auto it = handles.find(original);
    return it == handles.end() ? nullptr : it->second;
  }
};

/// The clone in progress on this thread, or null. Set only by Scene::Instantiate.
CloneContext*& CurrentCloneContext();

}  // namespace detail

class Object {
 public:
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  /// Unique per object for the life of the process.
  std::int64_t GetInstanceID() const { return m_id; }
  /// True once destroyed (the object may still be in memory until the end of the frame).
  bool IsDestroyed() const { return m_handle->target == nullptr; }

  const std::shared_ptr<detail::Handle>& handle() const { return m_handle; }

 protected:
  Object();
  /// A copy is a new object with its own id; inside a clone it takes the handle made for it.
  Object(const Object& other);
  /// Called by the scene when the object is destroyed: every Ref to it now reads null.
  void ReleaseHandle() { m_handle->target = nullptr; }

  friend class Scene;

 private:
  std::shared_ptr<detail::Handle> m_handle;
  std::int64_t m_id;
};

}  // namespace engine
