// Support drafts in the secure store, and the binding that saves a form's typing.

#include "services/support_draft_store.h"

#include <gtest/gtest.h>

#include "common/log.h"
#include "localisation/localized_label.h"
#include "localisation/localized_text_target.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "services/secure_session_store.h"
#include "services/support_draft_binding.h"

namespace velmo {
namespace {

// Ends in one slash on purpose: the scope test builds the same scope from an origin with three
// slashes, so the number of trailing slashes must not matter.
constexpr const char* Origin = "https://api.example.com/";
constexpr const char* Command = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Members are built in declaration order, and the initialiser of store calls Restart(), which
// takes secure. So storage, secure and store must keep this order; moving store up would hand it a
// secure store that is not constructed yet.
class SupportDraftStoreTest : public ::testing::Test {
protected:
    SupportDraftStoreTest() : secure(storage), scope(SupportDraftStore::Scope(Origin, "acc/1")) {}

    // A new process: the working copy is gone, the secure store keeps what was saved.
    std::unique_ptr<SupportDraftStore> Restart() { return std::make_unique<SupportDraftStore>(secure); }

    // A missing entry and an entry holding an empty text both come back as "". Tests that must
    // tell a deleted entry from an empty one look at storage.Entries() instead.
    std::string Stored() {
        const auto text = secure.TryRead(scope);
        return text ? *text : std::string();
    }

