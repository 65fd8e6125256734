/*
 * Converts a training save between its record and JSON text, and moves that text to and from disk.
 * Reading takes two steps: ReadText brings in the bytes under a size limit, then Parse turns them
 * into a record or into nothing. Inside Parse the small readers throw BadField on a wrong kind of
 * value, and its single catch turns that into an empty result, so a half-filled record never gets
 * out. Writing goes the other way, through ToJson and an atomic file write, and reports failure by
 * throwing.
 */
#include "sessions/training_save.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/bounded_json.h"

namespace velmo {
namespace {

using Json = nlohmann::json;

// Private signal from the field readers to the catch in Parse; its text is dropped there, so
// callers never see which field was bad.
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library keeps signed, unsigned and floating numbers apart, so each kind is range-checked in
// its own type before the cast; narrowing first would let 4294967297 pass as 1. A number written
// as 3.0 is accepted as 3, while 3.5 is refused.
int ToInt(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                throw BadField("integer out of range");
            return static_cast<int>(u);
        }
        auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw BadField("integer out of range");
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // The range test must come before the cast, because converting a double that does not fit
        // an int is undefined behaviour. An integer too long for 64 bits is parsed as a double and
        // is refused here as well.
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            throw BadField("not an integer");
        return static_cast<int>(d);
    }
    throw BadField("not a number");
}

// A missing key leaves the target at its default, but a key that is present with null goes to
// ToInt and fails the whole parse.
void ReadInt(const Json& object, const char* key, int& target) {
    auto it = object.find(key);
    if (it != object.end()) target = ToInt(*it);
}

void ReadBool(const Json& object, const char* key, bool& target) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_boolean()) throw BadField("not a boolean");
    target = it->get<bool>();
}

// Unlike the scalar readers, this one treats null as missing. An empty array gives an engaged,
// empty vector, which differs from nullopt.
std::optional<std::vector<int>> ReadIntArray(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw BadField("not an array");
    std::vector<int> values;
    values.reserve(it->size());
    for (const auto& item : *it) values.push_back(ToInt(item));
    return values;
}

}  // namespace

// The ordered JSON type keeps the keys in the order they are assigned here. ElapsedSeconds has to
// be finite: the library writes NaN or infinity as null, which Parse refuses for that key.
std::string TrainingSaveRecord::ToJson() const {
    nlohmann::ordered_json json;
    json["version"] = Version;
    json["difficulty"] = Difficulty;
    json["whiteOff"] = WhiteOff;
    json["blackOff"] = BlackOff;
    json["toMove"] = ToMove;
    json["firstPlayer"] = FirstPlayer;
    json["whiteTurns"] = WhiteTurns;
    json["blackTurns"] = BlackTurns;
    json["firstDie"] = FirstDie;
    json["secondDie"] = SecondDie;
    json["statsVersion"] = StatsVersion;
    json["ownDoubleTurns"] = OwnDoubleTurns;
    json["elapsedSeconds"] = ElapsedSeconds;
    json["hotseat"] = Hotseat;
    json["hasLastPass"] = HasLastPass;
    json["lastPassPlayer"] = LastPassPlayer;
    json["lastPassFirst"] = LastPassFirst;
    json["lastPassSecond"] = LastPassSecond;
    json["lastPassPly"] = LastPassPly;
    // An unset list is written as [], so after a round trip it comes back as an engaged, empty
    // vector and not as nullopt. Readers should treat the two alike; the same goes for
    // gestureSizes.
    json["points"] = Points ? nlohmann::ordered_json(*Points) : nlohmann::ordered_json::array();
    auto draft = nlohmann::ordered_json::array();
    for (const auto& step : Draft) {
        nlohmann::ordered_json item;
        item["from"] = step.From;
        item["to"] = step.To;
        item["die"] = step.Die;
        draft.push_back(std::move(item));
    }
    json["draft"] = std::move(draft);
    json["gestureSizes"] =
        GestureSizes ? nlohmann::ordered_json(*GestureSizes) : nlohmann::ordered_json::array();
    return json.dump();
}

// Unknown keys are ignored, and only kinds and integer range are checked. A record that parses can
// therefore still carry any version number or an impossible position, which is for the caller to
// judge.
std::optional<TrainingSaveRecord> TrainingSaveRecord::Parse(std::string_view text) {
    auto json = platform::ParseBoundedJson(text);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    try {
        TrainingSaveRecord record;
        ReadInt(json, "version", record.Version);
        ReadInt(json, "difficulty", record.Difficulty);
        ReadInt(json, "whiteOff", record.WhiteOff);
        ReadInt(json, "blackOff", record.BlackOff);
        ReadInt(json, "toMove", record.ToMove);
        ReadInt(json, "firstPlayer", record.FirstPlayer);
        ReadInt(json, "whiteTurns", record.WhiteTurns);
        ReadInt(json, "blackTurns", record.BlackTurns);
        ReadInt(json, "firstDie", record.FirstDie);
        ReadInt(json, "secondDie", record.SecondDie);
        ReadInt(json, "statsVersion", record.StatsVersion);
        ReadInt(json, "ownDoubleTurns", record.OwnDoubleTurns);
        // Whole numbers are welcome here too, since a duration of exactly 12 seconds may be
        // written as 12.
        if (auto it = json.find("elapsedSeconds"); it != json.end()) {
            if (!it->is_number()) throw BadField("not a number");
            record.ElapsedSeconds = it->get<double>();
        }
        ReadBool(json, "hotseat", record.Hotseat);
        ReadBool(json, "hasLastPass", record.HasLastPass);
        ReadInt(json, "lastPassPlayer", record.LastPassPlayer);
        ReadInt(json, "lastPassFirst", record.LastPassFirst);
        ReadInt(json, "lastPassSecond", record.LastPassSecond);
        ReadInt(json, "lastPassPly", record.LastPassPly);
        record.Points = ReadIntArray(json, "points");
        if (auto it = json.find("draft"); it != json.end() && !it->is_null()) {
            if (!it->is_array()) throw BadField("not an array");
            for (const auto& item : *it) {
                if (!item.is_object()) throw BadField("not an object");
                SavedStep step;
                ReadInt(item, "from", step.From);
                ReadInt(item, "to", step.To);
                ReadInt(item, "die", step.Die);
                record.Draft.push_back(step);
            }
        }
        record.GestureSizes = ReadIntArray(json, "gestureSizes");
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TrainingSaveFile::Exists() const {
    std::error_code error;
    // The error_code overload keeps this from throwing; a path that cannot be examined counts as
    // no save.
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> TrainingSaveFile::ReadText() const {
    auto read = platform::AtomicFile::ReadBounded(path, MaxBytes);
    if (read.Status != platform::AtomicFile::ReadStatus::Read) return std::nullopt;
    return std::move(read.Bytes);
}

bool TrainingSaveFile::RemoveStrayTemporary() const {
    std::error_code error;
    const bool removed = std::filesystem::remove(platform::AtomicFile::TempPathFor(path), error);
    // A file that was not there gives false without an error, so the warning is logged only when a
    // removal really failed.
    if (error)
        Log::Warning("Could not remove the unfinished save " +
                     platform::AtomicFile::TempPathFor(path).filename().string() + ": " + error.message());
    return removed;
}

void TrainingSaveFile::Write(const TrainingSaveRecord& record) const {
    if (!platform::AtomicFile::Write(path, record.ToJson()))
        throw std::runtime_error("the save file could not be written");
}

}  // namespace velmo
