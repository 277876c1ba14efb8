#include "NetworkCapabilities.h"

#include <sys/capability.h>

namespace NetworkCapabilities {

namespace {

constexpr cap_value_t kNetworkCaps[] = {CAP_NET_RAW, CAP_NET_ADMIN};

bool hasFlag(cap_value_t cap, cap_flag_t flag)
{
    cap_t caps = cap_get_proc();
    if (!caps)
        return false;
    cap_flag_value_t value = CAP_CLEAR;
    const bool ok = cap_get_flag(caps, cap, flag, &value) == 0;
    cap_free(caps);
    return ok && value == CAP_SET;
}

enum class Change
{
    Failed,
    None,
    Made
};

// Sets the effective flag of the two capabilities that the permitted set holds.
Change setEffective(cap_flag_value_t value)
{
    cap_t caps = cap_get_proc();
    if (!caps)
        return Change::Failed;
    bool changed = false;
    for (const cap_value_t cap : kNetworkCaps) {
        cap_flag_value_t held = CAP_CLEAR;
        if (cap_get_flag(caps, cap, CAP_PERMITTED, &held) != 0 || held != CAP_SET)
            continue;
        cap_flag_value_t current = CAP_CLEAR;
        cap_get_flag(caps, cap, CAP_EFFECTIVE, &current);
        if (current == value)
            continue;
        cap_value_t one[] = {cap};
        if (cap_set_flag(caps, CAP_EFFECTIVE, 1, one, value) == 0)
            changed = true;
    }
    Change result = Change::None;
    if (changed)
        result = cap_set_proc(caps) == 0 ? Change::Made : Change::Failed;
    cap_free(caps);
    return result;
}

} // namespace

bool lowerInThisProcess()
{
    return setEffective(CAP_CLEAR) != Change::Failed;
}

bool permitted()
{
    return hasFlag(CAP_NET_RAW, CAP_PERMITTED);
}

bool effective()
{
    return hasFlag(CAP_NET_RAW, CAP_EFFECTIVE);
}

// Only what this object raised is lowered again: a thread that held them before keeps them.
Raised::Raised() : m_raised(setEffective(CAP_SET) == Change::Made) {}

Raised::~Raised()
{
    if (m_raised)
        setEffective(CAP_CLEAR);
}

} // namespace NetworkCapabilities