    platform::MemorySecureStorage storage;
    SecureSessionStore secure;
    std::string scope;
    std::unique_ptr<SupportDraftStore> store = Restart();
};

TEST_F(SupportDraftStoreTest, ScopeIsPerOriginAndEscapedAccount) {
    EXPECT_EQ(scope, "https://api.example.com/local-support-drafts/acc%2F1");
    // Trailing slashes of the origin collapse into one, and the slash in the account id becomes
    // %2F, so "acc/1" stays a single path segment.
    EXPECT_EQ(SupportDraftStore::Scope("https://api.example.com///", "acc/1"), scope);
    // The secure-store entry is not the sign-in record's.
    ASSERT_TRUE(secure.TryWrite(Origin, "{\"session\":1}"));
    store->Open(scope, "reply:t1")->body = "hello";
    ASSERT_TRUE(store->Save(scope));
    EXPECT_EQ(secure.TryRead(Origin), "{\"session\":1}");
}

TEST_F(SupportDraftStoreTest, OpenReturnsOneSharedDraftPerKey) {
    auto first = store->Open(scope, "reply:t1");
    auto again = store->Open(scope, "reply:t1");
    auto other = store->Open(scope, "reply:t2");
    // This compares the shared pointers, not the texts. Identity matters because Save takes no
    // draft: it writes the objects the store holds, so an edit made through any handle has to land
    // in that same object.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // A fresh draft has a body that is present but empty, while its command is absent; an absent
    // body would not compare equal to "".
    EXPECT_EQ(first->body, "");
    EXPECT_FALSE(first->command);
    // Opening writes nothing.
    EXPECT_EQ(storage.WriteCount(), 0u);
}

TEST_F(SupportDraftStoreTest, SaveOfAScopeNeverOpenedWritesNothing) {
    EXPECT_TRUE(store->Save(scope));
    // Deletes are counted too, since a save with no drafts could otherwise pass by removing the
    // entry instead of writing it.
    EXPECT_EQ(storage.WriteCount() + storage.DeleteCount(), 0u);
}

TEST_F(SupportDraftStoreTest, DraftsAndTheirCommandIdsSurviveARestart) {
    auto draft = store->Open(scope, "new:bug:::");
    draft->body = "  The dice froze  ";
    // The body keeps the spaces as typed, while pendingBody is the trimmed text that belongs to
    // the command id. Both must be stored, because Accept needs them to match an answer after a
    // restart.
    draft->pendingBody = "The dice froze";
    draft->command = Command;
    store->Open(scope, "reply:empty");  // neither body nor command: kept in memory only
    ASSERT_TRUE(store->Save(scope));
    // The exact text pins the key order within a record and shows that the "reply:empty" draft was
    // left out.
    EXPECT_EQ(
        Stored(),
        "{\"drafts\":[{\"key\":\"new:bug:::\",\"body\":\"  The dice froze  \",\"pendingBody\":\"The dice "
        "froze\",\"command\":\"0f8fad5b-d9cb-469f-a165-70867728950e\"}]}");

    store = Restart();
    auto restored = store->Open(scope, "new:bug:::");
    EXPECT_EQ(restored->body, "  The dice froze  ");
    EXPECT_EQ(restored->pendingBody, "The dice froze");
    EXPECT_EQ(restored->command, Command);
}

TEST_F(SupportDraftStoreTest, TheLastEmptiedDraftDeletesTheEntry) {
    auto draft = store->Open(scope, "reply:t1");
    draft->body = "text";
    ASSERT_TRUE(store->Save(scope));
    ASSERT_FALSE(Stored().empty());
    draft->body = "";
    ASSERT_TRUE(store->Save(scope));
    // With neither body nor command left, the draft no longer counts as worth storing, so Save
    // removes the whole entry rather than writing an empty list.
    EXPECT_TRUE(storage.Entries().empty());
}

TEST_F(SupportDraftStoreTest, AcceptClosesOnlyTheSubmissionItWasSentFor) {
    // Each case starts from a submission of "help me" under Command. A matching answer always
    // clears pendingBody and command, but empties the body only if its trimmed text is still what
    // was sent: "  help me " goes, "help me, please" stays. A different command id leaves all
    // three as they were.
    struct Case {
        const char* name;
        const char* bodyAtAnswer;
        const char* command;  // the answer's command id
        const char* bodyAfter;
        bool closed;
    };
    const Case cases[] = {
        {"unchanged body is emptied", "  help me ", Command, "", true},
        {"text typed after submitting is kept", "help me, please", Command, "help me, please", true},
        {"answer of an older submission changes nothing", "help me", "9b2d5c52-0000-4000-8000-000000000001",
         "help me", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for every case, and nothing is saved, so no draft leaks from one case into
        // the next.
        store = Restart();
        auto draft = store->Open(scope, std::string("reply:") + c.name);
        draft->pendingBody = "help me";
        draft->command = Command;
        draft->body = c.bodyAtAnswer;
        store->Accept(scope, *draft, "help me", c.command);
        EXPECT_EQ(draft->body, c.bodyAfter);
        EXPECT_EQ(draft->command.has_value(), !c.closed);
        EXPECT_EQ(draft->pendingBody.has_value(), !c.closed);
    }
}

TEST_F(SupportDraftStoreTest, UnreadableOrOversizedEnvelopes) {
    // The key is a number where text is expected. Open treats such an entry as holding no drafts
    // instead of failing, and a later successful Save replaces it.
    ASSERT_TRUE(secure.TryWrite(scope, "{\"drafts\":[{\"key\":5}]}"));
    auto draft = store->Open(scope, "reply:t1");
    EXPECT_EQ(draft->body, "");
    // Over the secure store's value limit: not saved, the working copy stays.
    draft->body = std::string(SecureSessionStore::MaxValueBytes, 'x');
    EXPECT_FALSE(store->Save(scope));
    EXPECT_EQ(draft->body->size(), SecureSessionStore::MaxValueBytes);
    draft->body = "short";
    EXPECT_TRUE(store->Save(scope));
    store = Restart();
    EXPECT_EQ(store->Open(scope, "reply:t1")->body, "short");
}

TEST_F(SupportDraftStoreTest, AStoredEnvelopeTooLargeToWriteBackIsBoundedOnReadingAndLaterEditsSave) {
    // Compact records read fine; written back, every draft carries all four keys and the envelope
    // would be far over the limit, so no edit of this account could ever be saved again.
    std::string text = "{\"drafts\":[";
    // Numbers start at 10000 so that every key has the same width. A compact record takes 27
    // bytes, so 1700 of them with commas and the outer brackets make 47612 bytes; the keys run
    // from k10000 to k11699.
    for (int i = 0; i < 1700; ++i) {
        const auto number = std::to_string(10000 + i);
        text += (i ? "," : "") + std::string("{\"key\":\"k") + number + "\",\"body\":\"b\"}";
    }
    text += "]}";
    ASSERT_LT(text.size(), SecureSessionStore::MaxValueBytes);
    ASSERT_TRUE(secure.TryWrite(scope, text));
    std::vector<std::string> warnings;
    // The sink captures warnings by reference, so the previous sink has to be put back before the
    // test returns. That is why only EXPECT checks follow: a failing ASSERT would leave early,
    // with the sink pointing at a dead vector.
    auto previous = Log::SetSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Warning) warnings.emplace_back(message);
    });

