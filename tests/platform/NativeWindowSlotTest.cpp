// The native window handed from the output window to the playback windows: its users leave a
// window before it may go and hear of the next one, and of nothing else.
#include "NativeWindowSlot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class NativeWindowSlotTest : public ::testing::Test
{
protected:
    int watch(const std::string& name)
    {
        NativeWindowSlot::User user;
        user.leaving = [this, name](std::uint64_t window) {
            // Still held by the slot: the window cannot change under the one leaving it.
            m_heard.push_back(name + " leaves " + std::to_string(window) + " at " +
                              std::to_string(m_slot.window()));
        };
        user.changed = [this, name] { m_heard.push_back(name + " sees " + std::to_string(m_slot.window())); };
        return m_slot.addUser(std::move(user));
    }

    NativeWindowSlot m_slot;
    std::vector<std::string> m_heard;
};

TEST_F(NativeWindowSlotTest, UsersLeaveAWithdrawnWindowAndHearOfTheNextOneOnly)
{
    m_slot.publish(0x10);
    const int first = watch("a");
    watch("b");
    m_slot.publish(0x10); // the same window again, never withdrawn: nothing to tell
    EXPECT_TRUE(m_heard.empty());

    m_slot.withdraw();
    EXPECT_EQ(m_slot.window(), 0u);
    EXPECT_TRUE(m_slot.isChanging());
    m_slot.publish(0x20);
    EXPECT_FALSE(m_slot.isChanging());
    EXPECT_EQ(m_heard,
              (std::vector<std::string>{"a leaves 16 at 0", "b leaves 16 at 0", "a sees 32", "b sees 32"}));

    // The same window published after a withdrawal brings the users back into it.
    m_heard.clear();
    m_slot.removeUser(first);
    m_slot.withdraw();
    m_slot.withdraw(); // nothing left to leave
    m_slot.publish(0x20);
    EXPECT_EQ(m_heard, (std::vector<std::string>{"b leaves 32 at 0", "b sees 32"}));

    // Another window in place of the first, unannounced, and no window at all.
    m_heard.clear();
    m_slot.publish(0x30);
    m_slot.publish(0);
    EXPECT_FALSE(m_slot.isChanging());
    EXPECT_EQ(m_heard, (std::vector<std::string>{"b sees 48", "b sees 0"}));
}

} // namespace
