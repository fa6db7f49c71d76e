/*
 * Writes and reads layout records. RecordWriter appends each entry as its name, a blank and the
 * value's bytes. applyRecord walks a record and asks the PropertyTarget for each property's
 * declared type, which tells how many bytes the value takes; it then hands the decoded value to
 * the target's setter. The target sees recordStarting before the first entry and recordApplied
 * after the last, also when the record stops early. controlPlace and windowRecord build the
 * records a dialog control or a window starts from, always with the same entries in the same
 * order.
 */
#include "platform/layoutrecord.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace sonaro {

RecordWriter::RecordWriter() {
    data_.reserve(160);  // most records are shorter: one allocation each
}

// The name is written as given. applyRecord accepts only a letter followed by letters and digits,
// so any other name makes the record fail with BadName when it is read back.
void RecordWriter::name(const char *n) {
    data_.append(n);
    data_.append(' ');
}

// Most significant byte first: 0x01020304 is written as 01 02 03 04.
void RecordWriter::u32(std::uint32_t u) {
    const char bytes[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    data_.append(bytes, 4);
}

// A negative value keeps its two's-complement bits through the cast, so -1 is written FF FF FF FF.
// applyRecord casts it back to -1.
RecordWriter &RecordWriter::i(const char *n, std::int32_t v) {
    name(n);
    u32(static_cast<std::uint32_t>(v));
    return *this;
}

RecordWriter &RecordWriter::b(const char *n, bool v) {
    name(n);
    data_.append(char(v ? 1 : 0));
    return *this;
}

// Only the low 24 bits are written: 0x12345678 gives 34 56 78.
RecordWriter &RecordWriter::c(const char *n, std::uint32_t rgb) {
    name(n);
    const char bytes[3] = {char(rgb >> 16), char(rgb >> 8), char(rgb)};
    data_.append(bytes, 3);
    return *this;
}

// The length counts UTF-8 bytes, not QString characters: "é" is one character but a length of 2.
RecordWriter &RecordWriter::s(const char *n, const QString &v) {
    name(n);
    const QByteArray utf8 = v.toUtf8();
    u32(static_cast<std::uint32_t>(utf8.size()));
    data_.append(utf8);
    return *this;
}

namespace {
// The caller must already have checked that four bytes remain. The cast to unsigned char keeps a
// byte such as 0x80 from being sign-extended into the bits above it.
std::uint32_t readU32(const QByteArray &r, qsizetype at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(r[at + k]);
    return v;
}
bool isNameStart(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
bool isNameChar(char ch) {
    return isNameStart(ch) || (ch >= '0' && ch <= '9');
}

// A property's name as targets look it up, lower case. A window's records name the same few dozen
// properties hundreds of times, so each is made once (records are applied on the interface thread).
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// A reference into an unordered_map stays valid when later insertions rehash it. The name returned
// here therefore stays usable for the whole entry. The transparent hash lets find take the
// string_view without building a std::string.
const QString &lowerName(QByteArrayView raw) {
    static std::unordered_map<std::string, QString, NameHash, std::equal_to<>> made;
    const std::string_view key(raw.data(), std::size_t(raw.size()));
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(std::string(key), QString::fromLatin1(raw).toLower()).first;
    return it->second;
}
}  // namespace

RecordError applyRecord(PropertyTarget &target, const QByteArray &r) {
    // The destructor of this guard calls recordApplied on every return, the error returns
    // included. A target that got recordStarting therefore always gets its closing call, even
    // after only some entries were applied.
    struct Batch {
        PropertyTarget &t;
        ~Batch() { t.recordApplied(); }
    } batch{target};
    target.recordStarting();
    qsizetype pos = 0;
    const qsizetype end = r.size();
    while (pos < end) {
        // An empty record skips the loop and returns None; the target only sees the starting and
        // closing calls.
        if (!isNameStart(r[pos])) return RecordError::BadName;
        qsizetype nameEnd = pos;
        while (nameEnd < end && isNameChar(r[nameEnd])) ++nameEnd;
        // A name that runs to the end of the record without its blank counts as BadName, not
        // Truncated.
        if (nameEnd >= end || r[nameEnd] != ' ') return RecordError::BadName;
        const QString &name = lowerName(QByteArrayView(r).sliced(pos, nameEnd - pos));
        pos = nameEnd + 1;
        const auto type = target.propertyType(name);
        // Entries before this one stay applied; nothing is rolled back.
        if (!type) return RecordError::UnknownProperty;
        switch (*type) {
            case PropType::Integer:
                // For example, "left " followed by 00 00 00 0A sets Left to 10.
                if (end - pos < 4) return RecordError::Truncated;
                target.setPropertyValue(name, static_cast<std::int32_t>(readU32(r, pos)));
                pos += 4;
                break;
            case PropType::Boolean:
                if (end - pos < 1) return RecordError::Truncated;
                // Any nonzero byte reads as true, not only 1.
                target.setPropertyValue(name, r[pos] != 0);
                pos += 1;
                break;
            case PropType::Color: {
                if (end - pos < 3) return RecordError::Truncated;
                const auto u = [&](int k) { return std::uint32_t(static_cast<unsigned char>(r[pos + k])); };
                target.setPropertyValue(name, Rgb{u(0) << 16 | u(1) << 8 | u(2)});
                pos += 3;
                break;
            }
            case PropType::String: {
                if (end - pos < 4) return RecordError::Truncated;
                const std::uint32_t len = readU32(r, pos);
                pos += 4;
                // The comparison is done in 64 bits, so a stored length near 4 GB cannot wrap. A
                // length of 0xFFFFFFFF with 10 bytes left gives Truncated.
                if (std::uint64_t(end - pos) < len) return RecordError::Truncated;
                target.setPropertyValue(name, QString::fromUtf8(r.mid(pos, len)));
                pos += len;
                break;
            }
        }
    }
    return RecordError::None;
}

// The name comes first and the index second. TabPanelIndex is always 0, and lockAll sets all four
// Lock entries to the same value.
RecordWriter controlPlace(const char *name, std::int32_t index, int l, int t, int w, int h, int tabIndex,
                          bool enabled, bool visible, bool lockAll) {
    RecordWriter r;
    r.s("Name", QString::fromLatin1(name)).i("Index", index);
    r.i("Left", l).i("Top", t).i("Width", w).i("Height", h);
    r.b("LockLeft", lockAll).b("LockTop", lockAll).b("LockRight", lockAll).b("LockBottom", lockAll);
    r.i("TabPanelIndex", 0).i("TabIndex", tabIndex).b("Visible", visible).b("Enabled", enabled);
    return r;
}

// A Title entry is written only when look.title is set. Visible is written as false and MaxWidth
// and MaxHeight as 32000, whatever look holds.
RecordWriter windowRecord(const WindowLook &look) {
    RecordWriter r;
    r.i("Placement", look.placement).i("Width", look.width).i("Height", look.height);
    r.i("MinWidth", look.minWidth).i("MinHeight", look.minHeight).i("MaxWidth", 32000).i("MaxHeight", 32000);
    r.i("Frame", look.frame).b("Composite", false).b("HasBackColor", false).c("BackColor", 0xFFFFFF);
    if (look.title) r.s("Title", *look.title);
    r.b("Visible", false).b("FullScreen", false).b("MenuBarVisible", true).b("CloseButton", look.closeButton);
    r.b("Resizeable", look.resizeable).b("LiveResize", false).b("MaximizeButton", false);
    r.b("MinimizeButton", false).i("MacProcID", 0);
    return r;
}

}  // namespace sonaro
