/*
 * Checks the patch maker and the patch applier against the JSON library itself. One table of
 * source and target pairs goes through the one-way diff, the two-way diff and the applier, and
 * each result is compared with what the library's own diff and patch give. A second test hands the
 * applier patches that do not fit their document and expects a std::runtime_error, then applies
 * one patch that does fit.
 */
#include "editing/json_diff.h"

#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;

TEST(JsonDiff, GivesTheLibrarysPatchOperationForOperation)
{
    const Json base = tesk::testing::ScoreBuilder().track().bar().beat(tesk::testing::beat(tesk::testing::duration(4),
                                                                                            {tesk::testing::note(1, 3)}))
                          .bar(3, 4)
                          .document();
    struct Case {
        const char* name;
        Json source;
        Json target;
    } const cases[] = {
        {"equal", base, base},
        {"scalar replaced", Json(1), Json("one")},
        {"keys that need escaping", Json{{"a/b", 1}, {"c~d", {{"e", 2}}}, {"gone", true}},
         Json{{"a/b", 2}, {"c~d", {{"e", 3}, {"f", 4}}}, {"new/~", nullptr}}},
        {"array shrinks by three", Json{1, 2, 3, 4, 5}, Json{1, 9}},
        {"array grows", Json{1}, Json{1, {{"x", 1}}, Json::array()}},
        {"nested type change", Json{{"a", Json::array({1})}}, Json{{"a", {{"b", 1}}}}},
        {"a bar removed from a score", base,
         [&] {
             // Works on a copy because base is the source of the same case. One header and the
             // first measure of each track go together, so the patch has removals in several
             // arrays beside one replaced string.
             Json edited = base;
             edited["song"]["measureHeaders"].erase(0);
             for (Json& track : edited["song"]["tracks"])
                 track["measures"].erase(0);
             edited["song"]["title"] = "Edited";
             return edited;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json patch = tesk::editing::jsonDiff(c.source, c.target);
        // A patch is an array, so this comparison also demands the same order of operations, not
        // merely a patch with the same effect.
        EXPECT_EQ(patch, Json::diff(c.source, c.target));
        EXPECT_EQ(c.source.patch(patch), c.target);
        const auto both = tesk::editing::jsonDiffBothWays(c.source, c.target);
        EXPECT_EQ(both.forward, patch);
        EXPECT_EQ(c.target.patch(both.backward), c.source) << "the patch back, checked by the library";
        Json forward = c.source;
        // applyPatch edits its first argument in place, so each direction starts from a copy of
        // its own.
        tesk::editing::applyPatch(forward, both.forward);
        EXPECT_EQ(forward, c.target);
        Json backward = c.target;
        tesk::editing::applyPatch(backward, both.backward);
        EXPECT_EQ(backward, c.source);
    }
}

TEST(ApplyPatch, RefusesOperationsThatDoNotFitTheDocument)
{
    const Json document = {{"a", Json::array({1, 2})}, {"b", {{"c", 3}}}};
    // Each entry breaks one rule: index 2 is one past the end of a, 01x is no index, c holds a
    // number and has no members, a path must start with a slash, an add needs a value, ~2 is no
    // escape, and a patch must be an array.
    const Json refused[] = {
        {{{"op", "replace"}, {"path", "/x"}, {"value", 1}}},
        {{{"op", "remove"}, {"path", "/a/2"}}},
        {{{"op", "replace"}, {"path", "/a/01x"}, {"value", 1}}},
        {{{"op", "add"}, {"path", "/b/c/d"}, {"value", 1}}},
        {{{"op", "move"}, {"from", "/a"}, {"path", "/z"}}},
        {{{"op", "replace"}, {"path", "a"}, {"value", 1}}},
        {{{"op", "add"}, {"path", "/a/-"}}},
        {{{"op", "replace"}, {"path", "/b/~2"}, {"value", 1}}},
        Json::object(),
    };
    for (const Json& patch : refused) {
        SCOPED_TRACE(patch.dump());
        Json copy = document;
        EXPECT_THROW(tesk::editing::applyPatch(copy, patch), std::runtime_error);
    }
    Json copy = document;
    // Operations apply in order. Adding at /a/1 inserts before the 2 and gives [1, 9, 2]; ~1
    // stands for a slash and ~0 for a tilde, so the second key is "/~".
    tesk::editing::applyPatch(copy, Json{{{"op", "add"}, {"path", "/a/1"}, {"value", 9}},
                                         {{"op", "add"}, {"path", "/b/~1~0"}, {"value", true}}});
    EXPECT_EQ(copy, (Json{{"a", Json::array({1, 9, 2})}, {"b", {{"c", 3}, {"/~", true}}}}));
}

}
