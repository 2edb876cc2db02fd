// The document's JSON type against the JSON library's own std::map-based one: the same operations give the
// same text, copies stay independent however much they share, and freed documents give all their blocks back.
#include "model/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using tesk::Json;
using Reference = nlohmann::json;

// Names of every length the storage treats differently: empty, short, past the inline string size, ones
// that sort by their later bytes, and ones alike in their first seven bytes (also past 255 bytes).
const std::vector<std::string>& storageKeyNames()
{
    // Built once, on first use, and never changed afterwards, so the references that pick hands
    // out stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made{"", "$type", "$enum", "a", "b", "value", "values", "valuE", "Value",
                                      "a key longer than any inline string", "é", "z", "~", "0", "09", "1",
                                      "seventh", "seventh1", "seventh2", "seventh12", "sevent",
                                      std::string(300, 'x'), std::string(300, 'x') + "y", std::string(299, 'x') + "y"};
        // Fills the 24 names above up to 48. Since 7 and 41 have no common factor, the 24 numbers
        // made here differ, and they come out of order (0, 7, 14, 21, 28, 35, 1, ...), so the keys
        // are not listed in sorted order.
        for (int i = 0; names.size() < 48 && i < 64; ++i)
            made.push_back("k" + std::to_string(i * 7 % 41));
        return made;
    }();
    return names;
}

// Applies one random change to both documents at the same place.
class TwinDocuments {
public:
    // The same seed gives the same edits, so a failure can be replayed from the seed and step in
    // its message.
    explicit TwinDocuments(unsigned seed) : random_(seed) {}

    Json ours = Json::object();
    Reference reference = Reference::object();

    void step()
    {
        // Both names are drawn before the switch and may be the same one; every case has to work
        // for key == other too.
        const std::string& key = pick();
        const std::string& other = pick();
        switch (random_() % 9) {
        case 0:
        case 1:
            ours[key] = int(random_() % 100);
            // Read back from ours instead of drawn again: a second call to random_ would give
            // another number and part the twins.
            reference[key] = ours[key].get<int>();
            break;
        case 2:
            ours[key] = "text " + other;
            reference[key] = "text " + other;
            break;
        case 3:
            ours.erase(key);
            reference.erase(key);
            break;
        case 4:
            // A copy of another member, which then changes on its own.
            if (ours.contains(other)) {
                // The temporary is a complete value before ours[key] is looked up, so inserting
                // key cannot disturb the member being copied.
                ours[key] = Json(ours[other]);
                reference[key] = Reference(reference[other]);
                if (ours[key].is_object()) {
                    // The copy may still share its contents with the source. If this write reached
                    // the source as well, ours would show the change twice and its text would
                    // differ from the reference.
                    ours[key][other] = key;
                    reference[key][other] = key;
                }
            }
            break;
        case 5:
            ours[key] = Json::object();
            reference[key] = Reference::object();
            // The bound is drawn anew before every pass, so the loop ends at the first draw that
            // is not above i. That makes small objects common and 39 passes the most possible. A
            // name picked twice keeps the later i.
            for (int i = 0; i < int(random_() % 40); ++i) {
                const std::string& inner = pick();
                ours[key][inner] = i;
                reference[key][inner] = i;
            }
            break;
        case 6:
            // The order of the tests matters: operator[] would insert a null member for an absent
            // key, and an empty object would make the remainder below divide by zero.
            if (ours.contains(key) && ours[key].is_object() && !ours[key].empty()) {
                const std::size_t skip = random_() % ours[key].size();
                // The same offset names the same member only while both types iterate in the same
                // key order, so a wrong order shows up as a wrong erase.
                auto ourMember = std::next(ours[key].begin(), std::ptrdiff_t(skip));
                auto referenceMember = std::next(reference[key].begin(), std::ptrdiff_t(skip));
                ours[key].erase(ourMember);
                reference[key].erase(referenceMember);
            }
            break;
        case 7:
            ours[key] = Json::array({1, "two", Json::object({{other, 3}})});
            reference[key] = Reference::array({1, "two", Reference::object({{other, 3}})});
            break;
        default:
            if (ours.contains(other) && ours[other].is_object()) {
                // update stores the null as a value and does not remove the member. The second
                // name, ending in x, brings in keys from outside the list.
                Json patch = Json::object({{key, nullptr}, {other + "x", 5}});
                ours[other].update(patch);
                reference[other].update(Reference::parse(patch.dump()));
            }
            break;
        }
    }

private:
    const std::string& pick() { return storageKeyNames()[random_() % storageKeyNames().size()]; }

