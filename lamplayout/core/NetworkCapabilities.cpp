#include "NetworkCapabilities.h"

#include <linux/securebits.h>
#include <sys/capability.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace NetworkCapabilities {

namespace {

// Owns a capability state of libcap.
class Caps
{
public:
    explicit Caps(cap_t caps) : m_caps(caps) {}
    ~Caps()
    {
        if (m_caps)
            cap_free(m_caps);
    }
    Caps(const Caps&) = delete;
    Caps& operator=(const Caps&) = delete;
    cap_t get() const { return m_caps; }

private:
    cap_t m_caps;
};

bool fail(QString* why, const char* step)
{
    if (why)
        *why =
            QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool has(cap_t caps, cap_value_t cap, cap_flag_t flag)
{
    cap_flag_value_t value = CAP_CLEAR;
    return cap_get_flag(caps, cap, flag, &value) == 0 && value == CAP_SET;
}

bool contains(const std::vector<cap_value_t>& caps, cap_value_t cap)
{
    return std::find(caps.begin(), caps.end(), cap) != caps.end();
}

// Where the process may (cap_setpcap, as root has): empties the bounding set but for `keep`
// and locks the securebits that give root its capabilities back at an exec or a change of
// user id. Best effort: no_new_privs, set in every case, already keeps an exec from gaining any.
void lockAgainstRegaining(cap_t current, const std::vector<cap_value_t>& keep)
{
    if (!has(current, CAP_SETPCAP, CAP_PERMITTED))
        return;
    // Raised for the bounding set and the securebits, then given up with the rest.
    const Caps raise(cap_dup(current));
    const cap_value_t setpcap[] = {CAP_SETPCAP};
    if (!raise.get() || cap_set_flag(raise.get(), CAP_EFFECTIVE, 1, setpcap, CAP_SET) != 0 ||
        cap_set_proc(raise.get()) != 0)
        return;
    const unsigned long bits = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                               SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                               SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;
    ::prctl(PR_SET_SECUREBITS, bits, 0, 0, 0);
    for (cap_value_t cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap) {
        if (!contains(keep, cap))
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    }
}

bool restrictTo(const std::vector<cap_value_t>& wanted, QString* why)
{
    const Caps current(cap_get_proc());
    if (!current.get())
        return fail(why, "cannot read the capabilities");
    std::vector<cap_value_t> keep;
    for (const cap_value_t cap : wanted) {
        if (has(current.get(), cap, CAP_PERMITTED))
            keep.push_back(cap);
    }
    lockAgainstRegaining(current.get(), keep);
    if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return fail(why, "cannot clear the ambient set");
    const Caps only(cap_init());
    if (!only.get())
        return fail(why, "cannot prepare the capabilities");
    if (!keep.empty() &&
        (cap_set_flag(only.get(), CAP_PERMITTED, int(keep.size()), keep.data(), CAP_SET) != 0 ||
         cap_set_flag(only.get(), CAP_EFFECTIVE, int(keep.size()), keep.data(), CAP_SET) != 0))
        return fail(why, "cannot prepare the capabilities");
    if (cap_set_proc(only.get()) != 0)
        return fail(why, "cannot give up the capabilities");
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return fail(why, "cannot set no_new_privs");
    // What is left, checked rather than assumed.
    const Caps after(cap_get_proc());
    if (!after.get())
        return fail(why, "cannot read the capabilities");
    for (cap_value_t cap = 0; cap_valid(cap); ++cap) {
        if (contains(keep, cap))
            continue;
        if (has(after.get(), cap, CAP_PERMITTED) || has(after.get(), cap, CAP_EFFECTIVE) ||
            has(after.get(), cap, CAP_INHERITABLE)) {
            if (why)
                *why = QStringLiteral("capability %1 is still held").arg(cap);
            return false;
        }
    }
    return true;
}

} // namespace

bool dropAll(QString* why)
{
    return restrictTo({}, why);
}

bool keepOnlyNetwork(QString* why)
{
    return restrictTo({CAP_NET_RAW, CAP_NET_ADMIN}, why);
}

} // namespace NetworkCapabilities
