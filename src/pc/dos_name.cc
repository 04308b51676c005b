/*
 * Turns the raw bytes of a DOS file name into a relative path of 8.3 names or a character device,
 * and gives the text for device and error codes. parseDosName first trims and refuses on the name
 * as a whole, then cuts it at the slashes and has splitPart check and shorten the parts. The last
 * part alone is compared with the device table. The work is done on views into the caller's bytes
 * until glyphs spells a part as UTF-8.
 */
#include "pc/dos_name.hh"

#include <array>
#include <optional>

#include "codepage/cp437.hh"

namespace selfdoc {
namespace {

struct DeviceName {
    std::string_view name;
    DosDevice device;
};

// Two names may lead to one device, so PRN cannot be told from LPT1 after the lookup. Entries must
// be in capitals, because deviceOf raises only the typed bytes.
constexpr std::array<DeviceName, 12> deviceNames = {{
    {"CON", DosDevice::con},
    {"NUL", DosDevice::nul},
    {"PRN", DosDevice::lpt1},
    {"LPT1", DosDevice::lpt1},
    {"LPT2", DosDevice::lpt2},
    {"LPT3", DosDevice::lpt3},
    {"AUX", DosDevice::com1},
    {"COM1", DosDevice::com1},
    {"COM2", DosDevice::com2},
    {"COM3", DosDevice::com3},
    {"COM4", DosDevice::com4},
    {"CLOCK$", DosDevice::clock},
}};

// Changes ASCII letters alone; bytes from 0x80 up stay as they are. It serves the comparison with
// device names, and a file name keeps its typed case.
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 0x20) : c; }

bool allowedInName(std::uint8_t c) {
    if (c <= 0x20) return false;
    // The dot is missing here because splitPart takes it before it asks about a byte.
    constexpr std::string_view refused = "\"*+,:;<=>?[]|/\\";
    return refused.find(static_cast<char>(c)) == std::string_view::npos;
}

std::optional<DosDevice> deviceOf(std::span<const std::uint8_t> base) {
    for (const auto& entry : deviceNames) {
        if (entry.name.size() != base.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < base.size(); ++i)
            same = same && upper(base[i]) == static_cast<std::uint8_t>(entry.name[i]);
        if (same) return entry.device;
    }
    return std::nullopt;
}

std::string glyphs(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) text += cp437GlyphUtf8(b);
    return text;
}

struct Part {
    std::span<const std::uint8_t> base;
    std::span<const std::uint8_t> extension;
    bool dot = false;
};

std::optional<Part> splitPart(std::span<const std::uint8_t> part) {
    Part result;
    // The size stands for "no dot yet", a value no index can have, so a second dot shows by dotAt
    // having moved.
    std::size_t dotAt = part.size();
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '.') {
            if (dotAt != part.size()) return std::nullopt;
            dotAt = i;
        } else if (!allowedInName(part[i])) {
            return std::nullopt;
        }
    }
    result.base = part.first(dotAt);
    if (result.base.empty()) return std::nullopt;
    if (dotAt < part.size()) {
        result.dot = true;
        result.extension = part.subspan(dotAt + 1);
    }
    // Cut only after each byte was checked, so a bad character beyond the eighth still refuses the
    // name. "LONGFILENAME.TEXT" becomes "LONGFILE.TEX".
    if (result.base.size() > 8) result.base = result.base.first(8);
    if (result.extension.size() > 3) result.extension = result.extension.first(3);
    return result;
}

}  // namespace

std::string_view dosErrorName(DosError error) {
    switch (error) {
        case DosError::fileNotFound:
            return "file not found";
        case DosError::pathNotFound:
            return "path not found";
        case DosError::tooManyOpenFiles:
            return "too many open files";
        case DosError::accessDenied:
            return "access denied";
        case DosError::invalidHandle:
            return "invalid handle";
        case DosError::invalidAccessCode:
            return "invalid access code";
    }
    return "error";
}

std::string_view dosDeviceName(DosDevice device) {
    switch (device) {
        case DosDevice::con:
            return "CON";
        case DosDevice::nul:
            return "NUL";
        case DosDevice::lpt1:
            return "LPT1";
        case DosDevice::lpt2:
            return "LPT2";
        case DosDevice::lpt3:
            return "LPT3";
        case DosDevice::com1:
            return "COM1";
        case DosDevice::com2:
            return "COM2";
        case DosDevice::com3:
            return "COM3";
        case DosDevice::com4:
            return "COM4";
        case DosDevice::clock:
            return "CLOCK$";
    }
    return "?";
}

std::variant<DosName, DosError> parseDosName(std::span<const std::uint8_t> name) {
    while (!name.empty() && name.back() == ' ') name = name.first(name.size() - 1);
    // Catches a name of spaces alone too, and lets the code below read name[0].
    if (name.empty()) return DosError::pathNotFound;
    // "LPT1:" names the device as "LPT1" does.
    if (name.size() > 1 && name.back() == ':') {
        const auto device = deviceOf(name.first(name.size() - 1));
        if (device) return DosName{*device};
    }
    // A colon further on, as in "ABC:D", is left to splitPart and gives fileNotFound instead.
    if (name.size() >= 2 && name[1] == ':') return DosError::pathNotFound;
    if (name[0] == '\\' || name[0] == '/') return DosError::pathNotFound;

    std::vector<std::span<const std::uint8_t>> parts;
    std::size_t start = 0;
    // Goes one step past the last byte so that the end closes the final part: "A\B" gives "A" at i
    // = 1 and "B" at i = 3. A doubled or trailing slash gives an empty part, which splitPart
    // refuses.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            parts.push_back(name.subspan(start, i - start));
            start = i + 1;
        }
    }

    DosFileName file;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const auto part = parts[index];
        const bool last = index + 1 == parts.size();
        const DosError refusal = last ? DosError::fileNotFound : DosError::pathNotFound;
        // Handled before splitPart, which would refuse a lone dot for its empty base.
        if (part.size() == 1 && part[0] == '.') {
            if (last) return DosError::fileNotFound;
            continue;
        }
        if (part.size() == 2 && part[0] == '.' && part[1] == '.') return DosError::pathNotFound;
        const auto split = splitPart(part);
        if (!split) return refusal;
        if (last) {
            // The base alone decides, so "SUB\con.txt" is the console and the directories gathered
            // so far are dropped.
            if (const auto device = deviceOf(split->base)) return DosName{*device};
        }
        std::string spelled = glyphs(split->base);
        // A dot with nothing after it disappears: "NAME." is spelled "NAME".
        if (!split->extension.empty()) spelled += "." + glyphs(split->extension);
        (last ? file.file : file.directories.emplace_back()) = std::move(spelled);
    }
    return DosName{std::move(file)};
}

}  // namespace selfdoc