    std::mt19937 random_;
};

TEST(JsonStorage, RandomEditsDumpAsTheLibraryMapDoes)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TwinDocuments twins(seed);
        for (int step = 0; step < 400; ++step) {
            twins.step();
            // Compared after every step, and fatal: later edits on documents that already differ
            // would say nothing about the cause.
            ASSERT_EQ(twins.ours.dump(), twins.reference.dump()) << "seed " << seed << ", step " << step;
        }
        const Json copy = twins.ours;
        EXPECT_EQ(copy.dump(2), twins.reference.dump(2)) << "seed " << seed;
        // One side is built by the parser and the other by hundreds of edits and erasures, yet
        // they must compare equal.
        EXPECT_EQ(Json::parse(twins.reference.dump()), twins.ours) << "seed " << seed;
    }
}

TEST(JsonStorage, ComparisonsAgreeWithTheLibraryMap)
{
    // All 121 ordered pairs are compared, each text with itself too. The list mixes types under
    // one key, sets 1 against 1.5, and has an object that is the beginning of another, such as
    // {"a":1} and {"a":1,"b":1}.
    const std::vector<std::string> texts{
        R"({})", R"({"a":1})", R"({"a":2})", R"({"b":1})", R"({"a":1,"b":1})", R"({"a":[1,2]})", R"({"a":{"b":null}})",
        R"({"":"x"})", R"({"a":"1"})", R"({"a":1.5})", R"({"a":1,"c":0})"};
    for (const std::string& left : texts) {
        for (const std::string& right : texts) {
            const Json ours[] = {Json::parse(left), Json::parse(right)};
            const Reference theirs[] = {Reference::parse(left), Reference::parse(right)};
            EXPECT_EQ(ours[0] == ours[1], theirs[0] == theirs[1]) << left << " == " << right;
            EXPECT_EQ(ours[0] < ours[1], theirs[0] < theirs[1]) << left << " < " << right;
        }
    }
}

TEST(JsonStorage, PatchesAndPointersWorkOnTheCompactObjects)
{
    const Json before = Json::parse(R"({"b":{"x":[1,2,{"y":"z"}]},"a":"text","c":null})");
    const Json after = Json::parse(R"({"b":{"x":[1,{"y":"w"}],"n":1},"c":"now","d":[]})");
    const Json patch = Json::diff(before, after);
    EXPECT_EQ(before.patch(patch), after);
    EXPECT_EQ(patch.dump(), Reference::diff(Reference::parse(before.dump()), Reference::parse(after.dump())).dump());
    EXPECT_EQ(after.at(Json::json_pointer("/b/x/1/y")), "w");
    EXPECT_EQ(after.flatten().dump(), Reference::parse(after.dump()).flatten().dump());
    // Only before can make this round trip: flatten turns an empty container into null, so the
    // empty array d in after would not come back.
    EXPECT_EQ(before.flatten().unflatten(), before);
}

