// Layout records: each value read in the form its property's class declares, names without case.
#include "platform/layoutrecord.h"

#include <gtest/gtest.h>

#include "platform/widgets.h"

using namespace sonaro;

namespace {

// A target that records what was assigned, with a fixed table of property types.
struct Recorder : PropertyTarget {
    // Holds each assignment in the order applyRecord made it, with the name exactly as it was
    // passed in.
    std::vector<std::pair<QString, PropValue>> got;
    // Only lower-case names match, which shows how applyRecord hands names over; a name given no
    // type makes applyRecord stop with UnknownProperty.
    std::optional<PropType> propertyType(const QString &n) const override {
        if (n == "width" || n == "index") return PropType::Integer;
        if (n == "visible" || n == "multiline") return PropType::Boolean;
        if (n == "backcolor") return PropType::Color;
        if (n == "title") return PropType::String;
        return std::nullopt;
    }
    void setPropertyValue(const QString &n, const PropValue &v) override { got.emplace_back(n, v); }
};

// Each entry is its name, one space, then the value: an integer as four big-endian bytes (702 is
// 0x000002BE), a color as three bytes, a string as a four-byte length and then its bytes (6, then
// Sonaro), and a boolean as one byte.
TEST(LayoutRecord, BytesFollowTheFormat) {
    const QByteArray r =
        RecordWriter().i("Width", 702).c("BackColor", 0xFFFBE0).s("Title", "Sonaro").b("Visible", false);
    const QByteArray expected = QByteArray("Width ") + QByteArray::fromHex("000002BE") + "BackColor " +
                                QByteArray::fromHex("FFFBE0") + "Title " + QByteArray::fromHex("00000006") +
                                "Sonaro" + "Visible " + QByteArray(1, '\0');
    EXPECT_EQ(r, expected);
}

TEST(LayoutRecord, AppliesEntriesInOrderWithTheirDeclaredTypes) {
    Recorder t;
    // Each value's width comes from the type the target declares for its name, so one misread
    // width would throw off every later entry.
    const QByteArray r = RecordWriter()
                             .s("Title", "Sonaro ‘x’")
                             .i("Index", kNoIndex)
                             .b("Multiline", true)
                             .c("BackColor", 0x1E00FD)
                             .i("Width", -5);
    ASSERT_EQ(applyRecord(t, r), RecordError::None);
    ASSERT_EQ(t.got.size(), 5u);
    EXPECT_EQ(std::get<QString>(t.got[0].second), "Sonaro ‘x’");
    EXPECT_EQ(std::get<std::int32_t>(t.got[1].second), kNoIndex);
    EXPECT_EQ(t.got[2].first, "multiline");  // "Multiline" names the property without regard to case
    EXPECT_TRUE(std::get<bool>(t.got[2].second));
    EXPECT_EQ(std::get<Rgb>(t.got[3].second), Rgb{0x1E00FD});
    EXPECT_EQ(std::get<std::int32_t>(t.got[4].second), -5);
}

TEST(LayoutRecord, ValueIsFourBytesOnASliderAndOneOnACheckBox) {
    // A reader using one width for both would lose step at the entry after Value.
    Slider s(nullptr);
    ASSERT_EQ(
        applyRecord(s, RecordWriter().i("Minimum", 10).i("Maximum", 127).i("Value", 100).i("PageStep", 7)),
        RecordError::None);
    EXPECT_EQ(s.value(), 100);
    EXPECT_EQ(s.pageStep(), 7);
    CheckBox c(nullptr);
    // Caption is read correctly only if Value took exactly one byte on the CheckBox.
    ASSERT_EQ(applyRecord(c, RecordWriter().b("Value", true).s("Caption", "Debug")), RecordError::None);
    EXPECT_TRUE(c.value());
    EXPECT_EQ(c.text(), "Debug");
}

TEST(LayoutRecord, IndexZeroIsAMemberAndTheMinimumMarksNone) {
    RadioButton b(nullptr);
    // Zero is an ordinary index: only kNoIndex takes the button out of an array.
    applyRecord(b, RecordWriter().i("Index", 0));
    EXPECT_TRUE(b.isArrayMember());
    EXPECT_EQ(b.index(), 0);
    applyRecord(b, RecordWriter().i("Index", kNoIndex));
    EXPECT_FALSE(b.isArrayMember());
}

TEST(LayoutRecord, RecordsThatDoNotFitStopAtTheBadEntry) {
    Recorder t;
    QByteArray cut = RecordWriter().i("Width", 1).s("Title", "abc");
    // Dropping the last byte of abc leaves the Title entry one byte short of the length it
    // declares; the Width entry before it is already applied, hence one recorded assignment.
    cut.chop(1);
    EXPECT_EQ(applyRecord(t, cut), RecordError::Truncated);
    EXPECT_EQ(t.got.size(), 1u);
    EXPECT_EQ(applyRecord(t, RecordWriter().i("Nonsense", 1)), RecordError::UnknownProperty);
    // A name that runs to the end without its space is BadName, while an empty record is no error
    // and applies nothing.
    EXPECT_EQ(applyRecord(t, QByteArray("Width")), RecordError::BadName);
    EXPECT_EQ(applyRecord(t, QByteArray()), RecordError::None);
}

}  // namespace
