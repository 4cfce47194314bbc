// Message boxes and file dialogs that libraries ask for. One process-wide
// implementation is installed: the explorer installs a Qt one, tests a
// scripted one, and a program without a user interface keeps the default,
// which writes the text to standard error and answers No / Cancel.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class Icon { None, Information, Exclamation, Question, Error };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    std::string proposedPath;
    std::string defaultExtension; // without the dot
    std::string filter;           // "Text (*.obs) |*.obs||" as the string tables hold it
    bool pathMustExist = true;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    // text and caption are UTF-8.
    virtual Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption = {}) = 0;
    // Returns false when the user cancels.
    virtual bool SavePath(const FileDialogRequest& request, std::string& chosen) = 0;
    virtual bool OpenPath(const FileDialogRequest& request, std::string& chosen) = 0;
    virtual void Beep() {}
};

// The installed prompt (never null). SetPrompt(nullptr) restores the default.
//
// An installed prompt belongs to the thread that installed it (the
// user-interface thread). CurrentPrompt() may be called from any thread: a
// call from another thread is handed to the forwarder, which must run it on
// the prompt's thread and wait for it (the explorer forwards through its event
// loop). Without a forwarder such a call is refused: a message gets its
// cancelling answer (Ok for a plain box, No, Cancel), a dialog is cancelled,
// and a line on standard error says so. The default prompt answers any thread.
Prompt& CurrentPrompt();
void SetPrompt(Prompt* prompt);
using PromptForwarder = std::function<void(const std::function<void()>& call)>;
void SetPromptForwarder(PromptForwarder forwarder);

// Shortcuts for the installed prompt.
Answer MessageBox(const std::string& text, Icon icon, Buttons buttons, const std::string& caption = {});

// Writes to standard error; answers No for Yes/No questions and Cancel otherwise
// (a plain OK box answers Ok).
class ConsolePrompt : public Prompt {
public:
    Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption) override;
    bool SavePath(const FileDialogRequest& request, std::string& chosen) override;
    bool OpenPath(const FileDialogRequest& request, std::string& chosen) override;
};

// Shows nothing; answers No / Cancel (fuzzers, benchmarks, batch tools).
class SilentPrompt : public Prompt {
public:
    Answer Message(const std::string&, Icon, Buttons buttons, const std::string&) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    bool SavePath(const FileDialogRequest&, std::string&) override { return false; }
    bool OpenPath(const FileDialogRequest&, std::string&) override { return false; }
};

// For tests: records every message and dialog, answers from queues.
// With an empty queue a message answers Ok (Ok box), No (Yes/No) or Cancel,
// and a dialog is cancelled.
class ScriptedPrompt : public Prompt {
public:
    struct Record {
        std::string text;
        std::string caption;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Record> messages;
    std::vector<FileDialogRequest> dialogs;
    std::deque<Answer> answers;
    std::deque<std::string> paths; // an empty string cancels that dialog
    int beeps = 0;

    Answer Message(const std::string& text, Icon icon, Buttons buttons, const std::string& caption) override;
    bool SavePath(const FileDialogRequest& request, std::string& chosen) override;
    bool OpenPath(const FileDialogRequest& request, std::string& chosen) override;
    void Beep() override { ++beeps; }
};

// Installs a prompt for the lifetime of the object (tests).
class ScopedPrompt {
public:
    explicit ScopedPrompt(Prompt& prompt);
    ~ScopedPrompt();
    ScopedPrompt(const ScopedPrompt&) = delete;
    ScopedPrompt& operator=(const ScopedPrompt&) = delete;

private:
    Prompt* previous_;
};

} // namespace platform