    // Reading drops drafts to stay within the limit, yet the one being opened must survive even
    // though it is stored last.
    auto current = store->Open(scope, "k11699");  // the last stored draft
    EXPECT_EQ(current->body, "b");
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(store->Open(scope, "k10000")->body, "b");  // the first ones are kept in order
    current->body = "my latest text";
    EXPECT_TRUE(store->Save(scope));
    EXPECT_LE(Stored().size(), SecureSessionStore::MaxValueBytes);

    store = Restart();
    EXPECT_EQ(store->Open(scope, "k11699")->body, "my latest text");
    EXPECT_EQ(store->Open(scope, "k10000")->body, "b");
    // An edit that cannot fit is refused with a warning and stays in the working copy.
    auto big = store->Open(scope, "k10001");
    big->body = std::string(SecureSessionStore::MaxValueBytes, 'x');
    // Cleared so that the count below covers the refused save alone, not the warning from reading.
    warnings.clear();
    EXPECT_FALSE(store->Save(scope));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(big->body->size(), SecureSessionStore::MaxValueBytes);
    Log::SetSink(previous);
}

TEST_F(SupportDraftStoreTest, ForgetDropsMemoryAndStorage) {
    store->Open(scope, "reply:t1")->body = "bye";
    ASSERT_TRUE(store->Save(scope));
    store->Forget(scope);
    EXPECT_TRUE(storage.Entries().empty());
    // Had Forget only deleted the entry, the working copy would still answer "bye" here.
    EXPECT_EQ(store->Open(scope, "reply:t1")->body, "");
}

TEST(SupportDraftTrim, TrimsAsciiAndUnicodeSpaceAtBothEnds) {
    EXPECT_EQ(SupportDraftStore::Trim(" \t\n text \r\n"), "text");
    // The bytes are a no-break space (C2 A0) and an em space (E2 80 83) in front, and an
    // ideographic space (E3 80 80) behind. The literal is split before "a b" because a hex escape
    // takes every hex digit that follows, so "\x83a" would be read as one escape.
    EXPECT_EQ(SupportDraftStore::Trim("\xC2\xA0\xE2\x80\x83"
                                      "a b"
                                      "\xE3\x80\x80"),
              "a b");
    // A two-byte letter must come through whole; trimming may not cut into a multi-byte character.
    EXPECT_EQ(SupportDraftStore::Trim("\xD0\x96"), "\xD0\x96");
    EXPECT_EQ(SupportDraftStore::Trim("   "), "");
}

// SetTextWithoutNotify changes the text silently, as the binding does when it shows a draft, while
// Type stands for the user and raises the event. The initial "untouched" makes it visible whether
// the binding has set the text at all.
struct FakeInput : ISupportDraftInput {
    void SetTextWithoutNotify(std::string_view value) override { text = value; }
    Event<const std::string&>& ValueChanged() override { return changed; }
    Event<const std::string&>& EditEnded() override { return ended; }
    void Type(const std::string& value) {
        text = value;
        changed.Raise(text);
    }
    std::string text = "untouched";
    Event<const std::string&> changed;
    Event<const std::string&> ended;
};

