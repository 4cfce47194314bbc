/*
 * Routes message boxes and file dialogs to the installed prompt on the thread that owns it.
 * CurrentPrompt() hands out one guard object, whose calls all go through Run(): it calls the
 * prompt directly, passes the call to the forwarder, or refuses it. The installed prompt, its
 * thread and the forwarder are process-wide state. The guard looks them up at each call, so a
 * reference from CurrentPrompt() stays usable when the prompt is changed.
 */
#include "platform/Prompt.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

ConsolePrompt& consolePrompt()
{
    static ConsolePrompt p;
    return p;
}

std::atomic<Prompt*> g_prompt{nullptr};
std::atomic<std::thread::id> g_promptThread{};
std::mutex g_forwarderLock;
// Guarded by g_forwarderLock and replaced as a whole, so a call under way keeps the forwarder it
// took.
std::shared_ptr<const PromptForwarder> g_forwarder;

Answer defaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

// What CurrentPrompt() hands out: calls the installed prompt on its own
// thread, forwards or refuses calls from any other.
class ThreadGuardPrompt : public Prompt {
public:
    Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption) override
    {
        // Set beforehand because Run() returns true once the forwarder returns, even if the
        // forwarder did not run the call.
        Answer answer = defaultAnswer(buttons);
        if (!Run([&](Prompt& p) { answer = p.Message(text, icon, buttons, caption); }, text)) return defaultAnswer(buttons);
        return answer;
    }
    bool SavePath(const FileDialogRequest& request, std::string& chosen) override
    {
        bool ok = false;
        // Run() tells whether the call was passed on, ok what the user chose; both must hold for a
        // path to count.
        return Run([&](Prompt& p) { ok = p.SavePath(request, chosen); }, "a file dialog") && ok;
    }
    bool OpenPath(const FileDialogRequest& request, std::string& chosen) override
    {
        bool ok = false;
        return Run([&](Prompt& p) { ok = p.OpenPath(request, chosen); }, "a file dialog") && ok;
    }
    void Beep() override
    {
        // The empty text makes Run() refuse a beep without a line on standard error.
        Run([](Prompt& p) { p.Beep(); }, {});
    }

private:
    template <class Call>
    static bool Run(const Call& call, const std::string& what)
    {
        Prompt* installed = g_prompt.load();
        if (!installed) {
            call(consolePrompt());
            return true;
        }
        if (std::this_thread::get_id() == g_promptThread.load()) {
            call(*installed);
            return true;
        }
        std::shared_ptr<const PromptForwarder> forwarder;
        {
            // Held only for the copy. Holding it during the call would block SetPromptForwarder()
            // for as long as a dialog is open.
            std::lock_guard<std::mutex> lock(g_forwarderLock);
            forwarder = g_forwarder;
        }
        if (forwarder && *forwarder) {
            // The prompt may have changed by the time the call runs there.
            (*forwarder)([&call] { call(CurrentPromptOnItsThread()); });
            return true;
        }
        if (!what.empty())
            std::fprintf(stderr, "marivane: refused a prompt from a worker thread: %s\n", what.c_str());
        return false;
    }
    static Prompt& CurrentPromptOnItsThread()
    {
        Prompt* p = g_prompt.load();
        return p ? *p : consolePrompt();
    }
};

} // namespace

Prompt& CurrentPrompt()
{
    static ThreadGuardPrompt guard;
    return guard;
}

void SetPrompt(Prompt* prompt)
{
    // The thread is stored before the prompt, so that whoever loads the new pointer does not
    // compare itself with the previous owner.
    g_promptThread.store(std::this_thread::get_id());
    g_prompt.store(prompt);
}

void SetPromptForwarder(PromptForwarder forwarder)
{
    // An empty function is stored too, but Run() tests for it and treats it as no forwarder.
    auto shared = std::make_shared<const PromptForwarder>(std::move(forwarder));
    std::lock_guard<std::mutex> lock(g_forwarderLock);
    g_forwarder = std::move(shared);
}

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
    // The message is recorded even when no answer is queued.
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
    // A queued empty string is used up and also clears chosen; with an empty queue chosen is left
    // alone.
    return !chosen.empty();
}

bool ScriptedPrompt::OpenPath(const FileDialogRequest& request, std::string& chosen)
{
    // Save and open dialogs share one queue of paths and one record, so tests queue paths in the
    // order the dialogs come.
    return SavePath(request, chosen);
}

ScopedPrompt::ScopedPrompt(Prompt& prompt) : previous_(g_prompt.load()) { SetPrompt(&prompt); }
// SetPrompt() also binds the previous prompt to the thread that runs this destructor. Nested
// scopes must end in reverse order, or an older prompt comes back.
ScopedPrompt::~ScopedPrompt() { SetPrompt(previous_); }

} // namespace platform
