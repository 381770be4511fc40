// Batch host scripts: any text is either refused with a line number or cut
// into steps whose lines all come from the text.
#include "apps/xgorun/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    xgorun::ScriptError error;
    const auto steps = xgorun::parseScript(text, error);
    if (!steps) {
        if (error.line < 1 || error.reason.empty()) std::abort();
        return 0;
    }
    int previous = -1;
    for (const auto& step : *steps) {
        if (step.command.number <= previous && step.command.verb != "start") std::abort();
        previous = step.command.number;
        for (const auto& answer : step.answers) {
            if (answer.number <= previous || !xgorun::isAnswerVerb(answer.verb)) std::abort();
            previous = answer.number;
        }
    }
    return 0;
}
