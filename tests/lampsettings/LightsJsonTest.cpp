/*
 * Checks the JSON text built from a list of lamp types: its values, member order, layout and
 * escaping. Each test reads values back through QJsonDocument and also searches the raw text,
 * since parsing hides key order, number form and escapes.
 */
#include "LightsJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject parse(const std::string& text)
{
    // A parse error adds a failure, but an object, possibly empty, is still returned so the
    // caller's checks run.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Positions of `keys` in `text`, which must be increasing.
void expectKeysInOrder(const std::string& text, const std::vector<std::string>& keys)
{
    // Each search starts at the previous hit, so a key found only before it counts as missing or
    // out of order.
    size_t last = 0;
    for (const std::string& key : keys) {
        const size_t at = text.find("\"" + key + "\"", last);
        ASSERT_NE(at, std::string::npos) << key << " missing or out of order";
        last = at;
    }
}

} // namespace

TEST(LightsJson, DefaultTypes)
{
    const std::string text = LightsJson::BuildLightsJson(defaultLights());
    const QJsonObject root = parse(text);
    EXPECT_EQ(root["name"].toString(), "lights");
    EXPECT_EQ(root["count"].toInt(), 2);
    const QJsonArray lights = root["lights"].toArray();
    ASSERT_EQ(lights.size(), 2);

    const QJsonObject tm = lights[0].toObject();
    EXPECT_EQ(tm["id"].toInt(), 0);
    EXPECT_EQ(tm["light-name"].toString(), "TM1812");
    EXPECT_EQ(tm["ic-num"].toInt(), 20);
    EXPECT_EQ(tm["pin-count"].toInt(), 12);
    EXPECT_EQ(tm["pin"].toArray(), QJsonArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(tm["grayBit"].toInt(), 8);
    EXPECT_EQ(tm["white-rate"].toInt(), 100);
    EXPECT_EQ(tm["adjust-add-bright"].toInt(), 100);
    EXPECT_EQ(tm["use-white"].toInt(), 0);
    // Each light has exactly 23 members: the keys listed below, from adjust-add-bright to
    // white-rate.
    EXPECT_EQ(tm.size(), 23);

    const QJsonObject dmx = lights[1].toObject();
    EXPECT_EQ(dmx["id"].toInt(), 1);
    EXPECT_EQ(dmx["light-name"].toString(), "DMX512");
    EXPECT_EQ(dmx["ic-num"].toInt(), 5);
    EXPECT_EQ(dmx["pin"].toArray(), QJsonArray({1, 2, 3}));

    // Members are listed sorted by key; gamma 1.0 keeps its point; text ends in a newline.
    expectKeysInOrder(text, {"count",
                             "lights",
                             "adjust-add-bright",
                             "adjust-blue",
                             "adjust-green",
                             "adjust-red",
                             "adjust-white",
                             "gammaValue",
                             "grayBit",
                             "ic-num",
                             "id",
                             "is-clk-reverse",
                             "is-data-reverse",
                             "is-latch-reverse",
                             "is-oe-reverse",
                             "light-name",
                             "pin",
                             "pin-count",
                             "rgbw-mode-flag",
                             "sup1",
                             "sup2",
                             "sup3",
                             "sup4",
                             "use-white",
                             "white-rate"});
    // The root's name sorts after lights, so it follows the last light's white-rate.
    EXPECT_LT(text.rfind("\"white-rate\""), text.rfind("\"name\""));
    EXPECT_NE(text.find("\"gammaValue\" : 1.0,"), std::string::npos);
    EXPECT_NE(text.find("\n\t\"count\""), std::string::npos); // tab indentation
    EXPECT_EQ(text.back(), '\n');
}

TEST(LightsJson, EmptyLibraryGivesNoText)
{
    // An empty list produces an empty string, not an object with count 0.
    EXPECT_TRUE(LightsJson::BuildLightsJson({}).empty());
}

TEST(LightsJson, ValuesThatNeedCare)
{
    LightInfo light;
    light.name = QString::fromUtf8("灯具\"A\"");
    light.sup1 = -1; // stored byte 0xFF
    light.sup4 = 127;
    light.gammaValue = 2.2f;
    light.adjustRed = 10;
    light.adjustBlue = 30;
    // no pins
    const std::string text = LightsJson::BuildLightsJson({light});

    for (unsigned char c : text)
        EXPECT_LT(c, 0x80) << "the text must be plain ASCII";
    EXPECT_NE(text.find(R"("light-name" : "\u706f\u5177\"A\"")"), std::string::npos) << text;
    // 2.2f is written through its double value with 17 significant digits, so the float's rounding
    // shows.
    EXPECT_NE(text.find("\"gammaValue\" : 2.2000000476837158"), std::string::npos) << text;
    // With no pins the pin key is left out, while pin-count 0 is still written.
    EXPECT_EQ(text.find("\"pin\""), std::string::npos);

    const QJsonObject o = parse(text)["lights"].toArray()[0].toObject();
    EXPECT_EQ(o["light-name"].toString(), QString::fromUtf8("灯具\"A\""));
    EXPECT_EQ(o["pin-count"].toInt(), 0);
    // sup1 -1 is written as -1, not as the stored byte 255.
    EXPECT_EQ(o["sup1"].toInt(), -1);
    EXPECT_EQ(o["sup4"].toInt(), 127);
    EXPECT_EQ(o["adjust-red"].toInt(), 10);
    EXPECT_EQ(o["adjust-blue"].toInt(), 30);
}
