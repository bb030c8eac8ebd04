/*
 * Checks how a share request travels from ShareManager to the fixture's `share` recorder. Each
 * case builds the scene, makes a request, steps frames and reads what `share->Shared()` collected.
 * The request is served on a later frame, so a case has to step before it looks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/testing/FakeJavaBridge.h"
#include "engine/core/SceneObject.h"
#include "game/framework/debug/AdButtons.h"
#include "game/framework/debug/DebugPanel.h"
#include "game/promo/ShareManager.h"
#include "tests/game/promo/EngagementFixture.h"

namespace {

class ShareTest : public zindle::test::EngagementFixture {
 protected:
  // Dereferences the static instance, so call it only once BuildScene has run.
  ShareManager& manager() { return *ShareManager::instance; }
};

TEST_F(ShareTest, ARequestRunsOnceOnTheNextFrame) {
  BuildScene();
  Step(3);
  EXPECT_TRUE(share->Shared().empty()) << "no request, no share";
  manager().SharePrompt("hello", "subject", false, false);
  EXPECT_TRUE(share->Shared().empty()) << "not in the caller's frame";
  Step(1);
  ASSERT_EQ(share->Shared().size(), 1u);
  // A request still pending after being served would go out again in these frames and push the
  // count past 1.
  Step(5);
  EXPECT_EQ(share->Shared().size(), 1u) << "once, even though the sheet answered at once";
  const engine::ShareRequest& r = share->Shared()[0];
  EXPECT_EQ(r.text, "hello");
  EXPECT_EQ(r.subject, "subject");
  EXPECT_EQ(r.mimeType, "text/plain");
  EXPECT_FALSE(r.useChooser);
}

TEST_F(ShareTest, TheTestButtonForcesTheChooser) {
  BuildScene();
  engine::Transform* t = eng.debugPanel->transform()->parent()->Find("SubPanel/AdButtons");
  ASSERT_NE(t, nullptr);
  t->sceneObject()->GetComponent<AdButtons>()->DoShareTest();
  Step(1);
  ASSERT_EQ(share->Shared().size(), 1u);
  const engine::ShareRequest& r = share->Shared()[0];
  EXPECT_TRUE(r.useChooser);
  EXPECT_EQ(r.chooserTitle, "Share Via");
  EXPECT_EQ(r.text, "Title of the share message!");
  EXPECT_EQ(r.subject, "This is the subject of the share message!");
  EXPECT_TRUE(r.imagePath.empty()) << "the icon variant shares the text only";
}

// On Android the intent is built through the bridge; a bridge whose lookups fail leaves sharing
// off for the run, and each share only says so.
TEST_F(ShareTest, AnAndroidBridgeWithoutThePackageManagerLeavesSharingOff) {
  auto bridge = std::make_shared<engine::FakeJavaBridge>();
  // Has to come before BuildScene: the ready flag and the icon error are checked straight after
  // the build, before any request.
  hub->SetJava(bridge);
  BuildScene();
  EXPECT_FALSE(manager().androidObjectsReady);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to get app icon! "));
  manager().SharePrompt("hello", "subject", true, false);
  Step(1);
  EXPECT_TRUE(share->Shared().empty()) << "the desktop sheet is only for runs without a Java VM";
  // An empty list alone would also pass if the request were never handled; this message shows it
  // was handled and refused.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Android native objects were not ready! Share action failed!"));
}

}  // namespace
