/*
 * Drives a V4L2 video device node through its file descriptor. open accepts only nodes that answer
 * the capability query and capture video, and each later query or setting is one ioctl through
 * control. Tuner frequencies are converted between hertz and the driver's units: 62.5 Hz when the
 * tuner reports low-frequency capability, else 62.5 kHz. setFrequency stamps the time so that a
 * following signalStrength waits for the detector to settle. controls turns the driver's control
 * list into DeviceControl records with their menus and current values.
 */
#include "V4l2DeviceNode.h"

#include "MediaLog.h"

#include <QFile>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A tuner reports the signal of a new frequency only after its detector has settled.
constexpr std::chrono::milliseconds kSettleTime(60);

QString textOf(const __u8* bytes, std::size_t size)
{
    // strnlen bounds the length by the array size, so a name filling the whole field without a
    // terminating zero still stops at its end.
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes),
                             int(strnlen(reinterpret_cast<const char*>(bytes), size)));
}

} // namespace

std::unique_ptr<V4l2DeviceNode> V4l2DeviceNode::open(const QString& path, QString* why)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (why)
            *why = QStringLiteral("%1 cannot be opened: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    std::unique_ptr<V4l2DeviceNode> node(new V4l2DeviceNode(std::move(fd)));
    v4l2_capability capability{};
    if (!node->control(VIDIOC_QUERYCAP, &capability)) {
        if (why)
            *why = QStringLiteral("%1 is no video device").arg(path);
        return nullptr;
    }
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node alone, while capabilities
    // covers the whole physical device.
    const __u32 caps =
        capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
    if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) {
        if (why)
            *why = QStringLiteral("%1 captures no video").arg(path);
        return nullptr;
    }
    node->m_name = textOf(capability.card, sizeof capability.card);
    return node;
}

V4l2DeviceNode::~V4l2DeviceNode() = default;

bool V4l2DeviceNode::control(unsigned long request, void* argument) const
{
    int result;
    do {
        result = ::ioctl(m_fd.get(), request, argument);
    } while (result < 0 && errno == EINTR);
    // Retrying on EINTR means an interrupting signal is never reported as a failed request.
    return result == 0;
}

DeviceFeatures V4l2DeviceNode::features() const
{
    DeviceFeatures features;
    v4l2_standard standard{};
    standard.index = 0;
    // Only index 0 is probed: a device listing at least one standard counts as having an analogue
    // video decoder, and one with an audio input as having a mixer; the other features keep their
    // defaults.
    features.analogVideoDecoder = control(VIDIOC_ENUMSTD, &standard);
    v4l2_audio audio{};
    audio.index = 0;
    features.audioInputMixer = control(VIDIOC_ENUMAUDIO, &audio);
    return features;
}

std::vector<VideoInputInfo> V4l2DeviceNode::inputs() const
{
    std::vector<VideoInputInfo> result;
    // Stops at the first index the driver refuses, and after 64 inputs at most.
    for (__u32 index = 0; index < 64; ++index) {
        v4l2_input input{};
        input.index = index;
        if (!control(VIDIOC_ENUMINPUT, &input))
            break;
        result.push_back(VideoInputInfo{int(index), textOf(input.name, sizeof input.name),
                                        input.type == V4L2_INPUT_TYPE_TUNER, input.std});
    }
    return result;
}

int V4l2DeviceNode::currentInput() const
{
    int index = -1;
    return control(VIDIOC_G_INPUT, &index) ? index : -1;
}

bool V4l2DeviceNode::setInput(int index)
{
    return index >= 0 && control(VIDIOC_S_INPUT, &index);
}

std::uint64_t V4l2DeviceNode::standard() const
{
    v4l2_std_id id = 0;
    return control(VIDIOC_G_STD, &id) ? id : 0;
}

bool V4l2DeviceNode::setStandard(std::uint64_t standard)
{
    v4l2_std_id id = standard;
    return standard != 0 && control(VIDIOC_S_STD, &id);
}

bool V4l2DeviceNode::hasTuner() const
{
    v4l2_tuner tuner{};
    tuner.index = 0;
    return control(VIDIOC_G_TUNER, &tuner) && tuner.type == V4L2_TUNER_ANALOG_TV;
}

double V4l2DeviceNode::unitHz() const
{
    v4l2_tuner tuner{};
    tuner.index = 0;
    // Worked: with the low-frequency flag, 16000 units are 1 MHz (16000 x 62.5), but without it 16
    // units are; a failed query falls back to 62.5 kHz.
    return control(VIDIOC_G_TUNER, &tuner) && (tuner.capability & V4L2_TUNER_CAP_LOW) ? 62.5 : 62500.0;
}

bool V4l2DeviceNode::tunerRange(std::uint64_t* lowHz, std::uint64_t* highHz) const
{
    v4l2_tuner tuner{};
    tuner.index = 0;
    if (!lowHz || !highHz || !control(VIDIOC_G_TUNER, &tuner))
        return false;
    const double unit = tuner.capability & V4L2_TUNER_CAP_LOW ? 62.5 : 62500.0;
    *lowHz = std::uint64_t(tuner.rangelow * unit);
    *highHz = std::uint64_t(tuner.rangehigh * unit);
    return true;
}

