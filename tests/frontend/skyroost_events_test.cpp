// Messages and events of the online score client: byte layouts, received
// payloads (hostile ones included), translation of lobby messages, the event
// callback, and the lobby operations against the score server on 127.0.0.1.

#include "frontend/skyroost_events.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "engine/external_text.h"
#include "frontend/skyroost_client.h"
#include "frontend/skyroost_codec.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "tests/frontend/skyroost_payload_cases.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"

namespace {

// Shows bytes as two hex digits, so a mismatch in binary data prints readably. The loop variable
// is unsigned because a plain char above 0x7f could turn negative and index before the table. Byte
// 0x1f gives '1' then 'f'.
std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Expected byte strings: the words first, then the tail unchanged. The tail may itself come from
// Bytes, which is how a length word is placed after a text, as in the "speed" case below.
std::string Bytes(std::initializer_list<uint32_t> words, const std::string& tail = "") {
    return PayloadBytes(words, tail);
}

// Numbers are written with three decimals straight after the name, with no terminator, so 1e6 +
// 0.0004 rounds to "1000000.000". A null text counts as length 0, but a pair with an empty value
// yields no message. Data goes by its given length: "ab\0c" keeps its inner zero, and the expected
// string needs the explicit 4 for the same reason.
TEST(SkyroostMessages, SentBytesAreExact) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {SkyroostScoreMessage(1, "Score", 1234.0), Bytes({1, 5}, "Score1234.000")},
        {SkyroostScoreMessage(2, "T", -0.5), Bytes({2, 1}, "T-0.500")},
        {SkyroostScoreMessage(6, "", 1e6 + 0.0004), Bytes({6, 0}, "1000000.000")},
        {SkyroostTableRequest(3, 0, "Score"), Bytes({3, 0}, "Score")},
        {SkyroostTableRequest(4, 0, "Score"), Bytes({4, 0}, "Score")},
        {SkyroostTableRequest(4, 0x01020304, ""), Bytes({4, 0x01020304})},
        {SkyroostTextMessage(7, 9, "hi"), Bytes({7, 9, 2}, "hi")},
        {SkyroostTextMessage(13, 9, nullptr), Bytes({13, 9, 0})},
        {SkyroostPairMessage("speed", "12"), Bytes({8, 5}, "speed" + Bytes({2}, "12"))},
        {SkyroostPairMessage("speed", ""), ""},
        {SkyroostPairMessage(nullptr, "1"), Bytes({8, 0, 1}, "1")},
        {SkyroostDataMessage("ab\0c", 4), Bytes({9}, std::string("ab\0c", 4))},
        {SkyroostDataMessage(nullptr, 0), Bytes({9})},
        {SkyroostValueMessage(0xdeadbeef), Bytes({10, 0xdeadbeef})},
        {SkyroostTaggedDataMessage(3, "xyz", 3, "tag"), Bytes({12, 3, 3}, "tagxyz")},
        {SkyroostTaggedDataMessage(3, "xyz", 3, nullptr), Bytes({12, 3, 0}, "xyz")},
    };
    // Compared as hex because the length words contain zero bytes, which would make a raw failure
    // message hard to read.
    for (const Case& c : cases)
        EXPECT_EQ(Hex(c.got), Hex(c.want));
    // Sizes counted by hand, independent of the helper that built the expected strings: two 4-byte
    // words, 5 for "Score" and 8 for "1234.000" make 21. The table request has no number, so 8 + 5
    // = 13.
    EXPECT_EQ(SkyroostScoreMessage(1, "Score", 1234.0).size(), 21u);
    EXPECT_EQ(SkyroostTableRequest(4, 0, "Score").size(), 13u);
}

