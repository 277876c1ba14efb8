#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A pipe whose write end is owned; the read end sees the end of the data once no descriptor
// of the write end is left open, whatever number the system gives out next.
class OwnedPipe
{
public:
    OwnedPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        m_read.reset(ends[0]);
        writeEnd.reset(ends[1]);
    }
    // True once every descriptor of the write end is closed.
    bool writeEndClosed() const
    {
        char byte;
        return ::read(m_read.get(), &byte, 1) == 0;
    }

    UniqueFd writeEnd;

private:
    UniqueFd m_read;
};

} // namespace

// The descriptor is closed exactly when its last owner lets go of it: at the end of its
// scope, by reset, by close, after a move only by the new owner, and never after release.
TEST(UniqueFd, ClosesTheDescriptorWhenItsOwnerLetsGo)
{
    {
        OwnedPipe pipe;
        {
            const UniqueFd owner = std::move(pipe.writeEnd);
        }
        EXPECT_TRUE(pipe.writeEndClosed()) << "at the end of the scope";
    }
    {
        OwnedPipe pipe;
        pipe.writeEnd.reset();
        EXPECT_TRUE(pipe.writeEndClosed()) << "by reset";
        EXPECT_FALSE(pipe.writeEnd.valid());
    }
    {
        OwnedPipe pipe;
        EXPECT_EQ(pipe.writeEnd.close(), 0);
        EXPECT_TRUE(pipe.writeEndClosed()) << "by close";
        EXPECT_EQ(pipe.writeEnd.close(), 0) << "nothing left to close";
    }
    {
        OwnedPipe pipe;
        UniqueFd moved = std::move(pipe.writeEnd);
        EXPECT_FALSE(pipe.writeEnd.valid());
        EXPECT_FALSE(pipe.writeEndClosed()) << "the new owner still holds it";
        UniqueFd assigned;
        assigned = std::move(moved);
        EXPECT_FALSE(pipe.writeEndClosed());
        assigned.reset();
        EXPECT_TRUE(pipe.writeEndClosed());
    }
    {
        OwnedPipe pipe;
        const int fd = pipe.writeEnd.release();
        EXPECT_FALSE(pipe.writeEnd.valid());
        EXPECT_FALSE(pipe.writeEndClosed()) << "released, not closed";
        const UniqueFd again(fd);
    }
}

// Letting go of a descriptor keeps the errno of the call that failed before it.
TEST(UniqueFd, ClosingKeepsErrno)
{
    OwnedPipe pipe;
    errno = ENOENT;
    pipe.writeEnd.reset();
    EXPECT_EQ(errno, ENOENT);
}