// Each way of changing a string in place, done to a copy: the original keeps its text.
TEST(JsonStorage, ChangingACopiedStringLeavesTheOriginal)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"get_ref", [](Json& copy) { copy.get_ref<std::string&>() += " changed"; }, "shared text changed"},
        {"get_ptr", [](Json& copy) { *copy.get_ptr<std::string*>() = "other"; }, "other"},
        {"clear", [](Json& copy) { copy.clear(); }, ""},
        {"swap", [](Json& copy) {
             std::string outside = "swapped";
             copy.swap(outside);
         },
         "swapped"},
    };
    for (const Case& c : cases) {
        const Json original = "shared text";
        Json copy = original;
        c.change(copy);
        EXPECT_EQ(original, "shared text") << c.name;
        EXPECT_EQ(copy, c.expected) << c.name;
    }
}

TEST(JsonStorage, AnInitializerListKeyHeldElsewhereIsCopiedNotTaken)
{
    // The library builds an object by moving the name out of each pair. This string is also held
    // by key and pair, so moving its text would empty them.
    const Json key = "name";
    const Json pair = Json::array({key, 1});
    const Json object = Json::object({pair});
    EXPECT_EQ(object.dump(), R"({"name":1})");
    EXPECT_EQ(key, "name");
    EXPECT_EQ(pair.dump(), R"(["name",1])");
}

TEST(JsonStorage, ACopiedObjectChangesOnItsOwn)
{
    Json original = Json::parse(R"({"$type":"Beat","duration":{"value":4},"notes":[],"text":"shared"})");
    const std::string before = original.dump();
    Json copy = original;
    copy["added"] = true;
    copy.erase("text");
    // A write two levels down: both the outer object and duration must part from the original
    // before the value changes.
    copy["duration"]["value"] = 8;
    copy["duration"]["isDotted"] = true;
    EXPECT_EQ(original.dump(), before);
    EXPECT_EQ(copy.dump(), R"({"$type":"Beat","added":true,"duration":{"isDotted":true,"value":8},"notes":[]})");
}

TEST(JsonStorage, IterationVisitsMembersInKeyOrderBothWays)
{
    Json object = Json::object();
    for (const char* key : {"m", "b", "z", "a", "long key past the inline size"})
        object[key] = key;
    std::vector<std::string> forward;
    for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
        forward.push_back(key);
        EXPECT_EQ(value, key);
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"a", "b", "long key past the inline size", "m", "z"}));
    std::vector<std::string> backward;
    for (auto member = object.rbegin(); member != object.rend(); ++member)
        backward.push_back(member.key());
    EXPECT_EQ(backward, (std::vector<std::string>{"z", "m", "long key past the inline size", "b", "a"}));
}

// Every block a document takes is given back when it and its copies are gone.
TEST(JsonStorage, FreedDocumentsGiveEveryBlockBack)
{
    // Compared with a starting figure and not with zero, since blocks may be in use before this
    // test begins.
    const std::int64_t before = tesk::json::pooledBytesInUse();
    {
        TwinDocuments twins(99);
        for (int step = 0; step < 2000; ++step)
            twins.step();
        Json copy = twins.ours;
        // The document now also sits inside its own copy, so contents can be shared at two depths
        // when everything is freed.
        copy["extra"] = twins.ours;
        EXPECT_GT(tesk::json::pooledBytesInUse(), before);
    }
    EXPECT_EQ(tesk::json::pooledBytesInUse(), before);
}

// Threads copying and dropping copies of one document at once (the shared defaults, read by load tasks and
// the window): shared keys and strings are counted safely.
TEST(JsonStorage, ThreadsCopyOneDocumentAtOnce)
{
    TwinDocuments twins(7);
    for (int step = 0; step < 500; ++step)
        twins.step();
    const Json shared = twins.ours;
    const std::string expected = shared.dump();
    std::vector<std::thread> threads;
    // One slot for each thread, so the counts need no lock; they are read only after join.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                Json copy = shared;
                // No edit in TwinDocuments makes a top-level member called thread, so adding and
                // erasing it must lead back to the expected text, while forcing a write to a copy
                // that other threads are copying too.
                copy["thread"] = t;
                copy.erase("thread");
                if (copy.dump() != expected)
                    ++mismatches[std::size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    EXPECT_EQ(shared.dump(), expected);
}

}