TEST(SkyroostMessages, ScoresUseThePointWhateverTheLocale) {
    // This locale writes 12.25 as "12,25", so formatting or parsing that followed the thread's
    // locale would fail the two checks at the end.
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    // scripts/install-deps.sh generates it.
    ASSERT_TRUE(comma) << "no de_DE.UTF-8 locale: run scripts/install-deps.sh";
    // uselocale changes this thread only. The old locale is put back before the new one is freed,
    // since a locale still in use must not be freed, and the checks wait until then so that they
    // run under the normal locale.
    locale_t old = uselocale(comma);
    std::string sent = SkyroostScoreMessage(1, "S", 12.25);
    double read = SkyroostParseNumber("7.5", 3);
    uselocale(old);
    freelocale(comma);
    // The number starts after two 4-byte words and the one-letter name: 4 + 4 + 1 = 9.
    EXPECT_EQ(sent.substr(9), "12.250");
    EXPECT_EQ(read, 7.5);
}

// Runs the shared payload table through the parser. Type 0 in a table row marks a payload that
// must be refused; for those rows the other fields are not compared.
TEST(SkyroostMessages, ReceivedPayloads) {
    for (const SkyroostPayloadCase& c : kSkyroostPayloadCases) {
        SCOPED_TRACE(c.name);
        SkyroostPayload p;
        bool ok = SkyroostParsePayload(c.bytes.data(), c.bytes.size(), p);
        ASSERT_EQ(ok, c.type != 0);
        if (!ok)
            continue;
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.id, c.id);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.number, c.number);
        EXPECT_EQ(p.rank, c.rank);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.data, c.data);
    }
}

// A lobby message as the lobby client makes them, with malloc'd fields.
tether_lobbymessage* Message(int kind, int id, const std::string* text = nullptr,
                             const std::string* data = nullptr, std::vector<int32_t> words = {}) {
    // The caller owns the result until it is handed to skyroost_translate, which disposes it.
    // Arguments left out leave their fields as the initialisation made them, which the tests below
    // rely on for null texts and zero words.
    auto* m = new tether_lobbymessage();
    m->kind = kind;
    m->id = id;
    if (text) {
        // Copied by length, so a binary payload with zero bytes arrives whole. The extra
        // terminator lets plain texts be read as C strings and is not counted in size.
        m->text = static_cast<char*>(malloc(text->size() + 1));
        memcpy(m->text, text->data(), text->size());
        m->text[text->size()] = '\0';
        m->size = static_cast<uint32_t>(text->size());
    }
    if (data) {
        // strdup stops at the first zero byte, so this argument suits names but not binary data.
        m->data = strdup(data->c_str());
        m->dataSize = static_cast<uint32_t>(data->size());
    }
    // The message has room for four values; extra ones are dropped and missing ones stay
    // untouched.
    for (size_t i = 0; i < words.size() && i < 4; ++i)
        m->words[i] = words[i];
    return m;
}

