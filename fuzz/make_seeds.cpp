// Writes the fuzz targets' seed corpora from valid records: a real match against the house on the
// local backend (snapshots, event pages, stream messages, the final dice proof), real save files of
// the offline session, and records of the other readers.
//
//   build/fuzz/fuzz/fuzz_make_seeds fuzz/corpus
//
// Online seeds carry placeholders for the ids of a run (see online_fuzz_harness.h).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "online_fuzz_harness.h"
#include "platform/core/atomic_file.h"
#include "platform/core/temp_folder.h"
#include "services/account_records.h"
#include "services/meta_records.h"
#include "services/play_diagnostics.h"
#include "services/rematch_records.h"
#include "services/season_records.h"
#include "services/support_draft_store.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_records.h"
#include "support/test_signing_key.h"

using namespace velmo;
namespace fs = std::filesystem;

namespace {

// Set by main before any seeds are written; Seed puts its folders under it.
fs::path root;

// Writes one seed as root/target/name, creating the folder if needed and replacing a file of the
// same name. The length comes from the view and the stream is binary, so zero bytes inside a seed
// survive.
void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
    const auto folder = root / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Makes a one-character string for the selector byte in front of many seeds. Byte(0) really holds
// a zero byte, whereas a string built from the literal "\0" would be empty.
std::string Byte(int value) {
    return std::string(1, static_cast<char>(value));
}

// Builds a JSON array by hand from the events after the given sequence number. The body starts as
// "[", so a length above 1 means an event is already there and a comma is due; with no events the
// result is "[]".
std::string EventsPage(fuzzing::OnlineFuzz& fuzz, std::int64_t after = 0) {
    std::string body = "[";
    fuzz.server.Exclusive([&] {
        for (const auto& event : fuzz.store.EventsAfter(fuzz.matchId, after))
            body += (body.size() > 1 ? "," : "") + ToJson(event);
    });
    return body + "]";
}

// The snapshot is dereferenced without a check, so the match must already exist in the store.
std::string SnapshotNow(fuzzing::OnlineFuzz& fuzz) {
    std::string body;
    fuzz.server.Exclusive([&] { body = ToJson(*fuzz.store.Snapshot(fuzz.matchId)); });
    return body;
}

// Plays one match and takes seeds at three points: just started, after some turns, and finished.
// The order matters, since each snapshot has to be taken before the match moves on.
void OnlineSeeds() {
    fuzzing::OnlineFuzz fuzz;
    if (!fuzz.NewMatch()) throw std::runtime_error("the match did not start");
    const auto active = SnapshotNow(fuzz);
    // This seed and the next hold the same record and differ just in the first byte. Template puts
    // the placeholders in; the wire_records seeds take the raw text instead.
    Seed("online_snapshots", "active", Byte(1) + fuzz.Template(active));
    Seed("online_snapshots", "active_unsigned", Byte(0) + fuzz.Template(active));
    Seed("wire_records", "match_active", Byte(6) + active);
    // Plays up to six turns and stops early if the match ends. The first call repeats until a turn
    // could be played, and the 40 frames after it let the match run on before the next attempt.
    for (int turn = 0; turn < 6 && !fuzz.Session().IsFinished(); ++turn) {
        fuzz.RunUntil([&] { return fuzz.PlayFirstLegalTurn(); });
        fuzz.RunFrames(40);
    }
    const auto middle = SnapshotNow(fuzz);
    const auto events = EventsPage(fuzz);
    Seed("online_snapshots", "middle", Byte(1) + fuzz.Template(middle));
    Seed("wire_records", "match_middle", Byte(6) + middle);
    Seed("wire_records", "events", Byte(7) + events);
    // Starts after sequence 4, giving a page that does not begin at the start of the log.
    Seed("wire_records", "events_tail", Byte(7) + EventsPage(fuzz, 4));
    std::vector<std::string> messages;
    {
        // The log is copied under its lock, so the templating and file writing below do not hold
        // it.
        std::lock_guard hold(fuzz.loggedGate);
        messages = fuzz.logged;
    }
    std::string joined;
    // Messages are separated by a zero byte, built as a counted string because the literal "\0"
    // would add nothing.
    for (const auto& message : messages)
        joined += (joined.empty() ? "" : std::string(1, '\0')) + fuzz.Template(message);
    Seed("stream_messages", "logged", joined);
    // back() needs at least one message, so both seeds are left out when nothing was logged.
    if (!messages.empty()) {
        Seed("stream_messages", "one", fuzz.Template(messages.back()));
        Seed("wire_records", "stream_envelope", Byte(20) + messages.back());
    }
    Seed("stream_messages", "heartbeat", R"({"sequence":0,"kind":"heartbeat"})");
    Seed(
        "stream_messages", "reaction",
        R"({"sequence":0,"kind":"reaction","payload":{"items":[{"senderId":"@HOUSE@","reaction":"good_game"}]}})");

    // The same messages joined with byte 1 instead of 0, because the online_session seeds already
    // use the zero byte to end their fields.
    std::string joinedMessages;
    for (const auto& message : messages)
        joinedMessages += (joinedMessages.empty() ? "" : "\1") + fuzz.Template(message);
    const std::string none;
    // The layout is a selector byte, then snapshot, events and messages, each ended by a zero
    // byte, then a tail of single bytes. Here the three fields are empty, but their terminators
    // must stay or the tail would be taken for a field.
    Seed("online_session", "backend_as_is",
         Byte(0) + none + '\0' + none + '\0' + none + '\0' + "\x05\x0e\x05\x0e");
    Seed("online_session", "gestures",
         Byte(0) + none + '\0' + none + '\0' + none + '\0' + "\x08\x10\x01\x02\x03\x0b\x0c\x06\x05\x01");
    // The same layout with all three fields filled from the match so far.
    Seed("online_session", "middle_and_events",
         Byte(1) + fuzz.Template(middle) + '\0' + fuzz.Template(events) + '\0' + joinedMessages + '\0' +
             "\x05\x0e");

    fuzz.Session().Resign();
    // The last snapshot waits until the session has finished auditing the dice; one taken straight
    // after resigning could be too early to serve as a complete proof.
    fuzz.RunUntil([&] { return fuzz.Session().FinalRandomAuditComplete(); }, 20);
    const auto final = SnapshotNow(fuzz);
    const auto allEvents = EventsPage(fuzz);
    Seed("online_snapshots", "finished", Byte(1) + fuzz.Template(final));
    Seed("wire_records", "match_finished", Byte(6) + final);
    // The two zero bytes at the end close the events and an empty message field; no tail follows.
    Seed("online_session", "finished",
         Byte(1) + fuzz.Template(final) + '\0' + fuzz.Template(allEvents) + '\0' + '\0');

    // The dice proof: the key, the final record and the rolls of the log.
    auto rolls = nlohmann::json::array();
    // Collects the dice in log order, which is the order the verifier receives them in. Events of
    // other kinds, or without dice in their payload, add no entry, so the list has no gaps.
    for (const auto& event : nlohmann::json::parse(allEvents)) {
        const auto kind = event.value("kind", std::string());
        if ((kind == "opening_roll" || kind == "turn_started") && event.contains("payload") &&
            event["payload"].contains("dice"))
            rolls.push_back(event["payload"]["dice"]);
    }
    const nlohmann::json proof = {
        {"key", fuzz.server.SigningKeyPem()}, {"match", nlohmann::json::parse(final)}, {"rolls", rolls}};
    Seed("fair_dice_proofs", "finished", proof.dump());
    // The finished match's replay, in one page and in two, behind the key that signed it.
    std::string whole;
    std::string head;
    std::string tail;
    // All pages are built inside one exclusive call, so they describe the same state of the log.
    fuzz.server.Exclusive([&] {
        MetaReplayPage page;
        page.snapshot = fuzz.store.Snapshot(fuzz.matchId);
        page.events = fuzz.store.EventsAfter(fuzz.matchId, 0);
        whole = ToJson(page);
        // With 9 events the split is 4: the first page keeps four and the second has the remaining
        // five.
        const std::int64_t split = page.events->size() / 2;
        MetaReplayPage first = page;
        first.events->resize(static_cast<std::size_t>(split));
        // The first page names the sequence of its last event, and the second page asks for what
        // follows it, so no event is lost or repeated. If the first half is empty, 0 makes the
        // second page start from the beginning.
        first.nextAfterSequence = first.events->empty() ? 0 : first.events->back().sequence;
        head = ToJson(first);
        // Copied from the full page rather than the first half, so it does not inherit the marker
        // that announces a further page.
        MetaReplayPage second = page;
        second.events = fuzz.store.EventsAfter(fuzz.matchId, first.nextAfterSequence);
        tail = ToJson(second);
    });
    const std::string pem = fuzz.server.SigningKeyPem();
    Seed("replay_pages", "finished", pem + '\0' + whole);
    Seed("replay_pages", "finished_in_two_pages", pem + '\0' + head + '\0' + tail);
    // A lone zero byte in front means an empty key field, so the replay comes without a key to
    // check it against.
    Seed("replay_pages", "unsigned", std::string(1, '\0') + whole);

    // The record from the middle of the match, without "rolls"; the fuzz target then checks it
    // with an empty list of rolls.
    const nlohmann::json started = {{"key", fuzz.server.SigningKeyPem()},
                                    {"match", nlohmann::json::parse(middle)}};
    Seed("fair_dice_proofs", "started", started.dump());
    // The seeds are written whatever the outcome; this line tells whoever runs the tool whether
    // the finished seed comes from a match whose dice verified.
    std::cout << "online: " << (fuzz.Session().FinalRandomVerified() ? "verified" : "NOT verified") << "\n";
}

// Plays a local match on a fake clock in a temporary folder and copies the session's save file at
// chosen moments. The clock, preferences and byte source are borrowed by the session, so they are
// declared before it and outlive it.
void SaveSeeds() {
    platform::FakeClock clock{0.25, 100.0};
    platform::TempFolder folder{"velmo-seeds"};
    MemoryPreferenceStore preferences;
    std::uint8_t next = 0;
    LocalMatchController::Services services;
    services.Clock = &clock;
    services.Preferences = &preferences;
    services.DataFolder = folder.Path();
    // The bot takes the first legal turn, so its play depends on nothing but the position and the
    // dice.
    services.Bot = [](const GameStatePtr& state, Dice dice, BotDifficulty, std::stop_token token) {
        return (*RulesEngine::GetLegalTurns(state, dice, token))[0];
    };
    // A fixed sequence instead of real randomness, so the dice repeat from run to run. It wraps at
    // 256: from 0 it gives 11, then 11 * 37 + 11 = 418, kept as 162, then 117.
    services.RandomBytes = [&] { return next = static_cast<std::uint8_t>(next * 37 + 11); };
    LocalMatchController session(std::move(services));
    // Has to be the name the session saves under; if the file is absent, the reads below fall back
    // to an empty seed.
    const auto file = folder.Path() / "training-v1.json";
    session.Configure(BotDifficulty::Intermediate, true);
    session.StartNew();
    Seed("save_file", "new_game", platform::AtomicFile::Read(file).value_or(""));
    for (int turn = 0; turn < 12; ++turn) {
        auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
        // With no move to make, 10 frames of 0.25 seconds give the session 2.5 seconds to carry on
        // by itself. This uses up one of the twelve rounds, so fewer than twelve turns may be
        // played by hand.
        if (turns->empty() || (*turns)[0].IsPass()) {
            for (int frame = 0; frame < 10; ++frame) clock.Advance(0.25), session.Update();
            continue;
        }
        const auto steps = (*turns)[0].Steps();
        // The first step is made apart from the rest so that the save can be caught with a turn
        // begun but not confirmed. That happens in the sixth round, provided it has a move to
        // play.
        session.MoveFromTo(steps[0].From(), steps[0].To());
        if (turn == 5) Seed("save_file", "drafted_step", platform::AtomicFile::Read(file).value_or(""));
        for (std::size_t i = 1; i < steps.size(); ++i) session.MoveFromTo(steps[i].From(), steps[i].To());
        session.Confirm();
    }
    Seed("save_file", "twelve_turns", platform::AtomicFile::Read(file).value_or(""));
    // Settings go in before the new game starts, as in the first game. No move is made here, so
    // the seed holds the opening state under the other settings.
    session.Configure(BotDifficulty::Expert, false);
    session.StartNew();
    Seed("save_file", "against_the_computer", platform::AtomicFile::Read(file).value_or(""));
}

void OtherSeeds() {
    // Both keys are generated afresh, so the seeds that contain them differ from one run to the
    // next.
    const auto key = platform::crypto::TestSigningKey::Generate();
    const auto other = platform::crypto::TestSigningKey::Generate();
    Seed("app_config_and_keys", "https",
         nlohmann::json{{"apiBaseUrl", "https://api.velmo.example/"},
                        {"fairnessPublicKeyPem", key.PublicKeyPem()}}
             .dump());
    Seed("app_config_and_keys", "two_keys",
         nlohmann::json{{"apiBaseUrl", "https://api.velmo.example:8443/base"},
                        {"fairnessPublicKeyPem", key.PublicKeyPem()},
                        {"additionalFairnessPublicKeys", {other.PublicKeyPem()}}}
             .dump());
    Seed("app_config_and_keys", "loopback",
         R"({"apiBaseUrl":"http://127.0.0.1:5188","fairnessPublicKeyPem":""})");
    // The bare key is useful because that target tries its whole input as a key before reading it
    // as a configuration.
    Seed("app_config_and_keys", "key", key.PublicKeyPem());

    SupportDraftStore::Envelope envelope;
    // The first draft is plain text not yet sent. The second also has a pending body and a command
    // id, which covers a message whose sending has begun.
    envelope.drafts->push_back({.key = std::string("reply:5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d"),
                                .body = std::string("Where did my match go?")});
    envelope.drafts->push_back({.key = std::string("new:match:5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d:"),
                                .body = std::string("The dice felt odd"),
                                .pendingBody = std::string("The dice felt odd"),
                                .command = std::string("0f8fad5b-d9cb-469f-a165-70867728950e")});
    Seed("support_drafts_and_outbox", "drafts", Byte(0) + ToJson(envelope));
    PlayDiagnostics::Store outbox{.owner = std::string("5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d"),
                                  .lastSession = std::string("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                  .lastVersion = std::string("1.4.0"),
                                  .lastClass = std::string("phone"),
                                  .lastStarted = 1798383000000,
                                  .pid = 4321,
                                  .pending = std::vector<PlayDiagnostics::Record>()};
    // The event belongs to the session named in the outbox. Its time is in seconds while
    // lastStarted is in milliseconds: 1798383000 * 1000 = 1798383000000, the same moment.
    outbox.pending->push_back({.eventId = std::string("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
                               .sessionId = outbox.lastSession,
                               .kind = std::string("session"),
                               .version = std::string("1.4.0"),
                               .deviceClass = std::string("phone"),
                               .sample = std::string("player"),
                               .unixTime = 1798383000});
    Seed("support_drafts_and_outbox", "outbox", Byte(1) + ToJson(outbox));

    Seed(
        "preferences", "typical",
        R"({"diagnostics-enabled":1,"ui-language":"ru","sound":0,"board-skin":"obsidian","reduce-motion":1})");
    Seed("preferences", "empty", "{}");
    // The file, then "\n--backup--\n" and the backup beside it (see preferences.cpp).
    const std::string backupMark = "\n--backup--\n";
    const std::string goodCopy = R"({"ui-language":"en","sound":1,"volume":3})";
    // Builds valid JSON with the given number of arrays inside one object, so the total depth is
    // levels + 1. The value 20000 puts strain on a reader that recurses.
    auto nested = [](int levels) {
        return R"({"language":"ru","x":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    Seed("preferences", "good_with_backup", R"({"ui-language":"ru","volume":7})" + backupMark + goodCopy);
    // The main copy breaks off inside a key and cannot be parsed, while the backup behind the mark
    // is whole.
    Seed("preferences", "cut_with_backup", R"({"ui-language":"ru","vol)" + backupMark + goodCopy);
    Seed("preferences", "deep", nested(20000));
    Seed("preferences", "deep_with_backup", nested(20000) + backupMark + goodCopy);
    // Two neighbouring depths: 64 levels in the main copy, counting the object, and 65 in the
    // backup.
    Seed("preferences", "deepest_kept", nested(63) + backupMark + nested(64));
    // One value of each JSON kind, including 4294967296, which is 2 to the power 32 and does not
    // fit in 32 bits.
    Seed("preferences", "unknown_kinds",
         R"({"f":1.5,"e":1e3,"big":4294967296,"flag":true,"none":null,"list":[1,"a"],"o":{"a":{"b":2}}})");

    const char* formats[] = {"N0",
                             "F2",
                             "D5",
                             "X8",
                             "G",
                             "0.00",
                             "#,##0.0",
                             "0.###;-0.###;zero",
                             "0%",
                             "00.00e+0",
                             "{0:N0} of {1}",
                             "{0,5}|{1,-6:F1}|{{}}",
                             "{2} {3:X}"};
    const std::int64_t numbers[] = {1510, -12, 1234567};
    int index = 0;
    for (const char* format : formats) {
        // The format target reads eight bytes as the number and the rest as the format. The three
        // numbers take turns, so formats 0, 3, 6, 9 and 12 get 1510. The bytes are copied in the
        // machine's own order, as the target reads them.
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &numbers[index % 3], 8);
        Seed("format_strings", "format" + std::to_string(index++), bytes + format);
    }

    Seed("wire_records", "session",
         Byte(1) + ToJson(SessionReply{.account = ApiAccount{},
                                       .accessToken = std::string("a"),
                                       .refreshToken = std::string("r")}));
    Seed("wire_records", "problem", Byte(8) + R"({"code":"match.not_your_turn","retryAfterSeconds":2})");
    MetaHistoryPage history{.matches = std::vector<MetaHistoryEntry>(1), .nextBeforeId = std::nullopt};
    (*history.matches)[0].id = std::string("5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d");
    (*history.matches)[0].opponentName = std::string("House");
    Seed("wire_records", "history", Byte(11) + ToJson(history));
    Seed(
        "wire_records", "rankings",
        Byte(12) +
            std::string(
                R"([{"accountId":"5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d","displayName":"A","rating":1510,"games":3}])"));
}

// The section screens' replies, one of each kind the screens read (the first byte picks it), and the
// records the device keeps: a saved look, a tracked rematch offer.
void SectionSeeds() {
    // Two fixed ids are reused throughout as accounts, matches and page markers; the readers need
    // the shape of an id, not a real one.
    const std::string account = "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d";
    const std::string other = "0f8fad5b-d9cb-469f-a165-70867728950e";
    MetaHistoryPage history{.matches = std::vector<MetaHistoryEntry>(2), .nextBeforeId = other};
    (*history.matches)[0].id = account;
    (*history.matches)[0].status = std::string("finished");
    (*history.matches)[0].opponentId = other;
    (*history.matches)[0].opponentName = std::string("Ann");
    (*history.matches)[0].won = true;
    (*history.matches)[0].reason = std::string("mars");
    (*history.matches)[1].id = other;
    (*history.matches)[1].status = std::string("active");
    Seed("section_replies", "history", Byte(0) + ToJson(history));

    MetaRankingEntry entry;
    entry.accountId = account;
    entry.displayName = std::string("Ann");
    entry.rating = 1510;
    entry.games = 12;
    entry.place = 3;
    MetaRanking own;
    own.seasonId = 7;
    own.endsAt = std::string("2027-01-31T00:00:00Z");
    own.league = std::string("gold");
    own.seasonGames = 12;
    own.uniqueOpponents = 6;
    own.rating = 1510;
    own.ratedGames = 12;
    own.calibrationRemaining = 2;
    own.place = 3;
    own.qualified = true;
    own.neighbors = std::vector<MetaRankingEntry>{entry};
    Seed("section_replies", "ranking_me", Byte(1) + ToJson(own));
    Seed("section_replies", "leaderboard", Byte(2) + "[" + ToJson(entry) + "]");
    // Lists are wrapped in brackets by hand round a single record. A default record is enough to
    // show the reader which fields exist.
    Seed("section_replies", "friends", Byte(3) + "[" + ToJson(MetaFriend{}) + "]");
    Seed("section_replies", "requests", Byte(4) + "[" + ToJson(MetaFriendRequest{}) + "]");
    MetaBlockedContactsPage blocked;
    blocked.items = std::vector<MetaBlockedContact>(1);
    (*blocked.items)[0].id = account;
    (*blocked.items)[0].displayName = std::string("Bob");
    blocked.nextAfterId = other;
    Seed("section_replies", "blocked", Byte(5) + ToJson(blocked));
    Seed("section_replies", "invite_status", Byte(6) + ToJson(MetaInviteStatus{}));
    Seed("section_replies", "invite_receipt", Byte(7) + ToJson(MetaInviteReceipt{}));
    SupportPageReply tickets;
    tickets.tickets = std::vector<SupportTicketReply>(1);
    (*tickets.tickets)[0].id = other;
    (*tickets.tickets)[0].category = std::string("technical");
    (*tickets.tickets)[0].status = std::string("open");
    (*tickets.tickets)[0].updatedAt = std::string("2026-12-01T10:00:00Z");
    tickets.nextBeforeId = other;
    Seed("section_replies", "support_page", Byte(8) + ToJson(tickets));
    Seed("section_replies", "support_thread", Byte(9) + ToJson(SupportThreadReply{}));
    Seed("section_replies", "season_awards", Byte(10) + "[" + ToJson(SeasonAwardReply{}) + "]");
    Seed("section_replies", "season_art", Byte(11) + "[" + ToJson(SeasonArtReply{}) + "]");
    ClosedSeasonReply results;
    results.status = std::string("awarded");
    results.leaders = std::vector<ClosedSeasonEntryReply>{
        {.accountId = account, .displayName = std::string("Ann"), .rating = 1700, .place = 1}};
    // The player's own entry is a copy of the leader, so leaders must be filled first; front() on
    // an empty list is undefined.
    results.ownEntry = results.leaders->front();
    Seed("section_replies", "season_results", Byte(12) + ToJson(results));
    Seed("section_replies", "reactions", Byte(13) + ToJson(SocialReactionPage{}));
    // An offer that has been made but not taken up, hence no id for a new match.
    Seed("section_replies", "rematch",
         Byte(14) + ToJson(SocialRematchState{.sourceMatchId = other,
                                              .status = std::string("offered"),
                                              .requestedBy = account,
                                              .matchId = std::nullopt,
                                              .expiresAt = std::string("2026-12-28T06:00:00Z")}));
    Seed("section_replies", "account", Byte(15) + ToJson(ApiAccount{}));

    const std::string look = R"({"board":"solstice","checkers":"","dice":"","avatar":"","badge":""})";
    // Three fields separated by zero bytes: the saved look, the id of the match behind the offer,
    // and its expiry time.
    Seed("stored_records", "look_and_offer", look + '\0' + other + '\0' + "2026-12-28T06:00:00.0000000Z");
    // The same record with an expiry at the last second of year 9999, near the upper end of what
    // date code usually handles.
    Seed("stored_records", "far_offer", look + '\0' + other + '\0' + "9999-12-31T23:59:59Z");
    // The leading zero byte leaves the first field empty, so the record has no saved look.
    Seed("stored_records", "old_install", std::string(1, '\0') + "2" + '\0' + "1");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds <corpus folder>\n";
        return 2;
    }
    root = argv[1];
    OtherSeeds();
    SectionSeeds();
    SaveSeeds();
    // The online match runs last. It throws if the match does not start, and by then the seeds of
    // the other three groups are already on disk.
    OnlineSeeds();
    return 0;
}