struct FakeLabel : ILocalizedTextTarget {
    void SetText(std::string_view value) override { shown = value; }
    std::string shown;
};

// The store sits in the base fixture, whose members are destroyed after these, so a binding that
// saves while the host goes down still has it. The clock is declared before the host, which is
// built from it.
class SupportDraftBindingTest : public SupportDraftStoreTest {
protected:
    SupportDraftBindingTest() : host(clock) {}

    SupportDraftBinding& Bind(std::shared_ptr<SupportDraftStore::Draft> draft) {
        binding = host.AddComponent<SupportDraftBinding>(*store);
        binding->Initialize(scope, std::move(draft), input, &label);
        return *binding;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) host.Step();
    }
    // Reads through a separate store, so the text comes from secure storage and not from the
    // working copy, and the store given to the binding stays in place. It looks at "reply:t1"
    // only, so tests using it must bind that key.
    std::string StoredBody() {
        auto reread = Restart();
        return reread->Open(scope, "reply:t1")->body.value_or("");
    }

    // The input and label outlive the host, which destroys the binding.
    FakeInput input;
    FakeLabel label;
    platform::FakeClock clock{0.1};
    platform::ComponentHost host;
    platform::WeakHandle<SupportDraftBinding> binding;
};

TEST_F(SupportDraftBindingTest, ShowsTheDraftAndSavesQuarterSecondAfterTyping) {
    auto draft = store->Open(scope, "reply:t1");
    draft->body = "earlier";
    Bind(draft);
    EXPECT_EQ(input.text, "earlier");
    Frames(1);
    input.Type("earlier text");
    // The draft follows each keystroke at once; only the write to storage waits.
    EXPECT_EQ(draft->body, "earlier text");
    Frames(1);
    EXPECT_EQ(storage.WriteCount(), 0u);  // typing does not write on every change
    // One frame of 0.1 after typing is still within the quarter second; four frames, 0.4 in all,
    // are past it.
    Frames(3);
    EXPECT_EQ(StoredBody(), "earlier text");
    EXPECT_FALSE(binding->IsDirty());
}

TEST_F(SupportDraftBindingTest, PausingRightAfterAKeystrokeSavesTheLatestText) {
    Bind(store->Open(scope, "reply:t1"));
    Frames(1);
    input.Type("typed just now");
    // No frame runs after the keystroke, so the delayed save cannot have happened and the write
    // has to come from the pause.
    host.Pause();
    EXPECT_EQ(StoredBody(), "typed just now");
}

TEST_F(SupportDraftBindingTest, EndOfEditingAndDestructionFlush) {
    Bind(store->Open(scope, "reply:t1"));
    input.Type("one");
    // Again no frame has passed: the end of editing must save by itself, and so must Destroy
    // further down.
    input.ended.Raise(input.text);
    EXPECT_EQ(StoredBody(), "one");
    input.Type("two");
    binding->Destroy();
    EXPECT_EQ(StoredBody(), "two");
    // No longer listening once destroyed.
    input.Type("three");
    Frames(5);
    EXPECT_EQ(StoredBody(), "two");
}

TEST_F(SupportDraftBindingTest, AFailedSaveShowsTheNoticeAndRetriesOnTheNextEdit) {
    Bind(store->Open(scope, "reply:t1"));
    // Unavailable storage makes the delayed save fail, which is what puts the notice on the label.
    storage.SetAvailable(false);
    input.Type("unsaved");
    Frames(5);
    ASSERT_NE(label.Localized(), nullptr);
    EXPECT_EQ(label.Localized()->Key(), "section.support.draft_save_failed");
    storage.SetAvailable(true);
    // The retry is started by this new edit, and it writes the current text, so nothing typed
    // during the outage is lost.
    input.Type("unsaved, then saved");
    Frames(5);
    EXPECT_EQ(StoredBody(), "unsaved, then saved");
}

}  // namespace
}  // namespace velmo
