/*
 * Fills the fields of an async callback record and checks that Reset empties them, using a
 * shared_ptr's use count to prove that captured and stored copies are really destroyed.
 */
#include "framework/resource/resource_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NoltFramework::ResFram::Item {
namespace {

TEST(AsyncCallBackTest, ResetClearsAllSixFieldsAndLetsGoOfWhatTheCallbacksHeld) {
  auto held = std::make_shared<int>(1);
  ResourceObj record;
  AsyncCallBack callback;
  callback.dealFinish = [held](const std::string&, ResourceObj*, const std::any&, const std::any&, const std::any&) {};
  callback.resObj = &record;
  callback.dealObjFinish = [held](const std::string&, engine::Asset*, const std::any&, const std::any&,
                                  const std::any&) {};
  callback.param1 = 1;
  callback.param2 = std::string("two");
  callback.param3 = held;
  // Four owners: held itself, one copy captured by each of the two lambdas, and the copy stored in
  // param3. After Reset only held is left.
  ASSERT_EQ(held.use_count(), 4);

  callback.Reset();
  EXPECT_FALSE(callback.dealFinish);
  EXPECT_EQ(callback.resObj, nullptr);
  EXPECT_FALSE(callback.dealObjFinish);
  EXPECT_FALSE(callback.param1.has_value());
  EXPECT_FALSE(callback.param2.has_value());
  EXPECT_FALSE(callback.param3.has_value());
  EXPECT_EQ(held.use_count(), 1) << "a pooled callback keeps nothing of its last caller alive";
}

}  // namespace
}  // namespace NoltFramework::ResFram::Item