// Rows give the message, then the expected event. Kinds and event types are numbered differently:
// kind 13 becomes type 0. The name from kind 3 lands in data, but the one from kind 5 in text.
// Kind 7 passes its four values on, while kinds 10, 9 and 11 keep just the second, first and
// fourth, in their original places. Kind 18 moves its first value, 77, to word8.
TEST(SkyroostEvents, TranslatesLobbyMessages) {
    std::string text = "hello", name = "bob";
    struct Case {
        tether_lobbymessage* message;
        int type, id;
        const char* text;
        const char* data;
        std::vector<int32_t> words;
        int32_t word8;
    } cases[] = {
        {Message(13, 4, &text), 0, 4, "hello", nullptr, {0, 0, 0, 0}, 0},
        {Message(2, 0), 1, 0, nullptr, nullptr, {0, 0, 0, 0}, 0},
        {Message(1, 0), 2, 0, nullptr, nullptr, {0, 0, 0, 0}, 0},
        {Message(3, 5, nullptr, &name), 3, 5, nullptr, "bob", {0, 0, 0, 0}, 0},
        {Message(4, 5), 4, 5, nullptr, nullptr, {0, 0, 0, 0}, 0},
        {Message(15, 6, &text), 5, 6, "hello", nullptr, {0, 0, 0, 0}, 0},
        {Message(5, 6, nullptr, &name), 6, 6, "bob", nullptr, {0, 0, 0, 0}, 0},
        {Message(7, 8, &text, nullptr, {1, 2, 3, 4}), 7, 8, "hello", nullptr, {1, 2, 3, 4}, 0},
        {Message(8, 8), 8, 8, nullptr, nullptr, {0, 0, 0, 0}, 0},
        {Message(10, 8, nullptr, nullptr, {1, 2, 3, 4}), 11, 8, nullptr, nullptr, {0, 2, 0, 0}, 0},
        {Message(9, 8, nullptr, nullptr, {1, 2, 3, 4}), 12, 8, nullptr, nullptr, {1, 0, 0, 0}, 0},
        {Message(11, 8, nullptr, nullptr, {1, 2, 3, 4}), 13, 8, nullptr, nullptr, {0, 0, 0, 4}, 0},
        {Message(6, 0), 15, 0, nullptr, nullptr, {0, 0, 0, 0}, 0},
        {Message(18, 9, nullptr, &name, {77}), 18, 9, nullptr, "bob", {0, 0, 0, 0}, 77},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.type);
        skyroost_event* e = skyroost_translate(c.message); // disposes the message
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->id, c.id);
        // EXPECT_STREQ accepts two null pointers as equal but tells null from "", so a field that
        // should be absent fails if it comes back as an empty string.
        EXPECT_STREQ(e->text, c.text);
        EXPECT_STREQ(static_cast<const char*>(e->data), c.data);
        EXPECT_EQ(std::vector<int32_t>(e->words, e->words + 4), c.words);
        EXPECT_EQ(e->word8, c.word8);
        skyroost_free_event(e);
    }
    // Kinds without an event give null, the same result as a message that was consumed in another
    // way.
    for (int kind : {14, 16, 17, 19, 99, -1})
        EXPECT_EQ(skyroost_translate(Message(kind, 1)), nullptr) << kind;
}

// A user message carries a binary payload in its text field, so the payload's first word, not the
// lobby kind, decides the event type. Here type 4 with third word 42 and the tail "Score" becomes
// a rank event with rank 42.
TEST(SkyroostEvents, TranslatesUserMessages) {
    std::string rank = Bytes({4, 0, 42}, "Score");
    skyroost_event* e = skyroost_translate(Message(kTetherLobbyUserMessage, 0, &rank));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, kSkyroostEventRank);
    EXPECT_EQ(e->id, 0);
    EXPECT_STREQ(e->text, "Score");
    EXPECT_EQ(e->rank, 42);
    skyroost_free_event(e);

    // A payload that ends after its two words is valid: it gives a data event with a null pointer
    // and size 0, so a receiver has to check the size before it reads.
    std::string empty = Bytes({10, 3});
    e = skyroost_translate(Message(kTetherLobbyUserMessage, 0, &empty));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, kSkyroostEventData);
    EXPECT_EQ(e->data, nullptr);
    EXPECT_EQ(e->size, 0u);
    skyroost_free_event(e);

    // The second word is the port and the tail the address. Besides giving an event, the
    // translation stores both, and they are read back through the two accessors and not from the
    // event.
    std::string nat = Bytes({5, 4242}, "10.1.2.3");
    e = skyroost_translate(Message(kTetherLobbyUserMessage, 0, &nat));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, kSkyroostEventNatAddress);
    EXPECT_STREQ(skyroost_nat_address(), "10.1.2.3");
    EXPECT_EQ(skyroost_nat_port(), 4242);
    skyroost_free_event(e);

    // Hostile payloads give no event and are disposed (the sanitizer sees leaks).
    for (const SkyroostPayloadCase& c : kSkyroostPayloadCases) {
        if (c.type == 0) {
            EXPECT_EQ(skyroost_translate(Message(kTetherLobbyUserMessage, 0, &c.bytes)), nullptr)
                << c.name;
        }
    }
    // A user message with no text at all is dropped like a malformed one.
    EXPECT_EQ(skyroost_translate(Message(kTetherLobbyUserMessage, 0)), nullptr);
}