bool V4l2DeviceNode::setFrequency(std::uint64_t hz)
{
    v4l2_frequency frequency{};
    frequency.tuner = 0;
    frequency.type = V4L2_TUNER_ANALOG_TV;
    // Rounded to the nearest unit: 55.26 MHz without the low flag is 884.16 units and becomes 884,
    // which reads back as 55.25 MHz.
    frequency.frequency = __u32(double(hz) / unitHz() + 0.5);
    if (!control(VIDIOC_S_FREQUENCY, &frequency))
        return false;
    m_tunedAt = std::chrono::steady_clock::now();
    return true;
}

bool V4l2DeviceNode::frequency(std::uint64_t* hz) const
{
    v4l2_frequency frequency{};
    frequency.tuner = 0;
    if (!hz || !control(VIDIOC_G_FREQUENCY, &frequency))
        return false;
    *hz = std::uint64_t(frequency.frequency * unitHz());
    return true;
}

int V4l2DeviceNode::signalStrength() const
{
    // The hardware needs this time; the simulated tuner of the tests does not.
    const auto settled = m_tunedAt + kSettleTime;
    // Sleeps only the remainder: 20 ms after tuning it waits 40 ms more, and later calls do not
    // wait.
    if (std::chrono::steady_clock::now() < settled)
        std::this_thread::sleep_until(settled);
    v4l2_tuner tuner{};
    tuner.index = 0;
    if (!control(VIDIOC_G_TUNER, &tuner))
        return -1;
    // -1 when the tuner cannot be queried; otherwise the driver's signal value, which V4L2 gives
    // from 0 to 65535.
    return int(tuner.signal);
}

std::vector<DeviceControl> V4l2DeviceNode::controls() const
{
    std::vector<DeviceControl> result;
    v4l2_queryctrl query{};
    // A query with NEXT_CTRL set and id 0 returns the first control; each following query ORs the
    // flag into the returned id to get the next, and the loop ends when the driver refuses past
    // the last one.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (control(VIDIOC_QUERYCTRL, &query)) {
        // The plain id is kept before the flag is added, since the menu query, the value read and
        // the record need it.
        const __u32 id = query.id;
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        if (query.flags & V4L2_CTRL_FLAG_DISABLED)
            continue;
        DeviceControl item;
        switch (query.type) {
        case V4L2_CTRL_TYPE_INTEGER:
            item.kind = DeviceControl::Kind::Integer;
            break;
        case V4L2_CTRL_TYPE_BOOLEAN:
            item.kind = DeviceControl::Kind::Boolean;
            break;
        case V4L2_CTRL_TYPE_MENU:
        case V4L2_CTRL_TYPE_INTEGER_MENU:
            item.kind = DeviceControl::Kind::Menu;
            break;
        case V4L2_CTRL_TYPE_BUTTON:
            item.kind = DeviceControl::Kind::Button;
            break;
        default:
            continue; // classes, strings and compound controls have no place on the page
        }
        item.id = id;
        item.name = textOf(query.name, sizeof query.name);
        item.minimum = query.minimum;
        item.maximum = query.maximum;
        // A step of at least 1 keeps anyone stepping through the range from stalling on 0.
        item.step = std::max<__s32>(1, query.step);
        item.defaultValue = query.default_value;
        // A grabbed control is busy and cannot be changed now, so it is shown as read-only too.
        item.readOnly = query.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED);
        if (item.kind == DeviceControl::Kind::Menu) {
            // At most 256 entries. An entry the driver refuses becomes an empty string, so menu
            // position i still stands for value minimum + i: with minimum 1, a refused index 3
            // leaves menu[2] empty.
            for (__s32 index = query.minimum; index <= query.maximum && index - query.minimum < 256;
                 ++index) {
                v4l2_querymenu entry{};
                entry.id = id;
                entry.index = __u32(index);
                if (!control(VIDIOC_QUERYMENU, &entry))
                    item.menu.append(QString());
                else if (query.type == V4L2_CTRL_TYPE_MENU)
                    item.menu.append(textOf(entry.name, sizeof entry.name));
                else
                    item.menu.append(QString::number(entry.value));
            }
        }
        // Buttons and write-only controls have no value to read; a failed read falls back to the
        // default.
        if (item.kind != DeviceControl::Kind::Button && !(query.flags & V4L2_CTRL_FLAG_WRITE_ONLY)) {
            v4l2_control value{};
            value.id = id;
            item.value = control(VIDIOC_G_CTRL, &value) ? value.value : item.defaultValue;
        }
        result.push_back(item);
    }
    return result;
}

bool V4l2DeviceNode::setControl(std::uint32_t id, std::int32_t value)
{
    v4l2_control setting{};
    setting.id = id;
    setting.value = value;
    return control(VIDIOC_S_CTRL, &setting);
}
