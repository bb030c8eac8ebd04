/*
 * Ids come from one atomic counter; a copy takes the handle its thread's clone context holds for
 * the original, or a fresh one.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::int64_t> g_nextId{1};
}

namespace detail {
CloneContext*& CurrentCloneContext() {
  thread_local CloneContext* context = nullptr;
  return context;
}
}  // namespace detail

Object::Object() : m_handle(std::make_shared<detail::Handle>()), m_id(g_nextId++) {
  m_handle->target = this;
}

Object::Object(const Object& other) : m_id(g_nextId++) {
  if (detail::CloneContext* ctx = detail::CurrentCloneContext()) m_handle = ctx->Lookup(&other);
  if (!m_handle) m_handle = std::make_shared<detail::Handle>();
  m_handle->target = this;
}

Object::~Object() {
  // ReleaseHandle may have cleared the target already; another object's stays.
  if (m_handle->target == this) m_handle->target = nullptr;
}

}  // namespace engine