// Lobby errors give no event; they set a code that skyroost_take_error hands out. The error number
// travels in the message's id field, so the kind column here is passed as the id. Numbers outside
// 1 to 7 leave no error.
TEST(SkyroostEvents, LobbyErrorsSetCodes) {
    struct Case {
        int kind, code;
    } cases[] = {{1, kSkyroostBadLobbyVersion},
                 {2, kSkyroostLobbyFull},
                 {3, kSkyroostLobbyClosed},
                 {4, kSkyroostIncorrectPassword},
                 {5, kSkyroostUserConnected},
                 {6, kSkyroostTooManyConnections},
                 {7, kSkyroostTooManyWrongPasswords},
                 {0, kSkyroostNoError},
                 {8, kSkyroostNoError},
                 {-3, kSkyroostNoError}};
    for (const Case& c : cases) {
        // Drops a code left from before, so that the rows expecting kSkyroostNoError can't pass or
        // fail on an earlier row's result.
        skyroost_take_error();
        EXPECT_EQ(skyroost_translate(Message(kTetherLobbyError, c.kind)), nullptr);
        EXPECT_EQ(skyroost_take_error(), c.code) << c.kind;
    }
    // The wrong-password refusal carries the seconds to wait in its first value.
    tether_lobbymessage* m = Message(kTetherLobbyError, 7);
    // The wait is kept apart from the code: the code is taken as usual and the 42 seconds are read
    // separately.
    m->words[0] = 42;
    skyroost_translate(m);
    EXPECT_EQ(skyroost_take_error(), kSkyroostTooManyWrongPasswords);
    EXPECT_EQ(SkyroostRetrySeconds(), 42);
}

// Owns the events the callback collects and frees them when it goes out of scope, also when a
// failed assertion leaves the test early.
struct Received {
    std::vector<skyroost_event*> events;
    ~Received() {
        for (auto* e : events)
            skyroost_free_event(e);
    }
};

// The callback receives ownership of the event, so storing the pointer is enough and no copy is
// made. The user pointer must be the Received that was registered.
void Collect(skyroost_event* e, void* user) {
    static_cast<Received*>(user)->events.push_back(e);
}

// With a callback set, a null result means the event was delivered there, unlike the null for
// ignored messages above. Events arrive in the order of translation.
TEST(SkyroostEvents, CallbackTakesTheEvents) {
    Received got;
    SkyroostSetEventCallback(Collect, &got);
    std::string rank = Bytes({4, 0, 3}, "Score");
    EXPECT_EQ(skyroost_translate(Message(kTetherLobbyUserMessage, 0, &rank)), nullptr);
    EXPECT_EQ(skyroost_translate(Message(4, 2)), nullptr);
    // Unregistered before the assertion, because a failed ASSERT_EQ returns at once and would
    // leave the callback pointing at a destroyed local.
    SkyroostSetEventCallback(nullptr, nullptr);
    ASSERT_EQ(got.events.size(), 2u);
    EXPECT_EQ(got.events[0]->rank, 3);
    EXPECT_EQ(got.events[1]->type, kSkyroostEventUserLeft);
}

