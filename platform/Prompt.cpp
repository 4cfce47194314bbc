#include "platform/Prompt.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

ConsolePrompt& consolePrompt()
{
    static ConsolePrompt p;
    return p;
}

std::atomic<Prompt*> g_prompt{nullptr};

Answer defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

} // namespace

Prompt& CurrentPrompt()
{
    Prompt* p = g_prompt.load();
    return p ? *p : consolePrompt();
}

void SetPrompt(Prompt* prompt) { g_prompt.store(prompt); }

Answer MessageBox(const std::string& text, Icon icon, Buttons buttons, const std::string& caption)
{
    return CurrentPrompt().Message(text, icon, buttons, caption);
}

Answer ConsolePrompt::Message(const std::string& text, Icon, Buttons buttons, const std::string& caption)
{
    if (!caption.empty()) std::fprintf(stderr, "%s: ", caption.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
    return defaultAnswer(buttons);
}

bool ConsolePrompt::SavePath(const FileDialogRequest&, std::string&) { return false; }
bool ConsolePrompt::OpenPath(const FileDialogRequest&, std::string&) { return false; }

Answer ScriptedPrompt::Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption)
{
    messages.push_back({text, caption, icon, buttons});
    if (answers.empty()) return defaultAnswer(buttons);
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedPrompt::SavePath(const FileDialogRequest& request, std::string& chosen)
{
    dialogs.push_back(request);
    if (paths.empty()) return false;
    chosen = paths.front();
    paths.pop_front();
    return !chosen.empty();
}

bool ScriptedPrompt::OpenPath(const FileDialogRequest& request, std::string& chosen)
{
    return SavePath(request, chosen);
}

ScopedPrompt::ScopedPrompt(Prompt& prompt) : previous_(g_prompt.load()) { SetPrompt(&prompt); }
ScopedPrompt::~ScopedPrompt() { SetPrompt(previous_); }

} // namespace platform
