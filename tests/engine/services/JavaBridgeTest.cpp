/*
 * Checks that JavaSignature builds a JNI method descriptor from the C++ types held in the
 * arguments, followed by the requested result type.
 */
#include "engine/services/JavaBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

TEST(JavaBridge, SignaturesFollowTheArgumentTypes) {
  auto context = std::make_shared<JavaObject>(JavaBridge::kContextClass);
  struct Case {
    std::vector<JavaValue> args;
    JavaType result;
    const char* signature;
  };
  // Width matters: std::int64_t gives J and a plain int gives I, so {context, int64 100, 255} ends
  // in "JI)V". A null reference carries no class name, so it is described as java/lang/Object.
  const Case cases[] = {
      {{}, JavaType::Void, "()V"},
      {{context, std::string("hi"), 5}, JavaType::Void, "(Landroid/content/Context;Ljava/lang/String;I)V"},
      {{context, std::int64_t{100}, 255}, JavaType::Void, "(Landroid/content/Context;JI)V"},  // long, then int
      {{true, 1.5f}, JavaType::IntArray, "(ZF)[I"},
      {{std::vector<std::int32_t>{1, 2}}, JavaType::Long, "([I)J"},
      {{JavaObjectRef{}}, JavaType::String, "(Ljava/lang/Object;)Ljava/lang/String;"},  // null object
      {{}, JavaType::Boolean, "()Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(JavaSignature(c.args, c.result), c.signature);
}

}  // namespace
