/*
 * Compares two json values in one recursive walk, writing what differs as patch operations, and
 * replays such a patch on a document. The walk descends both values together, keeps its place in
 * one shared trail, and appends to a forward list and, when asked, a backward one. Arrays are
 * matched by position, objects by key. Replaying splits a path into tokens, steps down to the
 * parent of the last one and changes that parent; an operation that does not fit ends in an
 * exception. Operations have to run in list order, because array indexes are written for the state
 * the earlier ones leave.
 */
#include "editing/json_diff.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::editing {

namespace {

// A key as a JSON Pointer token: "~" becomes "~0" and "/" becomes "~1".
void appendToken(std::string& path, const std::string& key)
{
    path += '/';
    if (key.find_first_of("~/") == std::string::npos) {
        path += key;
        return;
    }
    for (const char c : key) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
}

// Where the walk stands, written out as a JSON Pointer only when an operation needs it: most of a score compares
// equal, and spelling the path of every node would cost more than comparing it.
class Trail {
public:
    // Keeps the address of the key, not a copy, so the key must stay in place until the matching
    // leave().
    void enter(const std::string& key) { steps.push_back({&key, 0}); }
    void enter(std::size_t index) { steps.push_back({nullptr, index}); }
    void leave() { steps.pop_back(); }

    // Steps for "tracks", 0 and "a/b" give "/tracks/0/a~1b"; no steps give the empty string, which
    // names the whole document. The suffix is added unescaped, so that "/-" can name the end of
    // the array the trail stands on.
    std::string pointer(const char* suffix = "") const
    {
        std::string path;
        for (const Step& step : steps) {
            if (step.key != nullptr) {
                appendToken(path, *step.key);
            } else {
                path += '/';
                path += std::to_string(step.index);
            }
        }
        return path + suffix;
    }

private:
    struct Step {
        // Null for an array element; only then does the index count.
        const std::string* key;
        std::size_t index;
    };
    std::vector<Step> steps;
};

Json operation(const char* op, std::string path)
{
    Json result = Json::object();
    result["op"] = op;
    result["path"] = std::move(path);
    return result;
}

Json operation(const char* op, std::string path, const Json& value)
{
    Json result = operation(op, std::move(path));
    result["value"] = value;
    return result;
}

// The patches of one walk; the backward list stays empty when only the forward patch is wanted.
struct Patches {
    // Both lists live inside json values the caller owns, which must outlive the walk and stay
    // arrays throughout.
    Json::array_t& forward;
    Json::array_t* backward;
};

void diffInto(Patches& patches, const Json& source, const Json& target, Trail& trail);

// Compares by position and does not look for shifted elements. From [1,2,3,4] to [1,9], forward
// gets replace /1, remove /3, remove /2, and backward gets replace /1, then adds 3 and 4 at the
// end. Dropping the first of three different elements therefore gives two replacements and one
// removal.
void diffArrays(Patches& patches, const Json& source, const Json& target, Trail& trail)
{
    const std::size_t common = std::min(source.size(), target.size());
    for (std::size_t i = 0; i < common; ++i) {
        trail.enter(i);
        diffInto(patches, source[i], target[i], trail);
        trail.leave();
    }
    // Removals last index first, so that each one still names the element it means.
    for (std::size_t i = source.size(); i > common; --i) {
        trail.enter(i - 1);
        patches.forward.push_back(operation("remove", trail.pointer()));
        trail.leave();
    }
    // On the way back the elements cut off return in ascending order, each appended behind the one
    // before it, which restores their old indexes.
    for (std::size_t i = common; i < source.size() && patches.backward; ++i)
        patches.backward->push_back(operation("add", trail.pointer("/-"), source[i]));
    for (std::size_t i = common; i < target.size(); ++i)
        patches.forward.push_back(operation("add", trail.pointer("/-"), target[i]));
    for (std::size_t i = target.size(); i > common && patches.backward; --i) {
        trail.enter(i - 1);
        patches.backward->push_back(operation("remove", trail.pointer()));
        trail.leave();
    }
}

void diffObjects(Patches& patches, const Json& source, const Json& target, Trail& trail)
{
    // Both objects usually keep the same keys in the same order: each member of the target is then found as the
    // next one, and only a key out of step is looked up.
    auto next = target.cbegin();
    std::size_t matched = 0;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        // A key that was removed leaves the expected position alone: with source keys a, b, c and
        // target keys a, c, the lookup of b fails, and c still matches without a lookup.
        const auto found = next != target.cend() && next.key() == it.key() ? next : target.find(it.key());
        trail.enter(it.key());
        if (found != target.end()) {
            ++matched;
            diffInto(patches, it.value(), *found, trail);
            // After a key found out of step, the expected position jumps to its successor, so a
            // run of members in the same order is followed again.
            next = std::next(found);
        } else {
            patches.forward.push_back(operation("remove", trail.pointer()));
            if (patches.backward)
                patches.backward->push_back(operation("add", trail.pointer(), it.value()));
        }
        trail.leave();
    }
    // Each match accounts for a different target key, so equal counts mean that the target has no
    // key of its own and the second pass can be skipped.
    if (matched == target.size())
        return;
    for (auto it = target.cbegin(); it != target.cend(); ++it) {
        if (source.find(it.key()) != source.end())
            continue;
        trail.enter(it.key());
        patches.forward.push_back(operation("add", trail.pointer(), it.value()));
        if (patches.backward)
            patches.backward->push_back(operation("remove", trail.pointer()));
        trail.leave();
    }
}

