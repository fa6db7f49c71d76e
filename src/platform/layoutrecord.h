// Layout records: the byte strings that hold the properties of a window or a control.
// An entry is "Name", a blank and a value whose form is the declared type of that property in the
// receiving class: Integer 4 bytes big-endian, Boolean 1 byte, Color 3 bytes RGB, String a 4-byte
// big-endian length and UTF-8 bytes. Entries are applied one after another in their stored order.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

namespace sonaro {

enum class PropType { Integer, Boolean, Color, String };

// A colour as the records keep it: 24-bit RGB.
struct Rgb {
    std::uint32_t value = 0;  // 0xRRGGBB
    QColor toQColor() const {
        return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    static Rgb from(const QColor &c) { return Rgb{std::uint32_t(c.red() << 16 | c.green() << 8 | c.blue())}; }
    bool operator==(const Rgb &) const = default;
};

using PropValue = std::variant<std::int32_t, bool, Rgb, QString>;

// Index value that marks a control that is not a member of a control array.
inline constexpr std::int32_t kNoIndex = std::numeric_limits<std::int32_t>::min();

// Anything a record can be applied to: tells the declared type of a property (names compared
// without regard to case) and assigns a value through the property's ordinary setter.
class PropertyTarget {
  public:
    virtual ~PropertyTarget() = default;
    virtual std::optional<PropType> propertyType(const QString &lowerName) const = 0;
    virtual void setPropertyValue(const QString &lowerName, const PropValue &value) = 0;
    // Around the entries of one record, so that a target can apply related settings once.
    virtual void recordStarting() {}
    virtual void recordApplied() {}
};

// Builds a record entry by entry; the writer needs no type table, the value says its form.
class RecordWriter {
  public:
    RecordWriter();
    RecordWriter &i(const char *name, std::int32_t v);
    RecordWriter &b(const char *name, bool v);
    RecordWriter &c(const char *name, std::uint32_t rgb);
    RecordWriter &s(const char *name, const QString &v);
    const QByteArray &bytes() const { return data_; }
    operator QByteArray() const { return data_; }

  private:
    void name(const char *n);
    void u32(std::uint32_t u);  // big-endian
    QByteArray data_;
};

// Why a record could not be applied in full. Records of the program never fail; a record from
// elsewhere stops at the first entry that does not fit, after the entries before it were applied.
enum class RecordError { None, BadName, UnknownProperty, Truncated };

RecordError applyRecord(PropertyTarget &target, const QByteArray &record);

// A property's declared type looked up in a table of lower-case names and types. The names are
// written "name"_L1, so their lengths are known when compiled and most comparisons end at the length.
using PropTable = std::initializer_list<std::pair<QLatin1StringView, PropType>>;
inline std::optional<PropType> typeIn(const QString &lowerName, PropTable table) {
    for (const auto &[name, type] : table)
        if (lowerName == name) return type;
    return std::nullopt;
}

// The entries a control of a dialog window begins its record with: name, index (kNoIndex: none),
// place and size, tab order, whether it is enabled and shown, and whether it keeps its distance to
// all four edges of the window as the window grows (else to none).
RecordWriter controlPlace(const char *name, std::int32_t index, int l, int t, int w, int h, int tabIndex,
                          bool enabled = true, bool visible = true, bool lockAll = false);

// The record of a window other than the main one. The entries not given are those every such
// window has: sizes from 64 to 32000, no back colour, the menu bar shown, no zoom or minimize box.
struct WindowLook {
    int placement = 0;
    int width = 0, height = 0;
    int frame = 0;
    std::optional<QString> title;  // none: the window keeps the title it is given
    bool closeButton = false;
    bool resizeable = false;
    int minWidth = 64, minHeight = 64;
};
RecordWriter windowRecord(const WindowLook &look);

}  // namespace sonaro