TEST(SkyroostEvents, ErrorTexts) {
    const char* texts[] = {"No Error",
                           "Connection Failed",
                           "Already Connected",
                           "Server unknown in database",
                           "Invalid Username",
                           "Incorrect Password",
                           "Username already connected",
                           "Incorrect lobby version detected",
                           "Lobby Full",
                           "Lobby Closed",
                           "Bad Room"};
    // The index in the table is the error code, so the order of the texts matters.
    for (int i = 0; i <= 10; ++i)
        EXPECT_STREQ(skyroost_error_text(i), texts[i]);
    // Codes without a text, negative ones included, must not index outside the texts.
    EXPECT_STREQ(skyroost_error_text(13), "Unknown Error");
    EXPECT_STREQ(skyroost_error_text(-1), "Unknown Error");

    // The guards' texts come from the bundle, the wait filled in as a value.
    SkyroostSetRetrySeconds(7);
    EXPECT_STREQ(skyroost_error_text(kSkyroostTooManyWrongPasswords),
                 "Too many wrong passwords, try again in 7 s"); // without a bundle
    std::string dir = vtxtest::MakeTempDir("skyroost_texts");
    // The bundle text holds more than the one expected placeholder. The %i becomes 7, the %s
    // vanishes and the %n stays as written, giving "Wait 7 s %n!". Handing the text to printf as a
    // format would instead read arguments that aren't there.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/text.txt",
                                   "language = EN\nt.ONLINE_TOO_MANY_CONNECTIONS = Busy here\n"
                                   "t.ONLINE_TOO_MANY_GUESSES = Wait %i s %s%n!\n"));
    ASSERT_EQ(LoadExternalStrings((dir + "/text.txt").c_str()), 0);
    EXPECT_STREQ(skyroost_error_text(kSkyroostTooManyConnections), "Busy here");
    EXPECT_STREQ(skyroost_error_text(kSkyroostTooManyWrongPasswords), "Wait 7 s %n!");
    // The strings are global, so they are released here to let later tests see the built-in texts
    // again.
    FreeExternalStrings();
    vtxtest::RemoveTree(dir);
}

