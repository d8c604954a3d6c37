/*
 * Loads a fixed set of signed integer DSP parameters from an INI-style profile file into DspParams
 * fields, giving each key its own default, then replaces a zero in three of them with a fallback
 * value. DbValueFor maps a gain setting onto one of the loaded decibel values, and DefaultPath
 * picks the file that Read is normally given.
 */
#include "fc/WqFc/DspParams.h"

#include <cstdlib>
#include <vector>

#include "platform/win32/profile.h"
#include "platform/win32/system.h"

namespace {

std::int32_t ReadInt(const char* section, const char* key, int defaultValue, const std::string& path) {
    // The profile reader hands signed values back in an unsigned word.
    return static_cast<std::int32_t>(GetPrivateProfileIntA(section, key, defaultValue, path.c_str()));
}

// Only a zero is replaced; negative and other values pass through unchanged. Each replacement is
// written to the debugger output with the parameter name and the value used.
void FallBackIfZero(std::int32_t& value, std::int32_t fallback, const char* name) {
    if (value != 0)
        return;
    value = fallback;
    std::string line = "wqFC parameter file: ";
    line += name;
    line += " is 0, using " + std::to_string(fallback) + "\n";
    OutputDebugStringA(line.c_str());
}

} // namespace

void DspParams::Read(const std::string& path) {
    SensorOffsX = ReadInt("Sensor", "Offs.X", 0, path);
    SensorOffsY = ReadInt("Sensor", "Offs.Y", 0, path);
    DbGain0 = ReadInt("DbGain", "0", 10, path);
    DbGain6 = ReadInt("DbGain", "6", 20, path);
    DbGain12 = ReadInt("DbGain", "12", 40, path);
    DbGainD = ReadInt("DbGain", "D", 10, path);
    InputGainR = ReadInt("InputGain", "R", 100, path);
    InputGainG = ReadInt("InputGain", "G", 100, path);
    InputGainB = ReadInt("InputGain", "B", 100, path);
    InputGainD = ReadInt("InputGain", "D", 100, path);
    YGainY = ReadInt("YGain", "Y", 64, path);
    YGainD = ReadInt("YGain", "D", 64, path);
    SetupR = ReadInt("Setup", "R", 0, path);
    SetupG = ReadInt("Setup", "G", 0, path);
    SetupB = ReadInt("Setup", "B", 0, path);
    SetupY = ReadInt("Setup", "Y", 0, path);
    OffsetR = ReadInt("Offset", "R", 0, path);
    OffsetG = ReadInt("Offset", "G", 0, path);
    OffsetB = ReadInt("Offset", "B", 0, path);
    CyGainR = ReadInt("CyGain", "R", 100, path);
    CyGainB = ReadInt("CyGain", "B", 100, path);
    CyClipR = ReadInt("CyClip", "R", 0, path);
    CyClipG = ReadInt("CyClip", "G", 0, path);

    // Runs after all keys are read, so a zero read for any of these three keys ends as the same
    // nonzero value that key gets by default.
    FallBackIfZero(DbGainD, 10, "DbGain D");
    FallBackIfZero(YGainD, 64, "YGain D");
    FallBackIfZero(YGainY, 64, "YGain Y");
}

// Settings 12 and 18 share DbGain12; any other setting, such as 3 or 24, yields no value rather
// than a guess.
std::optional<std::int32_t> DspParams::DbValueFor(int gainSetting) const {
    switch (gainSetting) {
    case 0:
        return DbGain0;
    case 6:
        return DbGain6;
    case 12:
    case 18:
        return DbGain12;
    default:
        return std::nullopt;
    }
}

std::string DspParams::DefaultPath() {
    // An override variable that is set but empty counts as unset.
    if (const char* overridePath = std::getenv("KIVIC_BREMFC_PARAM"); overridePath && *overridePath)
        return overridePath;
    std::vector<char> buffer(4096, '\0');
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A failed or truncated module name gives an empty program string, because GetModuleFileNameA
    // returns 0 on failure and the buffer size when the path fills all 4096 bytes. The folder then
    // falls back to ".", as it also does for a name without '/'.
    std::string program(buffer.data(), length < buffer.size() ? length : 0);
    std::string::size_type slash = program.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
    return folder + "/BREMFC." + "zop";
}
