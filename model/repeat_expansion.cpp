#include "model/repeat_expansion.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tesk {

namespace {

constexpr long maxSteps = 1000000;
constexpr std::size_t maxPlayedBars = 100000;
// Alternate-ending masks have eight bits: passes beyond the eighth never match an ending.
constexpr int maxEndingPass = 8;

struct Section {
    int open = 0;
    int close = 0;
    int passes = 1;
    // Earlier closes inside alternate endings of the same section (bar -> the passes that close counts): after
    // such an ending the section goes on to its further endings instead of starting a section of its own.
    std::map<int, int> endingCloses;
};

struct ActiveSection {
    Section section;
    int pass = 1;
    // The alternate endings of the current pass, 0 until an ending bar is met.
    int mask = 0;
};

bool passMatches(int pass, int mask)
{
    return mask == 0 || (pass <= maxEndingPass && (mask & (1 << (pass - 1))) != 0);
}

// Repeated sections keyed by their opening bar. A close without an open repeats from the song's start, or from
// the bar after the previous close that left no section open.
// A close inside an alternate ending that follows a section closed inside an ending, with no repeat opened
// between them, is that section's next ending: |: 1 2 3 [1.,3. 4 :|] 5 [2.,4. 6 :|] is one section of four passes.
std::map<int, Section> findSections(const std::vector<Measure>& measures)
{
    std::map<int, Section> sections;
    std::vector<int> opens;
    int implicitOpen = 0;
    bool inEnding = false;
    int endedSection = -1; // the section whose last close lay inside an ending, while nothing new has opened
    for (int bar = 0; bar < static_cast<int>(measures.size()); ++bar) {
        const Measure& measure = measures[static_cast<std::size_t>(bar)];
        if (measure.isRepeatOpen) {
            opens.push_back(bar);
            endedSection = -1;
            inEnding = false;
        }
        inEnding = inEnding || measure.repeatAlternative != 0;
        if (measure.repeatClose < 0)
            continue;
        if (opens.empty() && inEnding && endedSection >= 0) {
            Section& section = sections[endedSection];
            section.endingCloses[section.close] = section.passes;
            section.close = bar;
            section.passes = measure.repeatClose + 1;
        } else {
            int open = implicitOpen;
            if (!opens.empty()) {
                open = opens.back();
                opens.pop_back();
            }
            sections[open] = {open, bar, measure.repeatClose + 1, {}};
            endedSection = opens.empty() && inEnding ? open : -1;
        }
        if (opens.empty())
            implicitOpen = bar + 1;
        inEnding = false;
    }
    return sections;
}

// Where a taken jump lands, and the " al " target it carries on to.
struct Jump {
    int target = -1;
    std::string suffix;
};

Jump findJump(const std::string& instruction, const std::map<std::string, int>& targets, bool jumpMode,
    const std::string& alSuffix)
{
    const auto targetOf = [&](const std::string& name) {
        const auto found = targets.find(name);
        return found == targets.end() ? -1 : found->second;
    };
    if (instruction == "Da Coda" || instruction == "Da Double Coda") {
        // A coda jump is only the second half of an earlier "... al Coda" instruction.
        const std::string name = instruction.substr(3);
        if (jumpMode && alSuffix == name)
            return {targetOf(name), {}};
        return {};
    }
    Jump jump;
    const std::string_view text = instruction;
    if (text.starts_with("Da Capo"))
        jump.target = 0;
    else if (text.starts_with("Da Segno Segno"))
        jump.target = targetOf("Segno Segno");
    else if (text.starts_with("Da Segno"))
        jump.target = targetOf("Segno");
    constexpr std::string_view al = " al ";
    const auto alAt = text.find(al);
    if (alAt != std::string_view::npos)
        jump.suffix = std::string(text.substr(alAt + al.size()));
    return jump;
}

}

std::vector<int> expandRepeats(const std::vector<Measure>& measures)
{
    std::vector<int> order;
    if (measures.empty())
        return order;
    const int barCount = static_cast<int>(measures.size());

    const std::map<int, Section> sections = findSections(measures);
    std::map<std::string, int> targets;
    for (int bar = 0; bar < barCount; ++bar) {
        const std::string& direction = measures[static_cast<std::size_t>(bar)].direction;
        if (!direction.empty())
            targets[direction] = bar;
    }

    std::vector<ActiveSection> stack;
    int lastPass = 1;
    std::set<int> jumped;
    bool jumpMode = false;
    std::string alSuffix;

    int bar = 0;
    for (long step = 0;; ++step) {
        if (step >= maxSteps || order.size() >= maxPlayedBars)
            throw std::runtime_error("Repeat expansion exceeds the supported playback length.");
        const Measure& measure = measures[static_cast<std::size_t>(bar)];

        const auto opening = sections.find(bar);
        if (opening != sections.end() && !jumpMode && (stack.empty() || stack.back().section.open != bar))
            stack.push_back({opening->second});

        bool plays = false;
        if (stack.empty()) {
            plays = passMatches(lastPass, measure.repeatAlternative);
        } else {
            if (measure.repeatAlternative != 0)
                stack.back().mask = measure.repeatAlternative;
            plays = true;
            for (const ActiveSection& active : stack)
                plays = plays && passMatches(active.pass, active.mask);
        }

        if (plays) {
            order.push_back(bar);
            if (jumpMode && alSuffix == "Fine" && measure.direction == "Fine")
                break;
            if (!measure.fromDirection.empty() && !jumped.contains(bar)) {
                const Jump jump = findJump(measure.fromDirection, targets, jumpMode, alSuffix);
                if (jump.target >= 0) {
                    jumped.insert(bar);
                    alSuffix = jump.suffix;
                    jumpMode = true;
                    stack.clear();
                    bar = jump.target;
                    continue;
                }
            }
        }

        int next = bar + 1;
        const auto ending = stack.empty() ? std::map<int, int>::const_iterator{}
                                          : stack.back().section.endingCloses.find(bar);
        if (!stack.empty() && ending != stack.back().section.endingCloses.end()) {
            ActiveSection& top = stack.back();
            if (plays && top.pass < ending->second) {
                ++top.pass;
                top.mask = 0;
                next = top.section.open;
            } else {
                // The ending is over: the unmarked bars after it belong to the pass that reached them.
                top.mask = 0;
            }
        } else if (!stack.empty() && bar == stack.back().section.close) {
            ActiveSection& top = stack.back();
            if (top.pass < top.section.passes) {
                ++top.pass;
                top.mask = 0;
                next = top.section.open;
            } else {
                lastPass = top.pass;
                stack.pop_back();
            }
        }
        if (next >= barCount)
            break;
        bar = next;
    }
    return order;
}

}