// The lobby operations against the real server.
class SkyroostLobbyTest : public ::testing::Test {
protected:
    // The order matters: the server needs its certificate to start, and the configuration needs
    // the directory port of the running server. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        root_ = vtxtest::MakeTempDir("skyroost_lobby");
        ASSERT_TRUE(certs_.Make(root_) && certs_.MakeServer("srv", {"localhost"}, {"127.0.0.1"}));
        ASSERT_TRUE(server_.Start(certs_.Cert("srv"), certs_.Key("srv"), root_ + "/data"))
            << server_.Output();
        std::string cfg = root_ + "/game.cfg";
        ASSERT_TRUE(vtxtest::WriteFile(
            cfg, vtxtest::OnlineConfig("127.0.0.1", server_.DirectoryPort(), 10)));
        snprintf(g_ConfigPath, sizeof g_ConfigPath, "%s", cfg.c_str());
        skyroost_set_encryption(certs_.caText.c_str(), "");
        // The error code outlives a test, so a leftover one is dropped before the test body looks
        // at it.
        skyroost_take_error();
    }
    // Clients go before the server, and the server before the directory, which holds its data and
    // certificates. The check on other_ covers tests without a second user and those that
    // destroyed it themselves.
    void TearDown() override {
        skyroost_disconnect();
        if (other_)
            tether_lobbyclient_destroy(other_);
        server_.Stop();
        ProfileCacheFree();
        vtxtest::RemoveTree(root_);
    }

    // A second user, through the lobby client directly.
    tether_lobbyclient* Other(const char* name) {
        // The fixture keeps ownership of the client. There is one slot, so a test that destroys
        // the client must set other_ to null, or TearDown would destroy it a second time.
        other_ = tether_lobbyclient_init("Vortaxe", "1.0");
        tether_lobbyclient_address_set(other_, "127.0.0.1");
        // This client goes straight to the lobby port, while the configuration written in SetUp
        // names the directory port.
        tether_lobbyclient_port_set(other_, server_.LobbyPort());
        tether_lobbyclient_name_set(other_, name);
        tether_lobbyclient_password_set(other_, "pw2");
        tether_lobbyclient_encryption_enable(other_, certs_.caText.c_str(), 0, "", 0);
        EXPECT_EQ(tether_lobbyclient_start(other_), 1);
        return other_;
    }

    // The next event of a type, taken within 10 s; others are dropped.
    skyroost_event* Await(int type) {
        // The queue is emptied before each sleep, so a burst of events isn't slowed to one per 10
        // ms. Skipped events are gone, so tests must wait for events in the order they arrive. The
        // caller frees the result; null means the time ran out. With a callback set this finds
        // nothing, since events then go there.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            while (skyroost_event* e = skyroost_next_event()) {
                if (e->type == type)
                    return e;
                skyroost_free_event(e);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    // The next lobby message of a kind for the second user, within 10 s.
    tether_lobbymessage* OtherAwait(int kind) {
        // Works like Await, with the same loss of skipped messages, but on the second user's
        // queue. The caller disposes the result.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            while (tether_lobbymessage* m = tether_lobbyclient_message_pull(other_)) {
                if (m->kind == kind)
                    return m;
                tether_lobbymessage_dispose(m);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    std::string root_;
    vtxtest::TestCertificates certs_;
    vtxtest::ScoreServer server_;
    tether_lobbyclient* other_ = nullptr;
};

TEST_F(SkyroostLobbyTest, Rooms) {
    ASSERT_EQ(skyroost_connect("Vortaxe", "ann", "pw", nullptr, nullptr), 0);
    EXPECT_TRUE(skyroost_room_users().empty()); // no current room yet
    EXPECT_TRUE(skyroost_game_list(0).empty());
    // Creating a room also enters it, so the second call moves the user from "hangar" to "open".
    // Room number 0 stands for the current room in the queries below, which is why it names "open"
    // while rooms[0] is "hangar".
    ASSERT_EQ(skyroost_room_create("hangar", "door"), 0);
    ASSERT_EQ(skyroost_room_create("open", ""), 0);
    std::vector<int> rooms = skyroost_room_list();
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(skyroost_room_name(0), "open");
    EXPECT_EQ(skyroost_room_name(rooms[0]), "hangar");
    EXPECT_EQ(skyroost_room_password_needed(rooms[0]), 1);
    EXPECT_EQ(skyroost_room_password_needed(0), 0);
    EXPECT_EQ(skyroost_room_users(), std::vector<int>{skyroost_my_id()});
    EXPECT_EQ(skyroost_user_name(skyroost_my_id()), "ann");

    // A refused entry sets an error and leaves the user where he was: after the wrong password and
    // the unknown room 999, the current room is still "open".
    EXPECT_EQ(skyroost_room_enter(rooms[0], "window"), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostIncorrectPassword);
    EXPECT_EQ(skyroost_room_enter(999, ""), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostBadRoom);
    EXPECT_EQ(skyroost_room_name(0), "open");
    EXPECT_EQ(skyroost_room_enter(rooms[0], "door"), 0);
    EXPECT_EQ(skyroost_room_name(0), "hangar");
    EXPECT_EQ(skyroost_room_leave(), 0);
    // Without a current room the queries for room 0 give an empty list and an empty name, not an
    // error.
    EXPECT_TRUE(skyroost_room_users().empty());
    EXPECT_EQ(skyroost_room_name(0), "");
}

TEST_F(SkyroostLobbyTest, ChatAndMessagesBetweenUsers) {
    ASSERT_EQ(skyroost_connect("Vortaxe", "ann", "pw", nullptr, nullptr), 0);
    ASSERT_EQ(skyroost_room_create("bar", ""), 0);
    int room = skyroost_room_list().at(0);
    tether_lobbyclient* bob = Other("bob");
    // The lobby client reports success here as 1, whereas the skyroost room calls return 0.
    ASSERT_EQ(tether_lobbyclient_room_enter(bob, room, ""), 1);
    skyroost_event* e = Await(kSkyroostEventUserEntered);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, tether_lobbyclient_id_get(bob));
    EXPECT_STREQ(static_cast<const char*>(e->data), "bob");
    skyroost_free_event(e);

    EXPECT_EQ(tether_lobbyclient_chat(bob, "evening"), 0);
    e = Await(kSkyroostEventChat);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "evening");
    EXPECT_EQ(e->id, tether_lobbyclient_id_get(bob));
    skyroost_free_event(e);

    tether_lobbymessage* m = OtherAwait(13); // bob's own line comes back to him first
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "evening");
    tether_lobbymessage_dispose(m);
    // Both lines are kind 13, so bob's echo had to be taken first or the next wait would return it
    // in place of this one.
    EXPECT_EQ(skyroost_chat("hello bob"), 0);
    m = OtherAwait(13);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "hello bob");
    EXPECT_EQ(m->id, skyroost_my_id());
    tether_lobbymessage_dispose(m);

    // Tagged data goes to one user as user message 13.
    EXPECT_EQ(skyroost_send_tagged_data(tether_lobbyclient_id_get(bob), "\x01\x02", 2, "t"), 1);
    m = OtherAwait(kTetherLobbyUserMessage);
    ASSERT_NE(m, nullptr);
    // The text is read with its size because the words contain zero bytes. What arrives names the
    // sender, not the receiver, and no longer carries the tag "t".
    EXPECT_EQ(Hex(std::string(m->text, m->size)),
              Hex(Bytes({13, static_cast<uint32_t>(skyroost_my_id())}, "\x01\x02")));
    tether_lobbymessage_dispose(m);

    tether_lobbyclient_destroy(bob);
    // Bob is already destroyed; clearing the pointer keeps TearDown from doing it again. His
    // departure is what raises the event awaited next.
    other_ = nullptr;
    e = Await(kSkyroostEventUserLeft);
    ASSERT_NE(e, nullptr);
    skyroost_free_event(e);
}

