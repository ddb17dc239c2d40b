// SPDX-License-Identifier: MIT
#include "tools/varokctl/cmd_set.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "device/store_request.h"
#include "macro/key_combination.h"
#include "model/button_functions.h"
#include "model/lighting_effects.h"
#include "model/profile_store.h"
#include "os/app_folders.h"
#include "os/product.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/cmd_apply.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/data_folder_access.h"

namespace varokctl {

namespace {

// Changes one setting of the current profile and carries it to the mouse. ParseSetting finds the
// first word in kRows, whose row says how many words follow and, by its Kind, how ParseValue turns
// the last one into the number the record stores. SetSetting then has two ways: SetUnderLock edits
// and saves the store, after which the touched sections are written to the mouse, or
// SetThroughProgram hands the same SettingChange to the running program. CmdSet answers the help
// forms before any parsing.
enum class Kind { kNumber, kDpi, kColour, kRate, kDebounce, kEffect, kFunction, kKeys };

// One setting as the user writes it. A number is taken in low-high and stored less `offset`
// (stages are counted from 1 by users, from 0 by the record).
struct Row {
    // Matched whole and case-sensitively against the first word of the command.
    const char* name;
    device::Setting setting;
    int staged;  // how many stages (or buttons) the number before the value counts; 0: none
    Kind kind;
    // Checked for kNumber, kDpi, kEffect and kDebounce; the other kinds ignore both bounds, and
    // their rows leave them 0.
    int low;
    int high;
    // Applied for kNumber alone; the other kinds do their own conversion in ParseValue.
    int offset;
    const char* values;  // for set --help
};

constexpr int kStages = static_cast<int>(model::kDpiStageCount);
constexpr int kButtons = static_cast<int>(model::kAssignableButtons);

// The order here is the order of the help listing. The DPI and debounce limits are also spelled
// out in the `values` text and in ParseValue's messages, so a changed bound has to be changed in
// those places too.
constexpr Row kRows[] = {
    {"dpi", device::Setting::kDpi, kStages, Kind::kDpi, 50, 26000, 0,
     "50-26000 (steps of 50, of 100 above 10000)"},
    {"stage", device::Setting::kStage, 0, Kind::kNumber, 1, 8, 1, "1-8, an enabled stage"},
    {"stage-colour", device::Setting::kStageColour, kStages, Kind::kColour, 0, 0, 0, "#RRGGBB"},
    {"effect", device::Setting::kEffect, 0, Kind::kEffect, model::field_range::kLightMode.low,
     model::field_range::kLightMode.high, 0, "a name or 0-11 (see varokctl set effect --help)"},
    {"colour", device::Setting::kColour, 0, Kind::kColour, 0, 0, 0, "#RRGGBB"},
    {"brightness", device::Setting::kBrightness, 0, Kind::kNumber, 0, 15, 0, "0-15"},
    {"speed", device::Setting::kSpeed, 0, Kind::kNumber, 0, 9, 0, "0-9"},
    {"rate", device::Setting::kReportRate, 0, Kind::kRate, 0, 0, 0, "125, 250, 500 or 1000 Hz"},
    {"sleep", device::Setting::kSleepTimer, 0, Kind::kNumber, 1, 60, 0, "1-60"},
    {"lights-off", device::Setting::kLightOffTimer, 0, Kind::kNumber, 1, 40, 0, "1-40"},
    {"debounce", device::Setting::kDebounce, 0, Kind::kDebounce, 0, 32, 0, "0-32 ms, even"},
    {"lift-off", device::Setting::kLiftOff, 0, Kind::kNumber, 0, 1, 0, "0 or 1"},
    {"ripple", device::Setting::kRippleControl, 0, Kind::kNumber, 0, 1, 0, "0 (off) or 1 (on)"},
    {"angle-snap", device::Setting::kAngleSnap, 0, Kind::kNumber, 0, 1, 0, "0 (off) or 1 (on)"},
    {"motion-sync", device::Setting::kMotionSync, 0, Kind::kNumber, 0, 1, 0, "0 (off) or 1 (on)"},
    {"button", device::Setting::kButtonFunction, kButtons, Kind::kFunction, 0, 0, 0,
     "a function (see varokctl set button --help)"},
    {"key", device::Setting::kKeyCombination, kButtons, Kind::kKeys, 0, 0, 0,
     "a key combination such as ctrl+shift+s"},
};

// The report rates in the record's order.
constexpr int kRatesHz[] = {125, 250, 500, 1000};

// The whole text has to be one decimal int: "12x" stops early and fails, and a number too large
// for int fails through `ec`. A minus sign is accepted, so callers check the range themselves.
// `out` may be altered even on failure, as "12x" leaves 12 in it.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty() || text[0] == '+') return false;
    const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && at == text.data() + text.size();
}

// "#RRGGBB" or "RRGGBB".
bool ParseColour(std::string_view text, int& out) {
    // The '#' is optional, but exactly six characters must remain: "#FF8000" becomes 0xFF8000,
    // while the short form "#F80" is refused.
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    // from_chars takes a minus sign for a signed int, so "-12345" has the right length and parses;
    // the last test is what turns it down.
    return ec == std::errc() && at == text.data() + text.size() && out >= 0;
}

// Returns false so that a parser can report the problem and fail in one statement.
bool Bad(const char* name, const char* wants, const char* got) {
    std::fprintf(stderr, "varokctl: %s takes %s, not '%s'\n", name, wants, got);
    return false;
}

// `out` is written on success alone, and in the record's own units, so the change can be stored or
// sent without further conversion.
bool ParseValue(const Row& row, const char* text, std::int32_t& out) {
    int v = 0;
    char range[64];
    std::snprintf(range, sizeof range, "a whole number from %d to %d", row.low, row.high);
    switch (row.kind) {
        case Kind::kNumber:
            if (!ParseInt(text, v) || v < row.low || v > row.high)
                return Bad(row.name, range, text);
            // For `stage`, with an offset of 1, the user's 3 is stored as 2.
            out = v - row.offset;
            return true;
        // Converting to a step and back has to give the same number: 10050 lies between two 100
        // DPI steps and is refused instead of being rounded.
        case Kind::kDpi:
            // The steps of the record: 50 DPI up to 10000, 100 above; another number would
            // not be what the mouse then shows.
            if (!ParseInt(text, v) || v < row.low || v > row.high ||
                model::DpiFromStep(model::StepFromDpi(v)) != v)
                return Bad(row.name, "50 to 26000 DPI, in steps of 50 up to 10000 and of 100 above",
                           text);
            out = model::StepFromDpi(v);
            return true;
        case Kind::kColour:
            if (!ParseColour(text, v)) return Bad(row.name, "a colour as #RRGGBB", text);
            out = v;
            return true;
        case Kind::kRate:
            if (ParseInt(text, v)) {
                // The position in kRatesHz is the stored value, so 500 becomes 2. The bound 4 has
                // to match the length of that table.
                for (std::int32_t i = 0; i < 4; ++i) {
                    if (kRatesHz[i] != v) continue;
                    out = i;
                    return true;
                }
            }
            return Bad(row.name, "125, 250, 500 or 1000 (Hz)", text);
        case Kind::kEffect:
            // By name or, as earlier versions took it, by its code.
            if (const model::LightingEffect* effect = model::LightingEffectNamed(text)) {
                out = effect->code;
                return true;
            }
            if (!ParseInt(text, v) || v < row.low || v > row.high)
                return Bad(row.name, "an effect's name or number (see varokctl set effect --help)",
                           text);
            out = v;
            return true;
        case Kind::kFunction: {
            const model::ButtonFunctionEntry* entry = model::ButtonFunctionNamed(text);
            // These two need more than a function code. A key combination has its own row, `key`,
            // whose value carries the keys.
            if (entry == nullptr || entry->code == model::kFunctionKeyCombo ||
                entry->code == model::kFunctionMacro) {
                std::fprintf(stderr,
                             "varokctl: unknown button function '%s' (see varokctl set button "
                             "--help)\n",
                             text);
                return false;
            }
            out = entry->code;
            return true;
        }
        case Kind::kKeys: {
            macro::KeyCombination keys;
            if (!macro::KeyCombination::Parse(text, keys))
                return Bad(row.name, "modifiers and a key joined by '+', such as ctrl+shift+s",
                           text);
            // Modifiers go above the low eight bits and the key's usage into them: modifiers 3 and
            // usage 22 give 3 * 256 + 22 = 790. A usage above 255 would run into the modifiers.
            out = keys.modifiers << 8 | keys.usage;
            return true;
        }
        case Kind::kDebounce:
            // The record counts units of 2 ms.
            if (!ParseInt(text, v) || v < row.low || v > row.high || v % 2 != 0)
                return Bad(row.name, "an even number of milliseconds from 0 to 32", text);
            // An input of 8 is stored as 4; odd numbers were refused above because this division
            // would drop the odd millisecond.
            out = v / 2;
            return true;
    }
    return false;
}

int PrintChanged(std::size_t index, const std::string& name) {
    std::printf("%zu\t%s\n", index, PlainText(name).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

void NotOnMouse(std::size_t index) {
    std::fprintf(stderr, "varokctl: the change is saved in profile %zu but not on the mouse\n",
                 index);
}

// Picks the message from the setting alone, so it serves both FitsIn failing here and
// kStoreBadValue coming from the program. Stage, button and value are counted from 0 in the change
// and go back to the user's counting with + 1.
int NotFitting(const device::SettingChange& change) {
    if (change.setting == device::Setting::kButtonFunction ||
        change.setting == device::Setting::kKeyCombination) {
        std::fprintf(stderr,
                     "varokctl: button %d holds the last left click of the current profile; give "
                     "another button the left click first\n",
                     change.stage + 1);
    } else if (change.setting == device::Setting::kStage) {
        std::fprintf(stderr, "varokctl: stage %d is not enabled in the current profile\n",
                     change.value + 1);
    } else {
        std::fprintf(stderr, "varokctl: the current profile does not take that value\n");
    }
    return kExitBadInput;
}

// The change on the store itself; the changed profile and its sections to write after.
int SetUnderLock(const std::string& data, const device::SettingChange& change,
                 model::ProfileSettings& changed, model::SectionMarks& sections,
                 std::size_t& index) {
    model::ProfileStore store(data);
    model::ProfileList list;
    model::StoreHeader header;
    if (!LoadStoreUnderLock(data, store, list, header)) return kExitFailed;
    index = header.SelectedIndex(list.size());
    // A reference into `list`, so what ApplyTo edits below is what SaveStore writes.
    model::ProfileSettings& current = *list[index];
    // Has to come before ApplyTo: a change that does not fit leaves both the profile and the store
    // file as they were.
    if (!change.FitsIn(current)) return NotFitting(change);
    // ApplyTo reports which sections it touched; the caller writes just those to the mouse.
    sections = change.ApplyTo(current);
    if (!store.SaveStore(list, header)) {
        std::fprintf(stderr, "varokctl: cannot write %s; it is left as it was\n",
                     store.FilePath().c_str());
        return kExitFailed;
    }
    // Copied out after the save succeeded, since `list` ends with this function and the caller
    // still needs the profile.
    changed = current;
    return kExitOk;
}

int SetThroughProgram(const std::string& data, const device::SettingChange& change) {
    os::LocalReply reply;
    // A value means the exchange is already settled and is the exit code to return; otherwise the
    // program's reply is examined below.
    if (const auto settled = AskProgram(data, device::StoreRequest::SetSetting(data, change),
                                        "; see what the store holds", reply, kProgramApplyMs))
        return *settled;
    device::StoreRequest::Imported done;
    if (const auto code = ChangeByProgram(reply, data, NotOnMouse, done))
        return *code == kExitOk ? PrintChanged(done.profileIndex, done.name) : *code;
    // Reached when the reply is not a completed change. A bad value gets the same explanation and
    // exit code as in the direct way; other statuses are shown by number.
    switch (reply.status) {
        case device::kStoreBadValue:
            return NotFitting(change);
        default:
            std::fprintf(stderr, "varokctl: the running program refused the change (%u)\n",
                         static_cast<unsigned>(reply.status));
            return kExitFailed;
    }
}

}  // namespace

bool ParseSetting(int argc, char** argv, device::SettingChange& out) {
    if (argc < 1) {
        std::fprintf(stderr,
                     "usage: varokctl set SETTING [STAGE] VALUE (see varokctl set --help)\n");
        return false;
    }
    for (const Row& row : kRows) {
        if (std::strcmp(argv[0], row.name) != 0) continue;
        // The setting's own name counts as a word: "dpi 2 1600" makes three, "sleep 10" two.
        const int words = row.staged != 0 ? 3 : 2;
        const bool button = row.kind == Kind::kFunction || row.kind == Kind::kKeys;
        if (argc != words) {
            std::fprintf(stderr, "usage: varokctl set %s %sVALUE\n", row.name,
                         row.staged == 0 ? ""
                         : button        ? "BUTTON "
                                         : "STAGE ");
            return false;
        }
        // Setting and stage are filled before the value is parsed, so after a false return `out`
        // may be half set and is not to be used.
        out.setting = row.setting;
        out.stage = 0;
        if (row.staged != 0) {
            int stage = 0;
            // The upper bound is the row's own count, so `button` and `dpi` can allow different
            // numbers.
            if (!ParseInt(argv[1], stage) || stage < 1 || stage > row.staged) {
                char range[32];
                std::snprintf(range, sizeof range, "a number from 1 to %d", row.staged);
                return Bad(button ? "a button" : "a stage", range, argv[1]);
            }
            // Users count from 1 and the change from 0: "dpi 2 1600" addresses stage 1.
            out.stage = stage - 1;
        }
        // The value is the last word whether or not a stage or button number comes before it.
        return ParseValue(row, argv[words - 1], out.value);
    }
    std::fprintf(stderr, "varokctl: unknown setting '%s' (see varokctl set --help)\n", argv[0]);
    return false;
}

int SetSetting(const device::SettingChange& change, const std::string& driverFolder) {
    const std::string data = os::GetDataFolder();
    model::ProfileSettings changed;
    model::SectionMarks sections;
    std::size_t index = 0;
    bool saved = false;
    const int code = WithDataFolder(
        data,
        [&] {
            const int c = SetUnderLock(data, change, changed, sections, index);
            // Set in the direct way alone, so a success through the program, which writes to the
            // mouse itself, returns below without a second write.
            saved = c == kExitOk;
            return c;
        },
        [&] { return SetThroughProgram(data, change); });
    if (!saved) return code;
    // The store is already saved here, so a failure leaves the change in the profile but not on
    // the mouse, and the message says so.
    if (ApplySections(changed, sections, driverFolder) != kExitOk) {
        NotOnMouse(index);
        return kExitFailed;
    }
    return PrintChanged(index, os::Utf16ToUtf8(changed.Name()));
}

// The words a row takes before its value, for the listings.
std::string RowWords(const Row& row) {
    if (row.staged == 0) return row.name;
    const bool button = row.kind == Kind::kFunction || row.kind == Kind::kKeys;
    return std::string(row.name) + (button ? " BUTTON" : " STAGE");
}

int CmdSet(int argc, char** argv) {
    if (argc == 1 && std::strcmp(argv[0], "--help") == 0) {
        std::printf("usage: varokctl set SETTING [STAGE|BUTTON] VALUE\n\nsettings:\n");
        for (const Row& row : kRows) std::printf("  %-20s %s\n", RowWords(row).c_str(), row.values);
        std::printf("\nSTAGE is 1-8, BUTTON 1-12; one of buttons 1-16 keeps the left click.\n");
        return kExitOk;
    }
    // Has to precede ParseSetting, which wants three words for `button` and would answer with a
    // usage error.
    if (argc == 2 && std::strcmp(argv[0], "button") == 0 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: varokctl set button BUTTON FUNCTION\n\nfunctions:\n");
        for (const model::ButtonFunctionEntry& entry : model::kButtonFunctions) {
            // The same two functions ParseValue refuses, so the listing does not offer a name the
            // command would reject.
            if (entry.code == model::kFunctionKeyCombo || entry.code == model::kFunctionMacro)
                continue;
            std::printf("  %s\n", entry.name);
        }
        std::printf("\na key combination: varokctl set key BUTTON ctrl+shift+s\n");
        return kExitOk;
    }
    // `effect` takes two words, so without this test "--help" would be parsed as the value and
    // looked up as an effect's name.
    if (argc == 2 && std::strcmp(argv[0], "effect") == 0 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: varokctl set effect EFFECT\n\neffects (name and number):\n");
        for (const model::LightingEffect& effect : model::kLightingEffects)
            std::printf("  %-14s %d\n", effect.name, effect.code);
        return kExitOk;
    }
    device::SettingChange change;
    if (!ParseSetting(argc, argv, change)) return kExitBadInput;
    return SetSetting(change, "");
}

}  // namespace varokctl