// Containers are walked without comparing them whole first: an equal subtree yields no operation either way,
// and comparing first would visit every node once per level above it.
void diffInto(Patches& patches, const Json& source, const Json& target, Trail& trail)
{
    // Only two arrays or two objects are walked into. An array against an object, or a container
    // against a plain value, is replaced whole by the last branch. The recursion goes as deep as
    // the values are nested.
    if (source.is_array() && target.is_array()) {
        diffArrays(patches, source, target, trail);
    } else if (source.is_object() && target.is_object()) {
        diffObjects(patches, source, target, trail);
    } else if (source != target) {
        patches.forward.push_back(operation("replace", trail.pointer(), target));
        if (patches.backward)
            patches.backward->push_back(operation("replace", trail.pointer(), source));
    }
}

// Marked as not returning, so that a function with a result, such as child, may end on a call to
// it.
[[noreturn]] void refusePatch()
{
    throw std::runtime_error("The undo history does not fit the score.");
}

// The tokens of a JSON Pointer, unescaped.
std::vector<std::string> pointerTokens(const std::string& pointer)
{
    std::vector<std::string> tokens;
    // An empty pointer names the whole document and gives no tokens, while "/" gives one empty
    // token, the member whose key is the empty string.
    if (pointer.empty())
        return tokens;
    if (pointer.front() != '/')
        refusePatch();
    std::size_t start = 1;
    while (true) {
        const std::size_t end = pointer.find('/', start);
        const std::string_view raw(pointer.data() + start, (end == std::string::npos ? pointer.size() : end) - start);
        std::string token;
        token.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // Escapes are decoded in a single pass from left to right, so "~01" becomes "~1" and
            // is not decoded again into "/". A "~" followed by anything but 0 or 1 is refused.
            if (raw[i] != '~') {
                token += raw[i];
            } else if (i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
                token += raw[i + 1] == '0' ? '~' : '/';
                ++i;
            } else {
                refusePatch();
            }
        }
        tokens.push_back(std::move(token));
        if (end == std::string::npos)
            return tokens;
        start = end + 1;
    }
}

// An array index token: digits only, within the array (or one past it when allowed).
std::size_t arrayIndex(const std::string& token, std::size_t size, bool pastEnd)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
    // The end check catches trailing characters such as "1x", and the error check catches signs
    // and overflow. With size 3, index 3 passes only when pastEnd is set, and 4 is always refused.
    if (token.empty() || error != std::errc() || end != token.data() + token.size() || index > size
        || (index == size && !pastEnd))
        refusePatch();
    return index;
}

// Finds only what exists and creates nothing, so a path through a missing member or a plain value
// is refused. It also makes "replace" refuse a target that is not there.
Json& child(Json& parent, const std::string& token)
{
    if (parent.is_object()) {
        const auto found = parent.find(token);
        if (found == parent.end())
            refusePatch();
        return *found;
    }
    if (parent.is_array())
        return parent[arrayIndex(token, parent.size(), false)];
    refusePatch();
}

void applyOperation(Json& document, const Json& op)
{
    if (!op.is_object() || !op.contains("op") || !op.contains("path") || !op["op"].is_string()
        || !op["path"].is_string())
        refusePatch();
    const std::string& kind = op["op"].get_ref<const std::string&>();
    const std::vector<std::string> tokens = pointerTokens(op["path"].get_ref<const std::string&>());
    const bool remove = kind == "remove";
    if (!remove && !op.contains("value"))
        refusePatch();
    // The document itself has no parent to change, so it can only be replaced.
    if (tokens.empty()) {
        if (kind != "replace")
            refusePatch();
        document = op["value"];
        return;
    }
    Json* parent = &document;
    // Stops one token short, because adding and removing are done on the container that holds the
    // last token.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        parent = &child(*parent, tokens[i]);
    const std::string& last = tokens.back();
    if (kind == "replace") {
        child(*parent, last) = op["value"];
    } else if (remove) {
        if (parent->is_object()) {
            // The count of erased members tells whether the key was there; removing a missing one
            // is refused.
            if (parent->erase(last) != 1)
                refusePatch();
        } else if (parent->is_array()) {
            parent->erase(arrayIndex(last, parent->size(), false));
        } else {
            refusePatch();
        }
    } else if (kind == "add") {
        // Adding a key the object already has overwrites its value, whereas adding to an array
        // moves the later elements up by one.
        if (parent->is_object()) {
            (*parent)[last] = op["value"];
        } else if (parent->is_array()) {
            // "-" stands for the place after the last element. It is handled here because
            // arrayIndex takes digits only.
            const std::size_t at = last == "-" ? parent->size() : arrayIndex(last, parent->size(), true);
            parent->insert(parent->begin() + static_cast<std::ptrdiff_t>(at), op["value"]);
        } else {
            refusePatch();
        }
    } else {
        refusePatch();
    }
}

}

Json jsonDiff(const Json& source, const Json& target)
{
    Json forward = Json::array();
    Patches patches{forward.get_ref<Json::array_t&>(), nullptr};
    Trail trail;
    diffInto(patches, source, target, trail);
    return forward;
}

PatchPair jsonDiffBothWays(const Json& source, const Json& target)
{
    PatchPair pair{Json::array(), Json::array()};
    // The references reach into the pair's own arrays, so the walk fills the result directly.
    Patches patches{pair.forward.get_ref<Json::array_t&>(), &pair.backward.get_ref<Json::array_t&>()};
    Trail trail;
    diffInto(patches, source, target, trail);
    return pair;
}

void applyPatch(Json& document, const Json& patch)
{
    if (!patch.is_array())
        refusePatch();
    // Each path is read against the document as the operations before it left it.
    for (const Json& op : patch)
        applyOperation(document, op);
}

}