TEST_F(SkyroostLobbyTest, ListedGamesAndRegistration) {
    ASSERT_EQ(skyroost_connect("Vortaxe", "ann", "pw", nullptr, nullptr), 0);
    EXPECT_EQ(skyroost_register_dummy_game(42, "127.0.0.1", 7777, 1, 8, 1), 0); // no room yet
    // A game is listed in the current room, so the same registration that gave 0 before succeeds
    // once a room exists.
    ASSERT_EQ(skyroost_room_create("arena", ""), 0);
    EXPECT_EQ(skyroost_register_dummy_game(42, "127.0.0.1", 7777, 1, 8, 1), 1);
    skyroost_event* e = Await(kSkyroostEventGameListed);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "tetherdummy");
    EXPECT_EQ(e->words[0], 42);
    EXPECT_EQ(e->words[1], 8);
    skyroost_free_event(e);

    std::vector<int> games = skyroost_game_list(0);
    ASSERT_EQ(games.size(), 1u);
    int g = games[0];
    EXPECT_EQ(skyroost_game_session(g), 42);
    EXPECT_EQ(skyroost_game_max_users(g), 8);
    EXPECT_EQ(skyroost_game_current_users(g), 0);
    EXPECT_EQ(skyroost_game_closed(g), 0);
    // Deliberately too small for "tetherdummy": 8 bytes hold 7 characters and the terminator, so
    // the text is cut to "tetherd" and 7 is returned, the length written and not the full 11.
    char desc[8];
    EXPECT_EQ(skyroost_game_description(g, desc, sizeof desc), 7);
    EXPECT_STREQ(desc, "tetherd");
    // An unknown game gives -1, which differs from the 0 that an existing game may report, as with
    // its current users above.
    EXPECT_EQ(skyroost_game_session(g + 100), -1);

    tether_client* player = tether_client_init("tetherdummy", "1");
    tether_client_protocol_set(player, 2);
    // Joining through the list entry leaves the player client with the address and port the game
    // was registered under, so the player needs no more than the game's number.
    EXPECT_EQ(skyroost_game_join(player, g), 0);
    EXPECT_EQ(tether_client_address_get(player), "127.0.0.1");
    EXPECT_EQ(tether_client_port_get(player), 7777);
    tether_client_destroy(player);

    // The game is gone from the room when its owner leaves the lobby.
    tether_lobbyclient* bob = Other("bob");
    // Bob must be in the room before the owner leaves, or he would not be there to be told. The
    // room number comes from ann's list, so it has to be read while she is still connected.
    ASSERT_EQ(tether_lobbyclient_room_enter(bob, skyroost_room_list().at(0), ""), 1);
    EXPECT_EQ(tether_lobbyclient_gamelist_get(bob, skyroost_room_list().at(0)).size(), 1u);
    skyroost_disconnect();
    SkyroostReleaseDummyServer();
    // Kind 8 carries the number of the removed game in its id.
    tether_lobbymessage* m = OtherAwait(8);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, g);
    tether_lobbymessage_dispose(m);
}

TEST_F(SkyroostLobbyTest, EventsWithTheCallback) {
    Received got;
    ASSERT_EQ(skyroost_connect("Vortaxe", "ann", "pw", Collect, &got), 0);
    EXPECT_EQ(skyroost_send_pair("speed", "12.5"), 1);
    // An empty value makes no message, so nothing is sent and no echo follows. That leaves two
    // echoes and the address event: three in total.
    EXPECT_EQ(skyroost_send_pair("speed", ""), 0);
    EXPECT_EQ(skyroost_send_data("abc", 3), 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t nulls = 0;
    // Polling still drives delivery when a callback is set: the calls return null because the
    // events go to Collect. The time limit ends the loop if an event never comes.
    while (got.events.size() < 3 && std::chrono::steady_clock::now() < end) {
        EXPECT_EQ(skyroost_next_event(), nullptr);
        ++nulls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(got.events.size(), 3u); // the address of user message 5, then the two echoes
    EXPECT_EQ(got.events[0]->type, kSkyroostEventNatAddress);
    EXPECT_STREQ(skyroost_nat_address(), "127.0.0.1");
    EXPECT_GT(skyroost_nat_port(), 0);
    EXPECT_EQ(got.events[1]->type, kSkyroostEventValue);
    EXPECT_STREQ(got.events[1]->text, "speed");
    // The value was sent as the text "12.5" and arrives as a number; 12.5 is exact in binary, so a
    // plain comparison works.
    EXPECT_EQ(got.events[1]->score, 12.5);
    EXPECT_EQ(got.events[1]->id, skyroost_my_id());
    EXPECT_EQ(got.events[2]->type, kSkyroostEventData);
    ASSERT_EQ(got.events[2]->size, 3u);
    EXPECT_EQ(memcmp(got.events[2]->data, "abc", 3), 0);
    // The client still holds a pointer to got, so the connection and the callback are ended before
    // got is destroyed.
    skyroost_disconnect();
    SkyroostSetEventCallback(nullptr, nullptr);
}

TEST_F(SkyroostLobbyTest, EventsWithoutTheCallback) {
    ASSERT_EQ(skyroost_connect("Vortaxe", "ann", "pw", nullptr, nullptr), 0);
    // Taken first because waiting for the score would otherwise drop it unseen.
    skyroost_event* e = Await(kSkyroostEventNatAddress);
    ASSERT_NE(e, nullptr);
    skyroost_free_event(e);
    EXPECT_EQ(skyroost_request_score(0, "Score"), 0);
    e = Await(kSkyroostEventScore);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "Score");
    // The fresh server has no entry for this user, and the answer is a score of 0, not an error.
    EXPECT_EQ(e->score, 0.0);
    skyroost_free_event(e);
    // Stopping the server under a live connection must surface as an event, after which the client
    // counts itself as disconnected. TearDown then disconnects and stops once more.
    server_.Stop();
    e = Await(kSkyroostEventLost);
    ASSERT_NE(e, nullptr);
    skyroost_free_event(e);
    EXPECT_EQ(skyroost_connected(), 0);
}

} // namespace
